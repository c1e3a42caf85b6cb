// LNodeOrderAdjustor: puts the root's children in output order.
//
// The page header becomes the root's first child and the page footer its
// last. When the input regions are kept (OPTION_KEEP_REGIONS), titles,
// pictures and single-cell tables of the first column of every article
// move to the front of the article, so that they are written as zones of
// their own, and a column (then its column set) left empty is removed.
//
// Reads kinds only. Changes the tree by moves and removals; allocates
// nothing; cannot fail (a move that fails leaves its node where it was).
//
// The header and footer are found by a loop over the slots that visits
// the nodes in the tree walk's order with the walk's rules (FindHeaderFooter)
// instead of a tree walk with a call on entering and leaving every node;
// with ds::kLiteralOutputWalk set in literalForms the tree walk runs.
#ifndef DOCSTRUCT_RESTORE_LNODEORDERADJUSTOR_H_
#define DOCSTRUCT_RESTORE_LNODEORDERADJUSTOR_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"
#include "tree/PassForm.h"

class LNodeOrderAdjustor : public JTreeClient {
 public:
  explicit LNodeOrderAdjustor(LTree* tree) : tree_(tree) {}

  // The whole pass; `keepRegions` is the OPTION_KEEP_REGIONS bit.
  void Execute(bool keepRegions);

  // Sets header and footer as the tree walk with OnEnterNode does, by a
  // preorder loop of its own over the slots (the walk changes nothing, so
  // the order is plain preorder: a node, then its children in order).
  // False, with nothing set, when the tree has no live root.
  bool FindHeaderFooter();

  // Remembers headers and footers (the last one met of each is kept);
  // blocks, titles, pictures, tables, headers and footers are not looked
  // into; every other node is descended.
  int32_t OnEnterNode(uint16_t id) override;

  // Lifts the titles, pictures and single-cell tables of the article's
  // first column to the front of the article. An article without a column
  // set as its first child, or whose set has no column, is left as it is.
  void LiftFirstColumn(uint16_t article);

  uint16_t header = ds::kNoNode;
  uint16_t footer = ds::kNoNode;
  // ds::LiteralForm bits; kLiteralOutputWalk finds header and footer by
  // the tree walk.
  uint32_t literalForms = ds::kLiteralNone;

 private:
  LTree* tree_;
};

#endif  // DOCSTRUCT_RESTORE_LNODEORDERADJUSTOR_H_
