// ViewBuilder: the visitor that turns the reshaped SLD into the flat
// output array. One depth-first walk from the root appends, node by node,
// the JNODE records of the restored page (page, zones, regions, cells,
// paragraphs, lines, words, characters) to the UDA, a node's records
// before those of its children.
//
// Built on the stack for one BuildUda run; not thread-safe (the walk
// installs the builder as the tree's client). Reads the SLD (page size,
// resolution, every node record) and changes nothing in it; its only
// output is the records it appends. Allocates only through the UDA's
// growth (engine memory service).
#ifndef DOCSTRUCT_RESTORE_VIEWBUILDER_H_
#define DOCSTRUCT_RESTORE_VIEWBUILDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "platform/RectUtil.h"
#include "restore/JNODE.h"
#include "restore/UDA.h"
#include "tree/JTreeClient.h"

class ViewBuilder : private JTreeClient {
 public:
  // REQUIRES: `sld` and `uda` outlive the builder.
  ViewBuilder(SLD* sld, UDA* uda, uint16_t options);

  // Empties the UDA (storage released) and appends the page record (page
  // width and height, low 16 bits). False with errorCode 2 when the record
  // cannot be added.
  bool InitPhyView();

  // Walks the SLD's tree from the root with this builder as the client
  // (the previous client is restored afterwards). kStopped means a record
  // could not be added (errorCode 2); kNotStarted that the tree has no
  // live root.
  WalkResult Walk();

  // Appends the records of node `id` by its kind. 0 to walk on into the
  // children, 1 (stop) after a failed append, with errorCode 2; 2 (skip)
  // for a line whose characters it has entered itself.
  int32_t OnEnterNode(uint16_t id) override;
  // Always 0: every node is descended into and the walk continues.
  int32_t OnLeaveNode(uint16_t id) override;

  // True when node `id` is a picture thin and long enough to be a rule:
  // its short side below resolution * 32 / 300 pixels and its long side
  // at least six times the short one. False for 65535 and for every node
  // that is not a picture.
  bool IsRulings(uint16_t id) const;

  // Appends the word record for the word that starts at character `first`
  // (mode 1: a number/letter word, mode 2: a Hangul word): the count and
  // bounding box of the characters that belong to it, scanned forward
  // along the line. False with errorCode 2 when the record cannot be added.
  bool InsertWord(uint16_t first, uint8_t mode);

  int32_t errorCode = 0;  // 0, or 2 once a record could not be added
  uint16_t options = 0;   // OPTION_KEEP_REGIONS, OPTION_KOREAN_WORDS
  // ds::LiteralForm bits; with kLiteralOutputWalk the tree walk enters
  // every character of a line, otherwise the builder enters them itself.
  uint32_t literalForms = 0;
  SLD* sld = nullptr;
  UDA* uda = nullptr;
  LTree* tree = nullptr;
  JNODE scratch;          // the record being filled before it is appended
  uint8_t wordState = 0;  // 0 outside a word, 1 number/letter word, 2 Hangul word

 private:
  // Appends `scratch`; false with errorCode 2 on lack of memory.
  bool Append();
  // The rectangle a block or title is output with: its rect, or its input
  // region rectangle when the regions are kept.
  QP_RECT_T BlockRect(const LNODE& node) const;
  bool ParentOpensZone(uint16_t id) const;
  // Enters the children of line `id` in child order, as the tree walk
  // would after the line: a character without children directly, any
  // other child by the tree walk. WALK_SKIP (the children are done), or
  // WALK_STOP after a failed append.
  int32_t EnterLineChildren(uint16_t id);
  // EnterLineChildren in one pass for a line whose children are all
  // characters without children, when the array's free room holds its
  // records: each character is read and classed once, and a word's count
  // and rectangle are gathered while its characters are written. The
  // same records and the same word state as the visit of each character.
  // False, with the array and the word state unchanged, for any other
  // line.
  bool EnterLeafCharacters(uint16_t id);
  // EnterLeafCharacters under the Hangul (true) or the default word
  // rules.
  template <bool kKorean>
  bool EnterLeafCharactersBy(uint16_t id);

  int32_t EnterTitle(const LNODE& node);
  int32_t EnterColumnSet(uint16_t id, const LNODE& node);
  int32_t EnterChar(uint16_t id, const LNODE& node);
  int32_t EnterPicture(uint16_t id, const LNODE& node);
  int32_t EnterTable(uint16_t id, const LNODE& node);
};

// Moves a picture rectangle into the page of `sld` (width W, height H)
// without shrinking it: a negative left or top shifts it right or down to
// 0; a bottom beyond H or a right beyond W shifts it up or left so that it
// ends at H - 1 or W - 1. Applied in the order left, top, bottom, right; a
// rectangle larger than the page ends with a negative left or top.
void AdjustJPictRect(SLD* sld, tagRECT* rect);

#endif  // DOCSTRUCT_RESTORE_VIEWBUILDER_H_
