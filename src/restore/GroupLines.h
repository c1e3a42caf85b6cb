// GroupLines: the lines of a similar-block group as the line-end sweeps
// read and change them, in two forms with one interface.
//
// A sweep asks, window after window, for every line of the group: where
// does it end (its head, or its tail), and may a window's mean draw it
// out (does its first, or last, visible character reach close enough to
// the mean)? The literal form, TreeGroupLines, answers from the tree each
// time: it follows the group's blocks and lines by their links and
// searches the line's characters for the visible one anew in every
// window. The indexed form, TableGroupLines, gathers the lines of all the
// column's blocks of the sweep's direction once per column, each with its
// end and the edge of its visible character, found once (characters do
// not change while the ends are normalised); each sweep then picks the
// group's blocks from that table. Both give the sweep the same lines, in
// the same order (blocks in child order, lines in child order), with the
// same answers, and both write every new end into the tree at once. The
// table also notes the group's extent when the group is chosen, and lets
// a sweep that goes on beyond a few windows take the rest on an order of
// the group's lines (by their ends, and by their visible characters'
// edges): each window is then a run at the front of that order, and only
// the order in which one window's lines take their common new end
// differs. The order holds until the group changes: later sweeps of the
// group mend it (ends move onto nearby means) and run on it from their
// first window.
//
// The table also tells whether the group or any end changed, so that a
// sweep that would only repeat an idle one is passed over, and which font
// sizes the column's blocks were marked for already, so that a marking
// that would change nothing is passed over (SimilarBlockGroup::
// ForEachSweep); the literal form claims neither.
//
// The table's storage comes from the memory service; when it cannot be
// had the column is swept in the literal form (same result). A pass that
// sweeps every column of a tree makes a table for each column, column
// after column on the same storage, so that it is taken a few times a
// pass rather than a few times a column (SweepTreeColumns).
//
// Ends is the pass's side of the line: HeadEnds or TailEnds (below).
#ifndef DOCSTRUCT_RESTORE_GROUPLINES_H_
#define DOCSTRUCT_RESTORE_GROUPLINES_H_

#include <algorithm>
#include <cstdint>
#include <utility>

#include "layout/SLD.h"
#include "layout/StableKeySort.h"
#include "restore/KoreanCharClass.h"
#include "restore/SimilarBlockGroup.h"
#include "tree/CSimpleArray.h"
#include "tree/JTreeClient.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

// The head of a line (left, or top): drawn to a window's mean when its
// first visible character ends within 2 tol after the mean and, in
// horizontal text, is no letter or digit (a leading mark).
struct HeadEnds {
  static int32_t End(const QP_RECT_T& r, bool vertical) { return SimilarBlockGroup::Head(r, vertical); }
  static void SetEnd(QP_RECT_T& r, bool vertical, int32_t v) { (vertical ? r.top : r.left) = v; }
  // The visible character that may draw the line: its id or 65535, and
  // whether it qualifies at all; `edge` is its end that is compared.
  // `inPlace` picks the search the table uses (the same character).
  static bool Visible(LTree* tree, uint16_t line, bool vertical, int32_t& edge, bool inPlace) {
    const uint16_t c =
        inPlace ? FindFirstConcreteCharInPlace(tree, line) : FindFirstConcreteChar(tree, line);
    if (!tree->IsLive(c)) return false;
    const LNODE& ch = tree->RecordAt(c);
    edge = SimilarBlockGroup::Tail(ch.rect(), vertical);
    return vertical || !IsNumberLetter(static_cast<wchar_t>(ch.charCode()));
  }
  static bool Draws(int32_t edge, int32_t mean, int32_t tol) { return edge <= mean + 2 * tol; }
  // The sweep runs upwards: a head ahead of another is the lesser one,
  // and the window at pos is [pos, pos + tol) (for heads at or after pos).
  static bool Ahead(int32_t a, int32_t b) { return a < b; }
  // A key that orders ends as Ahead does, the first ahead the least.
  static int64_t Rank(int32_t v) { return v; }
  static bool InWindow(int32_t end, int32_t pos, int32_t tol) { return end < pos + tol; }
};

// The tail of a line (right, or bottom): drawn to a window's mean when its
// last visible character starts within 2 tol before the mean.
struct TailEnds {
  static int32_t End(const QP_RECT_T& r, bool vertical) { return SimilarBlockGroup::Tail(r, vertical); }
  static void SetEnd(QP_RECT_T& r, bool vertical, int32_t v) { (vertical ? r.bottom : r.right) = v; }
  static bool Visible(LTree* tree, uint16_t line, bool vertical, int32_t& edge, bool inPlace) {
    const uint16_t c =
        inPlace ? FindLastConcreteCharInPlace(tree, line) : FindLastConcreteChar(tree, line);
    if (!tree->IsLive(c)) return false;
    edge = SimilarBlockGroup::Head(tree->RecordAt(c).rect(), vertical);
    return true;
  }
  static bool Draws(int32_t edge, int32_t mean, int32_t tol) { return edge >= mean - 2 * tol; }
  // The sweep runs downwards: a tail ahead of another is the greater one,
  // and the window at pos is (pos - tol, pos] (for tails at or before pos).
  static bool Ahead(int32_t a, int32_t b) { return a > b; }
  static int64_t Rank(int32_t v) { return -static_cast<int64_t>(v); }
  static bool InWindow(int32_t end, int32_t pos, int32_t tol) { return end > pos - tol; }
};

// Writes the end of `line` into the tree.
template <class Ends>
void StoreLineEnd(LTree* tree, uint16_t line, bool vertical, int32_t end) {
  LNODE n = tree->GetAt(line);
  QP_RECT_T r = n.rect();
  Ends::SetEnd(r, vertical, end);
  n.setRect(r);
  tree->SetAt(line, n);
}

// The literal form: every question answered from the tree.
template <class Ends>
class TreeGroupLines {
 public:
  using Ref = uint16_t;  // the line's id
  // The sweep asks every line in every window.
  static constexpr bool kSorted = false;

  TreeGroupLines(LTree* tree, bool vertical) : tree_(tree), vertical_(vertical) {}

  // The group of the coming sweep; `group` is read through ForGroupLines.
  // Always true: the literal form takes every sweep.
  bool Select(const SimilarBlockGroup& group) {
    group_ = &group;
    return true;
  }
  void ClearChanged() {}
  static bool Changed() { return true; }
  // Never: the literal form marks for every block.
  static bool Marked(uint16_t) { return false; }
  template <typename F>
  void ForEach(F f) {
    group_->ForGroupLines([&](uint16_t l) { f(l); });
  }
  int32_t End(Ref l) const { return Ends::End(tree_->GetAt(l).rect(), vertical_); }
  void SetEnd(Ref l, int32_t end) { StoreLineEnd<Ends>(tree_, l, vertical_, end); }
  bool Draws(Ref l, int32_t mean, int32_t tol) const {
    int32_t edge = 0;
    return Ends::Visible(tree_, l, vertical_, edge, false) && Ends::Draws(edge, mean, tol);
  }

 private:
  LTree* tree_;
  bool vertical_;
  const SimilarBlockGroup* group_ = nullptr;
};

// The indexed form: the column's lines gathered once.
template <class Ends>
class TableGroupLines {
 public:
  struct Entry {
    uint16_t line;
    bool visible;  // a visible character that qualifies exists
    int32_t end;   // the line's end as the sweeps leave it
    int32_t edge;  // the compared edge of that character
    uint32_t done; // the sweep that has left the line behind
  };
  using Ref = Entry&;
  // A long sweep takes the lines in the order of their ends (Sort, Window).
  static constexpr bool kSorted = true;

  TableGroupLines(LTree* tree, bool vertical) : tree_(tree), vertical_(vertical) {}

  // Takes over the storage of `from`, empty, and leaves it this table's
  // (none, for a table just made), so that the table of the next column
  // needs no new storage.
  void TakeStorage(TableGroupLines& from) {
    Swap(markedSizes_, from.markedSizes_);
    Swap(spans_, from.spans_);
    Swap(entries_, from.entries_);
    Swap(byEnd_, from.byEnd_);
    Swap(byEdge_, from.byEdge_);
  }

  // Gathers the lines of the blocks of kind `blockKind` of `column`; false
  // when the storage could not be had (the table is then unusable). Once
  // a table per column.
  bool Build(uint16_t column, uint16_t blockKind) {
    // The records are written in place, the room grown as they come (the
    // storage handed on from earlier columns mostly has it already). The
    // lines' slots are read in place, the slot array and its count held in
    // locals (the tree does not change while the table is made): the same
    // walk as the checked accessors take, an id below the count being
    // live when its firstChild is not 0.
    const LTree::Slot* slots = tree_->entries;
    const int32_t slotCount = tree_->count;
    for (uint16_t b = tree_->GetFirstChildId(column); tree_->IsLive(b); b = tree_->GetNextId(b)) {
      if (tree_->RecordAt(b).kind() != blockKind) continue;
      if (spans_.count == spans_.capacity && !spans_.Reserve(spans_.count + 1)) return false;
      Span& s = spans_.data[spans_.count++];
      s.block = b;
      s.selected = false;
      s.first = entries_.count;
      for (uint16_t l = tree_->GetFirstChildId(b); l < slotCount && slots[l].firstChild != 0;
           l = slots[l].next) {
        if (entries_.count == entries_.capacity && !entries_.Reserve(entries_.count + 1))
          return false;
        Entry& e = entries_.data[entries_.count++];
        e.line = l;
        e.end = Ends::End(slots[l].record.rect(), vertical_);
        e.edge = 0;
        e.done = 0;
        e.visible = Ends::Visible(tree_, l, vertical_, e.edge, true);
      }
      s.last = entries_.count;
      s.nextChosen = -1;
      s.runEnd = s.last;
    }
    return true;
  }


  // Takes the blocks that are members of `group` now; true when they are
  // not the ones of the last call (always on the first). Notes the
  // group's extent along the lines, as SimilarBlockGroup::Extent finds
  // it: blocks' rectangles do not change while line ends are normalised,
  // and the group changes only when it is marked, before this call.
  // Members that follow one another in the column hold one run of
  // entries (a block's lines follow the lines of the block before it), so
  // they are linked as one run.
  bool Select(const SimilarBlockGroup& group) {
    bool changed = !selectedOnce_;
    selectedOnce_ = true;
    int32_t* link = &firstChosen_;
    int32_t run = -1;  // the span that opens the run the last member ended
    lo_ = INT32_MAX;
    hi_ = 0;
    for (int32_t i = 0; i < spans_.count; ++i) {
      const bool in = group.InGroup(spans_[i].block);
      if (in != spans_[i].selected) changed = true;
      spans_[i].selected = in;
      if (!in) {
        run = -1;
        continue;
      }
      if (run >= 0) {
        spans_[run].runEnd = spans_[i].last;
      } else {
        run = i;
        spans_[i].runEnd = spans_[i].last;
        *link = i;
        link = &spans_[i].nextChosen;
      }
      const QP_RECT_T r = tree_->RecordAt(spans_[i].block).rect();
      lo_ = std::min(lo_, SimilarBlockGroup::Head(r, vertical_));
      hi_ = std::max(hi_, SimilarBlockGroup::Tail(r, vertical_));
    }
    *link = -1;
    if (changed) ordered_ = false;
    return changed;
  }
  // The group's extent as at the last Select: lo = the least head and
  // hi = the greatest tail of its blocks (hi starts at 0); false when
  // there is nothing to sweep (lo >= hi).
  bool Extent(int32_t& lo, int32_t& hi) const {
    lo = lo_;
    hi = hi_;
    return lo < hi;
  }
  // Whether an end changed since ClearChanged.
  void ClearChanged() { changed_ = false; }
  bool Changed() const { return changed_; }

  // Whether the blocks similar to `fontSize` were marked for already in
  // this column; notes the size when not (unless the note cannot be
  // stored, which only costs a marking more).
  bool Marked(uint16_t fontSize) {
    for (int32_t i = 0; i < markedSizes_.count; ++i)
      if (markedSizes_[i] == fontSize) return true;
    markedSizes_.Add(fontSize);
    return false;
  }
  template <typename F>
  void ForEach(F f) {
    for (int32_t i = firstChosen_; i >= 0; i = spans_[i].nextChosen) {
      const Span& s = spans_[i];
      for (int32_t k = s.first; k < s.runEnd; ++k) f(entries_[k]);
    }
  }
  static int32_t End(const Entry& e) { return e.end; }
  // The tree holds every entry's end (only SetEnd changes it), so an end
  // that stays is not written again; a new one is written into the line's
  // record in place.
  void SetEnd(Entry& e, int32_t end) {
    if (e.end == end) return;
    changed_ = true;
    e.end = end;
    if (LNODE* n = tree_->RecordPtr(e.line)) {
      QP_RECT_T r = n->rect();
      Ends::SetEnd(r, vertical_, end);
      n->setRect(r);
    }
  }
  static bool Draws(const Entry& e, int32_t mean, int32_t tol) {
    return e.visible && Ends::Draws(e.edge, mean, tol);
  }

  // The ordered sweep. A sweep's windows follow one another in the
  // direction of the sweep, and every window leaves the lines it holds,
  // and those it draws to its mean, behind for good: their ends lie inside
  // it, or in its last window beyond it, never in a later one. So the
  // lines still ahead are those not reached yet, in the order of their
  // ends, and a window is a run at the front of that order; the lines it
  // may draw are, among those still ahead, the ones whose visible
  // character lies closest to the mean, a run at the front of the order of
  // their edges. The lines and the new ends are those of the window-by-
  // window walk; only the order in which one window's lines are written
  // differs, and they all take the same value.
  //
  // Ordering costs more than a few windows that ask every line, and most
  // sweeps take only a few windows (the ends gather at a few places): a
  // sweep asks every line in its first kAskedWindows windows and orders
  // the group's lines only when it goes on beyond them; the sweeps after
  // it, up to the next change of the group, find that order at hand.
  static constexpr int32_t kAskedWindows = 4;

  // Starts a sweep. With the group's order at hand (an earlier sweep of
  // the group took it, Sort), the sweep runs on it from its first window:
  // the order is mended first, since the last sweep moved some ends (onto
  // the means of their windows, so an end moves past few others). Without
  // it the first windows ask every line.
  void BeginSweep() {
    ++sweep_;
    windows_ = 0;
    sorted_ = ordered_;
    if (sorted_) Mend();
    endAt_ = 0;
    edgeAt_ = 0;
  }
  // On the group's order: the first end at or after `from` (the sweep's
  // start), or `none`; the lines before it are left behind at once (a
  // sweep never reaches them). The same line as ColumnHeads::NextHead and
  // ColumnTails::NextTail find by asking every line.
  int64_t First(int32_t from, int64_t none) {
    for (; endAt_ < byEnd_.count; ++endAt_) {
      Entry& e = entries_[byEnd_[endAt_]];
      if (!Ends::Ahead(e.end, from)) break;
      e.done = sweep_;
    }
    return Front(none);
  }
  // Whether the sweep runs on the order of the lines (after Sort).
  bool Sorted() const { return sorted_; }
  // Counts a window that asked every line; true when the sweep has taken
  // so many that the lines still ahead are to be ordered (once a sweep).
  bool WantsOrder() { return ++windows_ == kAskedWindows; }

  // Orders the group's lines for the rest of the sweep, which has left
  // behind every line ahead of `from` (the end of the first line it has
  // not reached); later sweeps of the same group keep that order mended
  // (BeginSweep). Without the storage the sweep goes on asking every line
  // (same result) and Sort returns false.
  bool Sort(int32_t from) {
    if (!ordered_) Order();
    if (!ordered_) return false;
    sorted_ = true;
    endAt_ = 0;
    edgeAt_ = 0;
    First(from, 0);
    return true;
  }

  // Normalises the window at `pos` (of width `tol`, see Ends::InWindow)
  // and returns the end of the first line left ahead, or `none`.
  int64_t Window(int32_t pos, int32_t tol, int64_t none) {
    int64_t sum = 0;
    int32_t count = 0;
    int32_t k = endAt_;
    for (; k < byEnd_.count; ++k) {
      const Entry& e = entries_[byEnd_[k]];
      if (e.done == sweep_) continue;
      if (!Ends::InWindow(e.end, pos, tol)) break;
      sum += e.end;
      ++count;
    }
    if (count == 0) return Front(none);
    const uint16_t mean = ds::Lo16(sum / count);
    // Whatever the mean, the window's lines are behind the sweep now.
    for (int32_t i = endAt_; i < k; ++i) {
      Entry& e = entries_[byEnd_[i]];
      if (e.done == sweep_) continue;
      e.done = sweep_;
      if (mean != 0) SetEnd(e, mean);
    }
    endAt_ = k;
    if (mean == 0) return Front(none);
    for (; edgeAt_ < byEdge_.count; ++edgeAt_) {
      Entry& e = entries_[byEdge_[edgeAt_]];
      if (!Ends::Draws(e.edge, mean, tol)) break;
      if (e.done == sweep_) continue;
      e.done = sweep_;
      SetEnd(e, mean);
    }
    return Front(none);
  }

 private:
  // Exchanges the storage of two arrays (a handful of fields: cheaper than
  // a move, which frees first) and empties both.
  template <typename T>
  static void Swap(CSimpleArray<T>& a, CSimpleArray<T>& b) {
    std::swap(a.data, b.data);
    std::swap(a.capacity, b.capacity);
    a.count = 0;
    b.count = 0;
  }

  // One block's lines: entries [first, last).
  struct Span {
    uint16_t block;
    bool selected;
    int32_t first;
    int32_t last;
    int32_t nextChosen;  // the span opening the next run of members, or -1
    int32_t runEnd;      // opening a run: the end of the run's entries
  };

  // Orders all the group's lines by their ends and, those with a visible
  // character, by its edge (which never changes); the order holds until
  // the group changes (Select), and sweeps keep it mended meanwhile. Ends
  // and edges span a few thousand pixels, so the orders are counted out
  // byte by byte (StableKeySort), each array's second half the scratch
  // room; lines of one end (or edge) may stand in any order among
  // themselves, since a window takes them all alike.
  void Order() {
    ordered_ = false;
    if (!byEnd_.Reserve(2 * entries_.count) || !byEdge_.Reserve(2 * entries_.count)) return;
    byEnd_.count = 0;
    byEdge_.count = 0;
    for (int32_t i = firstChosen_; i >= 0; i = spans_[i].nextChosen) {
      const Span& s = spans_[i];
      for (int32_t k = s.first; k < s.runEnd; ++k) {
        byEnd_.data[byEnd_.count++] = k;
        if (entries_[k].visible) byEdge_.data[byEdge_.count++] = k;
      }
    }
    const Entry* e = entries_.data;
    StableKeySort(byEnd_.data, byEnd_.data + byEnd_.count, byEnd_.count,
                  [e](int32_t k) { return Ends::Rank(e[k].end); });
    StableKeySort(byEdge_.data, byEdge_.data + byEdge_.count, byEdge_.count,
                  [e](int32_t k) { return Ends::Rank(e[k].edge); });
    ordered_ = true;
  }

  // Restores the order of byEnd_ after a sweep moved ends: an insertion
  // sort, which costs a step per line and per end moved past, while the
  // moves stay within a few steps per line; beyond that the rest is
  // ordered outright, so a sweep never costs more than ordering its lines.
  void Mend() {
    const Entry* e = entries_.data;
    int32_t* a = byEnd_.data;
    const int32_t n = byEnd_.count;
    int64_t budget = 4 * static_cast<int64_t>(n) + 64;
    for (int32_t i = 1; i < n; ++i) {
      const int32_t x = a[i];
      int32_t j = i;
      while (j > 0 && Ends::Ahead(e[x].end, e[a[j - 1]].end)) {
        a[j] = a[j - 1];
        --j;
        --budget;
      }
      a[j] = x;
      if (budget < 0) {
        std::sort(a, a + n, [e](int32_t p, int32_t q) { return Ends::Ahead(e[p].end, e[q].end); });
        return;
      }
    }
  }

  // The end of the first line still ahead of the sweep, or `none`.
  int64_t Front(int64_t none) {
    while (endAt_ < byEnd_.count && entries_[byEnd_[endAt_]].done == sweep_) ++endAt_;
    return endAt_ < byEnd_.count ? entries_[byEnd_[endAt_]].end : none;
  }

  LTree* tree_;
  bool vertical_;
  bool selectedOnce_ = false;
  bool sorted_ = false;  // the sweep runs on byEnd_ and byEdge_
  bool ordered_ = false;  // byEnd_ and byEdge_ hold the whole group (Order)
  int32_t firstChosen_ = -1;  // the runs of selected spans, linked in order
  int32_t lo_ = INT32_MAX;  // the group's extent (Select)
  int32_t hi_ = 0;
  uint32_t sweep_ = 0;
  int32_t windows_ = 0;  // windows of the sweep that asked every line
  int32_t endAt_ = 0;   // first entry of byEnd_ that may be ahead
  int32_t edgeAt_ = 0;  // first entry of byEdge_ that may still draw
  bool changed_ = false;
  CSimpleArray<uint16_t> markedSizes_{16, 16};
  CSimpleArray<Span> spans_{64, 1};
  CSimpleArray<Entry> entries_{1024, 1};
  // The sweep's lines (indices into entries_) by their ends and, those
  // with a visible character, by its edge, the first ahead first.
  CSimpleArray<int32_t> byEnd_{1024, 1};
  CSimpleArray<int32_t> byEdge_{1024, 1};
};

// Runs a pass's column algorithm, Column<Lines>(tree, column, vertical,
// lines).Run(), over the table of the column's lines, or over the tree
// when `literalForms` asks for the literal form (ds::kLiteralLineEnds) or
// the table's storage cannot be had. `storage`, when given, lends the
// column's table its storage and takes it back afterwards (a table that
// is never built, kept from column to column).
template <template <class> class Column, class Ends>
void SweepColumnLines(LTree* tree, uint16_t column, bool vertical, uint32_t literalForms,
                      TableGroupLines<Ends>* storage = nullptr) {
  if (!ds::UseLiteral(literalForms, ds::kLiteralLineEnds)) {
    TableGroupLines<Ends> table(tree, vertical);
    if (storage != nullptr) table.TakeStorage(*storage);
    const bool built = table.Build(column, vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK);
    if (built) Column<TableGroupLines<Ends>>(tree, column, vertical, table).Run();
    if (storage != nullptr) storage->TakeStorage(table);
    if (built) return;
  }
  TreeGroupLines<Ends> lines(tree, vertical);
  Column<TreeGroupLines<Ends>>(tree, column, vertical, lines).Run();
}

// Sweeps every column of the tree (LN_HCOLUMN and LN_VCOLUMN, met in a
// walk from the root; their subtrees are not entered) as SweepColumnLines
// does, the tables of all columns on one storage, passed on from column
// to column.
template <template <class> class Column, class Ends>
void SweepTreeColumns(LTree* tree, uint32_t literalForms) {
  class Walk : public JTreeClient {
   public:
    Walk(LTree* t, uint32_t forms) : tree_(t), forms_(forms), storage_(t, false) {}
    int32_t OnEnterNode(uint16_t id) override {
      switch (tree_->RecordAt(id).kind()) {
        case LN_HCOLUMN:
          SweepColumnLines<Column, Ends>(tree_, id, false, forms_, &storage_);
          return WALK_SKIP;
        case LN_VCOLUMN:
          SweepColumnLines<Column, Ends>(tree_, id, true, forms_, &storage_);
          return WALK_SKIP;
        default:
          return WALK_CONTINUE;
      }
    }

   private:
    LTree* tree_;
    uint32_t forms_;
    TableGroupLines<Ends> storage_;
  };
  Walk walk(tree, literalForms);
  RunWalk(tree, &walk);
}

#endif  // DOCSTRUCT_RESTORE_GROUPLINES_H_
