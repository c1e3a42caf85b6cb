#include "layout/ArticleCandidates.h"

#include <algorithm>
#include <utility>

#include "layout/GrowArticle.h"
#include "tree/CSimpleArray.h"
#include "tree/Wrap.h"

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
  for (void* p :
       {static_cast<void*>(titles_), static_cast<void*>(sets_), static_cast<void*>(downs_),
        static_cast<void*>(farSets_), static_cast<void*>(gridSet_), static_cast<void*>(gridSides_),
        static_cast<void*>(scored_), static_cast<void*>(byName_), static_cast<void*>(runs_),
        static_cast<void*>(cellAcross_), static_cast<void*>(across_[0].peaks),
        static_cast<void*>(across_[0].count), static_cast<void*>(across_[0].reach),
        static_cast<void*>(across_[1].peaks), static_cast<void*>(across_[1].count),
        static_cast<void*>(across_[1].reach), static_cast<void*>(seen_)}) {
    if (p != nullptr) QP_Free(p);
  }
  titles_ = nullptr;
  sets_ = nullptr;
  downs_ = nullptr;
  farSets_ = nullptr;
  gridSet_ = nullptr;
  gridSides_ = nullptr;
  scored_ = nullptr;
  byName_ = nullptr;
  runs_ = nullptr;
  cellAcross_ = nullptr;
  across_[0] = across_[1] = PeakList{};
  seen_ = nullptr;
  peaksRefused_ = false;
  reading_ = 0;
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
  downs_ = QP_AllocRecords<Downs>(sets);
  farSets_ = QP_AllocRecords<int32_t>(sets);
  gridSet_ = QP_AllocRecords<int32_t>(sets);
  gridSides_ = QP_AllocRecords<AcrossSides>(sets);
  scored_ = QP_AllocRecords<Scored>(sets);
  byName_ = QP_AllocRecords<int32_t>(titles);
  runs_ = QP_AllocRecords<Run>(sets);
  cellAcross_ = QP_AllocRecords<int32_t>(sets);
  CornerGrid::Box* boxes = QP_AllocRecords<CornerGrid::Box>(sets);
  int32_t* groups = QP_AllocRecords<int32_t>(sets);
  bool ok = titles_ != nullptr && sets_ != nullptr && downs_ != nullptr && farSets_ != nullptr &&
            gridSet_ != nullptr && gridSides_ != nullptr && scored_ != nullptr &&
            byName_ != nullptr && runs_ != nullptr && cellAcross_ != nullptr && boxes != nullptr &&
            groups != nullptr;
  if (ok) {
    int32_t boxCount = 0;
    bool nearTitles = false;  // the grid serves only titles scored by parts
    bool farTitles = false;   // scored against every set
    for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
      const LNODE n = sld->GetAt(c);
      const QP_RECT_T r = n.rect();
      if (IsTitle(n.kind())) {
        titles_[titleCount_++] =
            Title{r, c, n.kind(), n.titleColumnSet(), !IsNear(r), TitleCentreX(r), TitleCentreY(r)};
        nearTitles = nearTitles || IsNear(r);
        farTitles = farTitles || !IsNear(r);
      } else if (IsColumnSet(n.kind())) {
        sets_[setCount_] = Set{r, setCount_, c};
        if (IsNear(r) && r.left <= r.right && r.top <= r.bottom) {
          gridSet_[boxCount++] = setCount_;
        } else {
          farSets_[farCount_++] = setCount_;
        }
        ++setCount_;
      }
    }
    if (!nearTitles) boxCount = 0;
    // The down reaches of the sets scored in full (only those are held
    // against them).
    auto noteDowns = [this](int32_t set) {
      const QP_RECT_T& r = sets_[set].rect;
      downs_[set] = Downs{HTitleDownReach(r), VTitleDownReach(r)};
    };
    if (titleCount_ > 0) {
      for (int32_t k = 0; farTitles ? k < setCount_ : k < farCount_; ++k)
        noteDowns(farTitles ? k : farSets_[k]);
    }
    // The sides are worked out once for titles that share them.
    sidesKept_ = titleCount_ > 1;
    // By sides (then sibling order), each run of equal sides a group.
    auto sides = [this](int32_t set) {
      return std::pair(sets_[set].rect.left, sets_[set].rect.right);
    };
    std::sort(gridSet_, gridSet_ + boxCount, [&](int32_t a, int32_t b) {
      return sides(a) != sides(b) ? sides(a) < sides(b) : a < b;
    });
    for (int32_t k = 0; k < boxCount; ++k) {
      boxes[k] = ReachOf(sets_[gridSet_[k]].rect);
      if (sidesKept_) gridSides_[k] = TitleAcrossSides(sets_[gridSet_[k]].rect);
      groups[k] = k > 0 && sides(gridSet_[k - 1]) == sides(gridSet_[k]) ? groups[k - 1] : k;
    }
    ok = reaches_.Build(boxes, boxCount, groups);
  }
  if (boxes != nullptr) QP_Free(boxes);
  if (groups != nullptr) QP_Free(groups);
  if (!ok) Release();
  return ok;
}

namespace {

// Searches a title makes before its sets are listed in full.
constexpr int32_t kSearches = 3;

// a comes after b: a lower score, or the later set at an equal score.
bool After(const ArticleCandidates::Scored& a, const ArticleCandidates::Scored& b) {
  return a.score != b.score ? a.score < b.score : a.set > b.set;
}

int64_t CentreX(const QP_RECT_T& r) { return (static_cast<int64_t>(r.left) + r.right) >> 1; }
int64_t CentreY(const QP_RECT_T& r) { return (static_cast<int64_t>(r.top) + r.bottom) >> 1; }

// The title's score against s, as the product of its parts (the wrapping
// product does not depend on the order of the factors), the down part
// first: it is the cheaper one, and mostly 0 for a title scored in full.
int32_t WholeScore(const ArticleCandidates::Title& t, const QP_RECT_T& s) {
  const bool horizontal = t.kind == LN_HTITLE;
  const int32_t down = horizontal ? HTitleDown(t.rect, s) : VTitleDown(t.rect, s);
  if (down == 0) return 0;
  return ds::Mul32(horizontal ? HTitleAcross(t.rect, s) : VTitleAcross(t.rect, s), down);
}

}  // namespace

int32_t ArticleCandidates::ScoreOf(int32_t set) const {
  const Title& t = titles_[title_];
  return MayScore(t, set) ? WholeScore(t, sets_[set].rect) : 0;
}

void ArticleCandidates::Add(int32_t set) {
  const int32_t score = WholeScore(titles_[title_], sets_[set].rect);
  if (score > 0) scored_[scoredCount_++] = Scored{score, set};
}

void ArticleCandidates::Consider(int32_t score, int32_t set) {
  const Scored s{score, set};
  if (score > 0 && (givenCount_ == 0 || After(s, given_)) && (best_.set < 0 || After(best_, s)))
    best_ = s;
}

void ArticleCandidates::ScoreAll() {
  scoredCount_ = 0;
  const Title& t = titles_[title_];
  if (t.far) {
    for (int32_t s = 0; s < setCount_; ++s)
      if (MayScore(t, s)) Add(s);
  } else {
    reaches_.EachHolding(CentreX(t.rect), CentreY(t.rect), [&](int32_t i) { Add(gridSet_[i]); });
    for (int32_t k = 0; k < farCount_; ++k)
      if (MayScore(t, farSets_[k])) Add(farSets_[k]);
  }
  std::make_heap(scored_, scored_ + scoredCount_, After);
  for (int32_t k = 0; k < givenCount_ && scoredCount_ > 0; ++k)
    std::pop_heap(scored_, scored_ + scoredCount_--, After);
  listed_ = true;
}

inline void ArticleCandidates::NoteAcross(int32_t across, int32_t k) {
  if (across <= 0) return;
  if (across < most_) {
    nextMost_ = std::max(nextMost_, across);
    return;
  }
  if (across > most_) {
    nextMost_ = most_;
    most_ = across;
    runCount_ = 0;
  }
  runs_[runCount_++] = Run{across, k, reaches_.RunEnd(k)};
}

void ArticleCandidates::Score(int32_t title) {
  title_ = title;
  givenCount_ = 0;
  listed_ = false;
  runCount_ = most_ = nextMost_ = cellFirst_ = cellEnd_ = 0;
  const Title& t = titles_[title];
  if (t.far) {
    ScoreAll();
    return;
  }
  // The runs of the greatest across part the centre lies across from, and
  // the greatest across part of the others.
  const int64_t cx = CentreX(t.rect), cy = CentreY(t.rect);
  reaches_.CellOf(cx, cy, &cellFirst_, &cellEnd_);
  if (!sidesKept_) {  // the one title: the sides of its cell only
    for (int32_t k = cellFirst_; k < cellEnd_; ++k) {
      const int32_t g = reaches_.Listed(k);
      gridSides_[g] = TitleAcrossSides(sets_[gridSet_[g]].rect);
    }
  }
  // A cell of few sets is read whole: its peaks would cost more.
  constexpr int32_t kManyListings = 64;
  acrossNoted_ = false;
  const bool horizontal = t.kind == LN_HTITLE;
  if (sidesKept_ && cellEnd_ - cellFirst_ >= kManyListings) {
    peakCell_ = reaches_.CellAt(cx, cy);
    if (ListPeaks(peakCell_, horizontal)) {
      ReadNearest(
          peakCell_, horizontal, cx, [&](int64_t bound) { return bound <= 0 || bound < nextMost_; },
          [&](int32_t k) { NoteAcross(AcrossOf(t, k, cx), k); });
      return;
    }
  }
  acrossNoted_ = true;
  int32_t r = 0;
  for (int32_t k = cellFirst_; k < cellEnd_; k = reaches_.RunEnd(k)) {
    const int32_t across = AcrossOf(t, k, cx);
    cellAcross_[r++] = across;
    NoteAcross(across, k);
  }
}

bool ArticleCandidates::ListPeaks(int64_t cell, bool horizontal) {
  if (peaksRefused_) return false;
  PeakList& list = across_[horizontal ? 1 : 0];
  const int64_t perRun = horizontal ? 1 : 3;  // a run holds at least one listing
  if (list.count == nullptr) {
    // What was had stays until Release when the rest is refused.
    const int64_t cells = reaches_.CellCount();
    list.peaks = QP_AllocRecords<Peak>(perRun * reaches_.CellFirst(cells));
    list.reach = QP_AllocRecords<int32_t>(cells);
    if (seen_ == nullptr) {
      seen_ = QP_AllocRecords<int32_t>(setCount_);
      for (int32_t i = 0; seen_ != nullptr && i < setCount_; ++i) seen_[i] = 0;
    }
    if (list.peaks != nullptr && list.reach != nullptr && seen_ != nullptr)
      list.count = QP_AllocRecords<int32_t>(cells);
    if (list.count == nullptr) {
      peaksRefused_ = true;
      return false;
    }
    for (int64_t c = 0; c < cells; ++c) list.count[c] = -1;
  }
  if (list.count[cell] >= 0) return true;
  Peak* p = list.peaks + perRun * reaches_.CellFirst(cell);
  int32_t n = 0, reach = 1;
  for (int32_t k = reaches_.CellFirst(cell); k < reaches_.CellFirst(cell + 1);
       k = reaches_.RunEnd(k)) {
    const AcrossSides& s = gridSides_[reaches_.Listed(k)];
    if (horizontal) {
      p[n++] = Peak{s.middle, k};
      reach = std::max(reach, s.right - s.middle);
    } else {
      p[n++] = Peak{s.left, k};
      p[n++] = Peak{s.middlePeak, k};
      p[n++] = Peak{s.right, k};
      reach = std::max(reach, s.quarter);
    }
  }
  std::sort(p, p + n, [](const Peak& a, const Peak& b) { return a.at < b.at; });
  list.count[cell] = n;
  list.reach[cell] = reach;
  return true;
}

// The sets of a grid cell are near and not inverted, so the reaches are at
// least 1 and the distances and bounds stay far inside 64 bits.
template <typename Ends, typename Note>
void ArticleCandidates::ReadNearest(int64_t cell, bool horizontal, int64_t cx, Ends&& ends,
                                    Note&& note) {
  const PeakList& list = across_[horizontal ? 1 : 0];
  const Peak* p = list.peaks + (horizontal ? 1 : 3) * int64_t{reaches_.CellFirst(cell)};
  const int32_t n = list.count[cell];
  const int64_t reach = list.reach[cell];
  ++reading_;
  int32_t hi = static_cast<int32_t>(
      std::lower_bound(p, p + n, cx, [](const Peak& a, int64_t x) { return a.at < x; }) - p);
  int32_t lo = hi - 1;
  while (lo >= 0 || hi < n) {
    const int64_t toLo = lo >= 0 ? cx - p[lo].at : INT64_MAX;
    const int64_t toHi = hi < n ? p[hi].at - cx : INT64_MAX;
    const bool low = toLo <= toHi;
    const int64_t d = low ? toLo : toHi;
    if (horizontal) {
      if (ends(1000000 * (reach - d) / reach)) return;
    } else if (d >= 2 && ends(100 * (reach + 2 - d) / reach)) {
      return;
    }
    const int32_t k = low ? p[lo--].k : p[hi++].k;
    int32_t& seen = seen_[reaches_.Listed(k)];
    if (seen == reading_) continue;
    seen = reading_;
    note(k);
  }
}

int32_t ArticleCandidates::AcrossOf(const Title& t, int32_t k, int64_t cx) const {
  const int32_t g = reaches_.Listed(k);
  const CornerGrid::Box& reach = reaches_.BoxAt(g);
  if (cx < reach.left || cx >= reach.right) return 0;
  return t.kind == LN_HTITLE ? HTitleAcrossAt(t.rect, t.centreX, gridSides_[g])
                             : VTitleAcrossAt(t.centreX, gridSides_[g]);
}

void ArticleCandidates::SearchRun(const Run& run, int64_t downCap) {
  const Title& t = titles_[title_];
  const bool horizontal = t.kind == LN_HTITLE;
  const int64_t cx = CentreX(t.rect), cy = CentreY(t.rect);
  const int64_t most = run.across * downCap;  // no set of the run scores more
  for (int32_t k = run.first; k < run.end; ++k) {
    const int32_t g = reaches_.Listed(k);
    const int32_t set = gridSet_[g];
    // The run's sets come in sibling order: once the best so far scores
    // as much as any set left can, it stands.
    if (best_.set >= 0 && (most < best_.score || (most == best_.score && set > best_.set))) return;
    if (!CoverGrid::Holds(reaches_.BoxAt(g), cx, cy)) continue;
    const QP_RECT_T& r = sets_[set].rect;
    const int32_t down = horizontal ? HTitleDown(t.rect, r) : VTitleDown(t.rect, r);
    Consider(ds::Mul32(run.across, down), set);
  }
}

void ArticleCandidates::Search() {
  best_ = Scored{0, -1};
  const Title& t = titles_[title_];
  for (int32_t k = 0; k < farCount_; ++k) Consider(ScoreOf(farSets_[k]), farSets_[k]);
  // The runs of the greatest across part, then, from the cell again, the
  // others that can still reach the best so far (none can when the
  // greatest of them cannot).
  const int64_t downCap = t.kind == LN_HTITLE ? 100 : 1000000;
  for (int32_t i = 0; i < runCount_; ++i) SearchRun(runs_[i], downCap);
  if (nextMost_ == 0 || nextMost_ * downCap < best_.score) return;
  auto other = [&](int32_t k, int32_t across) {
    if (across <= 0 || across == most_ || across * downCap < best_.score) return;
    SearchRun(Run{across, k, reaches_.RunEnd(k)}, downCap);
  };
  if (!acrossNoted_) {
    // The runs not read score below the best so far, as they would be
    // found to when met.
    const int64_t cx = CentreX(t.rect);
    ReadNearest(
        peakCell_, t.kind == LN_HTITLE, cx,
        [&](int64_t bound) { return bound <= 0 || bound * downCap < best_.score; },
        [&](int32_t k) { other(k, AcrossOf(t, k, cx)); });
    return;
  }
  int32_t r = 0;
  for (int32_t k = cellFirst_; k < cellEnd_; k = reaches_.RunEnd(k)) other(k, cellAcross_[r++]);
}

int32_t ArticleCandidates::NextBest() {
  if (!listed_ && givenCount_ >= kSearches) ScoreAll();
  if (listed_) {
    if (scoredCount_ == 0) return -1;
    std::pop_heap(scored_, scored_ + scoredCount_, After);
    return scored_[--scoredCount_].set;
  }
  Search();
  if (best_.set < 0) return -1;
  given_ = best_;
  ++givenCount_;
  return best_.set;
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
