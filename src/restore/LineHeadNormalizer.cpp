// Line-head normalisation.
//
// For each text block X of a column, in child order (horizontal blocks in
// a horizontal column, vertical ones in a vertical column):
//   1. the column's blocks whose font size is within 5 % of X's are
//      marked as group members; since marks stay, the group also keeps
//      every block marked for an earlier X of the column;
//   2. lo = the least head and hi = the greatest tail of the group's
//      blocks (left and right, or top and bottom);
//   3. tol = half of X's character size in whole pixels, at least 1;
//   4. a window [pos, pos + tol) sweeps from lo up to hi in steps of tol.
//      When line heads of the group fall into it, their mean (as a 16-bit
//      value; a mean of 0 changes nothing) becomes the head of those lines
//      and of every line further on whose first visible character ends
//      within 2 tol of the mean (for horizontal text only when that
//      character is no letter or digit: a leading bullet, dash or
//      bracket). Lines whose head lies before the window stay.
//
// The window position is a 16-bit value: it starts at the low 16 bits of
// lo and takes part in the comparisons as such. The sweep ends where that
// position would wrap around past 65535, so heads far beyond that range
// (or a negative lo) can never make it run for ever.
//
// A window that holds no head changes nothing, so the sweep goes straight
// from one window to the next one on its grid (the low 16 bits of lo plus
// k tol) that holds a head, found from the heads as they are after the
// window just taken: a window only moves heads onto its mean, which lies
// within it (or, in the last window before the wrap, onto the wrapped
// mean, below it), so a later window never gains a head. Every window that
// holds a head is still taken, in the same order; only the empty ones are
// passed over. Each window taken holds a head that the sweep then leaves
// behind for good, so a sweep takes at most as many windows as the group
// has lines.
//
// The sweep reads the group's lines through GroupLines: by default from a
// table of the column's lines made once (each line's head and the end of
// its first visible character, when that may draw the line), in the
// literal form straight from the tree, searching the characters again in
// every window. A sweep that goes on beyond a few windows takes the rest
// from the table's order of the group's lines, so that it costs about as
// much as ordering them; later sweeps of the same group run on that order
// from the start, mended for the heads the last sweep moved.
//
// Three heads at 100, 102, 103 with a block size of 96 eighths (tol 6)
// share the window [100, 106) and become 101. A block with fontSize 0 is
// never similar to anything and is left alone.
#include "restore/LineHeadNormalizer.h"

#include "restore/GroupLines.h"
#include "restore/Sld2Uda.h"
#include "restore/SimilarBlockGroup.h"
#include "tree/Wrap.h"

namespace {

// Largest value the 16-bit window position can hold.
constexpr int32_t kMaxWindowPos = 65535;
// "No head left ahead of the sweep": beyond every 32-bit coordinate.
constexpr int64_t kNoHead = INT64_MAX;

// The column algorithm over the group's lines as `Lines` gives them
// (TreeGroupLines or TableGroupLines of HeadEnds).
template <class Lines>
class ColumnHeads : SimilarBlockGroup {
 public:
  ColumnHeads(LTree* tree, uint16_t column, bool vertical, Lines& lines)
      : SimilarBlockGroup(tree, column, vertical, LineHeadNormalizer::kGroupMark), lines_(lines) {}

  void Run() {
    ForEachSweep(lines_, [this](int32_t tol) { Sweep(tol); });
  }

 private:
  void Sweep(int32_t tol) {
    int32_t lo;
    int32_t hi;
    if (!GroupExtent(lo, hi)) return;
    int32_t pos = ds::Lo16(lo);
    int64_t next = First(pos);
    while (next != kNoHead) {
      // The grid window that holds `next`: next - pos < tol after the jump.
      const int64_t at = pos + (next - pos) / tol * tol;
      if (at > kMaxWindowPos || at >= hi) break;
      pos = static_cast<int32_t>(at);
      next = Next(pos, tol);
    }
  }

  // The group's extent: as the table noted it, or from the tree.
  bool GroupExtent(int32_t& lo, int32_t& hi) const {
    if constexpr (Lines::kSorted) {
      return lines_.Extent(lo, hi);
    } else {
      return Extent(lo, hi);
    }
  }

  // The first head of the sweep from `from`.
  int64_t First(int32_t from) {
    if constexpr (Lines::kSorted) {
      lines_.BeginSweep();
      if (lines_.Sorted()) return lines_.First(from, kNoHead);
    }
    return NextHead(from);
  }

  // Normalises the window at `pos`: by asking every line, or on the
  // table's order of the lines once the sweep has gone on long enough.
  int64_t Next(int32_t pos, int32_t tol) {
    if constexpr (Lines::kSorted) {
      if (lines_.Sorted()) return lines_.Window(pos, tol, kNoHead);
      const int64_t next = Window(pos, tol);
      if (next != kNoHead && lines_.WantsOrder()) lines_.Sort(static_cast<int32_t>(next));
      return next;
    } else {
      return Window(pos, tol);
    }
  }

  // The least head at or after `from` of the group's lines; kNoHead when
  // there is none.
  int64_t NextHead(int32_t from) {
    int64_t next = kNoHead;
    lines_.ForEach([&](typename Lines::Ref l) {
      const int32_t h = lines_.End(l);
      if (h >= from && h < next) next = h;
    });
    return next;
  }

  // Normalises the window [pos, pos + tol) and returns the least head at
  // or after its end as the lines are left (kNoHead when there is none).
  int64_t Window(int32_t pos, int32_t tol) {
    const int32_t end = pos + tol;
    int64_t sum = 0;
    int32_t count = 0;
    int64_t next = kNoHead;
    lines_.ForEach([&](typename Lines::Ref l) {
      const int32_t h = lines_.End(l);
      if (pos <= h && h < end) {
        sum += h;
        ++count;
      } else if (h >= end && h < next) {
        next = h;
      }
    });
    if (count == 0) return next;
    const uint16_t mean = ds::Lo16(sum / count);
    if (mean == 0) return next;
    next = kNoHead;
    // A line starting behind the window is pulled to the mean when its
    // first visible character is a leading mark ending close to it.
    lines_.ForEach([&](typename Lines::Ref l) {
      int32_t h = lines_.End(l);
      if (h < pos) return;
      if (h < end || lines_.Draws(l, mean, tol)) {
        lines_.SetEnd(l, mean);
        h = mean;
      }
      if (h >= end && h < next) next = h;
    });
    return next;
  }

  Lines& lines_;
};

}  // namespace

// The literal form walks the tree with this pass as the visitor, each
// column swept on its own; otherwise the tables of all columns share one
// storage.
void LineHeadNormalizer::Execute() {
  if (ds::UseLiteral(literalForms_, ds::kLiteralLineEnds)) {
    RunWalk(tree_, this);
    return;
  }
  SweepTreeColumns<ColumnHeads, HeadEnds>(tree_, literalForms_);
}

int32_t LineHeadNormalizer::OnEnterNode(uint16_t id) {
  switch (tree_->GetAt(id).kind()) {
    case LN_HCOLUMN:
      NormalizeHColumnLineHead(tree_, id, literalForms_);
      return WALK_SKIP;
    case LN_VCOLUMN:
      NormalizeVColumnLineHead(tree_, id, literalForms_);
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

void LineHeadNormalizer::MarkSimilarTextBlock(LTree* tree, uint16_t column, uint16_t fontSize) {
  SimilarBlockGroup::Mark(tree, column, fontSize, kGroupMark);
}

void LineHeadNormalizer::NormalizeHColumnLineHead(LTree* tree, uint16_t column,
                                                  uint32_t literalForms) {
  SweepColumnLines<ColumnHeads, HeadEnds>(tree, column, false, literalForms);
}

void LineHeadNormalizer::NormalizeVColumnLineHead(LTree* tree, uint16_t column,
                                                  uint32_t literalForms) {
  SweepColumnLines<ColumnHeads, HeadEnds>(tree, column, true, literalForms);
}

void Sld2Uda::NormalizeLineHead(LTree* tree) {
  LineHeadNormalizer normalizer(tree, literalForms);
  normalizer.Execute();
}
