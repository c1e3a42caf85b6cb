// Paragraph formation in one column set.
//
//   1. The last line of the last text block of every column is marked as
//      the column's end (columnEnd 1).
//   2. From the set's first line on: the paragraph's last line is the
//      first line from there that ends with a carriage return, or the last
//      line of the block, whichever comes first; the line after it (found
//      before the lines move) starts the next paragraph.
//   3. The paragraph node takes the union of the lines' rects and is
//      judged:
//        type: the first line is indented when its head lies more than
//          one character size (the line's fontSize in whole pixels) from
//          the paragraph's head edge, the last line short when its tail
//          lies more than one character size short of the tail edge;
//          indented and short: PARA_WHOLE, indented only: PARA_FIRST_PART
//          (lastIndent 0), short only: PARA_LAST_PART (firstIndent 0),
//          neither: PARA_MIDDLE_PART;
//        alignment: head and tail edges against the block's, each flush
//          within the block's fontSize >> 1 (eighths of a pixel halved,
//          compared with pixels: four character sizes); flush at both
//          ends: ALIGN_JUSTIFY, at the head only: ALIGN_LEFT, at the tail
//          only: ALIGN_RIGHT, at neither: ALIGN_CENTER; the indent of a
//          flush edge is 0.
//      It is appended as the block's last child and the lines move under
//      it, so a block's children end up as its paragraphs in order.
//   4. Down each column (across its text blocks, not across columns), a
//      paragraph after one that continues (FIRST or MIDDLE part) turns
//      WHOLE into LAST and FIRST into MIDDLE; after one that ended (WHOLE
//      or LAST) it turns LAST into WHOLE and MIDDLE into FIRST.
//
// Head and tail are left and right for horizontal lines, top and bottom
// for vertical ones, chosen by the paragraph's first line.
#include "restore/ColumnParaCoiner.h"

#include "platform/RectUtil.h"
#include "restore/LineWalk.h"
#include "restore/NextLineFinder.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

constexpr uint16_t kCarriageReturn = 13;
// paraType value that stands for "no paragraph before" in a column.
constexpr uint16_t kNoPreviousType = 6;

bool IsLine(uint16_t kind) { return kind == LN_HLINE || kind == LN_VLINE; }
bool IsTextBlock(uint16_t kind) { return kind == LN_HTEXTBLOCK || kind == LN_VTEXTBLOCK; }

// |a - b| of two coordinates, kept to the 16 bits of an indent field.
uint16_t Distance(int32_t a, int32_t b) { return ds::Lo16(ds::Abs32(ds::Sub32(a, b))); }

}  // namespace

bool ColumnParaCoiner::Execute(LTree* tree, uint16_t columnSet) {
  tree_ = tree;
  columnSet_ = columnSet;
  SetEndLineOfColumn();
  uint16_t line = FindNextLine(ds::kNoNode);
  while (line != ds::kNoNode) {
    const uint16_t end = FindParaEndLine(line);
    const uint16_t next = FindNextLineAfterEnd(end);
    if (!ConstructPara(line, end)) return false;
    line = next;
  }
  ParaConsistencyCheck();
  return true;
}

void ColumnParaCoiner::SetEndLineOfColumn() {
  for (uint16_t col = tree_->GetFirstChildId(columnSet_); tree_->IsLive(col);
       col = tree_->GetNextId(col)) {
    uint16_t b = tree_->GetLastChildId(col);
    while (tree_->IsLive(b) && !IsTextBlock(tree_->RecordAt(b).kind())) b = tree_->GetPrevId(b);
    if (!tree_->IsLive(b)) continue;
    if (LNODE* last = tree_->RecordPtr(tree_->GetLastChildId(b))) last->setColumnEnd(1);
  }
}

uint16_t ColumnParaCoiner::FindNextLine(uint16_t line) {
  return NextLineFinder::Find(tree_, columnSet_, line, literalForms);
}

uint16_t ColumnParaCoiner::FindNextLineAfterEnd(uint16_t end) {
  if (ds::UseLiteral(literalForms, ds::kLiteralNextLine)) return FindNextLine(end);
  return LineWalk(tree_, columnSet_, true).NextAfter(end);
}

uint16_t ColumnParaCoiner::FindParaEndLine(uint16_t first) {
  if (!ds::UseLiteral(literalForms, ds::kLiteralNextLine))
    return ParaEndLineFinder::ContinueFrom(LineWalk(tree_, columnSet_, false), tree_, first);
  ParaEndLineFinder finder;
  return finder.Execute(tree_, columnSet_, first);
}

bool ColumnParaCoiner::ConstructPara(uint16_t first, uint16_t last) {
  const LNODE firstLine = tree_->GetAt(first);
  LNODE node;
  node.setKind(LN_PARAGRAPH);
  QP_RECT_T rect = firstLine.rect();
  node.setParaVertical(firstLine.kind() == LN_HLINE ? 0 : 1);
  if (first != last) {
    for (uint16_t id = tree_->GetNextId(first); tree_->IsLive(id); id = tree_->entries[id].next) {
      const QP_RECT_T r = tree_->RecordAt(id).rect();
      rgW32_UnionRect(&rect, &rect, &r);
      if (id == last) break;
    }
  }
  node.setRect(rect);
  const uint16_t blockId = tree_->GetParentId(first);
  LNODE block = tree_->IsLive(blockId) ? tree_->GetAt(blockId) : LNODE{};
  JudgeParaType(&node, first, last);
  JudgeParaAlign(&node, &block);
  const uint16_t para = AppendBelow(node, blockId);
  if (para == ds::kNoNode) return false;
  // The lines move from first on, up to last or the first sibling that is
  // not a live line. Two or more are moved as one run when the tree allows
  // it; otherwise each line goes to the end of the paragraph: straight
  // after the line moved before it, which is the paragraph's last child.
  const bool literal = ds::UseLiteral(literalForms, ds::kLiteralCharAppend);
  if (!literal && first != last) {
    uint16_t end = first;
    for (uint16_t next = tree_->GetNextId(end);
         end != last && tree_->IsLive(next) && IsLine(tree_->RecordAt(next).kind());
         next = tree_->GetNextId(end))
      end = next;
    if (end != first && tree_->MoveRunLastBelow(first, end, para) > 0) return true;
  }
  uint16_t moved = ds::kNoNode;
  uint16_t x = first;
  for (;;) {
    const uint16_t next = tree_->GetNextId(x);
    const int ok = literal || moved == ds::kNoNode ? tree_->MoveLastBelow(x, para)
                                                    : tree_->MoveAfter(x, moved);
    moved = ok ? x : ds::kNoNode;
    if (x == last || !tree_->IsLive(next) || !IsLine(tree_->RecordAt(next).kind())) break;
    x = next;
  }
  return true;
}

uint16_t ColumnParaCoiner::AppendBelow(LNODE& node, uint16_t block) {
  // The block's last child is the paragraph made for it last, as long as
  // nothing followed it: lines only leave the block, from its front.
  const bool known = !ds::UseLiteral(literalForms, ds::kLiteralCharAppend) &&
                     block == lastBlock_ && tree_->IsLive(lastPara_) &&
                     tree_->GetParentId(lastPara_) == block &&
                     !tree_->IsLive(tree_->GetNextId(lastPara_));
  const uint16_t para = known ? tree_->AddAfter(node, lastPara_) : tree_->AddLastBelow(node, block);
  lastBlock_ = block;
  lastPara_ = para;
  return para;
}

void ColumnParaCoiner::JudgeParaType(LNODE* node, uint16_t first, uint16_t last) {
  const LNODE& a = tree_->RecordAt(first);
  const LNODE& b = tree_->RecordAt(last);
  const QP_RECT_T p = node->rect();
  const QP_RECT_T ra = a.rect();
  const QP_RECT_T rb = b.rect();
  if (node->paraVertical() == 0) {
    node->setFirstIndent(Distance(ra.left, p.left));
    node->setLastIndent(Distance(p.right, rb.right));
  } else {
    node->setFirstIndent(Distance(ra.top, p.top));
    node->setLastIndent(Distance(p.bottom, rb.bottom));
  }
  const bool indented = node->firstIndent() > (a.lineFontSize() >> 3);
  const bool shortLast = node->lastIndent() > (b.lineFontSize() >> 3);
  if (indented && shortLast) {
    node->setParaType(PARA_WHOLE);
  } else if (indented) {
    node->setParaType(PARA_FIRST_PART);
    node->setLastIndent(0);
  } else if (shortLast) {
    node->setParaType(PARA_LAST_PART);
    node->setFirstIndent(0);
  } else {
    node->setParaType(PARA_MIDDLE_PART);
  }
}

void ColumnParaCoiner::JudgeParaAlign(LNODE* node, LNODE* block) {
  const int32_t t = block->fontSize() >> 1;
  const QP_RECT_T p = node->rect();
  const QP_RECT_T b = block->rect();
  if (node->paraVertical() == 0) {
    node->setHeadIndent(Distance(p.left, b.left));
    node->setTailIndent(Distance(b.right, p.right));
  } else {
    node->setHeadIndent(Distance(p.top, b.top));
    node->setTailIndent(Distance(b.bottom, p.bottom));
  }
  const bool headFlush = node->headIndent() <= t;
  const bool tailFlush = node->tailIndent() <= t;
  if (headFlush && tailFlush) {
    node->setParaAlign(ALIGN_JUSTIFY);
    node->setHeadIndent(0);
    node->setTailIndent(0);
  } else if (headFlush) {
    node->setParaAlign(ALIGN_LEFT);
    node->setHeadIndent(0);
  } else if (tailFlush) {
    node->setParaAlign(ALIGN_RIGHT);
    node->setTailIndent(0);
  } else {
    node->setParaAlign(ALIGN_CENTER);
  }
}

void ColumnParaCoiner::ParaConsistencyCheck() {
  for (uint16_t col = tree_->GetFirstChildId(columnSet_); tree_->IsLive(col);
       col = tree_->GetNextId(col)) {
    uint16_t prev = kNoPreviousType;
    for (uint16_t b = tree_->GetFirstChildId(col); tree_->IsLive(b); b = tree_->GetNextId(b)) {
      if (!IsTextBlock(tree_->RecordAt(b).kind())) continue;
      for (uint16_t p = tree_->GetFirstChildId(b); tree_->IsLive(p); p = tree_->entries[p].next) {
        LNODE& para = tree_->entries[p].record;  // live: changed in place
        if (para.kind() != LN_PARAGRAPH) continue;
        uint16_t t = para.paraType();
        if (prev == PARA_FIRST_PART || prev == PARA_MIDDLE_PART) {
          if (t == PARA_WHOLE) t = PARA_LAST_PART;
          else if (t == PARA_FIRST_PART) t = PARA_MIDDLE_PART;
        } else if (prev == PARA_WHOLE || prev == PARA_LAST_PART) {
          if (t == PARA_LAST_PART) t = PARA_WHOLE;
          else if (t == PARA_MIDDLE_PART) t = PARA_FIRST_PART;
        }
        para.setParaType(t);
        prev = t;
      }
    }
  }
}

uint16_t ParaEndLineFinder::Execute(LTree* tree, uint16_t subtree, uint16_t first) {
  tree_ = tree;
  first_ = first;
  lastSeen_ = first;
  firstParent_ = tree->GetParentId(first);
  reached_ = false;
  result_ = ds::kNoNode;
  RunWalk(tree, this, subtree);
  // A walk that ends without meeting another block or a carriage return
  // leaves the paragraph at the last line seen.
  return result_ == ds::kNoNode ? lastSeen_ : result_;
}

uint16_t ParaEndLineFinder::Continue(const LTree* tree, uint16_t subtree, uint16_t first) {
  const LineWalk walk(tree, subtree, false);
  if (!walk.Enters(first)) return first;
  return ContinueFrom(walk, tree, first);
}

uint16_t ParaEndLineFinder::ContinueFrom(const LineWalk& walk, const LTree* tree,
                                         uint16_t first) {
  const uint16_t firstParent = tree->GetParentId(first);
  uint16_t lastSeen = first;
  for (uint16_t id = first; id != ds::kNoNode; id = walk.NextAfter(id)) {
    if (tree->GetParentId(id) != firstParent) return lastSeen;
    if (EndsWithCarriageReturn(tree, id)) return id;
    lastSeen = id;
  }
  return lastSeen;
}

bool ParaEndLineFinder::EndsWithCarriageReturn(const LTree* tree, uint16_t line) {
  // The last child as GetLastChildId finds it, following the chain in
  // place: every line of the set is asked once, and its characters are
  // the longest chains the pass follows. An id below the count is never
  // 65535, so liveness is the count and the slot's firstChild.
  if (!tree->IsLive(line)) return false;
  const LTree::Slot* slots = tree->entries;
  const int32_t count = tree->count;
  uint16_t c = slots[line].firstChild;
  if (c >= count || slots[c].firstChild == 0) return false;
  for (uint16_t n = slots[c].next; n < count && slots[n].firstChild != 0; n = slots[n].next) c = n;
  const LNODE& last = slots[c].record;
  return last.kind() == LN_CHAR && last.charCode() == kCarriageReturn;
}

int32_t ParaEndLineFinder::OnEnterNode(uint16_t id) {
  const uint16_t kind = tree_->GetAt(id).kind();
  if (kind == LN_PARAGRAPH) return WALK_SKIP;
  if (!IsLine(kind)) return WALK_CONTINUE;
  if (id == first_) reached_ = true;
  if (reached_) {
    if (tree_->GetParentId(id) != firstParent_) {
      result_ = lastSeen_;
      return WALK_STOP;
    }
    if (EndsWithCarriageReturn(tree_, id)) {
      result_ = id;
      return WALK_STOP;
    }
    lastSeen_ = id;
  }
  return WALK_SKIP;
}
