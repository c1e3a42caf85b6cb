// HFApartor: decides which regions of the XOD form the page header and the
// page footer.
//
// Execute walks the XOD root's text and picture regions (tables are
// ignored), collects one HFItem per region and the union of their
// rectangles (the content area), then HFExist decides: candidates lie in
// the top or bottom fifth of the content area; a picture wider than 4/5 of
// the content width there separates a header (everything above it, itself
// included) or a footer (everything below it); otherwise the header is the
// first cluster of overlapping regions from the top, the footer the first
// from the bottom. A cluster region is kept only when it is a picture or
// low enough (49 pixels for a header, 59 for a footer). Kept regions get
// regionMark 15 (header) or 240 (footer) in the XOD; nothing else in the
// XOD changes. In region mode a header must open and a footer close the
// input order of the regions (CheckHFWithRgnOrder).
//
// Allocates its item list, the event list and the open-item list from the
// memory service; every allocation failure makes Execute / HFExist return
// false (marks already written stay). Nothing is left allocated by HFExist;
// the items are freed with the object.
//
// Unless ds::kLiteralHeaderFooter is set in literalForms, the events are
// put in order by a stable two-pass radix sort on (coordinate, edge), so
// that equal events keep the order in which they were made (that of a
// stable qsort), and the cluster scans keep a count of the open items
// instead of a list (the list is only ever searched to remove an item, so
// its contents never change a result). When the sort's scratch storage
// cannot be had, the events go through qsort as in the literal form.
#ifndef DOCSTRUCT_LAYOUT_HFAPARTOR_H_
#define DOCSTRUCT_LAYOUT_HFAPARTOR_H_

#include <cstdint>

#include "docstruct/docstruct.h"
#include "pagenorm/XOD.h"
#include "tree/CSimpleArray.h"
#include "tree/JTreeClient.h"
#include "tree/PassForm.h"

enum : uint16_t {
  HF_NONE = 0,
  HF_HEADER = 1,
  HF_FOOTER = 2,
  HF_TOP_CANDIDATE = 3,
  HF_BOTTOM_CANDIDATE = 4,
};

// One collected region. top and bottom are the low 16 bits of the region's
// rectangle; kind and width (right - left, wrapping) are the region's as
// the collecting walk met it.
struct HFItem {
  uint16_t regionId;
  uint16_t top;
  uint16_t bottom;
  uint16_t state;  // HF_*
  uint16_t kind;
  int32_t width;
};

// A top edge (edge 0) or bottom edge (edge 1) of a candidate item.
struct HFEvent {
  uint16_t itemIndex;
  uint16_t coord;
  uint16_t edge;
};

// qsort order of HFEvents: coord ascending, then edge ascending (a top
// edge before a bottom edge at the same coordinate). Returns the
// difference of the first unequal field.
int SimpleCompare(const void* a, const void* b);

class HFApartor : JTreeClient {
 public:
  HFApartor() = default;

  // Collects the regions of `xodTree` and runs HFExist. `mode` bit 0 is
  // region mode. False when the root is not in use, when the walk stopped
  // (lack of memory for an item) or when HFExist fails.
  bool Execute(XTree* xodTree, uint16_t regionMode);
  // Classifies the collected items and marks the accepted regions; sets
  // hfFound, headerRect and footerRect. False on lack of memory. Reads
  // each region's kind and rectangle from the XOD.
  bool HFExist() { return Decide(false); }
  // Region mode: clears the header marks that do not continue the input
  // order from its start, and the footer marks that do not continue it
  // back from its end; hfFound is recomputed, the rectangles are kept.
  void CheckHFWithRgnOrder();
  // headerRect / footerRect when a header / footer was found, else the
  // empty rectangle.
  QP_RECT_T GetHBound() const;
  QP_RECT_T GetFBound() const;

  int32_t OnEnterNode(uint16_t id) override;

  XTree* xod = nullptr;
  QP_RECT_T contentRect{0, 0, 0, 0};  // union of the collected regions
  uint8_t firstRegion = 1;            // 1 until the first region is seen
  QP_RECT_T headerRect{0, 0, 0, 0};   // union of the accepted headers
  QP_RECT_T footerRect{0, 0, 0, 0};   // union of the accepted footers
  CSimpleArray<HFItem> items{1024, 1024};
  int32_t hfFound = 0;  // bit 0 header found, bit 1 footer found
  uint16_t mode = 0;    // bit 0: region mode
  // ds::kLiteralHeaderFooter: qsort and the open-item lists (see above).
  uint32_t literalForms = ds::kLiteralNone;

 private:
  // HFExist; with `collected` (the items come from Execute's walk of the
  // unchanged XOD) the indexed form takes the regions' kinds and widths
  // from the items instead of reading the XOD again in event order.
  bool Decide(bool collected);
};

#endif  // DOCSTRUCT_LAYOUT_HFAPARTOR_H_
