// SimilarBlockGroup: the group of text blocks of one column whose line
// heads (or tails) the line-end normalisers snap together.
//
// For each text block X of a column, in child order, the column's blocks
// of similar font size are marked as group members (marks stay, so the
// group also keeps every block marked for an earlier X); the group's
// extent runs from the least head to the greatest tail of its blocks. The
// normalisers then sweep that extent, each in its own direction. Reads
// blocks and lines only; the one change it makes is the blocks' mark.
// Allocates nothing.
#ifndef DOCSTRUCT_RESTORE_SIMILARBLOCKGROUP_H_
#define DOCSTRUCT_RESTORE_SIMILARBLOCKGROUP_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/IsSimilar.h"

class SimilarBlockGroup {
 public:
  // Font-size similarity of the blocks of one group: ratio to the current
  // block's fontSize (the reference); blocks of visibly one size only.
  static constexpr float thFontSizeErr = 0.05f;

  // Head and tail of a rectangle along the writing direction: left and
  // right for horizontal text, top and bottom for vertical text.
  static int32_t Head(const QP_RECT_T& r, bool vertical) { return vertical ? r.top : r.left; }
  static int32_t Tail(const QP_RECT_T& r, bool vertical) { return vertical ? r.bottom : r.right; }

  // Every text block child of `column` (either direction) whose fontSize
  // is within thFontSizeErr of `fontSize` (the reference) gets `mark`.
  // The column's children are live slots, so their records are read and
  // marked in place rather than copied out and back whole.
  static void Mark(LTree* tree, uint16_t column, uint16_t fontSize, uint16_t mark) {
    for (uint16_t b = tree->GetFirstChildId(column); tree->IsLive(b); b = tree->entries[b].next) {
      LNODE& n = tree->entries[b].record;
      const uint16_t kind = n.kind();
      if (kind != LN_HTEXTBLOCK && kind != LN_VTEXTBLOCK) continue;
      if (!IsSimilar(static_cast<int32_t>(n.fontSize()), static_cast<int32_t>(fontSize),
                     thFontSizeErr))
        continue;
      n.setMark(mark);
    }
  }

  // Whether the block `id` belongs to the group now: a text block of the
  // column's direction carrying the group's mark.
  bool InGroup(uint16_t id) const {
    const LNODE& n = tree_->RecordAt(id);
    return n.kind() == blockKind_ && n.mark() == mark_;
  }

  // Calls f(lineId) for every line of the group's blocks.
  template <typename F>
  void ForGroupLines(F f) const {
    for (uint16_t b = tree_->GetFirstChildId(column_); tree_->IsLive(b); b = tree_->GetNextId(b)) {
      if (!InGroup(b)) continue;
      for (uint16_t l = tree_->GetFirstChildId(b); tree_->IsLive(l); l = tree_->GetNextId(l)) f(l);
    }
  }

 protected:
  SimilarBlockGroup(LTree* tree, uint16_t column, bool vertical, uint16_t mark)
      : tree_(tree), column_(column), vertical_(vertical), mark_(mark),
        blockKind_(vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK) {}

  // Calls sweep(tol) once per text block of the column's direction, in
  // child order, after marking the blocks similar to it; tol is half the
  // block's character size in whole pixels, at least 1.
  template <typename F>
  void ForEachBlock(F sweep) {
    ForEachBlock([&](int32_t tol, bool) { sweep(tol); }, [](uint16_t) { return false; });
  }

  // The same, but the marking is left out when marked(fontSize) says that
  // the blocks similar to that size are marked already (marks only ever
  // take the group's value, so marking them again changes nothing);
  // sweep(tol, remarked) learns whether the marking ran.
  template <typename F, typename Marked>
  void ForEachBlock(F sweep, Marked marked) {
    for (uint16_t x = tree_->GetFirstChildId(column_); tree_->IsLive(x);
         x = tree_->GetNextId(x)) {
      const LNODE block = tree_->GetAt(x);
      if (block.kind() != blockKind_) continue;
      const bool remark = !marked(block.fontSize());
      if (remark) Mark(tree_, column_, block.fontSize(), mark_);
      int32_t tol = (block.fontSize() >> 3) >> 1;
      if (tol == 0) tol = 1;
      sweep(tol, remark);
    }
  }

  // ForEachBlock for a sweep over `lines` (GroupLines). The lines say
  // which font sizes have been marked for already, and are told the group
  // whenever the marking ran. A sweep is passed over when, since the group
  // last changed, a sweep with the same tol has changed no line end and no
  // sweep has changed one since: a sweep reads nothing but the group, its
  // blocks' extent, tol and the group's lines (ends and visible
  // characters), so on the same state it would again change nothing.
  template <class Lines, typename F>
  void ForEachSweep(Lines& lines, F sweep) {
    // The tols of the idle sweeps on the present state (blocks of one
    // group differ a little in size, so a few tols take turns).
    constexpr int32_t kIdleTols = 8;
    int32_t idle[kIdleTols];
    int32_t idleCount = 0;
    ForEachBlock(
        [&](int32_t tol, bool remarked) {
          if (remarked && lines.Select(*this)) idleCount = 0;
          for (int32_t i = 0; i < idleCount; ++i)
            if (idle[i] == tol) return;
          lines.ClearChanged();
          sweep(tol);
          if (lines.Changed()) {
            idleCount = 0;
          } else if (idleCount < kIdleTols) {
            idle[idleCount++] = tol;
          }
        },
        [&](uint16_t fontSize) { return lines.Marked(fontSize); });
  }

  // lo = the least head and hi = the greatest tail of the group's blocks
  // (hi starts at 0); false when there is nothing to sweep (lo >= hi).
  bool Extent(int32_t& lo, int32_t& hi) const {
    lo = INT32_MAX;
    hi = 0;
    for (uint16_t b = tree_->GetFirstChildId(column_); tree_->IsLive(b); b = tree_->GetNextId(b)) {
      if (!InGroup(b)) continue;
      const QP_RECT_T r = tree_->RecordAt(b).rect();
      if (Head(r, vertical_) < lo) lo = Head(r, vertical_);
      if (Tail(r, vertical_) > hi) hi = Tail(r, vertical_);
    }
    return lo < hi;
  }

  LTree* tree_;
  uint16_t column_;
  bool vertical_;
  uint16_t mark_;
  uint16_t blockKind_;
};

#endif  // DOCSTRUCT_RESTORE_SIMILARBLOCKGROUP_H_
