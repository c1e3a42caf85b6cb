// Engine memory service: the allocator behind every tree, list and output
// document of the analysis (the output array handed to the caller is the
// one exception; it comes from the C allocator).
//
// QP_Alloc returns a block of at least `size` bytes or null. QP_Realloc
// returns the block enlarged to `size` bytes with its contents kept
// (possibly moved), or null, in which case the old block stays valid and
// unchanged. QP_Free releases a block obtained from either; never null.
//
// Thread safety: every thread has its own failure hook and live-block
// count, so calls on different threads never see each other's settings.
#ifndef DOCSTRUCT_PLATFORM_QPMEMORY_H_
#define DOCSTRUCT_PLATFORM_QPMEMORY_H_

#include <cstdint>

void* QP_Alloc(uint32_t size);
void* QP_Realloc(void* block, uint32_t size);
void QP_Free(void* block);

// ---- Test hook ------------------------------------------------------------
// Fault simulation for tests: after QP_FailAfter(n, persistent) the n-th
// allocation request from now (counting QP_Alloc and QP_Realloc, n >= 1)
// fails; with `persistent` every later one fails as well. n <= 0 turns the
// simulation off. The settings and counters are per thread.
void QP_FailAfter(int32_t n, bool persistent);
void QP_ClearFailure();
// Number of blocks obtained and not yet freed on this thread.
int64_t QP_LiveBlocks();
// Number of allocation requests (successful or not) on this thread since
// the last QP_ResetCounters.
int64_t QP_AllocationCount();
// Number of requests refused by the simulation since the last reset.
int64_t QP_FailedCount();
void QP_ResetCounters();

#endif  // DOCSTRUCT_PLATFORM_QPMEMORY_H_
