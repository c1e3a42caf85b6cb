// Engine memory service built on the C allocator, with a per-thread fault
// simulator (countdown to the failing request, one-shot or persistent) and
// per-thread counters of live blocks and requests.
#include "platform/QPMemory.h"

#include <cstdlib>

namespace {

struct FaultState {
  int32_t countdown = 0;    // requests left until the failing one; 0 = off
  bool persistent = false;  // keep failing once the countdown has run out
  bool failing = false;     // the countdown ran out in persistent mode
  int64_t live = 0;
  int64_t requests = 0;
  int64_t failed = 0;
};

thread_local FaultState t_state;

// Counts the request and tells whether the simulation refuses it.
bool RefuseThisRequest() {
  FaultState& s = t_state;
  ++s.requests;
  if (s.failing) {
    ++s.failed;
    return true;
  }
  if (s.countdown > 0 && --s.countdown == 0) {
    s.failing = s.persistent;
    ++s.failed;
    return true;
  }
  return false;
}

}  // namespace

void* QP_Alloc(uint32_t size) {
  if (RefuseThisRequest()) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) ++t_state.live;
  return p;
}

void* QP_Realloc(void* block, uint32_t size) {
  if (block == nullptr) return QP_Alloc(size);
  if (RefuseThisRequest()) return nullptr;
  return std::realloc(block, size == 0 ? 1 : size);
}

void QP_Free(void* block) {
  if (block == nullptr) return;
  --t_state.live;
  std::free(block);
}

void QP_FailAfter(int32_t n, bool persistent) {
  t_state.countdown = n > 0 ? n : 0;
  t_state.persistent = persistent;
  t_state.failing = false;
}

void QP_ClearFailure() { QP_FailAfter(0, false); }

int64_t QP_LiveBlocks() { return t_state.live; }
int64_t QP_AllocationCount() { return t_state.requests; }
int64_t QP_FailedCount() { return t_state.failed; }

void QP_ResetCounters() {
  t_state.requests = 0;
  t_state.failed = 0;
}
