// Moving text lines with their characters from the XOD into the SLD, and
// the block measures recomputed from the lines.
#ifndef DOCSTRUCT_LAYOUT_TEXTLINETRANSFER_H_
#define DOCSTRUCT_LAYOUT_TEXTLINETRANSFER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "tree/PassForm.h"

// Field mappings XNODE -> LNODE (every other field 0).
LNODE MakeLineNode(const XNODE& xLine);  // LN_HLINE for XN_HLINE, else LN_VLINE
LNODE MakeCharNode(const XNODE& xChar);  // LN_CHAR

// Appends the line `xLine` (with its characters) as the last child of the
// text block `block`, removes it from the XOD and brings the block's
// rectangle and font fields up to date. False when an insertion failed,
// or when `xLine` is no longer a node of the XOD (nothing is made then).
// Every append walks to the end of its parent and the block's figures are
// recomputed from all of its lines: the plain form of TBLineAppender::Add.
bool AddXLtoTB(XTree* xod, LTree* sld, uint16_t xLine, uint16_t block);
// Copies the characters of `xLine` under `lLine`, then removes `xLine`
// from the XOD. False when an insertion failed (what was made stays and
// `xLine` stays in the XOD). Each character goes after the one appended
// before it, and the removal starts at the character copied last; with
// ds::kLiteralCharAppend in `literalForms` the end of the line is looked
// up by walking its characters every time instead.
bool AddXCharInXLtoLL(XTree* xod, LTree* sld, uint16_t xLine, uint16_t lLine,
                      uint32_t literalForms = ds::kLiteralNone);
// Recomputes rect, fontSize and sizeSamples of a text block or title from
// its children.
void CalcTBfsct(LTree* sld, uint16_t block);

// The sums behind CalcTBfsct, folded one line at a time in the block's
// child order: the same 16- and 32-bit wrapping sums and the same chain of
// unions, so folding the lines one by one gives exactly what a walk over
// all of them gives.
struct TBStats {
  uint16_t samples = 0;          // sum of sizeSamples, 16-bit wrapping
  int32_t weighted = 0;          // sum of sizeSamples x fontSize, wrapping
  QP_RECT_T box{0, 0, 0, 0};     // union of the line rectangles

  void Add(const LNODE& line);
  // Folds every child of `block` (the walk of CalcTBfsct).
  void AddChildren(const LTree* sld, uint16_t block);
  // Writes rect, fontSize (unless no line has a sample) and sizeSamples
  // into `block`, as CalcTBfsct does.
  void StoreInto(LTree* sld, uint16_t block) const;
};

// Appends lines one after another to the end of one text block, as
// repeated AddXLtoTB calls do, without walking the block's lines for each:
// the appender remembers the block's last line and keeps the block's
// statistics as a running TBStats. Before it uses either it checks that
// the block still ends with the line it appended last; otherwise it looks
// them up again by walking. Between two Add calls nothing else may change
// the lines already in the block (their records or their order); the
// block's own figures play no part, as for CalcTBfsct.
// ds::kLiteralCharAppend selects the walking appends, ds::kLiteralBlockStats
// the full recomputation after every line.
class TBLineAppender {
 public:
  TBLineAppender(XTree* xod, LTree* sld, uint16_t block, uint32_t literalForms);
  // AddXLtoTB(xod, sld, xLine, block): the same result and the same trees.
  bool Add(uint16_t xLine);
  // CalcTBfsct(sld, block), from the running statistics when they are
  // current.
  void Finish();

 private:
  void Refold();
  bool Current(uint16_t newLine) const;
  void Store();

  XTree* xod_;
  LTree* sld_;
  uint16_t block_;
  uint32_t literalForms_;
  uint16_t lastLine_ = ds::kNoNode;    // the block's last line, when known
  TBStats stats_;
  uint16_t foldedLast_ = ds::kNoNode;  // the last line folded into stats_
  bool folded_ = false;                // stats_ covers the block's lines
};

#endif  // DOCSTRUCT_LAYOUT_TEXTLINETRANSFER_H_
