// Article growth, the last pass of the layout stage: every column set gets
// an article node, and each title at the root goes into the article of the
// set it fits best. Xod2Sld::GrowArticle drives it (declared in
// Xod2Sld.h).
#ifndef DOCSTRUCT_LAYOUT_GROWARTICLE_H_
#define DOCSTRUCT_LAYOUT_GROWARTICLE_H_

#include <cstdint>

#include "layout/CornerGrid.h"
#include "layout/SLD.h"
#include "tree/CSimpleArray.h"
#include "tree/JTreeClient.h"
#include "tree/Wrap.h"

// Fit of a title over a column set, the product of four factors that are
// each piecewise linear in the title's position against the set's
// rectangle, so 0 when any factor is 0.
//  Horizontal titles: f1 peaks at 100 when the title's centre x is the
//  set's centre x and falls to 0 at the set's side edges; f2 is 100 while
//  the title's centre y lies in the upper half of the set and falls off
//  over half the set's height above the set and over the lower half; f3
//  and f4 are 100 while the title's left (right) edge lies within the
//  set's horizontal span and fall off over half the set's width outside.
//  Result 0 .. 100000000.
int32_t HTitleArticleScore(const QP_RECT_T& title, const QP_RECT_T& columnSet);
//  Vertical titles: f1 has peaks of width W/4 at the set's left edge, its
//  right edge and its middle (the middle peak exceeds 100 when W is not a
//  multiple of 4: 102 for W = 403, 300 for W = 7); f2 is 100 when the
//  title's centre y lies within the set's vertical span, else 0; f3 and f4
//  are 100 while the title's top (bottom) edge lies within that span and
//  fall off over half the set's height outside. Result 0 .. 300000000.
int32_t VTitleArticleScore(const QP_RECT_T& title, const QP_RECT_T& columnSet);

// The factors of each score by what they read of the set: across (its
// left and right edges) and down (its top and bottom). Horizontal: across
// f1 x f3 x f4, down f2; vertical: across f1, down f2 x f3 x f4, each
// product wrapping. For rectangles with coordinates within 2^22 of 0 and
// a set that is not inverted, every factor lies in 0 .. 300, so no
// product wraps and across x down is the score.
int32_t HTitleAcross(const QP_RECT_T& title, const QP_RECT_T& columnSet);
int32_t HTitleDown(const QP_RECT_T& title, const QP_RECT_T& columnSet);
int32_t VTitleAcross(const QP_RECT_T& title, const QP_RECT_T& columnSet);
int32_t VTitleDown(const QP_RECT_T& title, const QP_RECT_T& columnSet);

// The across parts against one set with what they read of the set worked
// out once, for scoring many titles against it: HTitleAcrossAt(title,
// TitleCentreX(title), TitleAcrossSides(set)) is HTitleAcross(title, set),
// and VTitleAcrossAt(TitleCentreX(title), TitleAcrossSides(set)) is
// VTitleAcross(title, set), for any coordinates.
struct AcrossSides {
  int32_t left, right;
  int32_t middle, halfWidth;  // horizontal titles: the centring and the edges
  // Vertical titles: the peaks' width and where their edges lie.
  int32_t quarter, leftRise, leftFall, middlePeak, rightRise, rightFall;
};
int32_t TitleCentreX(const QP_RECT_T& title);
AcrossSides TitleAcrossSides(const QP_RECT_T& columnSet);
int32_t HTitleAcrossAt(const QP_RECT_T& title, int32_t centreX, const AcrossSides& sides);
// The vertical across part with the peaks' edges given (inline: one call
// per set of a cell for every vertical title).
inline int32_t VTitleAcrossAt(int32_t cx, const AcrossSides& s) {
  const int32_t q = s.quarter;
  auto percent = [q](int32_t part) { return ds::Div32(ds::Mul32(part, 100), q); };
  if (cx < s.leftRise) return 0;
  if (cx < s.left) return percent(ds::Sub32(ds::Add32(q, cx), s.left));
  if (cx < s.leftFall) return percent(ds::Sub32(s.leftFall, cx));
  if (cx < s.middlePeak) return percent(ds::Sub32(ds::Sub32(cx, s.left), q));
  if (cx < s.rightRise) return percent(ds::Sub32(s.rightRise, cx));
  if (cx < s.right) return percent(ds::Sub32(ds::Add32(q, cx), s.right));
  if (cx < s.rightFall) return percent(ds::Sub32(s.rightFall, cx));
  return 0;
}

// The title's centre y as the scores take it (the wrapping half of top
// plus bottom), and the centres for which the down part against a set can
// be above 0: for any coordinates, the part is 0 unless
// after < centre < before.
struct DownReach {
  int64_t after, before;
};
int32_t TitleCentreY(const QP_RECT_T& title);
DownReach HTitleDownReach(const QP_RECT_T& columnSet);
DownReach VTitleDownReach(const QP_RECT_T& columnSet);

// May `title` head `columnSet`? Walks the whole tree from the root: a text
// block of either direction that intersects neither the title nor the set
// but intersects their union blocks (false). The title's and the set's own
// subtrees are not looked into, nor the subtree of a text block that
// intersects one of the two; every other node is descended into, so blocks
// in other sets, columns and table cells count. Reads only.
// REQUIRES: `title` and `columnSet` are live ids of `tree`.
class TitleColSetChecker : JTreeClient {
 public:
  bool Execute(LTree* tree, uint16_t titleId, uint16_t columnSetId);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  uint8_t passed = 1;
  uint16_t title = 0;
  uint16_t columnSet = 0;
  QP_RECT_T titleRect{};
  QP_RECT_T columnSetRect{};
  QP_RECT_T unionRect{};
};

// The same question as TitleColSetChecker, answered from a list of the
// tree's text blocks made once, so that a check looks only at the blocks
// that meet the union (a CornerGrid of their rectangles) and not at every
// line and character of the page. The answer is an existence question
// (is there a block the walk would reach that covers the union but
// neither rectangle?), so the order in which blocks are met plays no
// part: a block is reached when none of its ancestors is the title, the
// set or a text block touching either rectangle, which are the subtrees
// the walk passes over. The list holds while no text block is added,
// moved or given a new rectangle (the choosing phase only writes
// titleColumnSet into titles).
class TitleColSetIndex {
 public:
  // Lists every text block the walk from the root would meet; false when
  // the list's storage cannot be had (the index is then empty).
  bool Build(const LTree* tree);
  // TitleColSetChecker().Execute(tree, title, columnSet), for a tree the
  // list was built from.
  bool Passes(const LTree* tree, uint16_t title, uint16_t columnSet) const;

 private:
  struct Block {
    uint16_t id;
    QP_RECT_T rect;
  };
  void Collect(const LTree* tree, uint16_t id, bool* ok);

  CSimpleArray<Block> blocks_{256, 256};
  CornerGrid grid_;  // box i: blocks_[i]
};

#endif  // DOCSTRUCT_LAYOUT_GROWARTICLE_H_
