/*
 * Builds small layout trees by hand, runs the column passes on them and prints the result as text.
 * Block, Node and Region append a node below a parent and return its id, which later calls use to
 * nest, edit or print it. RunColumnStages takes such a tree through optional title classification,
 * neighbour search, connection parameters, columns, column sets and articles, in that order.
 */
#include "support/ColumnFixtures.h"

#include <sstream>

#include "layout/TextBlockNeighbors.h"
#include "layout/Xod2Sld.h"
#include "tree/Wrap.h"

namespace dstest {

ColumnPage::ColumnPage() {
  LNODE root;
  root.setKind(LN_ROOT);
  sld_.tree.AddRoot(root);
}

uint16_t ColumnPage::Block(uint16_t kind, QP_RECT_T rect, int lines, uint16_t parent,
                           uint16_t fontSize, uint16_t sizeSamples) {
  LNODE b;
  b.setKind(kind);
  b.setRect(rect);
  b.setMark(1);
  b.setFontSize(fontSize);
  b.setSizeSamples(sizeSamples);
  b.setPrevNeighbor(65535);
  b.setNextNeighbor(65535);
  if (kind == LN_HTITLE || kind == LN_VTITLE) b.setTitleColumnSet(0);
  const uint16_t id = sld_.tree.AddLastBelow(b, parent);
  const bool horizontal = kind == LN_HTEXTBLOCK || kind == LN_HTITLE;
  for (int i = 0; i < lines; ++i) {
    LNODE line;
    QP_RECT_T r = rect;
    if (horizontal) {
      // Integer division drops the remainder: a height of 100 over 3 lines gives 33 each, and the
      // last line ends 1 above the block's bottom.
      const int32_t h = (rect.bottom - rect.top) / lines;
      r.top = rect.top + i * h;
      r.bottom = r.top + h;
      line.setKind(LN_HLINE);
      // Centre in 1/8 pixel: the sum of both edges times 4 is the midpoint times 8, so 0 to 40
      // gives 160.
      line.setCenterLine(ds::Lo16(ds::Mul32(ds::Add32(r.top, r.bottom), 4)));
    } else {
      const int32_t w = (rect.right - rect.left) / lines;
      r.right = rect.right - i * w;
      r.left = r.right - w;
      line.setKind(LN_VLINE);
      line.setCenterLine(ds::Lo16(ds::Mul32(ds::Add32(r.left, r.right), 4)));
    }
    line.setRect(r);
    line.setLineFontSize(fontSize);
    sld_.tree.AddLastBelow(line, id);
  }
  return id;
}

uint16_t ColumnPage::Node(uint16_t kind, QP_RECT_T rect, uint16_t parent) {
  LNODE n;
  n.setKind(kind);
  n.setRect(rect);
  return sld_.tree.AddLastBelow(n, parent);
}

uint16_t ColumnPage::Region(uint16_t kind, QP_RECT_T rect, uint16_t regionIndex,
                            uint16_t parent) {
  LNODE n;
  n.setKind(kind);
  n.setRect(rect);
  n.setOrigRect(rect);
  n.setRegionIndex(regionIndex);
  return sld_.tree.AddLastBelow(n, parent);
}

void ColumnPage::FillToCapacity() {
  // The fillers hang below a header of their own and are characters, which Outline leaves out, so
  // only the header shows in a dump. Adding the header first matters, since it may itself make the
  // tree grow.
  const uint16_t header = Node(LN_HEADER, QP_RECT_T{0, 0, 0, 0});
  LNODE filler;
  filler.setKind(LN_CHAR);
  while (sld_.tree.count < sld_.tree.capacity) sld_.tree.AddLastBelow(filler, header);
}

void ColumnPage::Edit(uint16_t id, const std::function<void(LNODE&)>& change) {
  // GetAt hands out a copy, so the change reaches the tree only through SetAt.
  LNODE n = sld_.tree.GetAt(id);
  change(n);
  sld_.tree.SetAt(id, n);
}

namespace {
bool IsLineLevel(uint16_t kind) {
  return kind == LN_HLINE || kind == LN_VLINE || kind == LN_CHAR;
}

void Outline(const LTree& t, uint16_t id, std::ostringstream& s) {
  s << t.GetAt(id).kind() << "#" << id;
  bool open = false;
  for (uint16_t c = t.GetFirstChildId(id); t.IsLive(c); c = t.GetNextId(c)) {
    // Skipping a line also skips everything below it. The brace opens at the first child printed,
    // so a block holding only lines shows as a bare kind#id.
    if (IsLineLevel(t.GetAt(c).kind())) continue;
    s << (open ? " " : "{");
    open = true;
    Outline(t, c, s);
  }
  if (open) s << "}";
}
}  // namespace

std::string ColumnPage::Outline(uint16_t from) const {
  std::ostringstream s;
  if (sld_.tree.IsLive(from)) dstest::Outline(sld_.tree, from, s);
  return s.str();
}

std::string ColumnPage::Children(uint16_t id) const {
  std::ostringstream s;
  bool first = true;
  for (uint16_t c = sld_.tree.GetFirstChildId(id); sld_.tree.IsLive(c);
       c = sld_.tree.GetNextId(c)) {
    s << (first ? "" : " ") << c;
    first = false;
  }
  return s.str();
}

int ColumnPage::ChildCount(uint16_t id) const {
  int n = 0;
  for (uint16_t c = sld_.tree.GetFirstChildId(id); sld_.tree.IsLive(c); c = sld_.tree.GetNextId(c))
    ++n;
  return n;
}

bool RunColumnStages(LTree* sld, bool regionMode, bool classify, uint32_t literalForms) {
  Xod2Sld stage;
  stage.options = regionMode ? 1 : 0;
  stage.literalForms = literalForms;
  if (classify) stage.ClassifyTitleAndBody(sld);
  // Only direct children of the root are visited; blocks nested deeper get no neighbours here.
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    const uint16_t kind = sld->GetAt(c).kind();
    if (kind == LN_HTEXTBLOCK) FindHNeighbors(sld, c);
    if (kind == LN_VTEXTBLOCK) FindVNeighbors(sld, c);
  }
  // A second loop, so that every root block has had its neighbour search before any connection
  // parameter is computed.
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    const uint16_t kind = sld->GetAt(c).kind();
    if (kind == LN_HTEXTBLOCK) _CalcHTextBlockConnectParam(sld, c);
    if (kind == LN_VTEXTBLOCK) _CalcVTextBlockConnectParam(sld, c);
  }
  const bool columns = regionMode ? stage.MergeColumn(sld) : stage.GrowColumn(sld);
  if (!columns) return false;
  const bool sets = regionMode ? stage.MergeColumnSet(sld) : stage.GrowColumnSet(sld);
  if (!sets) return false;
  return stage.GrowArticle(sld);
}

}  // namespace dstest
