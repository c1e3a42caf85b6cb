#include "layout/ArticleCandidates.h"

#include <algorithm>

#include "layout/GrowArticle.h"
#include "tree/CSimpleArray.h"

namespace {

// Coordinates within this distance of 0 keep every step of the scores
// inside 32 bits (differences below 2^23, times 100 below 2^30).
constexpr int32_t kNear = 1 << 22;

bool IsNear(const QP_RECT_T& r) {
  auto near = [](int32_t v) { return v >= -kNear && v <= kNear; };
  return near(r.left) && near(r.top) && near(r.right) && near(r.bottom);
}

bool IsTitle(uint16_t kind) { return kind == LN_HTITLE || kind == LN_VTITLE; }
bool IsColumnSet(uint16_t kind) { return kind == LN_HCOLUMNSET || kind == LN_VCOLUMNSET; }

// Where a title's centre must lie to score above 0 against a set (near
// coordinates, not inverted): f1 of either formula is 0 unless the centre
// x lies in [left - q, right + q) (q a quarter width, at least 1), f2
// unless the centre y lies in (top - h, bottom] (h half the height, at
// least 1).
CornerGrid::Box ReachOf(const QP_RECT_T& s) {
  const int64_t q = std::max<int64_t>(1, (static_cast<int64_t>(s.right) - s.left) >> 2);
  const int64_t h = std::max<int64_t>(1, (static_cast<int64_t>(s.bottom) - s.top) >> 1);
  return CornerGrid::Box{s.left - q, s.top - h, s.right + q + 1, int64_t{s.bottom} + 1};
}

}  // namespace

void ArticleCandidates::Release() {
  for (void* p : {static_cast<void*>(titles_), static_cast<void*>(sets_),
                  static_cast<void*>(farSets_), static_cast<void*>(gridSet_),
                  static_cast<void*>(scored_), static_cast<void*>(byName_)}) {
    if (p != nullptr) QP_Free(p);
  }
  titles_ = nullptr;
  sets_ = nullptr;
  farSets_ = nullptr;
  gridSet_ = nullptr;
  scored_ = nullptr;
  byName_ = nullptr;
  titleCount_ = setCount_ = farCount_ = scoredCount_ = 0;
}

bool ArticleCandidates::Build(const LTree* sld) {
  Release();
  int32_t titles = 0, sets = 0;
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    const uint16_t kind = sld->GetAt(c).kind();
    titles += IsTitle(kind) ? 1 : 0;
    sets += IsColumnSet(kind) ? 1 : 0;
  }
  titles_ = QP_AllocRecords<Title>(titles);
  sets_ = QP_AllocRecords<Set>(sets);
  farSets_ = QP_AllocRecords<int32_t>(sets);
  gridSet_ = QP_AllocRecords<int32_t>(sets);
  scored_ = QP_AllocRecords<Scored>(sets);
  byName_ = QP_AllocRecords<int32_t>(titles);
  CornerGrid::Box* boxes = QP_AllocRecords<CornerGrid::Box>(sets);
  bool ok = titles_ != nullptr && sets_ != nullptr && farSets_ != nullptr && gridSet_ != nullptr &&
            scored_ != nullptr && byName_ != nullptr && boxes != nullptr;
  if (ok) {
    int32_t boxCount = 0;
    for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
      const LNODE n = sld->GetAt(c);
      const QP_RECT_T r = n.rect();
      if (IsTitle(n.kind())) {
        titles_[titleCount_++] = Title{r, c, n.kind(), n.titleColumnSet(), !IsNear(r)};
      } else if (IsColumnSet(n.kind())) {
        sets_[setCount_] = Set{r, setCount_, c};
        if (IsNear(r) && r.left <= r.right && r.top <= r.bottom) {
          gridSet_[boxCount] = setCount_;
          boxes[boxCount++] = ReachOf(r);
        } else {
          farSets_[farCount_++] = setCount_;
        }
        ++setCount_;
      }
    }
    ok = reaches_.Build(boxes, boxCount);
  }
  if (boxes != nullptr) QP_Free(boxes);
  if (!ok) Release();
  return ok;
}

void ArticleCandidates::Add(int32_t title, int32_t set) {
  const Title& t = titles_[title];
  const QP_RECT_T& s = sets_[set].rect;
  const int32_t score = t.kind == LN_HTITLE ? HTitleArticleScore(t.rect, s)
                                            : VTitleArticleScore(t.rect, s);
  if (score > 0) scored_[scoredCount_++] = Scored{score, set};
}

int32_t ArticleCandidates::Score(int32_t title) {
  scoredCount_ = 0;
  handedOut_ = 0;
  const Title& t = titles_[title];
  if (t.far) {
    for (int32_t s = 0; s < setCount_; ++s) Add(title, s);
  } else {
    const int64_t cx = (static_cast<int64_t>(t.rect.left) + t.rect.right) >> 1;
    const int64_t cy = (static_cast<int64_t>(t.rect.top) + t.rect.bottom) >> 1;
    reaches_.AnyMeeting(CornerGrid::Box{cx, cy, cx + 1, cy + 1}, [&](int32_t i) {
      Add(title, gridSet_[i]);
      return false;
    });
    for (int32_t k = 0; k < farCount_; ++k) Add(title, farSets_[k]);
  }
  return scoredCount_;
}

namespace {

// a comes after b: a lower score, or the later set at an equal score.
bool After(const ArticleCandidates::Scored& a, const ArticleCandidates::Scored& b) {
  return a.score != b.score ? a.score < b.score : a.set > b.set;
}

}  // namespace

int32_t ArticleCandidates::NextBest() {
  if (scoredCount_ == 0) return -1;
  Scored* end = scored_ + scoredCount_;
  if (handedOut_ == 0) {
    // The first ask: the best to the end by one pass.
    std::iter_swap(std::max_element(scored_, end, After), end - 1);
  } else {
    // Later asks order the rest once, then take from the heap.
    if (handedOut_ == 1) std::make_heap(scored_, end, After);
    std::pop_heap(scored_, end, After);
  }
  ++handedOut_;
  return scored_[--scoredCount_].set;
}

void ArticleCandidates::GroupBySet() {
  for (int32_t i = 0; i < titleCount_; ++i) byName_[i] = i;
  std::sort(byName_, byName_ + titleCount_, [this](int32_t a, int32_t b) {
    const uint16_t sa = titles_[a].columnSet, sb = titles_[b].columnSet;
    return sa != sb ? sa < sb : a < b;
  });
}

void ArticleCandidates::TitlesOf(uint16_t set, int32_t* first, int32_t* end) const {
  const int32_t* all = byName_;
  const int32_t* lo = std::lower_bound(all, all + titleCount_, set, [this](int32_t i, uint16_t v) {
    return titles_[i].columnSet < v;
  });
  const int32_t* hi = std::upper_bound(lo, all + titleCount_, set, [this](uint16_t v, int32_t i) {
    return v < titles_[i].columnSet;
  });
  *first = static_cast<int32_t>(lo - byName_);
  *end = static_cast<int32_t>(hi - byName_);
}
