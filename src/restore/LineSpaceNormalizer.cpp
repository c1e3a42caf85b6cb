// Line-spacing normalisation.
//
// For a horizontal block with n lines, ls = the block's line pitch
// (|last - first| / (n - 1) of the centre lines, 0 for one line) and
// mean = the mean centre line. The first line goes to
// mean - ((ls * (n - 1)) >> 1), computed in 32 bits with an arithmetic
// shift and kept to 16 bits, and every following line one pitch further
// (16-bit arithmetic). A vertical block runs the other way: the first line
// goes to mean + ((ls * (n - 1)) >> 1) and each next one a pitch less.
//
// So 800, 900, 1030 become 795, 910, 1025; a block of one line keeps its
// centre line. The blocks of columns, table cells, headers and footers
// are all visited; titles are left as they are.
#include "restore/LineSpaceNormalizer.h"

#include "restore/Sld2Uda.h"
#include "layout/TextBlockLineSpace.h"
#include "tree/Wrap.h"

namespace {

int32_t ChildCount(const LTree* tree, uint16_t block) {
  int32_t n = 0;
  for (uint16_t c = tree->GetFirstChildId(block); tree->IsLive(c); c = tree->GetNextId(c)) ++n;
  return n;
}

// Gives the children of `block`, in order, the centre lines start,
// start + step, start + 2 step, ... (16-bit wrapping).
void SpreadCentreLines(LTree* tree, uint16_t block, uint16_t start, uint16_t step, bool down) {
  uint16_t c = start;
  for (uint16_t id = tree->GetFirstChildId(block); tree->IsLive(id); id = tree->GetNextId(id)) {
    LNODE line = tree->GetAt(id);
    line.setCenterLine(c);
    tree->SetAt(id, line);
    c = down ? ds::Add16(c, step) : ds::Sub16(c, step);
  }
}

}  // namespace

void LineSpaceNormalizer::Execute() { RunWalk(tree_, this); }

int32_t LineSpaceNormalizer::OnEnterNode(uint16_t id) {
  switch (tree_->GetAt(id).kind()) {
    case LN_HTEXTBLOCK:
      NormalizeHTextBlock(id);
      return WALK_SKIP;
    case LN_VTEXTBLOCK:
      NormalizeVTextBlock(id);
      return WALK_SKIP;
    case LN_HTITLE:
    case LN_VTITLE:
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

void LineSpaceNormalizer::NormalizeHTextBlock(uint16_t block) {
  const int32_t n = ChildCount(tree_, block);
  if (n == 0) return;
  const uint16_t ls = CalcHTBlinespace(tree_, block);
  const int32_t half = ds::Sar32(ds::Mul32(ls, n - 1), 1);
  const uint16_t start = ds::Lo16(ds::Sub32(CalcTBcenterline(tree_, block), half));
  SpreadCentreLines(tree_, block, start, ls, true);
}

void LineSpaceNormalizer::NormalizeVTextBlock(uint16_t block) {
  const int32_t n = ChildCount(tree_, block);
  if (n == 0) return;
  const uint16_t ls = CalcVTBlinespace(tree_, block);
  const int32_t half = ds::Sar32(ds::Mul32(ls, n - 1), 1);
  const uint16_t start = ds::Lo16(ds::Add32(CalcTBcenterline(tree_, block), half));
  SpreadCentreLines(tree_, block, start, ls, false);
}

void Sld2Uda::NormalizeLineSpace(LTree* tree) {
  LineSpaceNormalizer normalizer(tree);
  normalizer.Execute();
}
