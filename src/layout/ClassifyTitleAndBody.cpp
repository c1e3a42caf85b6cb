// Title and body classification of the page's text blocks.
//
// Xod2Sld::ClassifyTitleAndBody(sld) reads the direct children of the root
// and turns some text blocks into titles, changing only their kind
// (LN_HTEXTBLOCK -> LN_HTITLE, LN_VTEXTBLOCK -> LN_VTITLE). It allocates
// nothing, cannot fail and installs no visitor.
//
// 1. Page mean character size: over the root's text blocks of both
//    directions, the weight sum of sizeSamples and the sum of
//    fontSize x sizeSamples, both 32-bit signed (wrapping); mean =
//    products / weights truncated toward zero, kept to 16 bits. A page
//    whose weight sum is 0 is left as it is.
// 2. Each root text block gets a linear score of its line count n, its
//    size relative to the page mean and its elongation along the writing
//    direction (width / height for horizontal blocks, height / width for
//    vertical ones, divided in single precision):
//        score = w1 x n + w2 x fontSize / mean + w3 x aspect + w0
//    summed in double precision from left to right and then rounded to
//    single precision; a score above 0 makes the block a title. One-line
//    blocks at the mean size therefore always become titles.
//
// The score only falls as lines are added: the line term falls with n and
// every later step of the sum rounds monotonically, while infinities and
// NaN come from the other terms alone. So the count of a block's lines may
// stop at the first count of 2, 4, 8, ... whose score is not above 0; a
// long block is known to be body text after at most twice the lines that
// settle it. Under ds::kLiteralArticle every line is counted.
//
// Zero divisors follow IEEE arithmetic: a positive numerator over 0 gives
// +infinity (a title), 0 / 0 gives NaN (never a title, NaN is not above
// 0). The quotients are formed explicitly so that no floating-point
// division by zero is ever executed.
#include <cmath>
#include <cstdint>
#include <limits>

#include "layout/Xod2Sld.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

// Weights of the title score (double precision), fitted on sample pages:
constexpr double thTitlePerLine = -27.1886;    // per text line of the block
constexpr double thTitlePerRelSize = 33.7509;  // per unit of fontSize / page mean
constexpr double thTitlePerAspect = 0.2338;    // per unit of elongation
constexpr double thTitleOffset = 17.8205;      // constant term

// a / b with the IEEE result for b == 0 (signed infinity, or NaN for 0/0
// and NaN numerators), without executing the division by zero.
template <typename F>
F QuotientIeee(F a, F b) {
  if (b != F(0)) return a / b;
  if (std::isnan(a) || a == F(0)) return std::numeric_limits<F>::quiet_NaN();
  const bool negative = std::signbit(a) != std::signbit(b);
  return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
}

bool IsTextBlock(uint16_t kind) { return kind == LN_HTEXTBLOCK || kind == LN_VTEXTBLOCK; }

// The score of a block of `lines` lines, summed in the fixed order.
float TitleScore(int32_t lines, double relSize, float aspect) {
  double score = thTitlePerLine * static_cast<double>(lines);
  score += relSize;
  score += thTitlePerAspect * static_cast<double>(aspect);
  score += thTitleOffset;
  return static_cast<float>(score);
}

// Does the block `id` score above 0? Every line counted when `countAll`,
// else the count stops once a partial count settles it.
bool ScoresAsTitle(const LTree* sld, uint16_t id, double relSize, float aspect, bool countAll) {
  int32_t n = 0;
  int32_t settle = 2;  // next count at which the score is looked at
  for (uint16_t c = sld->GetFirstChildId(id); sld->IsLive(c); c = sld->GetNextId(c)) {
    if (++n == settle && !countAll) {
      if (!(TitleScore(n, relSize, aspect) > 0.0f)) return false;
      settle *= 2;
    }
  }
  return TitleScore(n, relSize, aspect) > 0.0f;
}

}  // namespace

void Xod2Sld::ClassifyTitleAndBody(LTree* sld) {
  if (sld == nullptr || !sld->IsLive(0)) return;

  int32_t weights = 0;
  int32_t products = 0;
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    const LNODE n = sld->GetAt(c);
    if (!IsTextBlock(n.kind())) continue;
    weights = ds::Add32(weights, n.sizeSamples());
    products = ds::Add32(products, ds::Mul32(n.fontSize(), n.sizeSamples()));
  }
  if (weights == 0) return;
  const uint16_t meanFontSize = ds::Lo16(ds::Div32(products, weights));
  const bool countAll = ds::UseLiteral(literalForms, ds::kLiteralArticle);

  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    LNODE n = sld->GetAt(c);
    if (!IsTextBlock(n.kind())) continue;
    const bool horizontal = n.kind() == LN_HTEXTBLOCK;
    const QP_RECT_T r = n.rect();
    const int32_t width = ds::Sub32(r.right, r.left);
    const int32_t height = ds::Sub32(r.bottom, r.top);
    const float aspect = horizontal
                             ? QuotientIeee(static_cast<float>(width), static_cast<float>(height))
                             : QuotientIeee(static_cast<float>(height), static_cast<float>(width));
    const double relSize = QuotientIeee(thTitlePerRelSize * static_cast<double>(n.fontSize()),
                                        static_cast<double>(meanFontSize));
    if (ScoresAsTitle(sld, c, relSize, aspect, countAll)) {
      n.setKind(horizontal ? LN_HTITLE : LN_VTITLE);
      sld->SetAt(c, n);
    }
  }
}
