// Line-tail normalisation.
//
// For each text block X of a column, in child order (horizontal blocks in
// a horizontal column, vertical ones in a vertical column):
//   1. the column's blocks whose font size is within 5 % of X's are
//      marked as group members; since marks stay, the group also keeps
//      every block marked for an earlier X of the column;
//   2. lo = the least head and hi = the greatest tail of the group's
//      blocks (left and right, or top and bottom);
//   3. tol = half of X's character size in whole pixels, at least 1;
//   4. a window (pos - tol, pos] sweeps from hi down to lo in steps of
//      tol. When line tails of the group fall into it, their mean (as a
//      16-bit value; a mean of 0 changes nothing) becomes the tail of those
//      lines and of every shorter line whose last visible character starts
//      within 2 tol of the mean. Lines ending beyond the window stay: a
//      window never shortens a line.
//
// The window position is a 16-bit value: it starts at the low 16 bits of
// hi and takes part in the comparisons as such. The sweep ends where that
// position would wrap around below 0, so a group reaching down to (or
// below) 0 can never make it run for ever or sweep the range a second
// time.
//
// A window that holds no tail changes nothing, so the sweep goes straight
// from one window to the next one down its grid (the low 16 bits of hi
// less k tol) that holds a tail, found from the tails as they are after
// the window just taken: a window only moves tails onto its mean, which
// lies within it (or, in the last window before the wrap, onto the wrapped
// mean, above it), so a later window never gains a tail. Every window that
// holds a tail is still taken, in the same order; only the empty ones are
// passed over. Each window taken holds a tail that the sweep then leaves
// behind for good, so a sweep takes at most as many windows as the group
// has lines.
//
// The sweep reads the group's lines through GroupLines: by default from a
// table of the column's lines made once (each line's tail and the start of
// its last visible character), in the literal form straight from the tree,
// searching the characters again in every window. A sweep that goes on
// beyond a few windows takes the rest from the table's order of the
// group's lines, so that it costs about as much as ordering them; later
// sweeps of the same group run on that order from the start, mended for
// the tails the last sweep moved.
//
// Tails at 500, 498, 497 with a block size of 96 eighths (tol 6) share
// the window (494, 500] and become 498; a line ending at 492 whose last
// character starts at 488 (>= 498 - 12) is drawn out to 498 as well.
#include "restore/LineTailNormalizer.h"

#include "restore/GroupLines.h"
#include "restore/Sld2Uda.h"
#include "restore/SimilarBlockGroup.h"
#include "tree/Wrap.h"

namespace {

// "No tail left ahead of the sweep": below every 32-bit coordinate.
constexpr int64_t kNoTail = INT64_MIN;

// The column algorithm over the group's lines as `Lines` gives them
// (TreeGroupLines or TableGroupLines of TailEnds).
template <class Lines>
class ColumnTails : SimilarBlockGroup {
 public:
  ColumnTails(LTree* tree, uint16_t column, bool vertical, Lines& lines)
      : SimilarBlockGroup(tree, column, vertical, LineTailNormalizer::kGroupMark), lines_(lines) {}

  void Run() {
    ForEachSweep(lines_, [this](int32_t tol) { Sweep(tol); });
  }

 private:
  void Sweep(int32_t tol) {
    int32_t lo;
    int32_t hi;
    if (!GroupExtent(lo, hi)) return;
    int32_t pos = ds::Lo16(hi);
    int64_t next = First(pos);
    while (next != kNoTail) {
      // The grid window that holds `next`: pos - next < tol after the jump.
      const int64_t at = pos - (pos - next) / tol * tol;
      if (at < 0 || at <= lo) break;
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

  // The first tail of the sweep from `from`.
  int64_t First(int32_t from) {
    if constexpr (Lines::kSorted) {
      lines_.BeginSweep();
      if (lines_.Sorted()) return lines_.First(from, kNoTail);
    }
    return NextTail(from);
  }

  // Normalises the window at `pos`: by asking every line, or on the
  // table's order of the lines once the sweep has gone on long enough.
  int64_t Next(int32_t pos, int32_t tol) {
    if constexpr (Lines::kSorted) {
      if (lines_.Sorted()) return lines_.Window(pos, tol, kNoTail);
      const int64_t next = Window(pos, tol);
      if (next != kNoTail && lines_.WantsOrder()) lines_.Sort(static_cast<int32_t>(next));
      return next;
    } else {
      return Window(pos, tol);
    }
  }

  // The greatest tail at or before `from` of the group's lines; kNoTail
  // when there is none.
  int64_t NextTail(int32_t from) {
    int64_t next = kNoTail;
    lines_.ForEach([&](typename Lines::Ref l) {
      const int32_t t = lines_.End(l);
      if (t <= from && t > next) next = t;
    });
    return next;
  }

  // Normalises the window (pos - tol, pos] and returns the greatest tail
  // at or before its start as the lines are left (kNoTail when there is
  // none).
  int64_t Window(int32_t pos, int32_t tol) {
    const int32_t start = pos - tol;
    int64_t sum = 0;
    int32_t count = 0;
    int64_t next = kNoTail;
    lines_.ForEach([&](typename Lines::Ref l) {
      const int32_t t = lines_.End(l);
      if (start < t && t <= pos) {
        sum += t;
        ++count;
      } else if (t <= start && t > next) {
        next = t;
      }
    });
    if (count == 0) return next;
    const uint16_t mean = ds::Lo16(sum / count);
    if (mean == 0) return next;
    next = kNoTail;
    // A line ending short of the window is drawn out to the mean when its
    // last visible character starts close enough to it.
    lines_.ForEach([&](typename Lines::Ref l) {
      int32_t t = lines_.End(l);
      if (t > pos) return;
      if (t > start || lines_.Draws(l, mean, tol)) {
        lines_.SetEnd(l, mean);
        t = mean;
      }
      if (t <= start && t > next) next = t;
    });
    return next;
  }

  Lines& lines_;
};

}  // namespace

// The literal form walks the tree with this pass as the visitor, each
// column swept on its own; otherwise the tables of all columns share one
// storage.
void LineTailNormalizer::Execute() {
  if (ds::UseLiteral(literalForms_, ds::kLiteralLineEnds)) {
    RunWalk(tree_, this);
    return;
  }
  SweepTreeColumns<ColumnTails, TailEnds>(tree_, literalForms_);
}

int32_t LineTailNormalizer::OnEnterNode(uint16_t id) {
  switch (tree_->GetAt(id).kind()) {
    case LN_HCOLUMN:
      NormalizeHColumnLineTail(tree_, id, literalForms_);
      return WALK_SKIP;
    case LN_VCOLUMN:
      NormalizeVColumnLineTail(tree_, id, literalForms_);
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

void LineTailNormalizer::MarkSimilarTextBlock(LTree* tree, uint16_t column, uint16_t fontSize) {
  SimilarBlockGroup::Mark(tree, column, fontSize, kGroupMark);
}

void LineTailNormalizer::NormalizeHColumnLineTail(LTree* tree, uint16_t column,
                                                  uint32_t literalForms) {
  SweepColumnLines<ColumnTails, TailEnds>(tree, column, false, literalForms);
}

void LineTailNormalizer::NormalizeVColumnLineTail(LTree* tree, uint16_t column,
                                                  uint32_t literalForms) {
  SweepColumnLines<ColumnTails, TailEnds>(tree, column, true, literalForms);
}

void Sld2Uda::NormalizeLineTail(LTree* tree) {
  LineTailNormalizer normalizer(tree, literalForms);
  normalizer.Execute();
}
