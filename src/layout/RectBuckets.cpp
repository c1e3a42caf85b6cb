// Rectangle buckets.
//
// A grid's cells are twice the median width and height of its sample
// shapes; it holds rectangles up to twice that size in each direction. It covers
// the samples' corners from the least to the greatest, with at most about
// four cells per item (cells double in size, the longer side first, until
// they fit). The coarse grid covers the same corners with cells twice the
// largest size the other two hold, so that a query reads the few large
// rectangles near its span instead of every one on the page.
// A line grid linking every covered cell holds the same rectangles with
// cells twice as large (four times the typical size, the most it holds):
// each lies in one to four cells, and a query's span of a line or two
// covers few cells.
#include "layout/RectBuckets.h"

#include <algorithm>

namespace {

// Cells twice the typical size, holding rectangles up to four times the
// typical size: a query then visits few cells and few items per cell, and
// lines somewhat taller or wider than most (skewed lines, lines of a few
// large characters) stay in the grid instead of the plain list, which
// every query reads whole.
constexpr int64_t kCellFactor = 2;
constexpr int64_t kExtentFactor = 4;
// Cells of grids linking every covered cell: as large as the largest
// rectangle held, so that none lies in more than two by two.
constexpr int64_t kSpreadCellFactor = 4;

// Median of the first n values (reordered), at least 1.
int64_t Median(int64_t* v, int32_t n) {
  if (n == 0) return 1;
  std::nth_element(v, v + n / 2, v + n);
  return std::max<int64_t>(1, v[n / 2]);
}

bool IsFlat(int64_t w, int64_t h) { return h <= w; }

// A line grid takes over the other's rectangles only when it was planned
// from at least a quarter as many sample rectangles as the other.
constexpr int64_t kFairShare = 4;

// Links first reserved per item of a spread grid: a rectangle lies in one
// to four cells; more are taken as needed, doubling.
constexpr int32_t kLinksPerSpreadItem = 2;

}  // namespace

bool RectBuckets::Measure(const QP_RECT_T* sample, int32_t n, Sample& out) {
  out = Sample{};
  // Widths and heights of the flat rectangles from the front, of the
  // narrow ones from the back: one reading and one pair of arrays.
  CSimpleArray<int64_t> widths{1024, 1};
  CSimpleArray<int64_t> heights{1024, 1};
  if (!widths.Reserve(n > 0 ? n : 1) || !heights.Reserve(n > 0 ? n : 1)) return false;
  int64_t* w = widths.GetData();
  int64_t* h = heights.GetData();
  int32_t flatEnd = 0, narrowBegin = n;
  for (int32_t i = 0; i < n; ++i) {
    const QP_RECT_T& r = sample[i];
    const int64_t rw = static_cast<int64_t>(r.right) - r.left;
    const int64_t rh = static_cast<int64_t>(r.bottom) - r.top;
    if (rw <= 0 || rh <= 0) continue;
    const bool isFlat = IsFlat(rw, rh);
    SampleShape& s = isFlat ? out.flat : out.narrow;
    const bool first = s.count == 0;
    s.x0 = first ? r.left : std::min<int64_t>(s.x0, r.left);
    s.x1 = first ? r.left : std::max<int64_t>(s.x1, r.left);
    s.y0 = first ? r.top : std::min<int64_t>(s.y0, r.top);
    s.y1 = first ? r.top : std::max<int64_t>(s.y1, r.top);
    ++s.count;
    const int32_t at = isFlat ? flatEnd++ : --narrowBegin;
    w[at] = rw;
    h[at] = rh;
  }
  out.flat.typicalW = Median(w, flatEnd);
  out.flat.typicalH = Median(h, flatEnd);
  out.narrow.typicalW = Median(w + narrowBegin, n - narrowBegin);
  out.narrow.typicalH = Median(h + narrowBegin, n - narrowBegin);
  return true;
}

bool RectBuckets::Grid::Plan(const SampleShape& s, int32_t maxCells, int64_t cellFactor) {
  nx = ny = 0;
  stored = 0;
  widest = highest = 0;
  sampled = s.count;
  if (s.count == 0) return true;
  cellX = stepX = s.typicalW * cellFactor;
  cellY = stepY = s.typicalH * cellFactor;
  limitX = s.typicalW * kExtentFactor;
  limitY = s.typicalH * kExtentFactor;
  cornerX0 = s.x0;
  cornerX1 = s.x1;
  cornerY0 = s.y0;
  cornerY1 = s.y1;
  return Lay(s.x0, s.x1, s.y0, s.y1, maxCells);
}

void RectBuckets::Grid::Unlay() {
  nx = ny = 0;
  sampled = 0;
  heads.RemoveAll();
}

bool RectBuckets::Grid::Absorb(Grid& other, int32_t maxCells) {
  cornerX0 = std::min(cornerX0, other.cornerX0);
  cornerX1 = std::max(cornerX1, other.cornerX1);
  cornerY0 = std::min(cornerY0, other.cornerY0);
  cornerY1 = std::max(cornerY1, other.cornerY1);
  sampled += other.sampled;
  other.Unlay();
  stepX = cellX;
  stepY = cellY;
  return Lay(cornerX0, cornerX1, cornerY0, cornerY1, maxCells);
}

bool RectBuckets::Grid::PlanCoarse(const Grid& a, const Grid& b, int32_t maxCells) {
  nx = ny = 0;
  stored = 0;
  widest = highest = 0;
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  stepX = stepY = 1;
  for (const Grid* g : {&a, &b}) {
    if (g->nx == 0) continue;
    const int64_t gx1 = g->originX + (g->nx - 1) * g->stepX;
    const int64_t gy1 = g->originY + (g->ny - 1) * g->stepY;
    x0 = first ? g->originX : std::min(x0, g->originX);
    x1 = first ? gx1 : std::max(x1, gx1);
    y0 = first ? g->originY : std::min(y0, g->originY);
    y1 = first ? gy1 : std::max(y1, gy1);
    stepX = std::max(stepX, g->limitX * kCellFactor);
    stepY = std::max(stepY, g->limitY * kCellFactor);
    first = false;
  }
  if (first) return true;
  limitX = limitY = INT64_MAX;
  return Lay(x0, x1, y0, y1, maxCells);
}

bool RectBuckets::Grid::Lay(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int32_t maxCells) {
  originX = x0;
  originY = y0;
  int64_t cx = (x1 - x0) / stepX + 1;
  int64_t cy = (y1 - y0) / stepY + 1;
  while (cx > maxCells || cy > maxCells || cx * cy > maxCells) {
    if (cx >= cy) {
      stepX *= 2;
      cx = (x1 - x0) / stepX + 1;
    } else {
      stepY *= 2;
      cy = (y1 - y0) / stepY + 1;
    }
  }
  heads.RemoveAll();
  const int32_t cells = static_cast<int32_t>(cx * cy);
  if (!heads.Reserve(cells)) return false;
  std::fill_n(heads.GetData(), cells, int32_t{-1});
  heads.count = cells;
  nx = static_cast<int32_t>(cx);
  ny = static_cast<int32_t>(cy);
  return true;
}

bool RectBuckets::Init(const QP_RECT_T* sample, int32_t sampleCount, int32_t capacity,
                       Linking linking) {
  Sample measured;
  return Measure(sample, sampleCount, measured) && Init(measured, capacity, linking);
}

bool RectBuckets::Init(const Sample& sample, int32_t capacity, Linking linking) {
  items.RemoveAll();
  links.RemoveAll();
  large = -1;
  largeCount = 0;
  coarseOpen = false;
  holding = 0;
  bounds = QP_RECT_T{0, 0, 0, 0};
  if (capacity < 1) capacity = 1;
  if (!items.Reserve(capacity)) return false;
  const bool spread = linking == kInEveryCell;
  if (spread && !links.Reserve(capacity > INT32_MAX / kLinksPerSpreadItem
                                   ? INT32_MAX
                                   : capacity * kLinksPerSpreadItem))
    return false;
  const int32_t maxCells = 4 * capacity + 64;
  const int64_t cellFactor = spread ? kSpreadCellFactor : kCellFactor;
  if (!flat.Plan(sample.flat, maxCells, cellFactor) ||
      !narrow.Plan(sample.narrow, maxCells, cellFactor))
    return false;
  // Lines about as high as wide (and lines of one or two characters) fall
  // on both sides of the split between the two line grids. When the
  // rectangles of one fit the limits of the other, and the other's typical
  // size stands for a fair share of the sample, that grid holds them all:
  // every query reads the cells of one grid instead of two, at the cost of
  // a few more items in each.
  if (flat.nx > 0 && narrow.nx > 0) {
    Grid* keep = narrow.limitX <= flat.limitX && narrow.limitY <= flat.limitY ? &flat : &narrow;
    Grid* other = keep == &flat ? &narrow : &flat;
    if (other->limitX <= keep->limitX && other->limitY <= keep->limitY &&
        int64_t{keep->sampled} * kFairShare >= other->sampled && !keep->Absorb(*other, maxCells))
      return false;
  }
  // A shape of which the sample holds only a few is read faster from the
  // list than from a grid of its own that every query visits.
  for (Grid* g : {&flat, &narrow}) {
    if (g->nx > 0 && g->sampled < kListMost) g->Unlay();
  }
  if (!coarse.PlanCoarse(flat, narrow, maxCells)) return false;
  flat.spread = narrow.spread = spread;
  linkMode = linking;
  return true;
}

RectBuckets::Grid* RectBuckets::GridFor(int64_t w, int64_t h) {
  Grid* g = IsFlat(w, h) ? &flat : &narrow;
  if (!g->Holds(w, h)) g = IsFlat(w, h) ? &narrow : &flat;
  if (!g->Holds(w, h) && coarseOpen) g = &coarse;
  return g->Holds(w, h) ? g : nullptr;
}

int32_t* RectBuckets::HeadFor(const QP_RECT_T& rect, int64_t w, int64_t h) {
  Grid* g = GridFor(w, h);
  if (g == nullptr) return &large;
  return &g->heads[g->Row(rect.top) * g->nx + g->Col(rect.left)];
}

void RectBuckets::Clear() {
  for (int32_t i = 0; i < items.count; ++i) {
    const QP_RECT_T& r = items[i].rect;
    const int64_t w = static_cast<int64_t>(r.right) - r.left;
    const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
    Grid* g = GridFor(w, h);
    if (g == nullptr || !g->spread) {
      *HeadFor(r, w, h) = -1;
      continue;
    }
    const Cells c = CellsOf(*g, r);
    for (int32_t y = c.y0; y <= c.y1; ++y)
      for (int32_t x = c.x0; x <= c.x1; ++x) g->heads[y * g->nx + x] = -1;
  }
  items.count = 0;
  links.count = 0;
  bounds = QP_RECT_T{0, 0, 0, 0};
  large = -1;
  largeCount = 0;
  coarseOpen = false;
  holding = 0;
  for (Grid* g : {&flat, &narrow, &coarse}) {
    g->stored = 0;
    g->widest = 0;
    g->highest = 0;
  }
}

bool RectBuckets::Add(const QP_RECT_T& rect, uint16_t id, uint16_t gate) {
  const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
  const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
  if (w <= 0 || h <= 0) return true;
  if (items.count >= items.capacity) return false;
  Grid* g = GridFor(w, h);
  const int32_t at = items.count;
  int32_t* head = nullptr;
  if (g != nullptr && g->spread) {
    if (!LinkCovered(*g, rect, at)) return false;
    items.Add(Item{rect, id, gate, -1});
  } else {
    head = g != nullptr ? &g->heads[g->Row(rect.top) * g->nx + g->Col(rect.left)] : &large;
    items.Add(Item{rect, id, gate, *head});
    *head = at;
  }
  if (g != nullptr) {
    if (g->stored++ == 0) Holding(g);
    g->widest = std::max(g->widest, w);
    g->highest = std::max(g->highest, h);
  }
  if (at == 0) {
    bounds = rect;
  } else {
    if (rect.left < bounds.left) bounds.left = rect.left;
    if (rect.top < bounds.top) bounds.top = rect.top;
    if (rect.right > bounds.right) bounds.right = rect.right;
    if (rect.bottom > bounds.bottom) bounds.bottom = rect.bottom;
  }
  if (head == &large && ++largeCount > kListMost && coarse.nx > 0) OpenCoarse();
  return true;
}

bool RectBuckets::LinkCovered(Grid& g, const QP_RECT_T& rect, int32_t at) {
  // Room for every link first, so that the item is linked whole or not at
  // all.
  const Cells c = CellsOf(g, rect);
  const int64_t need = links.count + static_cast<int64_t>(c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1);
  if (need > links.capacity) {
    const int64_t room =
        std::min<int64_t>(INT32_MAX, std::max<int64_t>(need, 2 * int64_t{links.capacity}));
    if (need > INT32_MAX || !links.Reserve(static_cast<int32_t>(room))) return false;
  }
  for (int32_t y = c.y0; y <= c.y1; ++y) {
    int32_t* row = &g.heads[y * g.nx];
    for (int32_t x = c.x0; x <= c.x1; ++x) {
      links.data[links.count] = Link{at, row[x]};
      row[x] = links.count++;
    }
  }
  return true;
}

void RectBuckets::Holding(Grid* g) {
  holding = 0;
  for (Grid* h : {&flat, &narrow, &coarse}) {
    if (h->nx > 0 && (h->stored > 0 || h == g)) holders[holding++] = h;
  }
}

void RectBuckets::OpenCoarse() {
  coarseOpen = true;
  int32_t at = large;
  large = -1;
  while (at >= 0) {
    Item& it = items[at];
    const int32_t next = it.next;
    const int64_t w = static_cast<int64_t>(it.rect.right) - it.rect.left;
    const int64_t h = static_cast<int64_t>(it.rect.bottom) - it.rect.top;
    if (coarse.stored++ == 0) Holding(&coarse);
    coarse.widest = std::max(coarse.widest, w);
    coarse.highest = std::max(coarse.highest, h);
    int32_t* head = &coarse.heads[coarse.Row(it.rect.top) * coarse.nx + coarse.Col(it.rect.left)];
    it.next = *head;
    *head = at;
    at = next;
  }
}
