// Characters copied into the SLD one after the other (AddXCharInXLtoLL's
// own form) held against the walking form, slot for slot, on random trees:
// every character field drawn at random, SLD slots handed out from a free
// list or from the end, target lines that already hold characters or are
// no longer live, XOD lines without characters, and storage refused at
// every request.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "layout/TextLineTransfer.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LayoutFixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"

namespace {

using dstest::CompareSlots;
using dstest::R;

QP_RECT_T AnyRect(dstest::RandomDraw& d) {
  if (d.OneIn(4)) return d.OddRect(true);
  const int32_t l = d.Int(-300, 3000);
  const int32_t t = d.Int(-300, 3000);
  return R(l, t, l + d.Int(0, 60), t + d.Int(0, 60));
}

// An XOD of a few lines with random characters (every field the copy
// reads differs from character to character) and an SLD of blocks and
// lines, some removed again so that new slots come from the free list.
struct CharPage : dstest::TwoTrees {
  std::vector<uint16_t> xLines;
  std::vector<uint16_t> lLines;

  explicit CharPage(uint32_t seed) {
    dstest::RandomDraw d(seed);
    const uint16_t region = X(dstest::XRegion(XN_HREGION, AnyRect(d)));
    for (int i = d.Int(1, 6); i > 0; --i) {
      const uint16_t line = X(dstest::XLine(d.OneIn(3) ? XN_VLINE : XN_HLINE, AnyRect(d), 0, 80), region);
      for (int c = d.OneIn(5) ? 0 : d.Int(1, 12); c > 0; --c) {
        XNODE x = dstest::XChar(static_cast<uint16_t>(d.Int(0, 65535)), AnyRect(d));
        x.setOrigRect(AnyRect(d));
        x.setCharInfoA(d.Int(INT32_MIN, INT32_MAX));
        x.setCharInfoB(static_cast<uint16_t>(d.Int(0, 65535)));
        X(x, line);
      }
      xLines.push_back(line);
    }
    const uint16_t block = L(dstest::LNode(LN_HTEXTBLOCK, AnyRect(d)));
    std::vector<uint16_t> spare;
    for (int i = d.Int(1, 8); i > 0; --i) {
      const uint16_t line = L(dstest::LNode(LN_HLINE, AnyRect(d)), block);
      for (int c = d.Int(0, 3); c > 0; --c) L(dstest::LNode(LN_CHAR, AnyRect(d)), line);
      (d.OneIn(3) ? spare : lLines).push_back(line);
    }
    for (uint16_t s : spare) sld._RemoveAt(s);  // free slots, newest first
    if (d.OneIn(4)) lLines.push_back(spare.empty() ? ds::kNoNode : spare.front());  // not live
    if (lLines.empty()) lLines.push_back(L(dstest::LNode(LN_HLINE, AnyRect(d)), block));
  }
};

// Moves every XOD line to a target line with the given form; the result
// of each call in order.
std::vector<bool> MoveAll(CharPage& p, uint32_t forms) {
  std::vector<bool> results;
  for (size_t i = 0; i < p.xLines.size(); ++i)
    results.push_back(AddXCharInXLtoLL(&p.xod, &p.sld, p.xLines[i], p.lLines[i % p.lLines.size()], forms));
  return results;
}

TEST(CharAppend, SameTreesAsTheWalkingForm) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE(seed);
    CharPage walked(seed), appended(seed);
    EXPECT_EQ(MoveAll(walked, ds::kLiteralCharAppend), MoveAll(appended, ds::kLiteralNone));
    ASSERT_EQ(CompareSlots(walked.sld, appended.sld), "");
    ASSERT_EQ(CompareSlots(walked.xod, appended.xod), "");
  }
}

// With the n-th request for storage refused, both forms stop at the same
// character, leave the XOD line where it was and the same trees behind.
TEST(CharAppend, RefusedStorageLeavesTheTreesOfTheWalkingForm) {
  int refused = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    for (int n = 1; n <= 12; ++n) {
      CharPage walked(seed), appended(seed);
      for (CharPage* p : {&walked, &appended}) {
        p->sld.growBy = 1;  // every new slot past the free ones asks for storage
        LNODE pad = dstest::LNode(LN_PICTURE, R(0, 0, 0, 0));
        while (p->sld.count < p->sld.capacity) p->sld.AddFirstBelow(pad, 0);
      }
      QP_FailAfter(n, false);
      const std::vector<bool> a = MoveAll(walked, ds::kLiteralCharAppend);
      QP_FailAfter(n, false);
      const std::vector<bool> b = MoveAll(appended, ds::kLiteralNone);
      QP_ClearFailure();
      EXPECT_EQ(a, b) << "request " << n;
      ASSERT_EQ(CompareSlots(walked.sld, appended.sld), "") << "request " << n;
      ASSERT_EQ(CompareSlots(walked.xod, appended.xod), "") << "request " << n;
      for (bool ok : a) refused += ok ? 0 : 1;
    }
  }
  EXPECT_GT(refused, 200);
}

}  // namespace
