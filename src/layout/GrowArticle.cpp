// Article growth.
//
// Xod2Sld::GrowArticle(sld):
//  1. Choosing. For every title at the root, in sibling order, every
//     column set at the root is scored (HTitleArticleScore for horizontal
//     titles, VTitleArticleScore for vertical ones; the set's direction
//     plays no part). A score above the best so far is checked with
//     TitleColSetChecker, and only a clean union makes the set the title's
//     titleColumnSet and raises the best, so a lower-scoring set may still
//     win after a refusal. Ties keep the earlier set; 0 never wins, and an
//     unmatched title keeps 0 (the root's id, which names no set).
//  2. Building. For every column set at the root, in sibling order, an
//     article node with the set's rectangle is appended at the end of the
//     root, the set is moved under it as its first child and every root
//     title whose titleColumnSet is the set is moved in before the set, in
//     root order, widening the article's rectangle. The next sibling of
//     the walk over the sets is read before a set is handled and moved on
//     past titles that went into the article. The articles follow their
//     sets' order; the walk reaches them at the end and passes over them.
//  A failed article insertion sets errorCode 2 and ends the pass; the
//  articles built so far stay, everything else stays at the root.
//  The pass runs from lists (ArticleCandidates): each title is offered
//  the sets whose reach holds its centre, best score first (scored only
//  as far as it takes to know the next one),
//  the checks answered from a grid of the text blocks (TitleColSetIndex,
//  made at the first check; the walking checker when it cannot be had),
//  and each article takes the titles listed for its set. Under
//  ds::kLiteralArticle, or when the lists cannot be had, it runs as
//  described above, by passes over the root and walking checks.
//
// The scores are products of integer factors from membership functions:
// a falling edge of width d from a to a + d is (a + d - x) x 100 / d at x,
// a rising edge from a - d to a is (x - (a - d)) x 100 / d, with integer
// division. Halving is an arithmetic shift; a half width or quarter width
// of 0 is taken as 1 so that no factor divides by zero.
#include "layout/GrowArticle.h"

#include <algorithm>

#include "layout/ArticleCandidates.h"
#include "layout/Xod2Sld.h"
#include "platform/RectUtil.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

constexpr int32_t kFull = 100;  // value of a factor at full membership

// d, or 1 in place of 0 (a degenerate rectangle).
int32_t NonZero(int32_t d) { return d == 0 ? 1 : d; }

int32_t Percent(int32_t part, int32_t whole) { return ds::Div32(ds::Mul32(part, kFull), whole); }

// 0 up to lo - d, rising to 100 at lo, 100 from lo to hi, falling to 0 at
// hi + d, 0 beyond.
int32_t Plateau(int32_t x, int32_t lo, int32_t hi, int32_t d) {
  const int32_t riseStart = ds::Sub32(lo, d);
  const int32_t fallEnd = ds::Add32(hi, d);
  if (x <= riseStart) return 0;
  if (x < lo) return Percent(ds::Sub32(x, riseStart), d);
  if (x <= hi) return kFull;
  if (x < fallEnd) return Percent(ds::Sub32(fallEnd, x), d);
  return 0;
}

int32_t Half(int32_t a, int32_t b) { return ds::Sar32(ds::Add32(a, b), 1); }

bool IsTitle(uint16_t kind) { return kind == LN_HTITLE || kind == LN_VTITLE; }
bool IsColumnSet(uint16_t kind) { return kind == LN_HCOLUMNSET || kind == LN_VCOLUMNSET; }
bool IsTextBlock(uint16_t kind) { return kind == LN_HTEXTBLOCK || kind == LN_VTEXTBLOCK; }

// Builds the article of the set `s`; false when it cannot be inserted.
// The article is appended by `*rootLast` when given, else after the root's
// last child as found by walking its chain. `forEachTitle(take)` calls
// take(c, rect) for every title that goes into the article, in root order:
// the title joins the article (first, then after the previous one) and
// widens its rectangle. `nextOfWalk` is the walk's next set candidate,
// moved on past titles that go into the article.
template <typename ForEachTitle>
bool BuildArticle(LTree* sld, uint16_t s, uint16_t* nextOfWalk, uint16_t* rootLast,
                  ForEachTitle&& forEachTitle) {
  LNODE article;
  article.setKind(LN_ARTICLE);
  article.setRect(sld->GetAt(s).rect());
  uint16_t id = ds::kNoNode;
  if (rootLast != nullptr) {
    id = sld->AddLastBelowAfter(article, 0, rootLast);
  } else {
    const uint16_t last = sld->GetLastChildId(0);
    id = sld->IsLive(last) ? sld->AddAfter(article, last) : sld->AddFirstBelow(article, 0);
  }
  if (id == ds::kNoNode) return false;
  sld->MoveFirstBelow(s, id);

  uint16_t previous = ds::kNoNode;
  forEachTitle([&](uint16_t c, const QP_RECT_T& tr) {
    const uint16_t next = sld->GetNextId(c);
    QP_RECT_T r = article.rect();
    rgW32_UnionRect(&r, &r, &tr);
    article.setRect(r);
    if (previous == ds::kNoNode) {
      sld->MoveFirstBelow(c, id);
    } else {
      sld->MoveAfter(c, previous);
    }
    previous = c;
    if (c == *nextOfWalk) *nextOfWalk = next;
  });
  sld->SetAt(id, article);
  return true;
}

// The article of `s` with the root's titles that name it, found by a pass
// over the root.
bool BuildArticle(LTree* sld, uint16_t s, uint16_t* nextOfWalk) {
  return BuildArticle(sld, s, nextOfWalk, nullptr, [&](auto&& take) {
    for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c);) {
      const uint16_t next = sld->GetNextId(c);
      const LNODE cn = sld->GetAt(c);
      if (IsTitle(cn.kind()) && cn.titleColumnSet() == s) take(c, cn.rect());
      c = next;
    }
  });
}

}  // namespace

namespace {

// f1 of the horizontal score: the title's centre x against the set's
// sides and middle.
int32_t HCentring(const QP_RECT_T& t, const QP_RECT_T& s) {
  const int32_t cx = Half(t.left, t.right);
  const int32_t mx = Half(s.left, s.right);
  if (cx <= s.left) return 0;
  if (cx < mx) return Percent(ds::Sub32(cx, s.left), ds::Sub32(mx, s.left));
  if (cx == mx) return kFull;
  if (cx < s.right) return Percent(ds::Sub32(s.right, cx), ds::Sub32(s.right, mx));
  return 0;
}

// f2 of the horizontal score: the title's centre y against the set's
// upper half.
int32_t HHeight(const QP_RECT_T& t, const QP_RECT_T& s) {
  const int32_t cy = Half(t.top, t.bottom);
  const int32_t h = NonZero(ds::Sar32(ds::Sub32(s.bottom, s.top), 1));
  return Plateau(cy, s.top, ds::Sub32(s.bottom, h), h);
}

// f3 and f4 of the horizontal score: the title's left and right edges
// against the set's span.
void HEdges(const QP_RECT_T& t, const QP_RECT_T& s, int32_t* f3, int32_t* f4) {
  const int32_t w = NonZero(ds::Sar32(ds::Sub32(s.right, s.left), 1));
  *f3 = Plateau(t.left, s.left, s.right, w);
  *f4 = Plateau(t.right, s.left, s.right, w);
}

// f1 of the vertical score: the title's centre x against the peaks at the
// set's left edge, middle and right edge.
int32_t VPeaks(const QP_RECT_T& t, const QP_RECT_T& s) {
  const int32_t bigW = ds::Sub32(s.right, s.left);
  const int32_t hw = NonZero(ds::Sar32(bigW, 1));
  const int32_t q = NonZero(ds::Sar32(bigW, 2));
  const int32_t cx = Half(t.left, t.right);
  const int32_t L = s.left;
  const int32_t R = s.right;
  if (cx < ds::Sub32(L, q)) return 0;
  if (cx < L) return Percent(ds::Sub32(ds::Add32(q, cx), L), q);
  if (cx < ds::Add32(L, q)) return Percent(ds::Sub32(ds::Add32(L, q), cx), q);
  if (cx < ds::Add32(L, hw)) return Percent(ds::Sub32(ds::Sub32(cx, L), q), q);
  if (cx < ds::Sub32(R, q)) return Percent(ds::Sub32(ds::Sub32(R, q), cx), q);
  if (cx < R) return Percent(ds::Sub32(ds::Add32(q, cx), R), q);
  if (cx < ds::Add32(R, q)) return Percent(ds::Sub32(ds::Add32(R, q), cx), q);
  return 0;
}

// f2, f3 and f4 of the vertical score: the title's centre y, top and
// bottom against the set's vertical span.
void VSpan(const QP_RECT_T& t, const QP_RECT_T& s, int32_t* f2, int32_t* f3, int32_t* f4) {
  const int32_t vh = NonZero(ds::Sar32(ds::Sub32(s.bottom, s.top), 1));
  const int32_t cy = Half(t.top, t.bottom);
  *f2 = (s.top <= cy && cy <= s.bottom) ? kFull : 0;
  *f3 = Plateau(t.top, s.top, s.bottom, vh);
  *f4 = Plateau(t.bottom, s.top, s.bottom, vh);
}

}  // namespace

int32_t HTitleArticleScore(const QP_RECT_T& t, const QP_RECT_T& s) {
  int32_t f3 = 0, f4 = 0;
  HEdges(t, s, &f3, &f4);
  return ds::Mul32(ds::Mul32(ds::Mul32(HCentring(t, s), HHeight(t, s)), f3), f4);
}

int32_t VTitleArticleScore(const QP_RECT_T& t, const QP_RECT_T& s) {
  int32_t f2 = 0, f3 = 0, f4 = 0;
  VSpan(t, s, &f2, &f3, &f4);
  return ds::Mul32(ds::Mul32(ds::Mul32(VPeaks(t, s), f2), f3), f4);
}

// The parts stop at a factor of 0 (the wrapping product is 0 then).
int32_t HTitleAcross(const QP_RECT_T& t, const QP_RECT_T& s) {
  const int32_t f1 = HCentring(t, s);
  if (f1 == 0) return 0;
  int32_t f3 = 0, f4 = 0;
  HEdges(t, s, &f3, &f4);
  return ds::Mul32(ds::Mul32(f1, f3), f4);
}

int32_t HTitleDown(const QP_RECT_T& t, const QP_RECT_T& s) { return HHeight(t, s); }

int32_t VTitleAcross(const QP_RECT_T& t, const QP_RECT_T& s) { return VPeaks(t, s); }

int32_t VTitleDown(const QP_RECT_T& t, const QP_RECT_T& s) {
  const int32_t cy = Half(t.top, t.bottom);
  if (cy < s.top || cy > s.bottom) return 0;  // f2 is 0, and so is the product
  int32_t f2 = 0, f3 = 0, f4 = 0;
  VSpan(t, s, &f2, &f3, &f4);
  return ds::Mul32(ds::Mul32(f2, f3), f4);
}

int32_t TitleCentreY(const QP_RECT_T& t) { return Half(t.top, t.bottom); }
int32_t TitleCentreX(const QP_RECT_T& t) { return Half(t.left, t.right); }

AcrossSides TitleAcrossSides(const QP_RECT_T& s) {
  const int32_t bigW = ds::Sub32(s.right, s.left);
  const int32_t hw = NonZero(ds::Sar32(bigW, 1));
  const int32_t q = NonZero(ds::Sar32(bigW, 2));
  return AcrossSides{s.left,
                     s.right,
                     Half(s.left, s.right),
                     hw,
                     q,
                     ds::Sub32(s.left, q),
                     ds::Add32(s.left, q),
                     ds::Add32(s.left, hw),
                     ds::Sub32(s.right, q),
                     ds::Add32(s.right, q)};
}

// HCentring and HEdges with the set's middle and half width given.
int32_t HTitleAcrossAt(const QP_RECT_T& t, int32_t cx, const AcrossSides& s) {
  int32_t f1 = 0;
  if (cx <= s.left) {
    return 0;
  } else if (cx < s.middle) {
    f1 = Percent(ds::Sub32(cx, s.left), ds::Sub32(s.middle, s.left));
  } else if (cx == s.middle) {
    f1 = kFull;
  } else if (cx < s.right) {
    f1 = Percent(ds::Sub32(s.right, cx), ds::Sub32(s.right, s.middle));
  }
  if (f1 == 0) return 0;
  const int32_t f3 = Plateau(t.left, s.left, s.right, s.halfWidth);
  const int32_t f4 = Plateau(t.right, s.left, s.right, s.halfWidth);
  return ds::Mul32(ds::Mul32(f1, f3), f4);
}

// HHeight is Plateau(centre, top, bottom - h, h): above 0 only past the
// start of its rise and before the end of the plateau or of its fall.
DownReach HTitleDownReach(const QP_RECT_T& s) {
  const int32_t h = NonZero(ds::Sar32(ds::Sub32(s.bottom, s.top), 1));
  const int32_t hi = ds::Sub32(s.bottom, h);
  const int64_t before = std::max({int64_t{s.top}, int64_t{hi} + 1, int64_t{ds::Add32(hi, h)}});
  return DownReach{ds::Sub32(s.top, h), before};
}

// f2 is 0 unless the centre lies within the set's span.
DownReach VTitleDownReach(const QP_RECT_T& s) {
  return DownReach{int64_t{s.top} - 1, int64_t{s.bottom} + 1};
}

bool TitleColSetChecker::Execute(LTree* tree, uint16_t titleId, uint16_t columnSetId) {
  sld = tree;
  title = titleId;
  columnSet = columnSetId;
  titleRect = tree->GetAt(titleId).rect();
  columnSetRect = tree->GetAt(columnSetId).rect();
  rgW32_UnionRect(&unionRect, &titleRect, &columnSetRect);
  passed = 1;
  RunWalk(tree, this);
  return passed != 0;
}

int32_t TitleColSetChecker::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  const uint16_t kind = n.kind();
  if (IsTitle(kind)) return id == title ? WALK_SKIP : WALK_CONTINUE;
  if (IsColumnSet(kind)) return id == columnSet ? WALK_SKIP : WALK_CONTINUE;
  if (IsTextBlock(kind)) {
    const QP_RECT_T r = n.rect();
    QP_RECT_T overlap;
    if (rgW32_IntersectRect(&overlap, &r, &titleRect) != 0 ||
        rgW32_IntersectRect(&overlap, &r, &columnSetRect) != 0) {
      return WALK_SKIP;
    }
    if (rgW32_IntersectRect(&overlap, &r, &unionRect) != 0) {
      passed = 0;
      return WALK_STOP;
    }
  }
  return WALK_CONTINUE;
}

bool TitleColSetIndex::Build(const LTree* tree) {
  blocks_.RemoveAll();
  bool ok = true;
  if (tree->IsLive(0)) Collect(tree, 0, &ok);
  CornerGrid::Box* boxes = ok ? QP_AllocRecords<CornerGrid::Box>(blocks_.GetSize()) : nullptr;
  ok = boxes != nullptr;
  if (ok) {
    for (int32_t i = 0; i < blocks_.GetSize(); ++i) {
      const QP_RECT_T& r = blocks_[i].rect;
      boxes[i] = CornerGrid::Box{r.left, r.top, r.right, r.bottom};
    }
    ok = grid_.Build(boxes, blocks_.GetSize());
    QP_Free(boxes);
  }
  if (!ok) blocks_.RemoveAll();
  return ok;
}

// Every text block the walk reaches, in the walk's order (a chain ends at
// the first id that is not live). The children of a node are read in one
// loop that descends only into those with a live first child, and not into
// lines, whose children are characters: the characters, most of
// the page, are not read at all.
void TitleColSetIndex::Collect(const LTree* tree, uint16_t id, bool* ok) {
  const LNODE& n = tree->RecordAt(id);
  if (IsTextBlock(n.kind()) && blocks_.Add(Block{id, n.rect()}) < 0) {
    *ok = false;
    return;
  }
  if (n.kind() == LN_HLINE || n.kind() == LN_VLINE) return;
  for (uint16_t c = tree->GetFirstChildId(id); *ok && tree->IsLive(c); c = tree->GetNextId(c)) {
    if (tree->IsLive(tree->GetFirstChildId(c))) {
      Collect(tree, c, ok);
    } else {
      const LNODE& leaf = tree->RecordAt(c);
      if (IsTextBlock(leaf.kind()) && blocks_.Add(Block{c, leaf.rect()}) < 0) *ok = false;
    }
  }
}

bool TitleColSetIndex::Passes(const LTree* tree, uint16_t title, uint16_t columnSet) const {
  const QP_RECT_T titleRect = tree->GetAt(title).rect();
  const QP_RECT_T setRect = tree->GetAt(columnSet).rect();
  QP_RECT_T unionRect;
  rgW32_UnionRect(&unionRect, &titleRect, &setRect);
  auto touchesEither = [&](const QP_RECT_T& r) {
    QP_RECT_T overlap;
    return rgW32_IntersectRect(&overlap, &r, &titleRect) != 0 ||
           rgW32_IntersectRect(&overlap, &r, &setRect) != 0;
  };
  // A block meeting the union that touches neither rectangle fails the
  // check unless the walk passes over one of its ancestors (at most
  // `count` steps up, so a damaged chain ends).
  auto blocks = [&](int32_t i) {
    const Block& b = blocks_[i];
    if (touchesEither(b.rect)) return false;
    uint16_t p = tree->GetParentId(b.id);
    for (int32_t steps = 0; tree->IsLive(p) && steps < tree->count; ++steps) {
      const LNODE pn = tree->GetAt(p);
      if (p == title || p == columnSet || (IsTextBlock(pn.kind()) && touchesEither(pn.rect())))
        return false;
      p = tree->GetParentId(p);
    }
    return true;
  };
  // Such a block meets the union outside the set's rectangle, so when
  // the set has an area (and the union holds it) only the strips of the
  // union above, below, left and right of the set are asked: the blocks
  // of the set itself, often most of the union, are not met at all.
  using Box = CornerGrid::Box;
  const Box u{unionRect.left, unionRect.top, unionRect.right, unionRect.bottom};
  if (rgW32_IsRectEmpty(&setRect)) return !grid_.AnyMeeting(u, blocks);
  const Box s{setRect.left, setRect.top, setRect.right, setRect.bottom};
  const Box strips[] = {{u.left, u.top, u.right, s.top},
                        {u.left, s.bottom, u.right, u.bottom},
                        {u.left, s.top, s.left, s.bottom},
                        {s.right, s.top, u.right, s.bottom}};
  for (const Box& strip : strips)
    if (grid_.AnyMeeting(strip, blocks)) return false;
  return true;
}

namespace {

// The plain form: every title scored against every set at the root, each
// check a walk, and a pass over the root for the titles of every set.
// False when an article cannot be inserted.
bool GrowArticlesByWalks(LTree* sld) {
  for (uint16_t t = sld->GetFirstChildId(0); sld->IsLive(t); t = sld->GetNextId(t)) {
    LNODE tn = sld->GetAt(t);
    if (!IsTitle(tn.kind())) continue;
    int32_t best = 0;
    for (uint16_t s = sld->GetFirstChildId(0); sld->IsLive(s); s = sld->GetNextId(s)) {
      const LNODE sn = sld->GetAt(s);
      if (!IsColumnSet(sn.kind())) continue;
      const int32_t score = tn.kind() == LN_HTITLE ? HTitleArticleScore(tn.rect(), sn.rect())
                                                   : VTitleArticleScore(tn.rect(), sn.rect());
      if (score <= best) continue;
      TitleColSetChecker checker;
      if (checker.Execute(sld, t, s)) {
        tn.setTitleColumnSet(s);
        sld->SetAt(t, tn);
        best = score;
      }
    }
  }

  for (uint16_t s = sld->GetFirstChildId(0); sld->IsLive(s);) {
    uint16_t next = sld->GetNextId(s);
    if (IsColumnSet(sld->GetAt(s).kind()) && !BuildArticle(sld, s, &next)) return false;
    s = next;
  }
  return true;
}

// The article of `s` with the titles listed for it.
bool BuildListedArticle(LTree* sld, uint16_t s, const ArticleCandidates& candidates,
                        uint16_t* nextOfWalk, uint16_t* rootLast) {
  return BuildArticle(sld, s, nextOfWalk, rootLast, [&](auto&& take) {
    int32_t first = 0, end = 0;
    candidates.TitlesOf(s, &first, &end);
    for (int32_t k = first; k < end; ++k) {
      const ArticleCandidates::Title& t = candidates.TitleAt(candidates.GroupedTitle(k));
      take(t.id, t.rect);
    }
  });
}

// The listed form. Choosing: each title against the sets that score above
// 0 for it, best first, the first passing check wins (the checks from the
// block list, or walks when the list cannot be had). Building: the walk
// over the root's sets as in the plain form, each article taking the
// titles listed for its set.
bool GrowArticlesFromLists(LTree* sld, ArticleCandidates* candidates, uint16_t* rootLast) {
  TitleColSetIndex index;
  enum { kNotBuilt, kBuilt, kWalk } form = kNotBuilt;
  for (int32_t i = 0; i < candidates->TitleCount(); ++i) {
    ArticleCandidates::Title& t = candidates->TitleAt(i);
    candidates->Score(i);
    for (int32_t k = candidates->NextBest(); k >= 0; k = candidates->NextBest()) {
      const uint16_t s = candidates->SetAt(k).id;
      if (form == kNotBuilt) form = index.Build(sld) ? kBuilt : kWalk;
      TitleColSetChecker checker;
      if (form == kBuilt ? index.Passes(sld, t.id, s) : checker.Execute(sld, t.id, s)) {
        LNODE tn = sld->GetAt(t.id);
        tn.setTitleColumnSet(s);
        sld->SetAt(t.id, tn);
        t.columnSet = s;
        break;
      }
    }
  }
  candidates->GroupBySet();

  for (uint16_t s = sld->GetFirstChildId(0); sld->IsLive(s);) {
    uint16_t next = sld->GetNextId(s);
    if (IsColumnSet(sld->GetAt(s).kind()) &&
        !BuildListedArticle(sld, s, *candidates, &next, rootLast))
      return false;
    s = next;
  }
  return true;
}

}  // namespace

bool Xod2Sld::GrowArticle(LTree* sld) {
  if (sld == nullptr || !sld->IsLive(0)) return true;
  bool built = true;
  ArticleCandidates candidates;
  if (!ds::UseLiteral(literalForms, ds::kLiteralArticle) && candidates.Build(sld)) {
    uint16_t last = ds::kNoNode;
    uint16_t* rootLast = ds::UseLiteral(literalForms, ds::kLiteralCharAppend) ? nullptr : &last;
    built = GrowArticlesFromLists(sld, &candidates, rootLast);
  } else {
    built = GrowArticlesByWalks(sld);
  }
  if (!built) errorCode = 2;
  return built;
}
