// Paragraph-end cutting of one column set.
//
// With a the first line of the set, repeatedly:
//   1. b = the next line; without one, a is marked and the set is done;
//   2. if (a, b) does not continue (block font sizes not similar, or the
//      centre lines not adjacent), the run ends at a;
//   3. otherwise the pattern of (a, b) decides:
//        ll, cl, rl (b ends before a: b is a short last line): ends at b;
//        cr, rr, lr (b ends after a): ends at a;
//        lc (a indented, tails flush), cc (both flush): the run goes on
//          from b over pairs with pattern cc; a cl pair ends it at its
//          short second line, any other pair, a pair that does not
//          continue, or the end of the set ends it at the last line
//          reached;
//        rc (b indented against a, tails flush: a hanging first line):
//          the same scan, the font sizes compared both ways;
//   4. the line the run ends at is marked and a = the line after it.
// So every line belongs to exactly one run, every run ends with a marked
// line, and the set's last line is always marked.
//
// Within the scan that follows flush lines, a pair whose heads differ
// (ll, lc or rc) ends the run at the last flush line reached, like the
// other breaks: the flush lines stay one run, and the line that broke the
// alignment opens the next run, where its pair with the line after it is
// judged afresh.
//
// An indented line, three flush lines and a short one (lc, cc, cc, cl)
// thus make one run ending at the short line.
#include "restore/ColumnSetCutter.h"

#include "restore/LineWalk.h"
#include "restore/NextLineFinder.h"
#include "tree/PassForm.h"
#include "tree/IsSimilar.h"
#include "tree/Wrap.h"

namespace {

// Similarity of two blocks' font sizes (ratio to the second line's block
// size, the reference), and coincidence of two edges (ratio to the
// character size in pixels): a loose test, since paragraphs continue
// across blocks of clearly different sizes and ragged edges.
constexpr float thJPattern = 0.52f;
// Adjacency of two lines: the distance of their centre lines (pixels)
// compared with their mean extent across the line (the reference);
// IsSimilar with 1.5 accepts distances below 2.5 line extents, so one
// blank line between two lines still counts as adjacent.
constexpr float thAdjacentSpace = 1.5f;

constexpr uint16_t kRunEndCode = 13;

// Distance of the two lines' centre lines in whole pixels.
int32_t CentreDistance(const LNODE& a, const LNODE& b) {
  return ds::Abs32((a.centerLine() >> 3) - (b.centerLine() >> 3));
}

}  // namespace

const LNODE& ColumnSetCutter::At(uint16_t id) const {
  static const LNODE kNoRecord{};
  return tree_->IsLive(id) ? tree_->entries[id].record : kNoRecord;
}

int ColumnSetCutter::EdgeLetter(int32_t ea, int32_t eb, int32_t unit) {
  if (IsSimilar(ds::Add32(ds::Sub32(ea, eb), unit), unit, thJPattern)) return 'c';
  return eb <= ea ? 'l' : 'r';
}

bool ColumnSetCutter::Execute(LTree* tree, uint16_t columnSet) {
  tree_ = tree;
  columnSet_ = columnSet;
  askedLine_ = ds::kNoNode;
  nextOfAsked_ = ds::kNoNode;
  uint16_t a = FindNextLine(ds::kNoNode);
  while (a != ds::kNoNode) {
    const uint16_t b = FindNextLine(a);
    if (b == ds::kNoNode) return CutParagraph(a);
    uint16_t cut = a;
    if (Continues(a, b, false)) {
      switch (CalcJPattern(a, b)) {
        case JP_LL:
        case JP_CL:
        case JP_RL:
          cut = b;
          break;
        case JP_CR:
        case JP_RR:
        case JP_LR:
          cut = a;
          break;
        case JP_LC:
        case JP_CC:
          cut = ScanRun(b, false);
          break;
        case JP_RC:
          cut = RC_cut(a, b);
          break;
        default:
          break;
      }
    }
    if (!CutParagraph(cut)) return false;
    a = FindNextLine(cut);
  }
  return true;
}

uint16_t ColumnSetCutter::FindNextLine(uint16_t line) {
  if (ds::UseLiteral(literalForms, ds::kLiteralNextLine))
    return NextLineFinder::Find(tree_, columnSet_, line, literalForms);
  // Every line asked about is an answer given before, and the cut asks
  // about most lines twice (as a pair's second line, then as the line the
  // next run starts after). Marks go below lines, where the walk never
  // looks, so the order of lines stays and a remembered answer holds: the
  // last question is answered again as it was, and the line last given
  // is one the walk enters, so its successor needs no check of its place.
  uint16_t next;
  if (line == askedLine_ && askedLine_ != ds::kNoNode) {
    next = nextOfAsked_;
  } else if (line == nextOfAsked_ && line != ds::kNoNode) {
    next = LineWalk(tree_, columnSet_, true).NextAfter(line);
  } else {
    next = NextLineFinder::Continue(tree_, columnSet_, line);
  }
  askedLine_ = line;
  nextOfAsked_ = next;
  return next;
}

bool ColumnSetCutter::HasSimilarFontSize(uint16_t a, uint16_t b) {
  const int32_t fa = At(tree_->GetParentId(a)).fontSize();
  const int32_t fb = At(tree_->GetParentId(b)).fontSize();
  return IsSimilar(fa, fb, thJPattern);
}

bool ColumnSetCutter::Continues(uint16_t x, uint16_t n, bool bothWays) {
  if (!HasSimilarFontSize(x, n)) return false;
  if (bothWays && !HasSimilarFontSize(n, x)) return false;
  return HasAdjacentLineSpace(x, n);
}

uint16_t ColumnSetCutter::ScanRun(uint16_t b, bool bothWays) {
  uint16_t x = b;
  for (;;) {
    const uint16_t n = FindNextLine(x);
    if (n == ds::kNoNode || !Continues(x, n, bothWays)) return x;
    const int p = CalcJPattern(x, n);
    if (p == JP_CC) {
      x = n;
      continue;
    }
    // A flush pair followed by a short line ends the run at that line;
    // every other pattern (cr, rl, rr, lr, and the head breaks ll, lc, rc)
    // ends it at the last flush line.
    return p == JP_CL ? n : x;
  }
}

uint16_t ColumnSetCutter::RC_cut(uint16_t a, uint16_t b) {
  (void)a;
  return ScanRun(b, true);
}

bool ColumnSetCutter::CutParagraph(uint16_t line) {
  const uint16_t lineKind = At(line).kind();
  const uint16_t lastId = tree_->GetLastChildId(line);
  LNODE mark;
  mark.setKind(LN_CHAR);
  mark.setCharCode(kRunEndCode);
  if (tree_->IsLive(lastId)) {
    const QP_RECT_T r = tree_->RecordAt(lastId).rect();
    if (lineKind == LN_VLINE) {
      mark.setRect(QP_RECT_T{r.left, r.bottom, r.right, r.bottom});
    } else {
      mark.setRect(QP_RECT_T{r.right, r.top, r.right, r.bottom});
    }
    return tree_->AddAfter(mark, lastId) != ds::kNoNode;
  }
  // A line without characters: the mark has an all-zero rect.
  return tree_->AddFirstBelow(mark, line) != ds::kNoNode;
}

bool HColumnSetCutter::HasAdjacentLineSpace(uint16_t a, uint16_t b) {
  const LNODE& la = At(a);
  const LNODE& lb = At(b);
  const QP_RECT_T ra = la.rect();
  const QP_RECT_T rb = lb.rect();
  const int32_t m = ds::Sar32(ds::Add32(ds::Sub32(ra.bottom, ra.top), ds::Sub32(rb.bottom, rb.top)), 1);
  return IsSimilar(CentreDistance(la, lb), m, thAdjacentSpace);
}

bool VColumnSetCutter::HasAdjacentLineSpace(uint16_t a, uint16_t b) {
  const LNODE& la = At(a);
  const LNODE& lb = At(b);
  const QP_RECT_T ra = la.rect();
  const QP_RECT_T rb = lb.rect();
  const int32_t m = ds::Sar32(ds::Add32(ds::Sub32(ra.right, ra.left), ds::Sub32(rb.right, rb.left)), 1);
  return IsSimilar(CentreDistance(la, lb), m, thAdjacentSpace);
}

int HColumnSetCutter::CalcJPattern(uint16_t a, uint16_t b) {
  const QP_RECT_T ra = At(a).rect();
  const QP_RECT_T rb = At(b).rect();
  const LNODE& blockA = At(tree_->GetParentId(a));
  const int32_t ca = At(tree_->GetParentId(tree_->GetParentId(a))).rect().left;
  const int32_t cb = At(tree_->GetParentId(tree_->GetParentId(b))).rect().left;
  const int32_t unit = blockA.fontSize() >> 3;
  const int head = EdgeLetter(ds::Sub32(ra.left, ca), ds::Sub32(rb.left, cb), unit);
  const int tail = EdgeLetter(ds::Sub32(ra.right, ca), ds::Sub32(rb.right, cb), unit);
  return (head << 8) | tail;
}

int VColumnSetCutter::CalcJPattern(uint16_t a, uint16_t b) {
  const QP_RECT_T ra = At(a).rect();
  const QP_RECT_T rb = At(b).rect();
  const LNODE& blockA = At(tree_->GetParentId(a));
  const int32_t ca = At(tree_->GetParentId(tree_->GetParentId(a))).rect().top;
  const int32_t cb = At(tree_->GetParentId(tree_->GetParentId(b))).rect().top;
  const int32_t unit = blockA.fontSize() >> 3;
  const int head = EdgeLetter(ds::Sub32(ra.top, ca), ds::Sub32(rb.top, cb), unit);
  const int tail = EdgeLetter(ds::Sub32(ra.bottom, ca), ds::Sub32(rb.bottom, cb), unit);
  return (head << 8) | tail;
}
