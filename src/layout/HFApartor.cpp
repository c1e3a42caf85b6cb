// Header and footer decision.
//
// 1. Collect every text and picture region under the XOD root as an item
//    {id, top, bottom, state}; the content area is the union of their
//    rectangles (top T, bottom B, width W).
// 2. band = (B - T) / thRangePageConf. An item whose bottom is above
//    T + band is a top candidate; otherwise one whose top is below B - band
//    is a bottom candidate.
// 3. Each candidate yields a top-edge and a bottom-edge event; the events
//    are sorted by coordinate, top edges first on ties.
// 4. Separators: walking the events upwards, the first top edge of a
//    top-candidate picture wider than 4/5 W makes every item with an event
//    up to it a header; the first such bottom-candidate picture makes every
//    item with an event from it on a footer.
// 5. Without a header separator the header is the first cluster from the
//    top: events are taken in order while they lie in the top band; a top
//    edge opens an item, a bottom edge closes it and makes it header. Once
//    an item has closed no further item may open, and the cluster ends
//    when nothing is open any more. The footer cluster is the mirror image
//    from the bottom.
// 6. A header item is kept when a separator was found, when it is a
//    picture or when it is at most thHeaderHeightMax high; a footer item
//    likewise with thFooterHeightMax. Kept regions are marked in the XOD
//    and their rectangles united into headerRect / footerRect.
// 7. Region mode: the header marks must run 0, 1, 2, ... from the first
//    region in input order and the footer marks n-1, n-2, ... from the
//    last; a mark that breaks the run is cleared.
// Edge cases: no regions, or no candidate, means no header and no footer.
// Events with equal coordinate and edge keep the order in which they were
// made (item order, top edge before bottom edge): the radix sort is stable,
// as is the C library's qsort on the pages it sorts here (a merge sort).
#include "layout/HFApartor.h"

#include <cstdlib>

#include "platform/RectUtil.h"
#include "tree/Wrap.h"

namespace {

// The header and footer bands are each 1/thRangePageConf of the content
// height (integer division of pixels): the top and bottom fifth.
constexpr int32_t thRangePageConf = 5;
// A separator picture is wider than thSeparatorNum/thSeparatorDen of the
// content width (pixels, integer arithmetic, strict): a rule spanning
// nearly the whole text width.
constexpr int32_t thSeparatorNum = 4;
constexpr int32_t thSeparatorDen = 5;
// Tallest text region (bottom - top, pixels) kept as part of a header
// cluster: a running head is a line or two; taller text is body matter.
constexpr int32_t thHeaderHeightMax = 49;
// Tallest text region kept as part of a footer cluster (pixels); footers
// are allowed a little more for page numbers set in larger type.
constexpr int32_t thFooterHeightMax = 59;

constexpr uint16_t kTopEdge = 0;
constexpr uint16_t kBottomEdge = 1;

bool IsCandidate(uint16_t state) {
  return state == HF_TOP_CANDIDATE || state == HF_BOTTOM_CANDIDATE;
}

// Removes the first occurrence of `item` from the open list.
void CloseItem(CSimpleArray<uint16_t>& open, uint16_t item) {
  for (int32_t i = 0; i < open.count; ++i) {
    if (open[i] == item) {
      open.RemoveAt(i);
      return;
    }
  }
}

// Puts `m` events in SimpleCompare order, equal events in the order they
// stand: least significant digit first, the low 9 bits of the key
// (coordinate * 2 + edge) and then the high 8, each pass a stable
// counting sort through `scratch` (room for m events).
void RadixSortEvents(HFEvent* events, HFEvent* scratch, int32_t m) {
  auto key = [](const HFEvent& e) {
    return (static_cast<uint32_t>(e.coord) << 1) | (static_cast<uint32_t>(e.edge) & 1u);
  };
  auto pass = [m](const HFEvent* from, HFEvent* to, auto digit, int32_t buckets) {
    int32_t start[512] = {};
    for (int32_t i = 0; i < m; ++i) ++start[digit(from[i])];
    int32_t sum = 0;
    for (int32_t b = 0; b < buckets; ++b) {
      const int32_t c = start[b];
      start[b] = sum;
      sum += c;
    }
    for (int32_t i = 0; i < m; ++i) to[start[digit(from[i])]++] = from[i];
  };
  pass(events, scratch, [&](const HFEvent& e) { return key(e) & 511u; }, 512);
  pass(scratch, events, [&](const HFEvent& e) { return key(e) >> 9; }, 256);
}

}  // namespace

int SimpleCompare(const void* a, const void* b) {
  const HFEvent* x = static_cast<const HFEvent*>(a);
  const HFEvent* y = static_cast<const HFEvent*>(b);
  if (x->coord != y->coord) return static_cast<int>(x->coord) - static_cast<int>(y->coord);
  return static_cast<int>(x->edge) - static_cast<int>(y->edge);
}

bool HFApartor::Execute(XTree* xodTree, uint16_t regionMode) {
  xod = xodTree;
  mode = static_cast<uint16_t>(regionMode & 1u);
  items.RemoveAll();
  hfFound = 0;
  firstRegion = 1;
  if (RunWalk(xod, this, 0) != WalkResult::kCompleted) return false;
  items.FreeExtra();
  return Decide(true);
}

int32_t HFApartor::OnEnterNode(uint16_t id) {
  const XNODE x = xod->GetAt(id);
  switch (x.kind()) {
    case XN_HREGION:
    case XN_VREGION:
    case XN_PICTURE: {
      const QP_RECT_T r = x.rect();
      if (firstRegion != 0) {
        contentRect = r;
        firstRegion = 0;
      }
      rgW32_UnionRect(&contentRect, &contentRect, &r);
      const HFItem item{id, ds::Lo16(r.top), ds::Lo16(r.bottom), HF_NONE, x.kind(),
                        ds::Sub32(r.right, r.left)};
      if (items.Add(item) < 0) return WALK_STOP;
      return WALK_SKIP;
    }
    case XN_TABLE:
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

bool HFApartor::Decide(bool collected) {
  const int32_t n = items.count;
  if (n == 0) {
    hfFound = 0;
    return true;
  }
  const int32_t T = contentRect.top;
  const int32_t B = contentRect.bottom;
  const int32_t W = ds::Sub32(contentRect.right, contentRect.left);
  const int32_t band = ds::Div32(ds::Sub32(B, T), thRangePageConf);
  const int32_t topLimit = ds::Add32(T, band);
  const int32_t bottomLimit = ds::Sub32(B, band);

  bool anyCandidate = false;
  for (int32_t i = 0; i < n; ++i) {
    HFItem& it = items[i];
    if (it.bottom < topLimit) {
      it.state = HF_TOP_CANDIDATE;
      anyCandidate = true;
    } else if (it.top > bottomLimit) {
      it.state = HF_BOTTOM_CANDIDATE;
      anyCandidate = true;
    }
  }
  if (!anyCandidate) {
    hfFound = 0;
    return true;
  }

  // Room for two events per item, allocated once.
  CSimpleArray<HFEvent> events(0, 0);
  if (!events.Reserve(2 * n)) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (!IsCandidate(items[i].state)) continue;
    const uint16_t idx = static_cast<uint16_t>(i);
    events.Add(HFEvent{idx, items[i].top, kTopEdge});
    events.Add(HFEvent{idx, items[i].bottom, kBottomEdge});
  }
  const int32_t m = events.count;
  const bool literal = ds::UseLiteral(literalForms, ds::kLiteralHeaderFooter);
  HFEvent* scratch = literal ? nullptr : QP_AllocRecords<HFEvent>(m);
  if (scratch != nullptr) {
    RadixSortEvents(events.data, scratch, m);
    QP_Free(scratch);
  } else {
    std::qsort(events.data, static_cast<size_t>(m), sizeof(HFEvent), SimpleCompare);
  }

  // Separator pictures.
  const int32_t minSeparatorWidth = ds::Div32(ds::Mul32(W, thSeparatorNum), thSeparatorDen);
  bool headerSeparator = false;
  bool footerSeparator = false;
  for (int32_t k = 0; k < m; ++k) {
    if (events[k].edge != kTopEdge) continue;
    const HFItem& it = items[events[k].itemIndex];
    if (!IsCandidate(it.state)) continue;
    if (literal || !collected) {
      if (!xod->IsLive(it.regionId)) continue;
      const XNODE region = xod->GetAt(it.regionId);
      const QP_RECT_T r = region.rect();
      if (region.kind() != XN_PICTURE || ds::Sub32(r.right, r.left) <= minSeparatorWidth) continue;
    } else if (it.kind != XN_PICTURE || it.width <= minSeparatorWidth) {
      continue;
    }
    if (!headerSeparator && it.state == HF_TOP_CANDIDATE) {
      for (int32_t j = 0; j <= k; ++j) items[events[j].itemIndex].state = HF_HEADER;
      headerSeparator = true;
    } else if (!footerSeparator && it.state == HF_BOTTOM_CANDIDATE) {
      for (int32_t j = k; j < m; ++j) items[events[j].itemIndex].state = HF_FOOTER;
      footerSeparator = true;
    }
  }

  // Header cluster from the top.
  if (!headerSeparator) {
    CSimpleArray<uint16_t> open(1024, 1024);
    int32_t openCount = 0;
    bool go = true;
    bool closed = false;
    for (int32_t k = 0; k < m && go && events[k].coord < topLimit; ++k) {
      const HFEvent& e = events[k];
      if (e.edge == kTopEdge) {
        if (literal && open.Add(e.itemIndex) < 0) return false;
        ++openCount;
        go = !closed;
      } else {
        items[e.itemIndex].state = HF_HEADER;
        if (literal) CloseItem(open, e.itemIndex);
        --openCount;
        closed = true;
        go = openCount != 0;
      }
    }
  }

  // Footer cluster from the bottom.
  if (!footerSeparator) {
    CSimpleArray<uint16_t> open(1024, 1024);
    int32_t openCount = 0;
    bool go = true;
    bool closed = false;
    for (int32_t k = m - 1; k >= 0 && go && events[k].coord > bottomLimit; --k) {
      const HFEvent& e = events[k];
      if (e.edge == kBottomEdge) {
        if (literal && open.Add(e.itemIndex) < 0) return false;
        ++openCount;
        go = !closed;
      } else {
        items[e.itemIndex].state = HF_FOOTER;
        if (literal) CloseItem(open, e.itemIndex);
        --openCount;
        closed = true;
        go = openCount != 0;
      }
    }
  }

  // Acceptance.
  bool headerSet = false;
  bool footerSet = false;
  for (int32_t i = 0; i < n; ++i) {
    const HFItem& it = items[i];
    if ((it.state != HF_HEADER && it.state != HF_FOOTER) || !xod->IsLive(it.regionId)) continue;
    XNODE region = xod->GetAt(it.regionId);
    const QP_RECT_T r = region.rect();
    const int32_t height = ds::Sub32(r.bottom, r.top);
    const bool isPicture = region.kind() == XN_PICTURE;
    if (it.state == HF_HEADER) {
      if (!headerSeparator && !isPicture && height > thHeaderHeightMax) continue;
      region.setRegionMark(HF_MARK_HEADER);
      if (headerSet) {
        rgW32_UnionRect(&headerRect, &headerRect, &r);
      } else {
        headerRect = r;
        headerSet = true;
      }
      hfFound |= 1;
    } else {
      if (!footerSeparator && !isPicture && height > thFooterHeightMax) continue;
      region.setRegionMark(HF_MARK_FOOTER);
      if (footerSet) {
        rgW32_UnionRect(&footerRect, &footerRect, &r);
      } else {
        footerRect = r;
        footerSet = true;
      }
      hfFound |= 2;
    }
    xod->SetAt(it.regionId, region);
  }

  if ((mode & 1u) != 0) CheckHFWithRgnOrder();
  return true;
}

void HFApartor::CheckHFWithRgnOrder() {
  if (hfFound == 0) return;
  hfFound = 0;

  int32_t expected = -1;
  int32_t children = 0;
  for (uint16_t c = xod->GetFirstChildId(0); xod->IsLive(c); c = xod->GetNextId(c)) {
    ++children;
    XNODE x = xod->GetAt(c);
    if (x.regionMark() != HF_MARK_HEADER) continue;
    if (x.regionIndex() != ds::Add32(expected, 1)) {
      x.setRegionMark(0);
      xod->SetAt(c, x);
    } else {
      expected = x.regionIndex();
      hfFound |= 1;
    }
  }

  expected = children;
  for (uint16_t c = xod->GetLastChildId(0); xod->IsLive(c); c = xod->GetPrevId(c)) {
    XNODE x = xod->GetAt(c);
    if (x.regionMark() != HF_MARK_FOOTER) continue;
    if (x.regionIndex() != ds::Sub32(expected, 1)) {
      x.setRegionMark(0);
      xod->SetAt(c, x);
    } else {
      expected = x.regionIndex();
      hfFound |= 2;
    }
  }
}

QP_RECT_T HFApartor::GetHBound() const {
  if ((hfFound & 1) != 0) return headerRect;
  return QP_RECT_T{0, 0, 0, 0};
}

QP_RECT_T HFApartor::GetFBound() const {
  if ((hfFound & 2) != 0) return footerRect;
  return QP_RECT_T{0, 0, 0, 0};
}
