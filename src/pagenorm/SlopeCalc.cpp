// Page slope from the character centres.
//
// Each line is measured on its own and the line slopes are averaged,
// weighted by their sample counts, into one page slope:
//  1. For a horizontal line (L, T, R, B), a character other than a space
//     is a sample when its vertical centre lies strictly within a quarter
//     of the line height of the line's centre:
//       -0.5 < ((t + b) - (T + B)) / (B - T) < 0.5   (single precision).
//     Characters far off the centre (accents, punctuation, recognition
//     noise) would tilt the fit. A line of zero height has no samples.
//  2. The samples' doubled centres x2 = l + r, y2 = t + b are accumulated
//     in 64-bit integers (n, Sx, Sxx, Sy, Sxy); working on doubled centres
//     keeps the sums exact and does not change the slope.
//  3. The least-squares slope is (n Sxy - Sx Sy) / (n Sxx - Sx Sx), in
//     double precision from the integer sums. A zero denominator (fewer
//     than two samples, or all at one position) gives no estimate.
//  4. The line adds n x slope to slopeSum and n to sampleCount.
// A vertical line is the same with the axes exchanged: samples by their
// horizontal centre against the line's, and the slope dx/dy. Horizontal
// and vertical lines feed the same accumulators.
//
// The 64-bit sums are formed in unsigned arithmetic, so that a page of
// absurd coordinates wraps instead of overflowing.
#include "pagenorm/SlopeCalc.h"

#include "pagenorm/CIod2Xod.h"
#include "tree/Wrap.h"

namespace {

constexpr uint16_t kSpace = 32;
// Largest distance of a sample's centre from the line's centre, as a
// fraction of the line height measured on doubled centres (0.5 there is a
// quarter of the height). Strict on both sides.
constexpr float thCenterOffset = 0.5f;

// Least-squares accumulators over doubled centres: `q` runs along the
// line (the regressor), `s` across it.
struct LineFit {
  uint64_t n = 0;
  uint64_t sq = 0;
  uint64_t sqq = 0;
  uint64_t ss = 0;
  uint64_t sqs = 0;

  void Add(int32_t q, int32_t s) {
    const uint64_t uq = static_cast<uint64_t>(static_cast<int64_t>(q));
    const uint64_t us = static_cast<uint64_t>(static_cast<int64_t>(s));
    n += 1;
    sq += uq;
    sqq += uq * uq;
    ss += us;
    sqs += uq * us;
  }
};

// What a line's samples are judged against: its doubled centre and its
// extent across the writing direction.
struct LineAxis {
  bool horizontal;
  int32_t center2;
  int32_t extent;

  explicit LineAxis(const XNODE& line) : horizontal(line.kind() == XN_HLINE) {
    const QP_RECT_T lr = line.rect();
    center2 = horizontal ? ds::Add32(lr.top, lr.bottom) : ds::Add32(lr.left, lr.right);
    extent = horizontal ? ds::Sub32(lr.bottom, lr.top) : ds::Sub32(lr.right, lr.left);
  }
  // Adds the character of doubled centre (x2, y2) when it is a sample.
  void Sample(int32_t x2, int32_t y2, LineFit& fit) const {
    const int32_t across = horizontal ? y2 : x2;
    const float f = static_cast<float>(ds::Sub32(across, center2)) / static_cast<float>(extent);
    if (!(f > -thCenterOffset && f < thCenterOffset)) return;
    if (horizontal) {
      fit.Add(x2, y2);
    } else {
      fit.Add(y2, x2);
    }
  }
};

}  // namespace

int32_t SlopeCalc::OnEnterNode(uint16_t id) {
  const XNODE& line = xod->RecordAt(id);
  const uint16_t kind = line.kind();
  if (kind != XN_HLINE && kind != XN_VLINE) return WALK_CONTINUE;
  const LineAxis axis(line);
  if (axis.extent == 0) return WALK_SKIP;  // zero height: no sample can be placed

  LineFit fit;
  // The loop only reads: the slots and their number are taken once.
  const XTree::Slot* const slots = xod->entries;
  const int32_t count = xod->count;
  for (uint16_t c = xod->GetFirstChildId(id); c != ds::kNoNode && c < count && slots[c].firstChild != 0;
       c = slots[c].next) {
    const XNODE& ch = slots[c].record;
    if (ch.kind() != XN_CHAR || ch.charCode() == kSpace) continue;
    const QP_RECT_T r = ch.rect();
    axis.Sample(ds::Add32(r.left, r.right), ds::Add32(r.top, r.bottom), fit);
  }
  AddFit(fit.n, fit.sq, fit.sqq, fit.ss, fit.sqs);
  return WALK_SKIP;
}

void SlopeCalc::AddLine(uint16_t id, const Centre* centres, int32_t count) {
  // One sample or none leaves the fit's denominator 0: no estimate.
  if (count < 2) return;
  const LineAxis axis(xod->RecordAt(id));
  if (axis.extent == 0) return;
  LineFit fit;
  for (int32_t i = 0; i < count; ++i) axis.Sample(centres[i].x2, centres[i].y2, fit);
  AddFit(fit.n, fit.sq, fit.sqq, fit.ss, fit.sqs);
}

void SlopeCalc::AddFit(uint64_t n, uint64_t sq, uint64_t sqq, uint64_t ss, uint64_t sqs) {
  const int64_t denominator = static_cast<int64_t>(n * sqq - sq * sq);
  if (denominator == 0) return;
  const int64_t numerator = static_cast<int64_t>(n * sqs - sq * ss);
  const double lineSlope = static_cast<double>(numerator) / static_cast<double>(denominator);
  const int32_t samples = static_cast<int32_t>(n);
  slopeSum += static_cast<double>(samples) * lineSlope;
  sampleCount = ds::Add32(sampleCount, samples);
}

void SlopeCalc::Begin(XTree* tree) {
  slope = 0.0;
  sampleCount = 0;
  slopeSum = 0.0;
  Attach(tree);
}

void SlopeCalc::Finish() {
  slope = sampleCount != 0 ? slopeSum / static_cast<double>(sampleCount) : 0.0;
}

bool SlopeCalc::Execute(XTree* tree) {
  Begin(tree);
  RunWalk(xod, this, 0);
  Finish();
  return true;
}
