// View building: the last step of restoration, one walk over the SLD that
// writes the output records.
//
//   InitPhyView   empties the UDA and appends the page record (index 0).
//   OnEnterNode   appends the records of one node, chosen by its kind:
//     root               completes the page record in place (page
//                        attributes, resolution);
//     article, column    nothing (their content follows);
//     title              a title zone, then a text region;
//     column set         a columns zone: count of member columns, their
//                        mean width and the gap that spreads them over the
//                        set's extent;
//     text block         a text region;
//     line               a line record (the input line's attributes and the
//                        column-end flag); the word state starts afresh;
//     character          a word record when a word starts here, then the
//                        character record; carriage returns give nothing;
//     picture            under an article or the root, first a ruling zone
//                        (thin long pictures) or a one-column zone, then a
//                        picture region, moved into the page;
//     table              under an article or the root, first a one-column
//                        zone, then a table region; its cells follow;
//     cell, paragraph    one record each;
//     header, footer     a header or footer zone.
//   OnLeaveNode   nothing; the walk always goes on.
//
// Words. While a line's characters are written, the builder tracks whether
// it is inside a word (wordState). A character that cannot continue the
// current word ends it; a character that can start a word then opens a new
// one: InsertWord scans forward from it along the line to count the
// characters of the word and unite their rectangles, and its word record is
// written just before the character's own record. Two rule sets exist: the
// default one (runs of ASCII and full-width letters and digits) and the
// Hangul one (a run opened by a syllable, ideograph, letter, digit, tilde or
// opening mark, closed by a space, the next opening mark, or after the first
// character that cannot start a word, so trailing punctuation stays with the
// word before it). A carriage return is skipped: it ends a scan but leaves
// the state, so the characters after it continue the word without a new
// record.
//
// A line whose children are all plain characters is written in one pass
// over them (EnterLeafCharacters): each character is read and classed
// once, and a word's count and rectangle are gathered as its characters
// are written, into a record kept before them, instead of by a scan ahead
// and a second visit. Any other line, or one the array's free room does
// not hold, takes the visit of each character.
//
// Every append that fails sets errorCode 2 and stops the walk; the UDA
// keeps what was written so far.
#include "restore/ViewBuilder.h"

#include <algorithm>
#include <climits>

#include "restore/KoreanCharClass.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

// Ruling test: a picture is a rule when its short side is below
// thRulingThickness pixels at thRulingDpi (scaled by the page resolution,
// integer division), so about 2.7 mm whatever the scan resolution...
constexpr int32_t thRulingThickness = 32;
constexpr int32_t thRulingDpi = 300;
// ...and its long side is at least thRulingAspect times the short side
// (integer ratio): a thin picture that is not long is a small mark, not a
// rule.
constexpr int32_t thRulingAspect = 6;

// Character codes the builder treats specially.
constexpr uint16_t kCarriageReturn = 13;
constexpr uint16_t kSpace = 0x0020;

constexpr uint8_t kWordNone = 0;
constexpr uint8_t kWordNumberLetter = 1;
constexpr uint8_t kWordHangul = 2;

// What the word rules ask of a character, taken once per character by the
// one-pass line loop.
constexpr uint8_t kClassNumberLetter = 1;  // default rules: IsNumberLetter
constexpr uint8_t kClassWordStart = 2;     // Hangul rules: IsHangulWordStart
constexpr uint8_t kClassOpenPunc = 4;      // Hangul rules: IsOpenPunc

uint8_t HangulWordClass(uint16_t code) {
  const wchar_t wc = static_cast<wchar_t>(code);
  return static_cast<uint8_t>((IsHangulWordStart(wc) ? kClassWordStart : 0) |
                              (IsOpenPunc(wc) ? kClassOpenPunc : 0));
}

// The word rules of one rule set as the one-pass loop asks them.
template <bool kKorean>
struct WordRules {
  static uint8_t Class(uint16_t code) {
    if (kKorean) return HangulWordClass(code);
    return IsNumberLetter(static_cast<wchar_t>(code)) ? kClassNumberLetter : 0;
  }
  // EnterChar's test for a character met inside a word.
  static bool Ends(uint16_t code, uint8_t cls) {
    if (kKorean) return code == kSpace || (cls & kClassOpenPunc) != 0 || (cls & kClassWordStart) == 0;
    return (cls & kClassNumberLetter) == 0;
  }
  // EnterChar's test for a character met outside a word.
  static bool Starts(uint8_t cls) {
    if (kKorean) return (cls & (kClassWordStart | kClassOpenPunc)) != 0;
    return (cls & kClassNumberLetter) != 0;
  }
  // InsertWord's test for a character after the word's first: the scan
  // stops before it.
  static bool StopsBefore(uint16_t code, uint8_t cls) {
    if (kKorean) return code == kSpace || code == kCarriageReturn || (cls & kClassOpenPunc) != 0;
    return (cls & kClassNumberLetter) == 0;
  }
  // ...or takes it as the word's last (a character that cannot start a
  // word closes a Hangul word).
  static bool StopsAfter(uint8_t cls) { return kKorean && (cls & kClassWordStart) == 0; }
};

// The union InsertWord forms of the rectangles of a word's characters
// (empty ones ignored, all zero when every one is empty), kept from edges
// that every rectangle passes: a non-empty rectangle has right > left, so
// the edges have crossed exactly when one was taken.
struct WordUnion {
  int32_t left = INT32_MAX;
  int32_t top = INT32_MAX;
  int32_t right = INT32_MIN;
  int32_t bottom = INT32_MIN;

  void Add(const QP_RECT_T& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    left = std::min(left, r.left);
    top = std::min(top, r.top);
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
  QP_RECT_T Result() const {
    return left < right ? QP_RECT_T{left, top, right, bottom} : QP_RECT_T{0, 0, 0, 0};
  }
};

// A slot of the line's chain that is a character without children.
bool IsLeafChar(const LTree::Slot* slots, int32_t count, const LTree::Slot& slot) {
  return slot.record.kind() == LN_CHAR &&
         (slot.firstChild >= count || slots[slot.firstChild].firstChild == 0);
}

// The record of character `ch` (EnterChar's and the one-pass loop's).
void PutChar(JNODE* out, const LNODE& ch, uint16_t code) {
  *out = JNODE();
  out->setKind(NODE_CHAR);
  out->setCharCode(code);
  out->setCharRect(ch.charOrigRect());
  out->setCharInfoB(ch.charInfoB());
}

int32_t Width(const QP_RECT_T& r) { return ds::Sub32(r.right, r.left); }
int32_t Height(const QP_RECT_T& r) { return ds::Sub32(r.bottom, r.top); }

// A picture or table zone of one column as wide as `r`.
void FillOneColumnZone(JNODE* z, const QP_RECT_T& r) {
  *z = JNODE();
  z->setKind(NODE_ZONE);
  z->setZoneKind(ZONE_COLUMNS);
  z->setColumnCount(1);
  z->setColumnWidth(ds::Lo16(Width(r)));
  z->setColumnGap(0);
}

}  // namespace

ViewBuilder::ViewBuilder(SLD* s, UDA* u, uint16_t opts)
    : options(opts), sld(s), uda(u), tree(s != nullptr ? &s->tree : nullptr) {}

bool ViewBuilder::Append() {
  if (uda->Add(scratch) < 0) {
    errorCode = DS_ERR_NO_MEMORY;
    return false;
  }
  return true;
}

bool ViewBuilder::InitPhyView() {
  uda->RemoveAll();
  scratch = JNODE();
  scratch.setKind(NODE_PAGE);
  scratch.setPageWidth(ds::Lo16(sld->pageWidth));
  scratch.setPageHeight(ds::Lo16(sld->pageHeight));
  return Append();
}

WalkResult ViewBuilder::Walk() { return RunWalk(tree, this, 0); }

QP_RECT_T ViewBuilder::BlockRect(const LNODE& node) const {
  return (options & OPTION_KEEP_REGIONS) != 0 ? node.regionRect() : node.rect();
}

bool ViewBuilder::ParentOpensZone(uint16_t id) const {
  const uint16_t parent = tree->GetParentId(id);
  if (!tree->IsLive(parent)) return false;
  const uint16_t kind = tree->RecordAt(parent).kind();
  return kind == LN_ARTICLE || kind == LN_ROOT;
}

int32_t ViewBuilder::OnEnterNode(uint16_t id) {
  const LNODE& node = tree->RecordAt(id);
  const uint16_t kind = node.kind();
  switch (kind) {
    case LN_ROOT: {
      // The page record was written by InitPhyView; fill in what only the
      // root knows.
      if (uda->GetCount() > 0) {
        JNODE& page = (*uda)[0];
        page.setPageInfo(node.pageInfo());
        page.setPageInfo2(node.pageInfo2());
        page.setResolution(sld->resolution);
      }
      return WALK_CONTINUE;
    }
    case LN_HTITLE:
    case LN_VTITLE:
      return EnterTitle(node);
    case LN_HCOLUMNSET:
    case LN_VCOLUMNSET:
      return EnterColumnSet(id, node);
    case LN_HTEXTBLOCK:
    case LN_VTEXTBLOCK:
      scratch = JNODE();
      scratch.setKind(NODE_REGION);
      scratch.setRegionRect(BlockRect(node));
      scratch.setRegionKind(kind == LN_HTEXTBLOCK ? REGION_HTEXT : REGION_VTEXT);
      return Append() ? WALK_CONTINUE : WALK_STOP;
    case LN_HLINE:
    case LN_VLINE:
      scratch = JNODE();
      scratch.setKind(NODE_LINE);
      scratch.setLineInfoB(node.lineInfoB());
      scratch.setLineInfoA(node.lineInfoA());
      scratch.setLineInfoC(node.lineInfoC());
      scratch.setColumnEnd(static_cast<int32_t>(node.columnEnd()));
      if (!Append()) return WALK_STOP;
      wordState = kWordNone;  // a word never spans two lines
      if (ds::UseLiteral(literalForms, ds::kLiteralOutputWalk)) return WALK_CONTINUE;
      return EnterLineChildren(id);
    case LN_CHAR:
      return EnterChar(id, node);
    case LN_PICTURE:
      return EnterPicture(id, node);
    case LN_TABLE:
      return EnterTable(id, node);
    case LN_CELL:
      scratch = JNODE();
      scratch.setKind(NODE_CELL);
      scratch.setCellRect(node.origRect());
      return Append() ? WALK_CONTINUE : WALK_STOP;
    case LN_PARAGRAPH:
      scratch = JNODE();
      scratch.setKind(NODE_PARA);
      scratch.setParaType(node.paraType());
      scratch.setParaAlign(node.paraAlign());
      scratch.setHeadIndent(node.headIndent());
      scratch.setTailIndent(node.tailIndent());
      scratch.setFirstIndent(node.firstIndent());
      return Append() ? WALK_CONTINUE : WALK_STOP;
    case LN_HEADER:
    case LN_FOOTER:
      scratch = JNODE();
      scratch.setKind(NODE_ZONE);
      scratch.setZoneKind(kind == LN_HEADER ? ZONE_HEADER : ZONE_FOOTER);
      scratch.setZoneRect(node.rect());
      return Append() ? WALK_CONTINUE : WALK_STOP;
    default:
      // Articles and columns carry no record of their own; unknown kinds
      // are passed over.
      return WALK_CONTINUE;
  }
}

// A line holds characters, which have no children, so the builder goes
// through them in a loop of its own instead of one visit of the tree walk
// (with its calls on entering and leaving) per character. The walk reads a
// node's next sibling before visiting it, and so does the loop; a child
// that is not a leaf character is handed to the tree walk, which visits it
// as it would have.
int32_t ViewBuilder::EnterLineChildren(uint16_t id) {
  if (EnterLeafCharacters(id)) return WALK_SKIP;
  uint16_t c = tree->GetFirstChildId(id);
  while (tree->IsLive(c)) {
    const LTree::Slot& slot = tree->entries[c];
    const uint16_t next = slot.next;
    if (slot.record.kind() == LN_CHAR && !tree->IsLive(slot.firstChild)) {
      if (EnterChar(c, slot.record) == WALK_STOP) return WALK_STOP;
    } else if (!tree->_WalkThrough(c)) {
      return WALK_STOP;
    }
    c = next;
  }
  return WALK_SKIP;
}

// The records EnterChar and InsertWord give, in one pass. When a word
// starts, the characters InsertWord's scan would take are written right
// after it, its rectangle united on the way, and its record (kept in the
// array before them) is filled in at the first character the scan would
// not take, which the loop then treats as any other. A character the word
// takes never ends the word state, except under the Hangul rules the one
// that cannot start a word, which is the word's last; so the state a
// character meets is the one the visit of each character would give.
// Records go into the array's free room and are counted only when the
// whole line is written: a line with another child, or one the room does
// not hold, leaves the array and the word state as they were.
bool ViewBuilder::EnterLeafCharacters(uint16_t id) {
  return (options & OPTION_KOREAN_WORDS) != 0 ? EnterLeafCharactersBy<true>(id)
                                              : EnterLeafCharactersBy<false>(id);
}

template <bool kKorean>
bool ViewBuilder::EnterLeafCharactersBy(uint16_t id) {
  using Rules = WordRules<kKorean>;
  const LTree::Slot* slots = tree->entries;
  const int32_t count = tree->count;
  CSimpleArray<JNODE>& out = uda->nodes;
  if (out.data == nullptr) return false;
  JNODE* next = out.data + out.count;
  JNODE* const end = out.data + out.capacity;
  uint8_t state = wordState;
  uint16_t c = tree->GetFirstChildId(id);
  while (c < count && slots[c].firstChild != 0) {
    const LTree::Slot& slot = slots[c];
    if (!IsLeafChar(slots, count, slot)) return false;
    const uint16_t code = slot.record.charCode();
    c = slot.next;
    if (code == kCarriageReturn) continue;
    const uint8_t cls = Rules::Class(code);
    if (state != kWordNone && Rules::Ends(code, cls)) state = kWordNone;
    if (state != kWordNone || !Rules::Starts(cls)) {
      if (next == end) return false;
      PutChar(next++, slot.record, code);
      continue;
    }
    // A word starts here; its first character is always taken.
    state = kKorean ? kWordHangul : kWordNumberLetter;
    if (end - next < 2) return false;
    JNODE* const word = next++;
    WordUnion rect;
    rect.Add(slot.record.charOrigRect());
    PutChar(next++, slot.record, code);
    while (c < count && slots[c].firstChild != 0) {
      const LTree::Slot& s = slots[c];
      if (!IsLeafChar(slots, count, s)) return false;
      const uint16_t code2 = s.record.charCode();
      const uint8_t cls2 = Rules::Class(code2);
      if (Rules::StopsBefore(code2, cls2)) break;
      if (next == end) return false;
      rect.Add(s.record.charOrigRect());
      PutChar(next++, s.record, code2);
      c = s.next;
      if (Rules::StopsAfter(cls2)) {
        state = kWordNone;  // it cannot start a word, so it also ended the state
        break;
      }
    }
    *word = JNODE();
    word->setKind(NODE_WORD);
    word->setCharCount(static_cast<uint32_t>(next - word - 1));  // one record per character taken
    word->setWordRect(rect.Result());
  }
  wordState = state;
  out.count = static_cast<int32_t>(next - out.data);
  return true;
}

int32_t ViewBuilder::OnLeaveNode(uint16_t id) {
  (void)id;
  return WALK_CONTINUE;
}

int32_t ViewBuilder::EnterTitle(const LNODE& node) {
  const QP_RECT_T r = BlockRect(node);
  scratch = JNODE();
  scratch.setKind(NODE_ZONE);
  scratch.setZoneKind(ZONE_TITLE);
  scratch.setZoneRect(r);
  if (!Append()) return WALK_STOP;
  scratch = JNODE();
  scratch.setKind(NODE_REGION);
  scratch.setRegionRect(r);
  scratch.setRegionKind(node.kind() == LN_HTITLE ? REGION_HTEXT : REGION_VTEXT);
  return Append() ? WALK_CONTINUE : WALK_STOP;
}

int32_t ViewBuilder::EnterColumnSet(uint16_t id, const LNODE& node) {
  const QP_RECT_T r = node.rect();
  int32_t columns = 0;
  for (uint16_t c = tree->GetFirstChildId(id); tree->IsLive(c); c = tree->GetNextId(c)) ++columns;
  const uint16_t columnCount = ds::Lo16(columns);
  const uint16_t columnWidth = node.meanColumnSize();
  uint16_t columnGap = 0;
  if (columnCount >= 2) {
    const int32_t extent = node.kind() == LN_HCOLUMNSET ? Width(r) : Height(r);
    const int32_t used = ds::Mul32(columnWidth, columnCount);
    columnGap = ds::Lo16(ds::Div32(ds::Sub32(extent, used), columnCount - 1));
  }
  // The column fields overlay the first six bytes of the rectangle; the
  // rest of it (upper half of top, right, bottom) stays in the record.
  scratch = JNODE();
  scratch.setKind(NODE_ZONE);
  scratch.setZoneKind(ZONE_COLUMNS);
  scratch.setZoneRect(r);
  scratch.setColumnCount(columnCount);
  scratch.setColumnWidth(columnWidth);
  scratch.setColumnGap(columnGap);
  return Append() ? WALK_CONTINUE : WALK_STOP;
}

int32_t ViewBuilder::EnterChar(uint16_t id, const LNODE& node) {
  const uint16_t c = node.charCode();
  if (c == kCarriageReturn) return WALK_CONTINUE;
  const bool korean = (options & OPTION_KOREAN_WORDS) != 0;
  const wchar_t wc = static_cast<wchar_t>(c);
  if (wordState != kWordNone) {
    const bool ends = korean ? IsHangulWordBreak(wc) : !IsNumberLetter(wc);
    if (ends) wordState = kWordNone;
  }
  if (wordState == kWordNone) {
    if (korean) {
      if (IsHangulWordStart(wc) || IsOpenPunc(wc)) {
        wordState = kWordHangul;
        if (!InsertWord(id, kWordHangul)) return WALK_STOP;
      }
    } else if (IsNumberLetter(wc)) {
      wordState = kWordNumberLetter;
      if (!InsertWord(id, kWordNumberLetter)) return WALK_STOP;
    }
  }
  PutChar(&scratch, node, c);
  return Append() ? WALK_CONTINUE : WALK_STOP;
}

bool ViewBuilder::InsertWord(uint16_t first, uint8_t mode) {
  const bool korean = (options & OPTION_KOREAN_WORDS) != 0;
  // The word's rectangle is the first character's, united with every
  // character taken as rgW32_UnionRect unites (empty rectangles ignored,
  // two empty ones give all zero). The first character taken is `first`
  // itself, and its union with its own rectangle is that rectangle or, if
  // empty, all zero: so the word's rectangle is the union of the taken
  // characters' rectangles into all zero, kept in four values and a flag,
  // or the first character's rectangle when none is taken.
  const QP_RECT_T firstRect = tree->RecordAt(first).charOrigRect();
  bool any = false;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  uint32_t taken = 0;
  uint16_t x = first;
  while (tree->IsLive(x)) {
    const LNODE& ch = tree->entries[x].record;
    if (ch.kind() != LN_CHAR) break;
    const uint16_t code = ch.charCode();
    const wchar_t wc = static_cast<wchar_t>(code);
    bool goOn = true;
    if (korean) {
      if (code == kSpace || code == kCarriageReturn) break;
      if (IsOpenPunc(wc) && taken > 0) break;
      // A character that cannot start a word still belongs to the word
      // (trailing punctuation) but closes it.
      goOn = IsHangulWordStart(wc) || IsOpenPunc(wc);
    } else if (mode == kWordNumberLetter && !IsNumberLetter(wc)) {
      break;
    }
    const QP_RECT_T r = ch.charOrigRect();
    if (r.right <= r.left || r.bottom <= r.top) {
      // an empty rectangle leaves the union as it is
    } else if (!any) {
      left = r.left;
      top = r.top;
      right = r.right;
      bottom = r.bottom;
      any = true;
    } else {
      left = std::min(left, r.left);
      top = std::min(top, r.top);
      right = std::max(right, r.right);
      bottom = std::max(bottom, r.bottom);
    }
    ++taken;
    if (!goOn) break;
    x = tree->entries[x].next;
  }
  const QP_RECT_T wordRect = taken == 0 ? firstRect : QP_RECT_T{left, top, right, bottom};
  scratch = JNODE();
  scratch.setKind(NODE_WORD);
  scratch.setCharCount(taken);
  scratch.setWordRect(wordRect);
  return Append();
}

bool ViewBuilder::IsRulings(uint16_t id) const {
  if (!tree->IsLive(id)) return false;
  const LNODE node = tree->GetAt(id);
  if (node.kind() != LN_PICTURE) return false;
  const QP_RECT_T r = node.rect();
  const int32_t w = Width(r);
  const int32_t h = Height(r);
  const int32_t shortSide = w < h ? w : h;
  const int32_t longSide = w < h ? h : w;
  const int32_t thickness = ds::Mul32(sld->resolution, thRulingThickness) / thRulingDpi;
  if (shortSide >= thickness) return false;
  // A picture without thickness is a rule when it has length at all (the
  // ratio of its sides is then unbounded); one without any extent is not.
  if (shortSide == 0) return longSide > 0;
  return ds::Div32(longSide, shortSide) >= thRulingAspect;
}

int32_t ViewBuilder::EnterPicture(uint16_t id, const LNODE& node) {
  QP_RECT_T r = node.origRect();
  AdjustJPictRect(sld, &r);
  if (ParentOpensZone(id)) {
    if (IsRulings(id)) {
      scratch = JNODE();
      scratch.setKind(NODE_ZONE);
      scratch.setZoneKind(ZONE_RULING);
      scratch.setZoneRect(r);
      if (!Append()) return WALK_STOP;
    } else if (node.inHeaderFooter() == 0) {
      FillOneColumnZone(&scratch, r);
      if (!Append()) return WALK_STOP;
    }
  }
  scratch = JNODE();
  scratch.setKind(NODE_REGION);
  scratch.setRegionRect(r);
  scratch.setRegionKind(REGION_PICTURE);
  return Append() ? WALK_CONTINUE : WALK_STOP;
}

int32_t ViewBuilder::EnterTable(uint16_t id, const LNODE& node) {
  const QP_RECT_T r = node.origRect();
  if (ParentOpensZone(id)) {
    FillOneColumnZone(&scratch, r);
    if (!Append()) return WALK_STOP;
  }
  scratch = JNODE();
  scratch.setKind(NODE_REGION);
  scratch.setRegionRect(r);
  scratch.setRegionKind(REGION_TABLE);
  return Append() ? WALK_CONTINUE : WALK_STOP;
}

void AdjustJPictRect(SLD* sld, tagRECT* rect) {
  const int32_t w = sld->pageWidth;
  const int32_t h = sld->pageHeight;
  if (rect->left < 0) {
    rect->right = ds::Sub32(rect->right, rect->left);
    rect->left = 0;
  }
  if (rect->top < 0) {
    rect->bottom = ds::Sub32(rect->bottom, rect->top);
    rect->top = 0;
  }
  if (rect->bottom > h) {
    rect->top = ds::Sub32(ds::Sub32(h, Height(*rect)), 1);
    rect->bottom = ds::Sub32(h, 1);
  }
  if (rect->right > w) {
    rect->left = ds::Sub32(ds::Sub32(w, Width(*rect)), 1);
    rect->right = ds::Sub32(w, 1);
  }
}
