// Visitor protocol of the depth-first tree walk.
//
// A pass derives from JTreeClient, overrides OnEnterNode (and sometimes
// OnLeaveNode) and runs a walk with RunWalk below. The walk codes:
//   WALK_CONTINUE  visit the children, then leave the node;
//   WALK_STOP      end the whole walk at once (no further calls at all);
//   WALK_SKIP      from OnEnterNode: neither the children nor this node's
//                  OnLeaveNode are visited; the walk goes on with the next
//                  sibling. From OnLeaveNode it means the same as CONTINUE.
// Any other value acts like WALK_CONTINUE.
#ifndef DOCSTRUCT_TREE_JTREECLIENT_H_
#define DOCSTRUCT_TREE_JTREECLIENT_H_

#include <cstdint>

namespace ds {
constexpr uint16_t kNoNode = 65535;  // "no node" in every id field
}  // namespace ds

enum : int32_t { WALK_CONTINUE = 0, WALK_STOP = 1, WALK_SKIP = 2 };

class JTreeClient {
 public:
  JTreeClient() = default;
  JTreeClient(const JTreeClient&) = default;
  JTreeClient& operator=(const JTreeClient&) = default;
  virtual ~JTreeClient() = default;
  virtual int32_t OnEnterNode(uint16_t id) {
    (void)id;
    return WALK_CONTINUE;
  }
  virtual int32_t OnLeaveNode(uint16_t id) {
    (void)id;
    return WALK_CONTINUE;
  }
};

// How a pass's walk ended.
enum class WalkResult {
  kNotStarted,  // the start id was not live; nothing was visited
  kCompleted,   // the walk ran to its end
  kStopped,     // a visitor answered WALK_STOP
};

// Runs a pass: if `start` is live in `tree`, saves the tree's client,
// installs `pass`, walks from `start` and restores the saved client. So a
// visitor may start another pass from inside its own OnEnterNode.
template <typename Tree>
WalkResult RunWalk(Tree* tree, JTreeClient* pass, uint16_t start = 0) {
  if (tree == nullptr || !tree->IsLive(start)) return WalkResult::kNotStarted;
  JTreeClient* saved = tree->client;
  tree->client = pass;
  const bool completed = tree->_WalkThrough(start);
  tree->client = saved;
  return completed ? WalkResult::kCompleted : WalkResult::kStopped;
}

#endif  // DOCSTRUCT_TREE_JTREECLIENT_H_
