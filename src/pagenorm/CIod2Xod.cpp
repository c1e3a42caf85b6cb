// Stage 1: from the caller's flat page description to the normalised XOD.
//
// Execute runs, in this order:
//  1. BuildXod: the input nodes become XN_* nodes under the XN_PAGE root,
//     the order rules enforced (errors 2, 3, 5);
//  2. the page's resolution, width and height are copied into the XOD;
//  3. RemoveEmptyLine, then RemoveEmptyTextRegion (error 2 when its list
//     cannot grow); both are left out when the build has made no line
//     without a character and no text region without a line, as they
//     would find nothing;
//  4. DeScrew: bounds, page slope, shear correction;
//  5. CalcRgnLineBound again, now from the corrected characters;
//  6. CalcLineAttribute.
// Steps 4 to 6 cannot fail.
//
// Steps 4 to 6 share walks. The line bounds, the slope and the line
// attributes each look at one line and its characters at a time and read
// nothing another of them writes for any other line, and the region
// bounds read only line rectangles; so the bounds and the slope of every
// line are taken in one walk (then the region bounds), and the shear, the
// new bounds and the attributes of every line in one walk (then the
// region bounds again). On a level page (slope 0, either sign)
// the shear moves no rectangle, as every move rounds to 0: then the shear
// is not walked, step 5 is left out (it would store the bounds step 4 has
// stored) and the attributes have a walk of their own. On any other page
// the region bounds of step 4 are left out instead: nothing before step 5
// reads them, and step 5 stores them anew for every text region.
//
// BuildXod reads the nodes once, first to last, with three cursors (the
// current region, cell and line) and a table flag:
//  - a page node sets the root's page attributes (a later one wins);
//  - a region opens a new region under the root and closes the current
//    line; a table region also clears the current cell and sets the table
//    flag, any other region clears the flag;
//  - a cell is allowed only in a table (else error 5); it opens a cell of
//    the current table and closes the current line;
//  - a line with no current region or cell is dropped; in a table it goes
//    to the current cell (a table without a cell yet is error 5); else to
//    the current region, horizontal or vertical by the region's kind (a
//    picture region is error 5);
//  - a character without a current line is dropped; else it goes to the
//    current line; tabs, spaces and carriage returns get empty rectangles;
//  - zone and paragraph nodes are skipped; a kind of 7 or more is error 3.
// Errors 3 and 5 leave the tree emptied; error 2 (no storage) leaves it as
// far as it was built.
//
// Every node is appended as the last child of its parent. The parent is
// always the node opened most recently at its level, so the builder keeps
// the last child it appended below each open parent and inserts after it;
// that is the same insertion without walking long sibling chains.
#include "pagenorm/CIod2Xod.h"

#include "pagenorm/SlopeCalc.h"
#include "pagenorm/Shifter.h"
#include "pagenorm/XLAcalc.h"
#include "pagenorm/XLBcalc.h"
#include "tree/CSimpleArray.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

constexpr uint16_t kTab = 9;
constexpr uint16_t kCarriageReturn = 13;
constexpr uint16_t kSpace = 32;
// The largest input kind that has a meaning (NODE_CHAR); any larger kind
// is outside the format.
constexpr uint16_t kLastInputKind = NODE_CHAR;

// XNODE kind of an input region's type byte; XN_PAGE for a type outside
// the format.
uint16_t RegionKindOf(uint8_t regionKind) {
  switch (regionKind) {
    case REGION_HTEXT:
      return XN_HREGION;
    case REGION_VTEXT:
      return XN_VREGION;
    case REGION_TABLE:
      return XN_TABLE;
    case REGION_PICTURE:
      return XN_PICTURE;
    default:
      return XN_PAGE;
  }
}

// Appends `record` as the last child of `parent`, whose current last child
// is `last` (kNoNode when it has none). The new id, or kNoNode.
// The build frees no slot, so a remembered last child is always live.
uint16_t AppendChild(XTree& tree, XNODE& record, uint16_t parent, uint16_t last) {
  if (last != ds::kNoNode) return tree.AddAfter(record, last);
  return tree.AddFirstBelow(record, parent);
}

// The line bounds and the slope in one walk. The slope judges a line's
// characters against the line's bound, so it needs a loop of its own
// after the bound's; the loop that takes the bound therefore keeps the
// doubled centres of the characters it unites (those other than spaces,
// the ones the slope looks at) in a table, and the slope reads them from
// there instead of from the characters. A line whose table cannot grow
// is measured by the two passes themselves. Every other node is entered
// by both passes (a picture, which one of them may skip, has no
// children).
class BoundsAndSlope : public XnodeHandler {
 public:
  BoundsAndSlope(XLBcalc* bounds, SlopeCalc* slope) : bounds_(bounds), slope_(slope) {}
  int32_t OnEnterNode(uint16_t id) override {
    const uint16_t kind = xod->RecordAt(id).kind();
    if (kind != XN_HLINE && kind != XN_VLINE) return WALK_CONTINUE;
    if (!MeasureFromCentres(id)) {
      bounds_->OnEnterNode(id);
      slope_->OnEnterNode(id);
    }
    return WALK_SKIP;
  }

 private:
  // Bound and slope of the line `id` from one loop over its characters;
  // false (nothing stored) when the table cannot grow.
  bool MeasureFromCentres(uint16_t id) {
    const XTree::Slot* const slots = xod->entries;
    const int32_t count = xod->count;
    centres_.count = 0;
    RectBound bound;
    for (uint16_t c = xod->GetFirstChildId(id); c != ds::kNoNode && c < count && slots[c].firstChild != 0;
         c = slots[c].next) {
      const XNODE& ch = slots[c].record;
      if (ch.kind() != XN_CHAR || ch.charCode() == kSpace) continue;
      const QP_RECT_T r = ch.rect();
      bound.Add(r);
      if (centres_.Add(SlopeCalc::Centre{ds::Add32(r.left, r.right), ds::Add32(r.top, r.bottom)}) < 0)
        return false;
    }
    if (XNODE* line = xod->RecordPtr(id)) line->setRect(bound.Result());
    slope_->AddLine(id, centres_.data, centres_.count);
    return true;
  }

  XLBcalc* bounds_;
  SlopeCalc* slope_;
  CSimpleArray<SlopeCalc::Centre> centres_{256, 256};
};

// The walk after the shear: every line has its characters moved, then its
// bounds and its attributes taken; a table or a cell is moved when it is
// entered. Each move depends only on the moved rectangle, so moving a
// line's characters when the line is entered gives what the shear's own
// walk, which enters them one by one after the line, gives. For the same
// reason each character joins the line's bound (XLBcalc's union, in child
// order) as soon as it is moved, in the loop that moves them, and is handed
// to the attributes: what they read of a character is its own rectangle
// and its previous sibling's, both moved by then.
class ShearAndMeasure : public XnodeHandler {
 public:
  ShearAndMeasure(Shifter* shifter, XLAcalc* attributes)
      : shifter_(shifter), attributes_(attributes) {}
  int32_t OnEnterNode(uint16_t id) override {
    const uint16_t kind = xod->RecordAt(id).kind();
    if (kind != XN_HLINE && kind != XN_VLINE) return shifter_->OnEnterNode(id);
    const bool horizontal = kind == XN_HLINE;
    // Nothing in the loop adds or frees a slot, so the slot array and its
    // size are read once, like the shear's figures (see Shifter::Shear).
    XTree::Slot* const slots = xod->entries;
    const int32_t count = xod->count;
    const Shifter::Shear shear = shifter_->Figures();
    RectBound bound;
    attributes_->StartLine();
    for (uint16_t c = xod->GetFirstChildId(id); c != ds::kNoNode && c < count && slots[c].firstChild != 0;
         c = slots[c].next) {
      XNODE& ch = slots[c].record;
      shear.Move(ch);
      bound.AddInk(ch);
      attributes_->AddCharacter(xod, c, horizontal);
    }
    if (XNODE* line = xod->RecordPtr(id)) line->setRect(bound.Result());
    attributes_->FinishLine(id);
    return WALK_SKIP;
  }

 private:
  Shifter* shifter_;
  XLAcalc* attributes_;
};

}  // namespace

bool CIod2Xod::Execute(const tagIOD* iod, XOD* xod) {
  if (!BuildXod(iod, xod)) return false;
  xod->resolution = iod->resolution;
  xod->pageWidth = iod->pageWidth;
  xod->pageHeight = iod->pageHeight;

  // When every line has a character and every text region a line (the
  // build counts both), the removals would find nothing to list, allocate
  // nothing and change nothing: they are left out.
  if (!nothingEmpty_) {
    RemoveEmptyLine(&xod->tree);
    if (!RemoveEmptyTextRegion(&xod->tree)) {
      errorCode = DS_ERR_NO_MEMORY;
      return false;
    }
  }
  XTree* tree = &xod->tree;
  XLBcalc bounds;
  bounds.Attach(tree);
  SlopeCalc slopeCalc;
  slopeCalc.Begin(tree);
  BoundsAndSlope boundsAndSlope(&bounds, &slopeCalc);
  boundsAndSlope.Attach(tree);
  RunWalk(tree, &boundsAndSlope, 0);
  slopeCalc.Finish();
  XRBcalc regions;
  XLAcalc attributes;
  attributes.Attach(tree);
  if (slopeCalc.slope == 0.0) {
    regions.Execute(tree);
    RunWalk(tree, &attributes, 0);
    return true;
  }
  Shifter shifter;
  shifter.Begin(xod, slopeCalc.slope);
  ShearAndMeasure shearAndMeasure(&shifter, &attributes);
  shearAndMeasure.Attach(tree);
  RunWalk(tree, &shearAndMeasure, 0);
  regions.Execute(tree);
  return true;
}

bool CIod2Xod::BuildXod(const tagIOD* iod, XOD* xod) {
  if (iod == nullptr || xod == nullptr) {
    errorCode = DS_ERR_BAD_ORDER;
    return false;
  }
  XTree& tree = xod->tree;
  tree.Reset();
  nothingEmpty_ = false;

  XNODE page;
  page.setKind(XN_PAGE);
  const int32_t nodeCount = iod->nodeCount > 0 ? iod->nodeCount : 0;
  // Every input node takes at most one slot, so the first allocation can
  // hold the whole page (unless the growing form is chosen).
  const bool added = ds::UseLiteral(literalForms, ds::kLiteralTreeGrowth)
                         ? tree.AddRoot(page)
                         : tree.AddRootSized(page, ds::Add32(nodeCount, 1));
  if (!added) {
    errorCode = DS_ERR_NO_MEMORY;
    return false;
  }
  if (nodeCount > 0 && iod->nodes == nullptr) {
    tree.Reset();
    errorCode = DS_ERR_BAD_ORDER;
    return false;
  }

  // Cursors of the order rules.
  uint16_t region = ds::kNoNode;
  uint16_t cell = ds::kNoNode;
  uint16_t line = ds::kNoNode;
  bool inTable = false;
  int32_t regionCounter = 0;
  // The last child appended below the root, the current table, the
  // current line's parent and the current line.
  uint16_t lastRegion = ds::kNoNode;
  uint16_t lastCell = ds::kNoNode;
  uint16_t lastLine = ds::kNoNode;
  uint16_t lastChar = ds::kNoNode;
  // Whether a line was closed without a character, or a text region
  // without a line; each is judged when the next line or region (or cell)
  // opens and at the end, so the characters cost nothing more.
  bool textRegionOpen = false;
  bool emptyMade = false;
  auto closeLine = [&] {
    if (line != ds::kNoNode && lastChar == ds::kNoNode) emptyMade = true;
  };

  auto fail = [&](int32_t code) {
    if (code != DS_ERR_NO_MEMORY) tree.Reset();
    errorCode = code;
    return false;
  };

  for (int32_t i = 0; i < nodeCount; ++i) {
    const QP_NODE_T& in = iod->nodes[i];
    if (in.kind > kLastInputKind) return fail(DS_ERR_UNKNOWN_KIND);

    switch (in.kind) {
      case NODE_PAGE: {
        XNODE root = tree.GetAt(0);
        root.setPageInfo(in.u.page.pageInfo);
        root.setPageInfo2(in.u.page.pageInfo2);
        tree.SetAt(0, root);
        break;
      }
      case NODE_REGION: {
        const uint16_t kind = RegionKindOf(in.u.region.regionKind);
        // A region type outside the format cannot be placed: the page is
        // rejected as malformed rather than guessed at.
        if (kind == XN_PAGE) return fail(DS_ERR_BAD_ORDER);
        XNODE rec;
        rec.setKind(kind);
        rec.setRect(in.u.region.rect);
        rec.setOrigRect(in.u.region.rect);
        rec.setRegionIndex(regionCounter);
        rec.setRegionMark(0);
        const uint16_t id = AppendChild(tree, rec, 0, lastRegion);
        if (id == ds::kNoNode) return fail(DS_ERR_NO_MEMORY);
        region = id;
        lastRegion = id;
        regionCounter = ds::Add32(regionCounter, 1);
        closeLine();
        if (textRegionOpen && lastLine == ds::kNoNode) emptyMade = true;
        textRegionOpen = kind == XN_HREGION || kind == XN_VREGION;
        line = ds::kNoNode;
        lastLine = ds::kNoNode;
        if (kind == XN_TABLE) {
          cell = ds::kNoNode;
          lastCell = ds::kNoNode;
          inTable = true;
        } else {
          inTable = false;
        }
        break;
      }
      case NODE_CELL: {
        if (!inTable) return fail(DS_ERR_BAD_ORDER);
        XNODE rec;
        rec.setKind(XN_CELL);
        rec.setRect(in.u.cell.rect);
        rec.setOrigRect(in.u.cell.rect);
        const uint16_t id = AppendChild(tree, rec, region, lastCell);
        if (id == ds::kNoNode) return fail(DS_ERR_NO_MEMORY);
        cell = id;
        lastCell = id;
        closeLine();
        line = ds::kNoNode;
        lastLine = ds::kNoNode;
        break;
      }
      case NODE_LINE: {
        if (region == ds::kNoNode && cell == ds::kNoNode) break;
        XNODE rec;
        uint16_t parent;
        if (inTable) {
          if (!tree.IsLive(cell) || tree.GetAt(cell).kind() != XN_CELL) {
            return fail(DS_ERR_BAD_ORDER);
          }
          rec.setKind(XN_HLINE);
          parent = cell;
        } else {
          if (!tree.IsLive(region)) break;
          const uint16_t regionKind = tree.GetAt(region).kind();
          if (regionKind == XN_HREGION) {
            rec.setKind(XN_HLINE);
          } else if (regionKind == XN_VREGION) {
            rec.setKind(XN_VLINE);
          } else {
            return fail(DS_ERR_BAD_ORDER);  // a picture region holds no lines
          }
          parent = region;
        }
        rec.setLineInfoA(in.u.line.lineInfoA);
        rec.setLineInfoB(in.u.line.lineInfoB);
        rec.setLineInfoC(in.u.line.lineInfoC);
        const uint16_t id = AppendChild(tree, rec, parent, lastLine);
        if (id == ds::kNoNode) return fail(DS_ERR_NO_MEMORY);
        closeLine();
        line = id;
        lastLine = id;
        lastChar = ds::kNoNode;
        break;
      }
      case NODE_CHAR: {
        if (line == ds::kNoNode) break;
        XNODE rec;
        rec.setKind(XN_CHAR);
        const uint16_t code = in.u.chr.charCode;
        rec.setCharCode(code);
        rec.setCharInfoA(in.u.chr.charInfoA);
        rec.setCharInfoB(in.u.chr.charInfoB);
        if (code != kTab && code != kSpace && code != kCarriageReturn) {
          rec.setRect(in.u.chr.rect);
          rec.setOrigRect(in.u.chr.rect);
        }
        const uint16_t id = AppendChild(tree, rec, line, lastChar);
        if (id == ds::kNoNode) return fail(DS_ERR_NO_MEMORY);
        lastChar = id;
        break;
      }
      default:  // NODE_ZONE, NODE_PARA: no place in the document
        break;
    }
  }
  closeLine();
  if (textRegionOpen && lastLine == ds::kNoNode) emptyMade = true;
  nothingEmpty_ = !emptyMade;
  return true;
}

void CIod2Xod::DeScrew(XOD* xod) {
  CalcRgnLineBound(&xod->tree);
  SlopeCalc slopeCalc;
  slopeCalc.Execute(&xod->tree);
  Shifter shifter;
  shifter.Execute(xod, slopeCalc.slope);
}
