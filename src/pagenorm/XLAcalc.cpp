// Centre line and character size of the text lines.
//
// A line's rectangle is a poor measure of its text: one tall bracket or
// one descender changes it. So each line starts from its rectangle and is
// refined three times, each round keeping only the characters that agree
// with the current estimate, with a tolerance narrowing from 40 % to 20 %
// to 10 %:
//  1. Start: centerLine = (t + b) x 4, fontSize = (b - t) x 8 for a
//     horizontal line, (l + r) x 4 and (r - l) x 8 for a vertical one,
//     in 16-bit arithmetic (eighths of a pixel).
//  2. A round takes the line's centre C and size S as its reference and
//     seeds each average with them (sum = C or S, count = 1). For every
//     character outside printable ASCII (32..126: Latin letters, digits
//     and punctuation vary too much in size to measure the text):
//     - extent sample: the larger of its width and height (1/8 pixel) if
//       within `ratio` of S;
//     - pitch sample: the distance from the previous character's centre
//       along the line (1/8 pixel) if it exceeds S and lies within
//       `ratio` of S; the previous character counts whatever its code,
//       provided its right edge is not 0 (not a space, tab or return);
//     - centre sample: its centre across the line (1/8 pixel) if its
//       distance from C is less than `ratio` of its own height (width for
//       vertical lines); a character of zero height gives none.
//  3. With at least one sample the seed is taken out again; the averages
//     are integer divisions. Without samples the values stay. The sample
//     counts (1 for none or one sample) are stored, low 8 bits.
// Lines of printable ASCII only therefore keep their starting values with
// counts 1; a line of spaces (all-zero rectangle) ends with 0, 0 and 1, 1.
// Such a line is measured once: the first round finds no character to
// measure, and the later rounds, which look at the same characters, would
// store the same values again.
#include "pagenorm/XLAcalc.h"

#include <cmath>

#include "pagenorm/CIod2Xod.h"
#include "tree/IsSimilar.h"
#include "tree/Wrap.h"

namespace {

// Tolerances of the three refinement rounds: ratio of the sample's
// difference to the current estimate (size: to fontSize; centre: to the
// character's own height). Each round narrows the previous one.
constexpr float thRound1 = 0.4f;
constexpr float thRound2 = 0.2f;
constexpr float thRound3 = 0.1f;

// A running average seeded with the round's reference value.
struct SeededMean {
  int32_t seed;
  int32_t sum;
  int32_t count = 1;

  explicit SeededMean(int32_t s) : seed(s), sum(s) {}
  void Add(int32_t v) {
    sum = ds::Add32(sum, v);
    count = ds::Add32(count, 1);
  }
  // The mean of the samples alone, or the seed when there were none.
  int32_t Result() {
    if (count >= 2) {
      sum = ds::Sub32(sum, seed);
      count -= 1;
    }
    return ds::Div32(sum, count);
  }
};

}  // namespace

int32_t XLAcalc::OnEnterNode(uint16_t id) {
  const uint16_t kind = xod->RecordAt(id).kind();
  if (kind == XN_PICTURE) return WALK_SKIP;
  if (kind != XN_HLINE && kind != XN_VLINE) return WALK_CONTINUE;
  const bool horizontal = kind == XN_HLINE;
  StartLine();
  // Nothing in the loop changes the tree, so its slots and size are read
  // once.
  const XTree::Slot* const slots = xod->entries;
  const int32_t count = xod->count;
  for (uint16_t c = xod->GetFirstChildId(id); c != ds::kNoNode && c < count && slots[c].firstChild != 0;
       c = slots[c].next)
    AddCharacter(xod, c, horizontal);
  FinishLine(id);
  return WALK_SKIP;
}

void XLAcalc::FinishLine(uint16_t line) {
  bool horizontal = true;
  if (StartValues(line, &horizontal)) Rounds(line, horizontal);
}

bool XLAcalc::StartValues(uint16_t id, bool* horizontal) {
  XNODE* line = xod->RecordPtr(id);
  if (line == nullptr) return false;
  const QP_RECT_T r = line->rect();
  switch (line->kind()) {
    case XN_HLINE:
      line->setCenterLine(ds::Lo16(ds::Mul32(ds::Add32(r.bottom, r.top), 4)));
      line->setFontSize(ds::Lo16(ds::Mul32(ds::Sub32(r.bottom, r.top), 8)));
      *horizontal = true;
      return true;
    case XN_VLINE:
      line->setCenterLine(ds::Lo16(ds::Mul32(ds::Add32(r.right, r.left), 4)));
      line->setFontSize(ds::Lo16(ds::Mul32(ds::Sub32(r.right, r.left), 8)));
      *horizontal = false;
      return true;
    default:
      return false;
  }
}

void XLAcalc::Rounds(uint16_t line, bool horizontal) {
  if (!samplesLost_) {
    if (samples_.count == 0) {
      // A round without samples keeps the start values and counts the
      // seed alone in each average.
      if (XNODE* node = xod->RecordPtr(line)) {
        node->setCenterSamples(1);
        node->setSizeSamples(1);
      }
      return;
    }
    SampleRound(line, thRound1);
    SampleRound(line, thRound2);
    SampleRound(line, thRound3);
    return;
  }
  if (CalcLineAttribute(xod, line, thRound1, horizontal)) {
    CalcLineAttribute(xod, line, thRound2, horizontal);
    CalcLineAttribute(xod, line, thRound3, horizontal);
  }
}

bool XLAcalc::CalcHLineAttribute(XTree* tree, uint16_t line, float ratio) {
  return CalcLineAttribute(tree, line, ratio, true);
}

bool XLAcalc::CalcVLineAttribute(XTree* tree, uint16_t line, float ratio) {
  return CalcLineAttribute(tree, line, ratio, false);
}

bool XLAcalc::CalcLineAttribute(XTree* tree, uint16_t line, float ratio, bool horizontal) {
  if (tree == nullptr || !tree->IsLive(line)) return false;
  XNODE node = tree->GetAt(line);
  const int32_t center = node.centerLine();
  const int32_t size = node.fontSize();
  SeededMean centers(center);
  SeededMean sizes(size);
  bool measured = false;

  for (uint16_t c = tree->GetFirstChildId(line); tree->IsLive(c); c = tree->GetNextId(c)) {
    const XNODE& ch = tree->RecordAt(c);
    const uint16_t code = ch.charCode();
    if (code >= kFirstPrintable && code <= kLastPrintable) continue;
    measured = true;
    const QP_RECT_T r = ch.rect();
    const int32_t w8 = ds::Mul32(ds::Sub32(r.right, r.left), 8);
    const int32_t h8 = ds::Mul32(ds::Sub32(r.bottom, r.top), 8);

    const int32_t extent = w8 > h8 ? w8 : h8;
    if (IsSimilar(extent, size, ratio)) sizes.Add(extent);

    const uint16_t p = tree->entries[c].prev;
    if (p != ds::kNoNode && tree->IsLive(p)) {
      const QP_RECT_T pr = tree->RecordAt(p).rect();
      if (pr.right != 0) {
        const int32_t along = horizontal ? ds::Add32(r.left, r.right) : ds::Add32(r.top, r.bottom);
        const int32_t prevAlong =
            horizontal ? ds::Add32(pr.left, pr.right) : ds::Add32(pr.top, pr.bottom);
        const int32_t pitch = ds::Mul32(ds::Sub32(along, prevAlong), 4);
        if (pitch > size && IsSimilar(pitch, size, ratio)) sizes.Add(pitch);
      }
    }

    const int32_t across8 =
        ds::Mul32(horizontal ? ds::Add32(r.top, r.bottom) : ds::Add32(r.left, r.right), 4);
    const int32_t thickness8 = horizontal ? h8 : w8;
    if (thickness8 != 0) {
      const float offset = static_cast<float>(ds::Abs32(ds::Sub32(across8, center)));
      if (offset / static_cast<float>(thickness8) < ratio) centers.Add(across8);
    }
  }

  node.setFontSize(ds::Lo16(sizes.Result()));
  node.setCenterLine(ds::Lo16(centers.Result()));
  node.setCenterSamples(ds::Lo8(centers.count));
  node.setSizeSamples(ds::Lo8(sizes.count));
  tree->SetAt(line, node);
  return measured;
}

// The values CalcLineAttribute computes per character, taken once: every
// round reads the same characters with the same rectangles and differs
// only in the line's reference values and the tolerance.
XLAcalc::Sample XLAcalc::MakeSample(const QP_RECT_T& r, const XNODE* prev, bool horizontal) {
  const int32_t w8 = ds::Mul32(ds::Sub32(r.right, r.left), 8);
  const int32_t h8 = ds::Mul32(ds::Sub32(r.bottom, r.top), 8);
  Sample sample{w8 > h8 ? w8 : h8, 0, 0, static_cast<float>(horizontal ? h8 : w8), false};
  if (prev != nullptr) {
    const QP_RECT_T pr = prev->rect();
    if (pr.right != 0) {
      const int32_t along = horizontal ? ds::Add32(r.left, r.right) : ds::Add32(r.top, r.bottom);
      const int32_t prevAlong =
          horizontal ? ds::Add32(pr.left, pr.right) : ds::Add32(pr.top, pr.bottom);
      sample.pitch = ds::Mul32(ds::Sub32(along, prevAlong), 4);
      sample.hasPitch = true;
    }
  }
  sample.across8 =
      ds::Mul32(horizontal ? ds::Add32(r.top, r.bottom) : ds::Add32(r.left, r.right), 4);
  return sample;
}

// The tests of CalcLineAttribute on the stored samples. IsSimilar(v,
// size, ratio) is |v - size| < size x ratio in single precision, and
// false for any v against a size of 0 (where the limit is 0 as well): so
// the limit is formed once per round and compared with each sample.
void XLAcalc::SampleRound(uint16_t line, float ratio) {
  XNODE* node = xod->RecordPtr(line);
  if (node == nullptr) return;
  const int32_t center = node->centerLine();
  const int32_t size = node->fontSize();
  const float sizeLimit = static_cast<float>(size) * ratio;
  SeededMean centers(center);
  SeededMean sizes(size);
  const Sample* const samples = samples_.data;
  const int32_t count = samples_.count;
  for (int32_t i = 0; i < count; ++i) {
    const Sample& s = samples[i];
    if (sizeLimit > std::fabs(static_cast<float>(ds::Sub32(s.extent, size)))) sizes.Add(s.extent);
    if (s.hasPitch && s.pitch > size &&
        sizeLimit > std::fabs(static_cast<float>(ds::Sub32(s.pitch, size))))
      sizes.Add(s.pitch);
    if (s.thickness != 0.0f) {
      const float offset = static_cast<float>(ds::Abs32(ds::Sub32(s.across8, center)));
      if (offset / s.thickness < ratio) centers.Add(s.across8);
    }
  }
  node->setFontSize(ds::Lo16(sizes.Result()));
  node->setCenterLine(ds::Lo16(centers.Result()));
  node->setCenterSamples(ds::Lo8(centers.count));
  node->setSizeSamples(ds::Lo8(sizes.count));
}

void CIod2Xod::CalcLineAttribute(XTree* tree) {
  XLAcalc attributes;
  attributes.Execute(tree);
}
