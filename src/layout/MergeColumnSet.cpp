// Column-set merge.
//
// Xod2Sld::MergeColumnSet(sld): repeatedly takes the free column with the
// least columnIndex (CColumnFinder by order; the columns made first by
// column merge) and makes a set from it with MergeHColumnSet or
// MergeVColumnSet by its direction, until no free column is left. A failed
// set insertion sets errorCode 2 and ends the pass at once. Outside region
// mode the finder, searching by position, finds nothing and the pass does
// nothing. The pass only moves columns under its sets, so the starts come
// from one list in creation order (FinderOrder.h); the literal form of the
// column-set searches walks the tree for every set.
//
// MergeHColumnSet notes the start column's next sibling before the set
// node is appended, then walks the root's children from there (reading
// each next sibling before the current child may move). The tests are
// those of column-set growth; the difference is that the walk follows the
// tree order of the columns (their creation order, the input order of the
// regions) and ends at the first column that breaks the pattern instead of
// offering every free column of the page in repeated passes.
#include "layout/MergeColumnSet.h"

#include "layout/ColumnFinder.h"
#include "layout/FinderOrder.h"
#include "layout/GrowColumnSet.h"
#include "layout/Xod2Sld.h"
#include "tree/PassForm.h"

namespace {

bool MergeOneSet(LTree* sld, uint16_t startColumn, bool horizontal, uint16_t* rootLast) {
  const uint16_t noted = sld->GetNextId(startColumn);
  ColumnSetDraft set;
  if (!StartColumnSet(sld, startColumn, horizontal, &set, rootLast)) return false;
  const uint16_t ownKind = horizontal ? LN_HCOLUMN : LN_VCOLUMN;
  const uint16_t otherKind = horizontal ? LN_VCOLUMN : LN_HCOLUMN;
  for (uint16_t c = noted; sld->IsLive(c);) {
    const uint16_t next = sld->GetNextId(c);
    const LNODE cn = sld->GetAt(c);
    if (cn.kind() == otherKind) break;
    if (cn.kind() == ownKind) {
      if (!LiesBesideColumnSet(set, cn) || !MatchesColumnSet(set, cn)) break;
      AbsorbIntoColumnSet(sld, &set, c);
    }
    c = next;
  }
  sld->SetAt(set.id, set.record);
  return true;
}

}  // namespace

bool MergeHColumnSet(LTree* sld, uint16_t startBlock, uint16_t* rootLast) {
  return MergeOneSet(sld, startBlock, true, rootLast);
}
bool MergeVColumnSet(LTree* sld, uint16_t startBlock, uint16_t* rootLast) {
  return MergeOneSet(sld, startBlock, false, rootLast);
}

bool Xod2Sld::MergeColumnSet(LTree* sld) {
  uint16_t last = ds::kNoNode;
  uint16_t* rootLast = ds::UseLiteral(literalForms, ds::kLiteralCharAppend) ? nullptr : &last;
  // The starts in creation order from one list, unless the literal form
  // of the column-set searches is selected (or the finder searches by
  // position, where it finds nothing).
  FinderOrder starts(FinderOrder::Finder::kColumns);
  if ((options & 1u) != 0 && !ds::UseLiteral(literalForms, ds::kLiteralArticle))
    starts.Collect(sld, 1);
  for (;;) {
    CColumnFinder finder;
    const uint16_t start = starts.Listed()
                               ? starts.Next()
                               : finder.Execute(sld, static_cast<uint16_t>(options & 1u));
    if (start == ds::kNoNode) return true;
    const bool made = sld->GetAt(start).kind() == LN_HCOLUMN
                          ? MergeHColumnSet(sld, start, rootLast)
                          : MergeVColumnSet(sld, start, rootLast);
    if (!made) {
      errorCode = 2;
      return false;
    }
  }
}
