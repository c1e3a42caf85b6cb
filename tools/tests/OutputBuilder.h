// Hand-made analysis outputs for the tool tests: the records of a page
// added in array order (zones, regions, paragraphs, lines with one
// character spanning the line's box), with the structure rebuilt.
#ifndef DOCSTRUCT_TOOLS_TESTS_OUTPUTBUILDER_H_
#define DOCSTRUCT_TOOLS_TESTS_OUTPUTBUILDER_H_

#include <cstring>
#include <string>

#include "Structure.h"

namespace dstool {

class OutputBuilder {
 public:
  explicit OutputBuilder(uint16_t width = 2000, uint16_t height = 3000) {
    QP_NODE_T& p = Add(NODE_PAGE);
    p.u.page.pageWidth = width;
    p.u.page.pageHeight = height;
    a_.page.width = width;
    a_.page.height = height;
  }

  // A zone; columns zones carry no box of their own.
  OutputBuilder& Zone(uint16_t zoneKind, const Box& rect = {}) {
    QP_NODE_T& q = Add(NODE_ZONE);
    q.u.zone.zoneKind = zoneKind;
    if (zoneKind == ZONE_COLUMNS) {
      q.u.zone.u.columns.columnCount = 1;
    } else {
      q.u.zone.u.rect = ToRect(rect);
    }
    return *this;
  }
  OutputBuilder& Region(const Box& rect, uint8_t regionKind = REGION_HTEXT) {
    QP_NODE_T& q = Add(NODE_REGION);
    q.u.region.rect = ToRect(rect);
    q.u.region.regionKind = regionKind;
    return *this;
  }
  OutputBuilder& Cell(const Box& rect) {
    Add(NODE_CELL).u.cell.rect = ToRect(rect);
    return *this;
  }
  OutputBuilder& Para() {
    Add(NODE_PARA).u.para.paraType = 2;
    return *this;
  }
  // A line whose one character covers `box`, tagged with `serial` in
  // inputOf so that tests can follow it.
  OutputBuilder& Line(const Box& box, int32_t serial = -1) {
    Add(NODE_LINE);
    QP_NODE_T& c = Add(NODE_CHAR);
    c.u.chr.charCode = 'x';
    c.u.chr.rect = ToRect(box);
    a_.result.inputOf.back() = serial;
    return *this;
  }

  AnalyzedPage Done(const std::string& source = "made") {
    a_.source = source;
    // The serials name no input character: build the texts without them.
    AnalysisResult plain = a_.result;
    plain.inputOf.assign(plain.nodes.size(), -1);
    a_.structure = BuildStructure(PageDescription{}, plain);
    return a_;
  }

 private:
  QP_NODE_T& Add(uint16_t kind) {
    QP_NODE_T q;
    std::memset(&q, 0, sizeof q);
    q.kind = kind;
    a_.result.nodes.push_back(q);
    a_.result.inputOf.push_back(-1);
    return a_.result.nodes.back();
  }

  AnalyzedPage a_;
};

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_TESTS_OUTPUTBUILDER_H_
