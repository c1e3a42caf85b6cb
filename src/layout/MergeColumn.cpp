// Column merge.
//
// Xod2Sld::MergeColumn(sld), with a column counter n from 0:
//  1. TBfinder in order mode gives the earliest region in input order not
//     yet in a column: a title or text block of either direction with
//     mark 1, or a picture or table whose regionState is not 1; none left
//     ends the pass. The pass only moves regions under its columns, so the
//     answers come from one list in input order (FinderOrder.h); the
//     literal form of the column searches walks the tree every time.
//  2. A horizontal text block or title starts MergeHColumn with index n, a
//     vertical one MergeVColumn. A picture or table gets a horizontal
//     column of its own with index n (a copy of its record with the kind
//     and columnIndex changed), is moved under it and is given
//     regionState 1; that column takes nothing else.
//  3. n grows by one; back to step 1.
// A failed column insertion sets errorCode 2 and ends the pass at once;
// the columns made so far stay. One set of union checks
// (ColumnUnionChecker.h) serves the whole pass.
//
// MergeHColumn notes the start's next sibling before the column node is
// appended at the end of the root, then walks the siblings from there,
// reading each next sibling before the current one may move. The walk
// meets the remaining regions in input order and, at the end, the columns
// made before (passed over) and the new column itself; as those are all
// passed over, the walk may end at the first column the pass made, which
// it does unless the literal form of the checks is selected. Absorption is that
// of column growth: the column's rectangle grows, the node becomes its
// last child and the column's record is stored at once.
//
// A title absorbed into a column becomes a text block of the column's
// direction, so that the column reads as one body, with one exception: a
// column started by a title keeps the title that followed its start
// directly as a title too (a heading over a subheading). "Directly" means
// that the absorbed title is the start's next sibling as noted when the
// column was made, so nothing, not even a node that was passed over,
// stood between them.
#include "layout/MergeColumn.h"

#include "layout/ColumnUnionChecker.h"
#include "layout/FinderOrder.h"
#include "layout/GrowColumn.h"
#include "layout/TBfinder.h"
#include "layout/Xod2Sld.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

struct MergeAxis {
  uint16_t columnKind;
  uint16_t blockKind;
  uint16_t titleKind;
  uint16_t otherBlockKind;
  uint16_t otherTitleKind;
  bool horizontal;
};
constexpr MergeAxis kHMerge{LN_HCOLUMN, LN_HTEXTBLOCK, LN_HTITLE,
                            LN_VTEXTBLOCK, LN_VTITLE, true};
constexpr MergeAxis kVMerge{LN_VCOLUMN, LN_VTEXTBLOCK, LN_VTITLE,
                            LN_HTEXTBLOCK, LN_HTITLE, false};

bool MergeOneColumn(LTree* sld, uint16_t startBlock, uint16_t columnIndex, const MergeAxis& axis,
                    ColumnUnionChecks* checks, uint16_t* rootLast, uint16_t firstMade) {
  // Without the pass's checks, the walking ones of this column alone (made
  // only then: a set of checks holds two indexes to set up and release).
  if (checks == nullptr) {
    ColumnUnionChecks literal(ds::kLiteralColumnUnion);
    return MergeOneColumn(sld, startBlock, columnIndex, axis, &literal, rootLast, firstMade);
  }
  const uint16_t noted = sld->GetNextId(startBlock);
  const bool titleStart = sld->GetAt(startBlock).kind() == axis.titleKind;
  LNODE col = sld->GetAt(startBlock);
  col.setKind(axis.columnKind);
  col.setColumnIndex(columnIndex);
  const uint16_t column = AppendToRoot(sld, col, rootLast);
  if (column == ds::kNoNode) return false;
  sld->MoveLastBelow(startBlock, column);
  // The column's last child, remembered for the absorptions unless the
  // walking form of appends is selected (rootLast is null then).
  uint16_t lastChild = startBlock;
  uint16_t* columnLast = rootLast != nullptr ? &lastChild : nullptr;
  // The new column is the root's last child: ending there ends at the
  // chain's end.
  const uint16_t stop =
      checks->Literal() ? ds::kNoNode : (firstMade != ds::kNoNode ? firstMade : column);

  for (uint16_t c = noted; sld->IsLive(c) && c != stop;) {
    const uint16_t next = sld->GetNextId(c);
    LNODE cn = sld->GetAt(c);
    const uint16_t kind = cn.kind();
    if (kind == axis.otherBlockKind || kind == axis.otherTitleKind) break;
    const bool textual = kind == axis.blockKind || kind == axis.titleKind;
    const bool region = kind == LN_PICTURE || kind == LN_TABLE;
    if (textual || region) {
      if (textual) {
        const QP_RECT_T cr = col.rect();
        const QP_RECT_T r = cn.rect();
        const bool continues = axis.horizontal ? cr.bottom <= r.top : r.right <= cr.left;
        if (!continues) break;
      }
      if (!checks->UnionIsFree(sld, column, c, axis.horizontal)) break;
      if (kind == axis.blockKind) {
        const Continuation verdict =
            axis.horizontal ? TestHContinuation(col, cn) : TestVContinuation(col, cn);
        if (verdict != Continuation::kRefused) {
          AbsorbIntoColumn(sld, column, &col, c, verdict == Continuation::kAcceptedTakingRow,
                           columnLast);
        }
      } else {
        if (kind == axis.titleKind && !(titleStart && c == noted)) {
          cn.setKind(axis.blockKind);
          sld->SetAt(c, cn);
        }
        AbsorbIntoColumn(sld, column, &col, c, false, columnLast);
      }
    }
    c = next;
  }
  return true;
}

}  // namespace

bool MergeHColumn(LTree* sld, uint16_t startBlock, uint16_t regionMode, uint16_t columnIndex,
                  ColumnUnionChecks* checks, uint16_t* rootLast, uint16_t firstMade) {
  (void)regionMode;
  return MergeOneColumn(sld, startBlock, columnIndex, kHMerge, checks, rootLast, firstMade);
}

bool MergeVColumn(LTree* sld, uint16_t startBlock, uint16_t regionMode, uint16_t columnIndex,
                  ColumnUnionChecks* checks, uint16_t* rootLast, uint16_t firstMade) {
  (void)regionMode;
  return MergeOneColumn(sld, startBlock, columnIndex, kVMerge, checks, rootLast, firstMade);
}

bool Xod2Sld::MergeColumn(LTree* sld) {
  ColumnUnionChecks checks(literalForms);
  uint16_t last = ds::kNoNode;
  uint16_t* rootLast = ds::UseLiteral(literalForms, ds::kLiteralCharAppend) ? nullptr : &last;
  uint16_t firstMade = ds::kNoNode;
  // The starts in input order from one list, unless the literal form of
  // the column searches is selected (or the finder searches by position,
  // where it finds nothing).
  const bool byOrder = (options & 1u) != 0;
  FinderOrder starts(FinderOrder::Finder::kBlocks);
  if (byOrder && !ds::UseLiteral(literalForms, ds::kLiteralColumnUnion)) starts.Collect(sld, 1);
  for (uint16_t n = 0;; n = ds::Add16(n, 1)) {
    TBfinder finder;
    const uint16_t start = starts.Listed()
                               ? starts.Next()
                               : finder.Execute(sld, 1, static_cast<uint16_t>(options & 1u));
    if (start == ds::kNoNode) return true;
    LNODE s = sld->GetAt(start);
    const uint16_t kind = s.kind();
    bool made = false;
    if (kind == LN_HTEXTBLOCK || kind == LN_HTITLE) {
      made = MergeHColumn(sld, start, 1, n, &checks, rootLast, firstMade);
    } else if (kind == LN_VTEXTBLOCK || kind == LN_VTITLE) {
      made = MergeVColumn(sld, start, 1, n, &checks, rootLast, firstMade);
    } else if (kind == LN_PICTURE || kind == LN_TABLE) {
      LNODE col = s;
      col.setKind(LN_HCOLUMN);
      col.setColumnIndex(n);
      const uint16_t column = AppendToRoot(sld, col, rootLast);
      if (column != ds::kNoNode) {
        sld->MoveLastBelow(start, column);
        s.setRegionState(1);
        sld->SetAt(start, s);
        made = true;
      }
    } else {
      return true;  // the finder yields no other kind
    }
    if (!made) {
      errorCode = 2;
      return false;
    }
    // The column just made is the root's last child; the first one stays.
    if (firstMade == ds::kNoNode) firstMade = sld->GetLastChildId(0);
  }
}
