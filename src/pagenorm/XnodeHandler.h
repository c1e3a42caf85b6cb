// XnodeHandler: base of the stage-1 passes over the XOD's tree. Execute
// stores the tree, walks it from the root and returns 1 whatever the walk
// did; subclasses supply OnEnterNode.
#ifndef DOCSTRUCT_PAGENORM_XNODEHANDLER_H_
#define DOCSTRUCT_PAGENORM_XNODEHANDLER_H_

#include <cstdint>

#include "pagenorm/XOD.h"
#include "tree/JTreeClient.h"

class XnodeHandler : public JTreeClient {
 public:
  int32_t OnEnterNode(uint16_t id) override = 0;
  int32_t OnLeaveNode(uint16_t) override { return WALK_CONTINUE; }
  virtual bool Execute(XTree* tree) {
    xod = tree;
    RunWalk(xod, this, 0);
    return true;
  }
  // Stores the tree without walking it, for a walk that calls OnEnterNode
  // of several passes in turn.
  void Attach(XTree* tree) { xod = tree; }

 protected:
  XTree* xod = nullptr;
};

#endif  // DOCSTRUCT_PAGENORM_XNODEHANDLER_H_
