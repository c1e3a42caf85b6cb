// Builders for the small XOD and SLD trees of the grow-mode tests: a page
// of regions and lines in the XOD, blocks, lines and regions in the SLD.
// Every call returns the new node's id (65535 when the insertion failed).
#ifndef DOCSTRUCT_TESTS_SUPPORT_GROWFIXTURES_H_
#define DOCSTRUCT_TESTS_SUPPORT_GROWFIXTURES_H_

#include <cstdint>
#include <initializer_list>

#include "docstruct/docstruct.h"
#include "layout/SLD.h"
#include "pagenorm/XOD.h"

namespace dstest {

// An XOD under construction; the root (XN_PAGE) is made by the constructor.
class XodBuilder {
 public:
  explicit XodBuilder(XTree& tree);

  // A region (XN_HREGION, XN_VREGION, XN_PICTURE, XN_TABLE) appended under
  // the root; regionIndex counts the regions made so far.
  uint16_t Region(uint16_t xnKind, QP_RECT_T rect, uint8_t regionMark = 0);
  // A horizontal line under `region` with the stage-1 attributes given
  // explicitly (centre line and size in eighths of a pixel) and one
  // character covering the rectangle.
  uint16_t HLine(uint16_t region, QP_RECT_T rect, uint16_t centerLine, uint16_t fontSize);
  uint16_t VLine(uint16_t region, QP_RECT_T rect, uint16_t centerLine, uint16_t fontSize);
  // A horizontal line of height `h` pixels whose centre lies at `centre8`
  // eighths of a pixel (so centre8 should be a multiple of 4), spanning
  // x from `left` to `right`; its font size is 8 x h.
  uint16_t HLineAt(uint16_t region, uint16_t centre8, int32_t h, int32_t left = 0,
                   int32_t right = 200);
  // A vertical line of width `w` pixels centred at x = centre8 / 8, from
  // `top` to `bottom`; its font size is 8 x w.
  uint16_t VLineAt(uint16_t region, uint16_t centre8, int32_t w, int32_t top = 0,
                   int32_t bottom = 200);

  XTree& tree() { return t_; }

 private:
  uint16_t Line(uint16_t xnKind, uint16_t region, QP_RECT_T rect, uint16_t centerLine,
                uint16_t fontSize);
  XTree& t_;
  int32_t regions_ = 0;
};

// An SLD under construction; the root (LN_ROOT) is made by the constructor.
class SldBuilder {
 public:
  explicit SldBuilder(LTree& tree);

  // A node of any kind appended under `parent` with only kind and rect set.
  uint16_t Node(uint16_t lnKind, QP_RECT_T rect, uint16_t parent = 0);
  // A text block or title appended under `parent`, with mark and orderKey.
  uint16_t Block(uint16_t lnKind, QP_RECT_T rect, uint16_t mark = 0, uint16_t orderKey = 0,
                 uint16_t parent = 0);
  // A picture or table appended under `parent`.
  uint16_t Region(uint16_t lnKind, QP_RECT_T rect, uint16_t regionIndex,
                  uint16_t regionState = 0, uint16_t parent = 0);
  // A line appended under `block` (LN_HLINE below an LN_HTEXTBLOCK,
  // LN_VLINE otherwise). The block's rect, fontSize and sizeSamples are
  // brought up to date afterwards as the line transfer does.
  uint16_t Line(uint16_t block, QP_RECT_T rect, uint16_t centerLine, uint16_t fontSize);
  // A horizontal block whose lines have the given centres (eighths of a
  // pixel, multiples of 4), each `h` pixels high and spanning x from `left`
  // to `right`, font size 8 x h; appended under the root.
  uint16_t HBlock(std::initializer_list<uint16_t> centres, int32_t h, int32_t left = 0,
                  int32_t right = 200, uint16_t mark = 0);
  // The vertical twin: lines `w` pixels wide centred at x = centre / 8,
  // from `top` to `bottom`.
  uint16_t VBlock(std::initializer_list<uint16_t> centres, int32_t w, int32_t top = 0,
                  int32_t bottom = 200, uint16_t mark = 0);

  LTree& tree() { return t_; }

 private:
  LTree& t_;
};

// Rectangle of a horizontal line of height h centred at centre8 / 8.
QP_RECT_T HLineRect(uint16_t centre8, int32_t h, int32_t left, int32_t right);
// Rectangle of a vertical line of width w centred at x = centre8 / 8.
QP_RECT_T VLineRect(uint16_t centre8, int32_t w, int32_t top, int32_t bottom);

// The number of live children of `id`.
int ChildCount(const LTree& tree, uint16_t id);
int ChildCount(const XTree& tree, uint16_t id);

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_GROWFIXTURES_H_
