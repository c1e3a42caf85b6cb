// Seed index: two rank trees (lines of inside and of offside regions) and
// a threshold tree over the offside regions.
//
// The walk starts with best beyond every line: INT32_MAX for tops, INT32_MIN
// for right edges (in key terms 2^31); a line exactly there is never taken,
// a region exactly there is still entered.
#include "layout/SeedIndex.h"

#include <algorithm>

#include "layout/StableKeySort.h"

namespace {

constexpr int64_t kNever = INT64_MAX;  // threshold of a region without lines

bool IsHeaderOrFooter(const XNODE& region) {
  return region.regionMark() == HF_MARK_HEADER || region.regionMark() == HF_MARK_FOOTER;
}

}  // namespace

bool SeedIndex::Build(const XTree* xod, bool vert) {
  const uint16_t regionKind = vert ? XN_VREGION : XN_HREGION;
  const uint16_t lineKind = vert ? XN_VLINE : XN_HLINE;
  CSimpleArray<uint16_t> lines{1024, 1};
  CSimpleArray<uint16_t> owner{1024, 1};
  if (!owner.Reserve(xod->count > 0 ? xod->count : 1)) return false;
  owner.count = xod->count;
  for (uint16_t r = xod->GetFirstChildId(0); xod->IsLive(r); r = xod->GetNextId(r)) {
    if (xod->GetAt(r).kind() != regionKind) continue;
    for (uint16_t c = xod->GetFirstChildId(r); xod->IsLive(c); c = xod->GetNextId(c)) {
      if (xod->GetAt(c).kind() != lineKind) continue;
      owner[c] = r;
      if (lines.Add(c) < 0) return false;
    }
  }
  return Build(xod, vert, lines.GetData(), lines.count, owner.GetData());
}

bool SeedIndex::Build(const XTree* xod, bool vert, const uint16_t* lines, int32_t count,
                      const uint16_t* owner) {
  vertical = vert;
  auto keyOf = [&](const QP_RECT_T& r) {
    return vertical ? -static_cast<int64_t>(r.right) : static_cast<int64_t>(r.top);
  };
  // The lines of one region stand together, so a region begins where the
  // owner changes.
  auto regionEnd = [&](int32_t i) {
    const uint16_t r = owner[lines[i]];
    while (i < count && owner[lines[i]] == r) ++i;
    return i;
  };
  int32_t n = 0;
  for (int32_t i = 0; i < count;) {
    const int32_t end = regionEnd(i);
    if (!IsHeaderOrFooter(xod->GetAt(owner[lines[i]]))) n += end - i;
    i = end;
  }
  rankId.RemoveAll();
  offside.RemoveAll();
  byKey.RemoveAll();
  head = 0;
  // The tree of offside regions' lines is only asked about those regions:
  // it gets its leaves when the first one is met.
  bool anyOffside = false;
  if (!inside.Reserve(n) || !outside.Reserve(0) || !rankId.Reserve(n > 0 ? n : 1) ||
      !byKey.Reserve(n > 0 ? n : 1))
    return false;
  for (int32_t i = 0; i < count;) {
    const int32_t regionLinesEnd = regionEnd(i);
    const XNODE region = xod->GetAt(owner[lines[i]]);
    const int32_t from = i;
    i = regionLinesEnd;
    if (IsHeaderOrFooter(region)) continue;
    const int64_t regionKey = keyOf(region.rect());
    const int32_t first = rankId.count;
    bool nearer = false;
    for (int32_t k = from; k < regionLinesEnd; ++k) {
      if (keyOf(xod->GetAt(lines[k]).rect()) < regionKey) nearer = true;
      rankId.Add(lines[k]);
    }
    const int32_t end = rankId.count;
    if (nearer && !anyOffside) {
      if (!outside.Reserve(n)) return false;
      anyOffside = true;
    }
    RankMinTree& tree = nearer ? outside : inside;
    for (int32_t rank = first; rank < end; ++rank) {
      tree.Set(rank, keyOf(xod->GetAt(rankId[rank]).rect()));
      if (!nearer) byKey.Add(rank);
    }
    if (nearer && offside.Add(Offside{first, end, regionKey}) < 0) return false;
  }
  inside.Seal();
  outside.Seal();
  // byKey holds the ranks rising (walk order): a stable sort by key gives
  // (key, rank).
  CSimpleArray<int32_t> scratch{1024, 1};
  if (!scratch.Reserve(byKey.count > 0 ? byKey.count : 1)) return false;
  StableKeySort(byKey.GetData(), scratch.GetData(), byKey.count,
                [&](int32_t rank) { return inside.KeyOf(rank); });
  gateSize = 1;
  while (gateSize < offside.count) gateSize *= 2;
  gate.RemoveAll();
  if (!gate.Reserve(2 * gateSize)) return false;
  for (int32_t i = 0; i < 2 * gateSize; ++i) gate.Add(kNever);
  for (int32_t k = 0; k < offside.count; ++k) {
    const Offside& o = offside[k];
    const int32_t least = outside.MinIn(o.first, o.end);
    gate[gateSize + k] = least < 0 ? kNever : std::max(o.key, outside.KeyOf(least) + 1);
  }
  for (int32_t i = gateSize - 1; i >= 1; --i) gate[i] = std::min(gate[2 * i], gate[2 * i + 1]);
  return true;
}

int32_t SeedIndex::LeastLive(const XTree* xod, RankMinTree& lines, int32_t lo, int32_t hi) {
  for (int32_t leaf = lines.MinIn(lo, hi); leaf >= 0; leaf = lines.MinIn(lo, hi)) {
    if (IsLine(xod, rankId[leaf])) return leaf;
    lines.Clear(leaf);  // placed lines never come back
  }
  return -1;
}

int32_t SeedIndex::LeastLiveOfAll(const XTree* xod) {
  while (head < byKey.count && !IsLine(xod, rankId[byKey[head]])) ++head;  // never come back
  return head < byKey.count ? byKey[head] : -1;
}

int32_t SeedIndex::FirstAtMost(int32_t from, int64_t best) const {
  if (from >= offside.count) return -1;
  int32_t i = gateSize + from;
  // Up and right until a subtree holds a threshold at most `best`.
  while (gate[i] > best) {
    while (i % 2 == 1) {
      if (i == 1) return -1;
      i /= 2;
    }
    ++i;
  }
  // Down to its first such leaf.
  while (i < gateSize) i = gate[2 * i] <= best ? 2 * i : 2 * i + 1;
  return i - gateSize;
}

void SeedIndex::SetThreshold(int32_t k, int64_t threshold) {
  int32_t i = gateSize + k;
  gate[i] = threshold;
  for (i /= 2; i >= 1; i /= 2) gate[i] = std::min(gate[2 * i], gate[2 * i + 1]);
}

uint16_t SeedIndex::Seed(const XTree* xod) {
  int64_t best = vertical ? int64_t{1} << 31 : INT32_MAX;
  uint16_t bestId = 65535;
  const int32_t ranks = rankId.count;
  // The least live line of all inside regions: the least of any range of
  // ranks that holds it, and no range's least is nearer.
  const int32_t leastOfAll = LeastLiveOfAll(xod);
  auto leastInside = [&](int32_t lo, int32_t hi) {
    if (leastOfAll < 0 || (leastOfAll >= lo && leastOfAll < hi)) return leastOfAll;
    // Nothing in the range can replace best.
    if (inside.KeyOf(leastOfAll) >= best) return -1;
    return LeastLive(xod, inside, lo, hi);
  };
  int32_t pos = 0;
  for (int32_t k = 0;; ++k) {
    k = FirstAtMost(k, best);
    // The inside regions up to the offside region that may change best next.
    const int32_t end = k < 0 ? ranks : offside[k].first;
    const int32_t leaf = leastInside(pos, end);
    if (leaf >= 0 && inside.KeyOf(leaf) < best) {
      best = inside.KeyOf(leaf);
      bestId = rankId[leaf];
    }
    if (k < 0) break;
    const Offside& o = offside[k];
    const int32_t least = LeastLive(xod, outside, o.first, o.end);
    const int64_t threshold = least < 0 ? kNever : std::max(o.key, outside.KeyOf(least) + 1);
    if (threshold != gate[gateSize + k]) SetThreshold(k, threshold);
    if (threshold <= best) {
      best = outside.KeyOf(least);
      bestId = rankId[least];
    }
    pos = o.end;
  }
  return bestId;
}
