// Index of text-block growth.
//
// Build visits the first document's root children once: text regions
// give their lines (owner region, walk rank, obstacle gated by the
// region), pictures and tables give ungated obstacles. The line rectangles
// also size the buckets of both obstacle indexes. The second document is
// read slot by slot: each line or picture is gated by the text block
// above it; a tree where one has two text blocks above it, or sits below
// another line or picture, is not one growth makes (its walks would reach
// different nodes) and leaves the second document's checks to the walks.
#include "layout/GrowthIndex.h"

#include <algorithm>
#include <cstring>

#include "layout/TextBlockLineSpace.h"
#include "pagenorm/XNODE.h"

namespace {

bool IsTextRegion(uint16_t kind) { return kind == XN_HREGION || kind == XN_VREGION; }
bool IsXodLine(uint16_t kind) { return kind == XN_HLINE || kind == XN_VLINE; }
bool IsSldLine(uint16_t kind) { return kind == LN_HLINE || kind == LN_VLINE; }
bool IsTextBlock(uint16_t kind) { return kind == LN_HTEXTBLOCK || kind == LN_VTEXTBLOCK; }
bool RectEmpty(const QP_RECT_T& r) { return r.right <= r.left || r.bottom <= r.top; }
bool RectInside(const QP_RECT_T& r, const QP_RECT_T& box) {
  return box.left <= r.left && r.right <= box.right && box.top <= r.top && r.bottom <= box.bottom;
}

// Where the walks of one direction read a line: key (lower is preferred)
// and whether the line's reading edge lies within its region's box.
struct Reading {
  int64_t key;
  bool inside;
};

// Calls query(part) for the parts of span outside `known` (inside span;
// null: span whole) and says whether one of them answered true. The parts
// are the bands above and below `known` and the pieces left and right of
// it: whatever meets span but not `known` meets one of them.
template <typename Query>
bool AnyOutside(const QP_RECT_T& span, const QP_RECT_T* known, Query&& query) {
  if (known == nullptr) return query(span);
  const QP_RECT_T& k = *known;
  const QP_RECT_T parts[4] = {{span.left, k.bottom, span.right, span.bottom},
                              {span.left, span.top, span.right, k.top},
                              {span.left, k.top, k.left, k.bottom},
                              {k.right, k.top, span.right, k.bottom}};
  for (const QP_RECT_T& part : parts) {
    if (part.right > part.left && part.bottom > part.top && query(part)) return true;
  }
  return false;
}

Reading ReadLine(const QP_RECT_T& line, const QP_RECT_T& region, bool vertical) {
  if (vertical) {
    return {-static_cast<int64_t>(line.right),
            region.left <= line.right && line.right <= region.right};
  }
  return {line.top, region.top <= line.top && line.top <= region.bottom};
}

}  // namespace

bool GrowthIndex::Build(const XTree* xod, const LTree* sld) {
  ready = false;
  sldExact = false;
  lastXodHit.id = 65535;
  firstDoc = xod;
  pending = Cleared{};
  proven = Cleared{};
  if (!xod->IsLive(0) || !sld->IsLive(0)) return false;
  owner.RemoveAll();
  if (!owner.Reserve(xod->count)) return false;
  std::fill_n(owner.GetData(), xod->count, uint16_t{65535});
  owner.count = xod->count;

  // One walk gives the obstacles in walk order (pictures, tables and the
  // lines of text regions), their rectangles as the buckets' sample, and
  // each direction's lines (those of its regions, of its kind).
  CSimpleArray<QP_RECT_T> sample{1024, 1};
  CSimpleArray<uint16_t> order{1024, 1};
  CSimpleArray<uint16_t> byDirection[2] = {CSimpleArray<uint16_t>{1024, 1},
                                           CSimpleArray<uint16_t>{1024, 1}};
  for (uint16_t r = xod->GetFirstChildId(0); xod->IsLive(r); r = xod->GetNextId(r)) {
    const uint16_t kind = xod->GetAt(r).kind();
    if ((kind == XN_PICTURE || kind == XN_TABLE) && order.Add(r) < 0) return false;
    if (!IsTextRegion(kind)) continue;
    const uint16_t ownKind = kind == XN_VREGION ? XN_VLINE : XN_HLINE;
    CSimpleArray<uint16_t>& own = byDirection[kind == XN_VREGION ? 1 : 0];
    for (uint16_t c = xod->GetFirstChildId(r); xod->IsLive(c); c = xod->GetNextId(c)) {
      const XNODE line = xod->GetAt(c);
      if (!IsXodLine(line.kind())) continue;
      owner[c] = r;
      if (sample.Add(line.rect()) < 0 || order.Add(c) < 0) return false;
      if (line.kind() == ownKind && own.Add(c) < 0) return false;
    }
  }
  const int32_t lines = sample.count;
  RectBuckets::Sample measured;
  if (!RectBuckets::Measure(sample.GetData(), lines, measured)) return false;
  if (!xodObstacles.Init(measured, order.count)) return false;
  // The buckets offer the rectangles of a cell last added first: added
  // from the end of the walk back, they offer a region's lines from the top
  // down, and a search from a line's side meets the next line below it
  // before the lines beyond.
  for (int32_t i = order.count - 1; i >= 0; --i) {
    const uint16_t id = order[i];
    if (!xodObstacles.Add(xod->GetAt(id).rect(), id, owner[id])) return false;
  }
  if (!BuildOrders(xod, byDirection)) return false;
  if (!BuildSldObstacles(sld, measured, lines)) return false;
  ready = true;
  return true;
}

bool GrowthIndex::BuildOrders(const XTree* xod, const CSimpleArray<uint16_t> byDirection[2]) {
  position.RemoveAll();
  if (!position.Reserve(xod->count > 0 ? xod->count : 1)) return false;
  std::fill_n(position.GetData(), xod->count, int32_t{-1});
  position.count = xod->count;
  for (int v = 0; v < 2; ++v) {
    const bool vertical = v == 1;
    Direction& d = dirs[v];
    const uint16_t* lines = byDirection[v].GetData();
    const int32_t n = byDirection[v].count;
    d.offsideSized.RemoveAll();
    d.emptySized.RemoveAll();
    if (!d.seeds.Build(xod, vertical, lines, n, owner.GetData()) || !d.candidates.Reserve(n) ||
        !d.offsideSized.Reserve(n > 0 ? n : 1) || !d.emptySized.Reserve(n > 0 ? n : 1))
      return false;
    uint16_t regionId = 65535;
    QP_RECT_T regionRect{0, 0, 0, 0};
    for (int32_t rank = 0; rank < n; ++rank) {
      const uint16_t c = lines[rank];
      if (owner[c] != regionId) {
        regionId = owner[c];
        regionRect = xod->GetAt(regionId).rect();
      }
      const XNODE line = xod->GetAt(c);
      const Reading at = ReadLine(line.rect(), regionRect, vertical);
      // The searches this order serves never take a line of character
      // size 0 (lines of blanks, which stay in the first document to the
      // end): left out, they cost no query a step.
      if (line.fontSize() == 0) continue;
      d.candidates.Add(at.key, rank, c);
      if (!at.inside) d.offsideSized.Add(c);
      if (RectEmpty(line.rect())) d.emptySized.Add(c);
    }
    if (!d.candidates.Seal(true)) return false;
    d.lastTaken = -1;
    d.leastExtent = INT64_MAX;
    d.centreAt.RemoveAll();
    if (!d.centreAt.Reserve(n > 0 ? n : 1)) return false;
    for (int32_t i = 0; i < d.candidates.Size(); ++i) {
      const uint16_t id = d.candidates.At(i).id;
      position[id] = i;
      d.centreAt.Add(xod->GetAt(id).centerLine());
      const QP_RECT_T r = xod->GetAt(id).rect();
      if (RectEmpty(r)) continue;
      d.leastExtent = std::min(d.leastExtent, vertical ? int64_t{r.right} - r.left
                                                       : int64_t{r.bottom} - r.top);
    }
    if (d.leastExtent == INT64_MAX) d.leastExtent = 1;
    if (!d.centres.Reserve(n)) return false;
    for (int32_t i = 0; i < d.candidates.Size(); ++i) {
      const uint16_t id = d.candidates.At(i).id;
      d.centres.Add(d.centreAt[i], i, id);
    }
    if (!d.centres.Seal(false)) return false;
    if (n > window.capacity && !window.Reserve(n)) return false;
  }
  return true;
}

bool GrowthIndex::BuildSldObstacles(const LTree* sld, const RectBuckets::Sample& sample,
                                    int32_t movable) {
  int32_t present = 0;
  bool plain = true;
  for (int32_t i = 0; i < sld->count; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    const uint16_t kind = sld->GetAt(id).kind();
    if (sld->IsLive(id) && (IsSldLine(kind) || kind == LN_PICTURE)) ++present;
  }
  // Placed lines are sparse where the checks look (below and beside the
  // blocks grown so far): their cells are mostly empty, read without any
  // reach back.
  if (!sldObstacles.Init(sample, present + movable, RectBuckets::kInEveryCell))
    return false;
  growing = Tail{};
  for (int32_t i = 0; i < sld->count; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    const LNODE n = sld->GetAt(id);
    if (!sld->IsLive(id) || !(IsSldLine(n.kind()) || n.kind() == LN_PICTURE)) continue;
    uint16_t gate = 65535;
    int blocks = 0;
    for (uint16_t p = sld->GetParentId(id); sld->IsLive(p); p = sld->GetParentId(p)) {
      const uint16_t k = sld->GetAt(p).kind();
      if (IsTextBlock(k)) {
        ++blocks;
        if (gate == 65535) gate = p;
      }
      if (IsSldLine(k) || k == LN_PICTURE) plain = false;
      if (p == 0) break;
    }
    if (blocks > 1) plain = false;
    if (!sldObstacles.Add(n.rect(), id, gate)) plain = false;
  }
  sldExact = plain;
  return true;
}

bool GrowthIndex::NoneLeft(const XTree* xod, CSimpleArray<uint16_t>& lines, bool vertical) {
  while (lines.count > 0 && !IsLine(xod, lines[lines.count - 1], vertical)) lines.RemoveLast();
  return lines.count == 0;
}

bool GrowthIndex::CandidatesExact(const XTree* xod, bool vertical) {
  return ready && NoneLeft(xod, dirs[vertical ? 1 : 0].offsideSized, vertical);
}

uint16_t GrowthIndex::Seed(const XTree* xod, bool vertical) {
  return dirs[vertical ? 1 : 0].seeds.Seed(xod);
}

// The strip is [left, right] x [start, end of page] of a rectangle
// `reach` (mirrored: [start of page, start] x [top, bottom]). With O any
// obstacle meeting it, the strip shortened to end just past O's top (begin
// just before O's right edge), and never past `start`, still meets O. The
// span of the current line (start: its top) and a candidate with a
// rectangle that is not empty holds this shorter strip as soon as the
// candidate reaches its end; so does the span of a block (start: its
// bottom; the span also holds the block's rows above the strip) and such a
// candidate. A candidate whose key is at or beyond that end reaches it too
// and, lying beyond O's top (right edge), is not O.
// Any obstacle gives a fence; the nearest gives the tightest. The fence is
// asked for after a failed check, whose obstacle usually lies just under
// the current line: when it lies within `depth` of the strip's start it is
// taken as it stands (a few rows looser at most, and no search). Else the
// strip is searched `depth` deep for the nearest of all obstacles there,
// and only when that finds none, whole, for any.
bool GrowthIndex::FenceOf(const XTree* xod, uint16_t current, bool vertical, Fence& fence) {
  if (!OwnsLine(current)) return false;
  const QP_RECT_T cur = xod->GetAt(current).rect();
  // A few line heights (widths) beyond the line itself.
  const int64_t depth = vertical ? 4 * (static_cast<int64_t>(cur.right) - cur.left)
                                 : 4 * (static_cast<int64_t>(cur.bottom) - cur.top);
  return FenceFrom(xod, cur, vertical ? cur.right : cur.top, depth, current, vertical, fence);
}

// The strip of FenceOf runs from the current line to the page's end, so
// any line of a text region that meets it is a fence (the walk of the
// first document's check reaches every such line). The line after the
// current one in its region, or the first line of the next region, is
// usually the line just below (left of) it: the fence from the search
// without the search.
bool GrowthIndex::NeighbourFence(const XTree* xod, uint16_t current, bool vertical,
                                 Fence& fence) {
  if (!OwnsLine(current)) return false;
  if (!NoneLeft(xod, dirs[vertical ? 1 : 0].emptySized, vertical)) return false;
  const QP_RECT_T cur = xod->GetAt(current).rect();
  if (RectEmpty(cur)) return false;
  QP_RECT_T strip = cur;
  if (vertical) {
    strip.left = INT32_MIN;
  } else {
    strip.bottom = INT32_MAX;
  }
  // From `c` on, the first node whose rectangle is not empty, passing over
  // a few lines of blanks (all-zero boxes, which meet nothing).
  auto sized = [&](uint16_t c) {
    for (int steps = 0; steps < kBlankSteps && xod->IsLive(c) && RectEmpty(xod->GetAt(c).rect());
         ++steps)
      c = xod->GetNextId(c);
    return c;
  };
  const uint16_t region = owner[current];
  const uint16_t after = sized(xod->GetNextId(current));
  const uint16_t before = xod->GetPrevId(current);
  uint16_t probes[3] = {after, before, 65535};
  if (!xod->IsLive(after)) probes[2] = sized(xod->GetFirstChildId(xod->GetNextId(region)));
  uint16_t found = 65535;
  QP_RECT_T foundRect{0, 0, 0, 0};
  for (const uint16_t p : probes) {
    // A line of a text region (lines never change region), still in the
    // first document.
    if (!OwnsLine(p) || !xod->IsLive(p) || !IsXodLine(xod->GetAt(p).kind())) continue;
    const QP_RECT_T r = xod->GetAt(p).rect();
    if (!RectsMeet(r, strip)) continue;
    if (found == 65535 || (vertical ? r.right > foundRect.right : r.top < foundRect.top)) {
      found = p;
      foundRect = r;
    }
  }
  if (found == 65535) return false;
  SetFence(foundRect, vertical ? cur.right : cur.top, vertical, fence);
  fence.obstacle = found;
  return true;
}

// The fence's claim (every candidate whose key is at or beyond its limit
// meets its obstacle in the first document's check, and the obstacle's own
// key lies before the limit) leaves the candidates from the current line's
// end to the limit as the only lines the search can take.
bool GrowthIndex::NearestCentreBehindFence(const XTree* xod, uint16_t current, bool vertical,
                                           int32_t& centre, bool& none) {
  Fence fence;
  if (!NeighbourFence(xod, current, vertical, fence)) return false;
  // The fence's obstacle lies just beyond `current`: once `current` has
  // joined a block, it is the obstacle under that block, which the next
  // extension's fence and failed checks ask for first (as they would after
  // the search from `current` had run).
  NoteFenceHit(xod, fence);
  const Direction& d = dirs[vertical ? 1 : 0];
  const RankedOrder& order = d.candidates;
  const QP_RECT_T cur = xod->GetAt(current).rect();
  const int64_t from = Key(vertical ? cur.left : cur.bottom, vertical);
  // The lines beyond `current` usually stand a few places after it.
  const int32_t own = PositionOf(current, vertical);
  int32_t i = own >= 0 && order.At(own).key < from ? order.LowerBoundFrom(from, own)
                                                   : order.LowerBound(from);
  none = true;
  for (int32_t steps = 0; i < order.Size() && order.At(i).key < fence.limit; ++i, ++steps) {
    if (steps == kCentreSteps) return false;
    const int32_t c = d.centreAt[i];
    centre = none ? c : vertical ? std::max(centre, c) : std::min(centre, c);
    none = false;
  }
  return true;
}

void GrowthIndex::NoteFenceHit(const XTree* xod, const Fence& fence) {
  const uint16_t id = fence.obstacle;
  if (id == lastXodHit.id || id >= owner.count || !xod->IsLive(id)) return;
  // As the obstacle index holds it: a line gated by its region, a picture
  // or table by nothing.
  lastXodHit = RectBuckets::Item{xod->GetAt(id).rect(), id, owner[id], -1};
}

// The block's fence is asked for after every failed candidate until one is
// found, so it must cost little: the obstacle of the last failed check
// when it lies in the strip, else the first obstacle met in the strip's
// first `depth` pixels (searched from the block's side), else none.
bool GrowthIndex::BlockFenceOf(const XTree* xod, const QP_RECT_T& block, int32_t depth,
                               bool vertical, Fence& fence) {
  if (!ready || !NoneLeft(xod, dirs[vertical ? 1 : 0].emptySized, vertical)) return false;
  if (RectEmpty(block)) return false;
  const int32_t start = vertical ? block.left : block.bottom;
  // A gated line counts wherever it meets a span only when its region's
  // box holds it.
  auto usable = [&](const RectBuckets::Item& it) {
    if (!xod->IsLive(it.id)) return RectBuckets::kGone;  // placed lines never come back
    if (it.gate != 65535 && !RectInside(it.rect, xod->GetAt(it.gate).rect()))
      return RectBuckets::kPass;
    return RectBuckets::kHit;
  };
  QP_RECT_T strip = block;
  QP_RECT_T side = block;  // the strip's edge next to the block
  if (vertical) {
    strip.right = start;
    strip.left = INT32_MIN;
    side.left = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{start} - 1));
    side.right = start;
  } else {
    strip.top = start;
    strip.bottom = INT32_MAX;
    side.top = start;
    side.bottom = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{start} + 1));
  }
  RectBuckets::Item found = lastXodHit;
  if (found.id == 65535 || !RectsMeet(found.rect, strip) || usable(found) != RectBuckets::kHit) {
    if (vertical) {
      strip.left = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{start} - depth));
    } else {
      strip.bottom = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{start} + depth));
    }
    auto first = [&](const RectBuckets::Item& it) {
      const RectBuckets::Verdict v = usable(it);
      if (v == RectBuckets::kHit) found = it;
      return v;
    };
    if (!xodObstacles.AnyMeeting(strip, side, first)) return false;
  }
  SetFence(found.rect, start, vertical, fence);
  fence.obstacle = found.id;
  return true;
}

void GrowthIndex::SetFence(const QP_RECT_T& o, int32_t start, bool vertical, Fence& fence) {
  if (vertical) {
    fence.edge = static_cast<int64_t>(std::min(o.right, start)) - 1;
    fence.limit = -fence.edge;
  } else {
    fence.edge = static_cast<int64_t>(std::max(o.top, start)) + 1;
    fence.limit = fence.edge;
  }
}

bool GrowthIndex::FenceFrom(const XTree* xod, const QP_RECT_T& reach, int32_t start,
                            int64_t depth, uint16_t skip, bool vertical, Fence& fence) {
  if (!NoneLeft(xod, dirs[vertical ? 1 : 0].emptySized, vertical)) return false;
  if (RectEmpty(reach)) return false;
  RectBuckets::Item found{{0, 0, 0, 0}, 65535, 65535, -1};
  auto nearer = [&](const RectBuckets::Item& it) {
    if (!xod->IsLive(it.id)) return RectBuckets::kGone;  // placed lines never come back
    if (it.id == skip) return RectBuckets::kPass;
    if (found.id == 65535 ||
        (vertical ? it.rect.right > found.rect.right : it.rect.top < found.rect.top))
      found = it;
    return RectBuckets::kPass;
  };
  QP_RECT_T strip = reach;
  if (vertical) {
    strip.right = start;
    strip.left = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, start - depth));
  } else {
    strip.top = start;
    strip.bottom = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, start + depth));
  }
  // The obstacle of the check that failed just before usually lies in the
  // strip's first rows already: then it is the fence, with no search.
  const RectBuckets::Item& last = lastXodHit;
  if (last.id != 65535 && last.id != skip && xod->IsLive(last.id) && RectsMeet(last.rect, strip)) {
    SetFence(last.rect, start, vertical, fence);
    fence.obstacle = last.id;
    return true;
  }
  xodObstacles.AnyMeeting(strip, reach, nearer);
  if (found.id == 65535) {
    if (vertical) {
      strip.left = INT32_MIN;
    } else {
      strip.bottom = INT32_MAX;
    }
    if (!XodObstacle(xod, strip, reach, skip, skip, false)) return false;
    found = lastXodHit;  // the obstacle that answered
  }
  SetFence(found.rect, start, vertical, fence);
  fence.obstacle = found.id;
  return true;
}

bool GrowthIndex::XodObstacle(const XTree* xod, const QP_RECT_T& span, const QP_RECT_T& near,
                              uint16_t skipA, uint16_t skipB, bool gated) {
  bool soft = false;
  return XodObstacleOutside(xod, span, near, skipA, skipB, gated, nullptr, soft);
}

bool GrowthIndex::XodObstacleOutside(const XTree* xod, const QP_RECT_T& span,
                                     const QP_RECT_T& near, uint16_t skipA, uint16_t skipB,
                                     bool gated, const QP_RECT_T* known, bool& soft) {
  auto test = [&](const RectBuckets::Item& it) {
    if (!xod->IsLive(it.id)) return RectBuckets::kGone;  // placed lines never come back
    if (it.id == skipA || it.id == skipB) return RectBuckets::kPass;
    if (!gated || it.gate == 65535 || RectsMeet(xod->GetAt(it.gate).rect(), span))
      return RectBuckets::kHit;
    soft = true;
    return RectBuckets::kPass;
  };
  // The candidates of one search often share their obstacle (a line between
  // the current line and every candidate beyond it): ask it first.
  if (lastXodHit.id != 65535 && RectsMeet(lastXodHit.rect, span) &&
      test(lastXodHit) == RectBuckets::kHit)
    return true;
  return AnyOutside(span, known, [&](const QP_RECT_T& part) {
    return xodObstacles.AnyMeeting(part, near, [&](const RectBuckets::Item& it) {
      const RectBuckets::Verdict v = test(it);
      if (v == RectBuckets::kHit) lastXodHit = it;
      return v;
    });
  });
}

bool GrowthIndex::SldObstacle(const LTree* sld, const QP_RECT_T& span, const QP_RECT_T& near,
                              uint16_t block, bool linesOnly) {
  auto test = [&](const RectBuckets::Item& it) {
    if (!sld->IsLive(it.id)) return RectBuckets::kPass;
    const uint16_t kind = sld->GetAt(it.id).kind();
    bool hit = false;
    if (linesOnly) {
      hit = IsSldLine(kind);
    } else if (IsSldLine(kind) || kind == LN_PICTURE) {
      hit = it.gate == 65535 || (it.gate != block && RectsMeet(sld->GetAt(it.gate).rect(), span));
    }
    return hit ? RectBuckets::kHit : RectBuckets::kPass;
  };
  return sldObstacles.AnyMeeting(span, near, test);
}

const QP_RECT_T* GrowthIndex::ProvenInside(uint16_t block, const QP_RECT_T& span) const {
  if (block != growing.block || proven.block != block) return nullptr;
  const QP_RECT_T& k = proven.span;
  const bool inside = span.left <= k.left && k.right <= span.right && span.top <= k.top &&
                      k.bottom <= span.bottom;
  return inside ? &k : nullptr;
}

bool GrowthIndex::BlockXodObstacle(const XTree* xod, const QP_RECT_T& span, uint16_t line,
                                   uint16_t block) {
  bool soft = false;
  const QP_RECT_T near = xod->GetAt(line).rect();
  if (XodObstacleOutside(xod, span, near, line, line, true, ProvenInside(block, span), soft))
    return true;
  pending = Cleared{block, line, span, near, !soft, false};
  return false;
}

bool GrowthIndex::BlockSldObstacle(const LTree* sld, const QP_RECT_T& span,
                                   const QP_RECT_T& near, uint16_t line, uint16_t block) {
  bool soft = false;
  auto test = [&](const RectBuckets::Item& it) {
    const uint16_t kind = sld->IsLive(it.id) ? sld->GetAt(it.id).kind() : uint16_t{0};
    if (sld->IsLive(it.id) && (IsSldLine(kind) || kind == LN_PICTURE)) {
      if (it.gate == 65535) return RectBuckets::kHit;
      if (it.gate == block) return RectBuckets::kPass;  // the block's own lines, for good
      if (RectsMeet(sld->GetAt(it.gate).rect(), span)) return RectBuckets::kHit;
    }
    soft = true;
    return RectBuckets::kPass;
  };
  // The growing block's own lines lie inside the span proven free when it
  // took its last line, so they are hardly ever met.
  if (AnyOutside(span, ProvenInside(block, span),
                 [&](const QP_RECT_T& part) { return sldObstacles.AnyMeeting(part, near, test); }))
    return true;
  const bool same = pending.block == block && pending.line == line &&
                    std::memcmp(&pending.span, &span, sizeof span) == 0;
  if (same) pending.sldFree = !soft;
  return false;
}

void GrowthIndex::AddPlacedLine(const LTree* sld, uint16_t line, uint16_t block) {
  const uint16_t centre = sld->GetAt(line).centerLine();
  // The candidate both checks cleared has now left the first document for
  // this block: the span they searched holds no obstacle of the block any
  // more, in either document.
  const Cleared cleared = pending;
  pending = Cleared{};
  const QP_RECT_T placed = sld->GetAt(line).rect();
  if (block == growing.block && cleared.block == block && cleared.xodFree && cleared.sldFree &&
      firstDoc != nullptr && !firstDoc->IsLive(cleared.line) &&
      std::memcmp(&cleared.lineRect, &placed, sizeof placed) == 0)
    proven = cleared;
  if (block != growing.block) {
    proven = Cleared{};
    growing = Tail{block, line, line, 1, centre, centre, sld->GetFirstChildId(block) == line};
  } else {
    growing.whole = growing.whole && sld->GetPrevId(line) == growing.last;
    growing.last = line;
    growing.lastCentre = centre;
    ++growing.count;
  }
  if (!sldExact) return;
  const bool inBlock = IsTextBlock(sld->GetAt(block).kind()) && sld->GetParentId(line) == block;
  if (!inBlock || !sldObstacles.Add(sld->GetAt(line).rect(), line, block)) sldExact = false;
}

bool GrowthIndex::BlockTail(const LTree* sld, uint16_t block, bool vertical, uint16_t& last,
                            uint16_t& pitch) const {
  if (!ready || block != growing.block || !growing.whole) return false;
  if (sld->GetFirstChildId(block) != growing.first || sld->IsLive(sld->GetNextId(growing.last)))
    return false;
  last = growing.last;
  pitch = vertical ? VTBlinespaceOf(growing.count, growing.firstCentre, growing.lastCentre)
                   : HTBlinespaceOf(growing.count, growing.firstCentre, growing.lastCentre);
  return true;
}
