// Which searches run in their literal form. Several passes answer a
// question that the plain form answers by walking a whole tree (is any
// foreign line inside this union, which line comes next, where is the last
// visible character); their indexed form answers it from a small index in
// the walk's own order, with the same result. The literal form is kept in
// the library for two reasons: it is where an indexed search falls back
// when its index storage cannot be had (the result must be what an
// undisturbed run gives), and tests and benchmarks select it to compare
// both forms slot for slot. The exported entry points always run the
// indexed form (mask 0).
#ifndef DOCSTRUCT_TREE_PASSFORM_H_
#define DOCSTRUCT_TREE_PASSFORM_H_

#include <cstdint>

namespace ds {

// Bits of the literal-form mask; a set bit selects the literal form of
// that search.
enum LiteralForm : uint32_t {
  kLiteralNone = 0,
  kLiteralColumnUnion = 1u << 0,     // column growth and merge: union checks, candidates, starts
  kLiteralLineSearch = 1u << 1,      // text-block growth: seed, next-line, extension, obstacles, fences
  kLiteralComplexBlock = 1u << 2,    // complex text blocks
  kLiteralCharAppend = 1u << 3,      // appending to the end of a parent (characters, lines, blocks, paragraphs)
  kLiteralBlockStats = 1u << 4,      // text-block statistics after each added line
  kLiteralArticle = 1u << 5,         // column sets, articles, title classification's line counts
  kLiteralBlockNeighbors = 1u << 6,  // side neighbours of root text blocks
  kLiteralLineEnds = 1u << 7,        // line head and tail sweeps
  kLiteralNextLine = 1u << 8,        // stage-3 next-line walks
  kLiteralTreeGrowth = 1u << 9,      // tree storage sized from the input up front
  kLiteralRegionNumbers = 1u << 10,  // region renumbering after empty text regions are removed
  kLiteralHeaderFooter = 1u << 11,   // header and footer decision: event sort, open-item lists
  kLiteralOutputWalk = 1u << 12,     // the output walk (a line's characters entered by the tree walk)
                                     // and the reading-order pass's header and footer search
  kLiteralColumnSetWalk = 1u << 13,  // stage-3 column-set collection: lines entered by the walk
  kLiteralAll = 0xFFFFFFFFu,
};

inline bool UseLiteral(uint32_t mask, LiteralForm form) { return (mask & form) != 0; }

}  // namespace ds

#endif  // DOCSTRUCT_TREE_PASSFORM_H_
