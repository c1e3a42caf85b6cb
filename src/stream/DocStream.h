// Stream form of the intermediate documents: raw little-endian dumps of
// the records, trees and documents on standard byte streams, for tools
// that save the pipeline's state after a stage and load it again. The
// analysis itself never calls these operators.
//
// Writing and reading are exact inverses (slots, ids, links, free list and
// record bytes survive). A reader leaves the stream in its fail state when
// storage cannot be obtained, when the stream runs short, or when the data
// cannot be a valid document; the caller tests the stream and discards the
// document then.
#ifndef DOCSTRUCT_STREAM_DOCSTREAM_H_
#define DOCSTRUCT_STREAM_DOCSTREAM_H_

#include <istream>
#include <ostream>

#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "restore/UDA.h"

std::ostream& operator<<(std::ostream& os, const tagXNODE& rec);
std::istream& operator>>(std::istream& is, tagXNODE& rec);
std::ostream& operator<<(std::ostream& os, const LNODE& rec);
std::istream& operator>>(std::istream& is, LNODE& rec);
std::ostream& operator<<(std::ostream& os, const JNODE& rec);
std::istream& operator>>(std::istream& is, JNODE& rec);

std::ostream& operator<<(std::ostream& os, const XTree& tree);
std::istream& operator>>(std::istream& is, XTree& tree);
std::ostream& operator<<(std::ostream& os, const LTree& tree);
std::istream& operator>>(std::istream& is, LTree& tree);

std::ostream& operator<<(std::ostream& os, const XOD& doc);
std::istream& operator>>(std::istream& is, XOD& doc);
std::ostream& operator<<(std::ostream& os, const SLD& doc);
std::istream& operator>>(std::istream& is, SLD& doc);
std::ostream& operator<<(std::ostream& os, const UDA& doc);
std::istream& operator>>(std::istream& is, UDA& doc);

#endif  // DOCSTRUCT_STREAM_DOCSTREAM_H_
