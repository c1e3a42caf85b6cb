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
// Tails at 500, 498, 497 with a block size of 96 eighths (tol 6) share
// the window (494, 500] and become 498; a line ending at 492 whose last
// character starts at 488 (>= 498 - 12) is drawn out to 498 as well.
#include "restore/LineTailNormalizer.h"

#include "restore/KoreanCharClass.h"
#include "restore/Sld2Uda.h"
#include "restore/SimilarBlockGroup.h"
#include "tree/Wrap.h"

namespace {

// "No tail left ahead of the sweep": below every 32-bit coordinate.
constexpr int64_t kNoTail = INT64_MIN;

class ColumnTails : SimilarBlockGroup {
 public:
  ColumnTails(LTree* tree, uint16_t column, bool vertical)
      : SimilarBlockGroup(tree, column, vertical, LineTailNormalizer::kGroupMark) {}

  void Run() {
    ForEachBlock([this](int32_t tol) { Sweep(tol); });
  }

 private:
  void Sweep(int32_t tol) {
    int32_t lo;
    int32_t hi;
    if (!Extent(lo, hi)) return;
    int32_t pos = ds::Lo16(hi);
    int64_t next = NextTail(pos);
    while (next != kNoTail) {
      // The grid window that holds `next`: pos - next < tol after the jump.
      const int64_t at = pos - (pos - next) / tol * tol;
      if (at < 0 || at <= lo) break;
      pos = static_cast<int32_t>(at);
      next = Window(pos, tol);
    }
  }

  // The greatest tail at or before `from` of the group's lines; kNoTail
  // when there is none.
  int64_t NextTail(int32_t from) {
    int64_t next = kNoTail;
    ForGroupLines([&](uint16_t l) {
      const int32_t t = Tail(tree_->GetAt(l).rect(), vertical_);
      if (t <= from && t > next) next = t;
    });
    return next;
  }

  void SetTail(uint16_t line, int32_t tail) {
    LNODE n = tree_->GetAt(line);
    QP_RECT_T r = n.rect();
    (vertical_ ? r.bottom : r.right) = tail;
    n.setRect(r);
    tree_->SetAt(line, n);
  }

  // True when the line's last visible character starts close enough to
  // `mean` for the line to belong at the group's tail.
  bool EndsNear(uint16_t line, int32_t mean, int32_t tol) {
    const uint16_t c = FindLastConcreteChar(tree_, line);
    if (!tree_->IsLive(c)) return false;
    return Head(tree_->GetAt(c).rect(), vertical_) >= mean - 2 * tol;
  }

  // Normalises the window (pos - tol, pos] and returns the greatest tail
  // at or before its start as the lines are left (kNoTail when there is
  // none).
  int64_t Window(int32_t pos, int32_t tol) {
    const int32_t start = pos - tol;
    int64_t sum = 0;
    int32_t count = 0;
    int64_t next = kNoTail;
    ForGroupLines([&](uint16_t l) {
      const int32_t t = Tail(tree_->GetAt(l).rect(), vertical_);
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
    ForGroupLines([&](uint16_t l) {
      int32_t t = Tail(tree_->GetAt(l).rect(), vertical_);
      if (t > pos) return;
      if (t > start || EndsNear(l, mean, tol)) {
        SetTail(l, mean);
        t = mean;
      }
      if (t <= start && t > next) next = t;
    });
    return next;
  }

};

}  // namespace

void LineTailNormalizer::Execute() { RunWalk(tree_, this); }

int32_t LineTailNormalizer::OnEnterNode(uint16_t id) {
  switch (tree_->GetAt(id).kind()) {
    case LN_HCOLUMN:
      NormalizeHColumnLineTail(tree_, id);
      return WALK_SKIP;
    case LN_VCOLUMN:
      NormalizeVColumnLineTail(tree_, id);
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

void LineTailNormalizer::MarkSimilarTextBlock(LTree* tree, uint16_t column, uint16_t fontSize) {
  SimilarBlockGroup::Mark(tree, column, fontSize, kGroupMark);
}

void LineTailNormalizer::NormalizeHColumnLineTail(LTree* tree, uint16_t column) {
  ColumnTails(tree, column, false).Run();
}

void LineTailNormalizer::NormalizeVColumnLineTail(LTree* tree, uint16_t column) {
  ColumnTails(tree, column, true).Run();
}

void Sld2Uda::NormalizeLineTail(LTree* tree) {
  LineTailNormalizer normalizer(tree);
  normalizer.Execute();
}
