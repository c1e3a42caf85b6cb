// The children of a block are read in sibling order while the ids are live;
// centre lines are 16-bit values, differences and sums are taken in 32
// bits (a block holds at most 65534 lines, so the sum cannot overflow).
#include "layout/TextBlockLineSpace.h"

#include "tree/Wrap.h"

namespace {

struct ChildCentres {
  int32_t n = 0;
  int32_t first = 0;
  int32_t last = 0;
  int64_t sum = 0;
};

ChildCentres Collect(const LTree* sld, uint16_t block) {
  ChildCentres c;
  uint16_t id = sld->GetFirstChildId(block);
  while (sld->IsLive(id)) {
    const int32_t v = sld->GetAt(id).centerLine();
    if (c.n == 0) c.first = v;
    c.last = v;
    c.sum += v;
    ++c.n;
    id = sld->GetNextId(id);
  }
  return c;
}

}  // namespace

uint16_t HTBlinespaceOf(int32_t n, int32_t first, int32_t last) {
  if (n == 0) return 65535;
  if (n == 1) return 0;
  return ds::Lo16(ds::Abs32(last - first) / (n - 1));
}

uint16_t VTBlinespaceOf(int32_t n, int32_t first, int32_t last) {
  if (n == 0) return 65535;
  if (n == 1) return 0;
  return ds::Lo16((first - last) / (n - 1));
}

uint16_t CalcHTBlinespace(LTree* sld, uint16_t block) {
  const ChildCentres c = Collect(sld, block);
  return HTBlinespaceOf(c.n, c.first, c.last);
}

uint16_t CalcVTBlinespace(LTree* sld, uint16_t block) {
  const ChildCentres c = Collect(sld, block);
  return VTBlinespaceOf(c.n, c.first, c.last);
}

uint16_t CalcTBcenterline(LTree* sld, uint16_t block) {
  const ChildCentres c = Collect(sld, block);
  if (c.n == 0) return 0;
  return ds::Lo16(c.sum / c.n);
}
