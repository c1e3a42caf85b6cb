// Index of the complex-block passes.
//
// The start search walks the whole tree but skips the kinds that cannot
// hold a block it wants (titles, columns, headers, footers, pictures,
// tables, the other direction's blocks); below the root of a growing page
// there is nothing else, so the root's own blocks are all it can find.
// A root holding any other kind is left to the walk.
#include "layout/ComplexBlockIndex.h"

#include "layout/TBfinder.h"


bool ComplexBlockIndex::Build(const LTree* sld, bool vertical) {
  isVertical = vertical;
  if (!sld->IsLive(0)) return false;
  const uint16_t kind = vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
  int32_t n = 0;
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    const uint16_t k = sld->GetAt(c).kind();
    if (!TBfinderSkipsBelow(k)) return false;
    if (k == kind) ++n;
  }
  if (!starts.Reserve(n) || !candidates.Reserve(n)) return false;
  int32_t rank = 0;
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c), ++rank) {
    const LNODE b = sld->GetAt(c);
    if (b.kind() != kind) continue;
    const QP_RECT_T r = b.rect();
    const int64_t key = vertical ? -static_cast<int64_t>(r.right) : r.top;
    candidates.Add(key, rank, c);
    if (vertical ? r.right > 0 : r.top != INT32_MAX) starts.Add(key, rank, c);
  }
  if (!starts.Seal(false) || !candidates.Seal(true)) return false;
  if (!centres.Reserve(n) || !window.Reserve(n > 0 ? n : 1)) return false;
  for (int32_t i = 0; i < candidates.Size(); ++i) {
    const uint16_t id = candidates.At(i).id;
    const uint16_t first = sld->GetFirstChildId(id);
    if (sld->IsLive(first)) centres.Add(sld->GetAt(first).centerLine(), i, id);
  }
  return centres.Seal(false);
}

bool ComplexBlockIndex::IsOpen(const LTree* sld, uint16_t id) const {
  if (!sld->IsLive(id) || sld->GetParentId(id) != 0) return false;
  const LNODE b = sld->GetAt(id);
  return b.kind() == (isVertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK) && b.mark() == 0;
}

uint16_t ComplexBlockIndex::Start(const LTree* sld) {
  return starts.First(
      INT64_MIN, [&](uint16_t id) { return IsOpen(sld, id); }, [](uint16_t) { return true; });
}
