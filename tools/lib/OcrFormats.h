// The OCR engines' page formats: hOCR, ALTO and PAGE XML, read into a page
// description and written from an analysed page.
#ifndef DOCSTRUCT_TOOLS_OCRFORMATS_H_
#define DOCSTRUCT_TOOLS_OCRFORMATS_H_

#include <ostream>
#include <string>
#include <string_view>

#include "InputReader.h"
#include "PageModel.h"
#include "Structure.h"

namespace dstool {

enum class OcrFlavour { kUnknown, kHocr, kAlto, kPageXml };

// The flavour of an XML document from its root element (and, for hOCR, an
// element of class "ocr_page"); kUnknown when it is none of them or not
// well-formed.
OcrFlavour DetectXmlFlavour(std::string_view bytes);

// Readers. On failure false with `error` = "LINE:COL: what" naming the
// element. Page numbers missing from the file may come from `overrides`;
// without them a missing page size is an error.
bool ParseHocr(std::string_view bytes, PageDescription& out, std::string& error,
               const PageOverrides& overrides = {});
bool ParseAlto(std::string_view bytes, PageDescription& out, std::string& error,
               const PageOverrides& overrides = {});
bool ParsePageXml(std::string_view bytes, PageDescription& out, std::string& error,
                  const PageOverrides& overrides = {});

// Writers of the analysed structure.
void WriteAlto(std::ostream& os, const AnalyzedPage& a);
void WritePageXml(std::ostream& os, const AnalyzedPage& a);
void WriteHocr(std::ostream& os, const AnalyzedPage& a);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_OCRFORMATS_H_
