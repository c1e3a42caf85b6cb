// The embedded sample page: an A4 page at 300 dpi with a running header,
// a title, two paragraphs of justified body text, a table whose cells hold
// lines, a picture and a footer, every character with a plausible box.
#ifndef DOCSTRUCT_TOOLS_SAMPLEPAGE_H_
#define DOCSTRUCT_TOOLS_SAMPLEPAGE_H_

#include "PageModel.h"

namespace dstool {

PageDescription SamplePage();

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_SAMPLEPAGE_H_
