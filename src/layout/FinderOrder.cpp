// The list is made by the finder's own walk rules: a candidate kind is
// considered and never entered, the kinds the finder skips are not
// entered, everything else is. Sorting by (value, walk order), a total
// order, puts the finder's tie rule (the first met wins) into the list.
// The cursor only moves past candidates that have left their parent: in
// the merge passes those never come back.
#include "layout/FinderOrder.h"

#include <algorithm>

#include "layout/ColumnFinder.h"
#include "layout/TBfinder.h"

bool FinderOrder::Candidate(const LNODE& n, int32_t* value, uint16_t* state) const {
  const uint16_t kind = n.kind();
  if (finder == Finder::kColumns) {
    if (kind != LN_HCOLUMN && kind != LN_VCOLUMN) return false;
    *value = n.columnIndex();
    *state = 0;
    return true;
  }
  if (kind == LN_HTITLE || kind == LN_VTITLE || kind == LN_HTEXTBLOCK || kind == LN_VTEXTBLOCK) {
    if (n.mark() != mark) return false;
    *value = n.orderKey();
    *state = n.mark();
    return true;
  }
  if (kind == LN_PICTURE || kind == LN_TABLE) {
    if (n.regionState() == mark) return false;
    *value = n.regionIndex();
    *state = n.regionState();
    return true;
  }
  return false;
}

int32_t FinderOrder::OnEnterNode(uint16_t id) {
  const LNODE n = tree->GetAt(id);
  const uint16_t kind = n.kind();
  int32_t value = 0;
  uint16_t state = 0;
  if (Candidate(n, &value, &state)) {
    const Entry e{value, entries.GetSize(), id, tree->GetParentId(id), kind, state};
    if (entries.Add(e) < 0) {
      failed = true;
      return WALK_STOP;
    }
    return WALK_SKIP;
  }
  if (finder == Finder::kColumns) {
    const bool skipped = kind == LN_HTITLE || kind == LN_VTITLE || kind == LN_PICTURE ||
                         kind == LN_TABLE || kind == LN_HEADER || kind == LN_FOOTER ||
                         kind == LN_HCOLUMN || kind == LN_VCOLUMN || kind == LN_HCOLUMNSET ||
                         kind == LN_VCOLUMNSET;
    return skipped ? WALK_SKIP : WALK_CONTINUE;
  }
  return TBfinderSkipsBelow(kind) ? WALK_SKIP : WALK_CONTINUE;
}

bool FinderOrder::Collect(LTree* sld, uint16_t wantedMark) {
  tree = sld;
  mark = wantedMark;
  entries.RemoveAll();
  cursor = 0;
  failed = false;
  RunWalk(sld, this);
  if (failed) {
    entries.RemoveAll();
    listed = false;
    return false;
  }
  // Region-mode trees mostly stand in input order already: then the walk
  // order is the sorted order and the sort is passed over.
  const auto before = [](const Entry& a, const Entry& b) {
    return a.value != b.value ? a.value < b.value : a.order < b.order;
  };
  Entry* first = entries.GetData();
  Entry* last = first + entries.GetSize();
  if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
  listed = true;
  return true;
}

uint16_t FinderOrder::Walk() {
  if (finder == Finder::kColumns) {
    CColumnFinder f;
    return f.Execute(tree, 1);
  }
  TBfinder f;
  return f.Execute(tree, mark, 1);
}

uint16_t FinderOrder::Next() {
  if (!listed) return Walk();
  while (cursor < entries.GetSize()) {
    const Entry& e = entries[cursor];
    if (!tree->IsLive(e.id) || tree->GetParentId(e.id) != e.parent) {
      ++cursor;
      continue;
    }
    const LNODE n = tree->GetAt(e.id);
    int32_t value = 0;
    uint16_t state = 0;
    if (!Candidate(n, &value, &state) || n.kind() != e.kind || value != e.value ||
        state != e.state) {
      listed = false;
      entries.RemoveAll();
      return Walk();
    }
    return e.id;
  }
  return ds::kNoNode;
}
