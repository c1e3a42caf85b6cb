// Tolerance test, rectangle rules and wrapping arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "platform/RectUtil.h"
#include "support/Fixtures.h"
#include "tree/IsSimilar.h"
#include "tree/Wrap.h"

namespace {

using dstest::R;
using dstest::operator==;

// The test is |a - b| < b * ratio, so swapping the arguments can change the answer: 120 against
// 100 fails (20 < 20), 100 against 120 passes (20 < 24).
TEST(IsSimilar, IntegerFormUsesTheSecondArgumentAsReference) {
  struct Case {
    int32_t a, b;
    float ratio;
    bool expected;
  } cases[] = {
      {120, 100, 0.2f, false},  // 20 is not below 20: strict
      {119, 100, 0.2f, true},   {100, 120, 0.2f, true},  // 20 < 24
      {5, 0, 1.0f, false},      {0, 0, 1.0f, false},     {-3, 10, 0.5f, false},
      {8, 10, 0.5f, true},      {-10, -10, 0.5f, false},  // reference <= 0
      {INT32_MIN, INT32_MAX, 1.0f, true},  // the 32-bit difference wraps to 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " vs " << c.b << " ratio " << c.ratio);
    EXPECT_EQ(IsSimilar(c.a, c.b, c.ratio), c.expected);
  }
}

TEST(IsSimilar, FloatFormHasNoZeroCase) {
  // Equal zeros fail through the strict comparison alone, 0 < 0.
  EXPECT_FALSE(IsSimilar(0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(IsSimilar(1.1f, 1.0f, 0.2f));
  EXPECT_FALSE(IsSimilar(1.2f, 1.0f, 0.2f));
  // Single precision: 1.0f * 0.1f is the float nearest 0.1.
  EXPECT_TRUE(IsSimilar(1.0999999f, 1.0f, 0.1f));
}

TEST(Rect, UnionIgnoresEmptyRectangles) {
  QP_RECT_T d;
  QP_RECT_T z = R(0, 0, 0, 0), a = R(10, 20, 30, 40), b = R(5, 25, 15, 50);
  // A plain minimum and maximum would stretch the result to the origin, giving (0, 20, 30, 40) or
  // worse.
  rgW32_UnionRect(&d, &z, &a);
  EXPECT_TRUE(d == a);
  rgW32_UnionRect(&d, &z, &z);
  EXPECT_TRUE(d == z);
  QP_RECT_T inverted = R(50, 50, 10, 10);
  rgW32_UnionRect(&d, &inverted, &z);
  EXPECT_TRUE(d == z) << "two empty rectangles give all zero";
  rgW32_UnionRect(&a, &a, &b);  // destination is a source
  EXPECT_TRUE(a == R(5, 20, 30, 50));
}

TEST(Rect, IntersectionOfRectanglesSharingAnEdgeIsEmpty) {
  // Starts non-zero to show that an empty intersection still writes the destination.
  QP_RECT_T d = R(1, 1, 1, 1);
  QP_RECT_T a = R(0, 0, 10, 10), b = R(10, 0, 20, 10), c = R(5, 5, 15, 15);
  EXPECT_EQ(rgW32_IntersectRect(&d, &a, &b), 0);
  EXPECT_TRUE(d == R(0, 0, 0, 0));
  EXPECT_NE(rgW32_IntersectRect(&d, &a, &c), 0);
  EXPECT_TRUE(d == R(5, 5, 10, 10));
  rgW32_SetRectEmpty(&d);
  EXPECT_TRUE(d == R(0, 0, 0, 0));
}

TEST(Wrap, ReproducesFixedWidthWrapAround) {
  EXPECT_EQ(ds::Add32(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(ds::Sub32(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(ds::Mul32(65536, 65536), 0);
  // The true quotient, 2^31, does not fit, and the plain C++ division is undefined.
  EXPECT_EQ(ds::Div32(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(ds::Div32(-7, 2), -3);
  // The shift rounds down, whereas the division above rounds toward zero.
  EXPECT_EQ(ds::Sar32(-7, 1), -4);
  EXPECT_EQ(ds::Lo16(70000), 70000 - 65536);
  EXPECT_EQ(ds::Lo16(-1), 65535);
  EXPECT_EQ(ds::Lo16s(40000), 40000 - 65536);
  EXPECT_EQ(ds::Mul16(9000, 8), static_cast<uint16_t>(72000 - 65536));
  EXPECT_EQ(ds::Hi16(0x12345678), 0x1234);
  EXPECT_EQ(ds::TruncToI32(-2.7), -2);
  // Out-of-range doubles saturate rather than wrap, and NaN gives 0; a bare cast is undefined for
  // both.
  EXPECT_EQ(ds::TruncToI32(1e300), INT32_MAX);
  EXPECT_EQ(ds::TruncToI32(0.0 / 0.0), 0);
}

}  // namespace
