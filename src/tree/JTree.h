// JTree: an ordered tree of fixed-size records in one contiguous slot
// array, addressed by 16-bit ids (slot indices).
//
// Rules (they hold throughout):
//  - Id 65535 (ds::kNoNode) means no node; at most 65535 slots (0..65534).
//  - The root is id 0, made first by AddRoot; its parent, prev and next are
//    65535. Since the root is nobody's child, firstChild 0 never occurs in
//    a live slot: firstChild 0 marks a free slot.
//  - An id is live when it is < count, is not 65535 and its slot is not
//    free. Every operation that follows a link tests liveness first.
//  - Freed slots form a last-in, first-out list through `next`, headed by
//    freeHead; a freed slot keeps its record bytes until reused; count
//    never shrinks except on Reset.
//  - Storage comes from the engine memory service: QP_Alloc for the first
//    block (at least minCapacity slots), QP_Realloc to grow (by growBy).
// Insertions return the new id or 65535; moves return 1 or 0. Every
// failure leaves the tree unchanged. Not thread-safe: a tree is used by one
// thread at a time (the walk installs its visitor in the tree).
#ifndef DOCSTRUCT_TREE_JTREE_H_
#define DOCSTRUCT_TREE_JTREE_H_

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/QPMemory.h"
#include "tree/JTreeClient.h"

template <typename T, typename R = T&>
class JTree {
 public:
  static_assert(std::is_trivially_copyable_v<T>, "records are plain values");

  // A slot: the record followed by its four links.
  struct Slot {
    T record;
    uint16_t parent;
    uint16_t prev;
    uint16_t next;
    uint16_t firstChild;
  };
  static_assert(sizeof(Slot) == sizeof(T) + 8, "slot = record + 4 links");

  static constexpr uint16_t kNone = ds::kNoNode;
  static constexpr int32_t kMaxSlots = 65535;

  int32_t count = 0;           // slots in use, live or free-listed
  int32_t capacity = 0;        // slots allocated
  int32_t growBy = 1024;       // capacity increment
  int32_t minCapacity = 1024;  // least slots of the first allocation
  Slot* entries = nullptr;     // slot array, null while nothing is allocated
  uint16_t freeHead = kNone;   // first free slot, 65535 = none
  JTreeClient* client = nullptr;  // visitor of the running walk

  JTree() = default;
  JTree(const JTree&) = delete;
  JTree& operator=(const JTree&) = delete;
  ~JTree() { Reset(); }

  // Releases the slot array: no slots, no capacity, no free slots.
  void Reset() {
    if (entries != nullptr) QP_Free(entries);
    entries = nullptr;
    count = 0;
    capacity = 0;
    freeHead = kNone;
  }

  bool InRange(uint16_t id) const { return id != kNone && id < count; }
  bool IsLive(uint16_t id) const { return InRange(id) && entries[id].firstChild != 0; }
  bool IsFull() const { return count - 1 > 65533; }

  // ---- Record access ----
  // A copy of the slot's record (a free slot still holds its old bytes);
  // an id outside the slots in use (65535 included) gives the all-zero
  // record instead of a read past the array.
  T GetAt(uint16_t id) const { return InRange(id) ? entries[id].record : T{}; }
  // The same record in place, for loops that read a few fields of many
  // records without copying each one whole; valid until the tree next
  // grows, is reset or has that slot rewritten.
  const T& RecordAt(uint16_t id) const {
    static const T kZero{};
    return InRange(id) ? entries[id].record : kZero;
  }
  // The record of a live slot, for changing a few fields in place; null
  // for an id that is not live (where SetAt changes nothing). Valid as
  // long as RecordAt's.
  T* RecordPtr(uint16_t id) { return IsLive(id) ? &entries[id].record : nullptr; }
  void SetAt(uint16_t id, R record) {
    if (IsLive(id)) entries[id].record = record;
  }
  // Link access for live ids; 65535 for an id that is not live.
  uint16_t GetParentId(uint16_t id) const { return IsLive(id) ? entries[id].parent : kNone; }
  uint16_t GetPrevId(uint16_t id) const { return IsLive(id) ? entries[id].prev : kNone; }
  uint16_t GetNextId(uint16_t id) const { return IsLive(id) ? entries[id].next : kNone; }
  uint16_t GetFirstChildId(uint16_t id) const {
    return IsLive(id) ? entries[id].firstChild : kNone;
  }
  // Last child: from firstChild follow next while the next id is live.
  uint16_t GetLastChildId(uint16_t id) const {
    if (!IsLive(id)) return kNone;
    uint16_t c = entries[id].firstChild;
    if (c == kNone || !IsLive(c)) return c == kNone ? kNone : c;
    while (IsLive(entries[c].next)) c = entries[c].next;
    return c;
  }

  // ---- Insertion ----
  bool AddRoot(R record) {
    if (count != 0) return false;
    return TakeSlot(record, kNone, kNone, kNone, kNone) != kNone;
  }

  // AddRoot for a builder that knows about how many slots the tree will
  // take: the first allocation holds `slots` slots (at most 65535) when
  // that is more than minCapacity, so the tree need not grow step by step;
  // when such a block cannot be had, the usual first allocation is made
  // instead. Later growth follows the usual rule.
  bool AddRootSized(R record, int32_t slots) {
    if (count != 0) return false;
    if (entries == nullptr && slots > minCapacity) Reserve(slots < kMaxSlots ? slots : kMaxSlots);
    return AddRoot(record);
  }

  uint16_t AddFirstBelow(R record, uint16_t parentId) {
    if (!InRange(parentId) || entries[parentId].firstChild == 0 || IsFull()) return kNone;
    const uint16_t f = entries[parentId].firstChild;
    const uint16_t id = TakeSlot(record, parentId, kNone, f, kNone);
    if (id == kNone) return kNone;
    entries[parentId].firstChild = id;
    if (IsLive(f)) entries[f].prev = id;
    return id;
  }

  uint16_t AddAfter(R record, uint16_t siblingId) {
    if (siblingId == 0 || !InRange(siblingId) || entries[siblingId].firstChild == 0 || IsFull())
      return kNone;
    const uint16_t n = entries[siblingId].next;
    const uint16_t id = TakeSlot(record, entries[siblingId].parent, siblingId, n, kNone);
    if (id == kNone) return kNone;
    entries[siblingId].next = id;
    if (IsLive(n)) entries[n].prev = id;
    return id;
  }

  uint16_t AddLastBelow(R record, uint16_t parentId) {
    if (!IsLive(parentId)) return kNone;
    return AddAfterLastChild(record, parentId, GetLastChildId(parentId));
  }

  // AddLastBelow for a caller that remembers the parent's last child in
  // `*last` (65535 when it knows none): the remembered id is used when it
  // still is the last child (a live node under the parent whose next is
  // not live, which in a tree built by these operations is the end of the
  // parent's chain), otherwise the chain is walked. Same result and same
  // tree as AddLastBelow; on success `*last` becomes the new id.
  uint16_t AddLastBelowAfter(R record, uint16_t parentId, uint16_t* last) {
    if (!IsLive(parentId)) return kNone;
    uint16_t l = *last;
    if (!IsLive(l) || entries[l].parent != parentId || IsLive(entries[l].next))
      l = GetLastChildId(parentId);
    const uint16_t id = AddAfterLastChild(record, parentId, l);
    if (id != kNone) *last = id;
    return id;
  }

  // AddAfter(record, last) for a caller that made `last` with one of the
  // insertions above and has changed nothing since but further appends
  // after it, and that knows its next link is 65535: such a node is live
  // and a child of a live parent, and no node follows it, so only the
  // checks that can still refuse are made. The same slot, links, free-list
  // order and growth as AddAfter(record, last).
  uint16_t AddAfterEnd(R record, uint16_t last) {
    if (last == 0 || IsFull()) return kNone;
    const uint16_t id = TakeSlot(record, entries[last].parent, last, kNone, kNone);
    if (id == kNone) return kNone;
    entries[last].next = id;
    return id;
  }

  // ---- Moves ----
  // A node is never moved into its own subtree: that would cut the subtree
  // off the tree and close a cycle, so such a move is refused with 0.
  int MoveFirstBelow(uint16_t node, uint16_t parentId) {
    if (!InRange(parentId) || entries[parentId].firstChild == 0) return 0;
    if (!IsLive(node) || node == 0 || IsInSubtree(parentId, node)) return 0;
    Detach(node);
    const uint16_t f = entries[parentId].firstChild;
    entries[parentId].firstChild = node;
    if (IsLive(f)) entries[f].prev = node;
    entries[node].parent = parentId;
    entries[node].prev = kNone;
    entries[node].next = f;
    return 1;
  }

  int MoveLastBelow(uint16_t node, uint16_t parentId) {
    if (!InRange(parentId) || entries[parentId].firstChild == 0) return 0;
    if (!IsLive(node) || node == 0 || IsInSubtree(parentId, node)) return 0;
    Detach(node);
    LinkLast(node, node, parentId);
    entries[node].parent = parentId;
    return 1;
  }

  int MoveAfter(uint16_t node, uint16_t siblingId) {
    if (siblingId == 0 || !InRange(siblingId) || entries[siblingId].firstChild == 0) return 0;
    if (!IsLive(node) || node == 0 || IsInSubtree(siblingId, node)) return 0;
    Detach(node);
    const uint16_t n = entries[siblingId].next;
    entries[siblingId].next = node;
    if (IsLive(n)) entries[n].prev = node;
    entries[node].parent = entries[siblingId].parent;
    entries[node].prev = siblingId;
    entries[node].next = n;
    return 1;
  }

  // Moves the run of siblings first..last (first and the nodes after it by
  // their next links, up to and including last) to the end of parentId's
  // children, keeping their order: the tree MoveLastBelow(first, parentId)
  // and then MoveAfter(x, the node moved before x) for every further node
  // of the run leave, with the checks made once for the whole run instead
  // of a climb from the destination for every node. The run is moved only
  // when it is a chain of live non-root siblings under a live parent, each
  // linked back to the one before it, and parentId is live and lies in
  // the subtree of none of them; otherwise nothing changes and 0 is
  // returned (the caller may then move node by node). On success the
  // number of nodes moved.
  int32_t MoveRunLastBelow(uint16_t first, uint16_t last, uint16_t parentId) {
    if (!IsLive(parentId) || !IsLive(first) || first == 0) return 0;
    const uint16_t from = entries[first].parent;
    if (!IsLive(from)) return 0;
    if (first == parentId) return 0;
    int32_t n = 1;
    for (uint16_t x = first; x != last; ++n) {
      const uint16_t next = entries[x].next;
      if (n >= count || !IsLive(next) || next == 0 || next == first || next == parentId ||
          entries[next].parent != from || entries[next].prev != x)
        return 0;
      x = next;
    }
    // The run's neighbours link to its ends, so neither is one of its nodes.
    const uint16_t before = entries[first].prev;
    const uint16_t after = entries[last].next;
    if (IsLive(before) ? entries[before].next != first : entries[from].firstChild != first)
      return 0;
    if (after == first || (IsLive(after) && entries[after].prev != last)) return 0;
    // The destination is none of them; every node of the run is a child of
    // `from`, so the climb from the destination's parent can meet one of
    // them only as a child of `from`.
    uint16_t a = entries[parentId].parent;
    for (int32_t steps = 0; IsLive(a) && steps < count; ++steps) {
      if (entries[a].parent == from && RunHolds(first, last, a)) return 0;
      a = entries[a].parent;
    }
    DetachRun(first, last);
    LinkLast(first, last, parentId);
    for (uint16_t x = first;; x = entries[x].next) {
      entries[x].parent = parentId;
      if (x == last) break;
    }
    return n;
  }

  // ---- Removal ----
  // Removes the node and its whole subtree (children last to first,
  // recursively); the freed slots join the free list. A non-live id
  // changes nothing.
  void _RemoveAt(uint16_t id) {
    if (!IsLive(id)) return;
    uint16_t c = GetLastChildId(id);
    while (c != kNone && IsLive(c)) {
      const uint16_t p = entries[c].prev;
      _RemoveAt(c);
      c = p;
    }
    Free(id);
  }

  // _RemoveAt for a caller that knows the node's last child `last` (65535
  // when it knows none): the remembered id is used when it still is the
  // last child (a live node under `id` whose next is not live), otherwise
  // the chain is walked. Children that have no children of their own are
  // freed in the loop itself, the others by _RemoveAt: the same tree and
  // the same free list as _RemoveAt(id).
  void _RemoveAtAfter(uint16_t id, uint16_t last) {
    if (!IsLive(id)) return;
    uint16_t c = last;
    if (!IsLive(c) || entries[c].parent != id || IsLive(entries[c].next)) c = GetLastChildId(id);
    while (c != kNone && IsLive(c)) {
      const uint16_t p = entries[c].prev;
      if (entries[c].firstChild == kNone) {
        Free(c);
      } else {
        _RemoveAt(c);
      }
      c = p;
    }
    Free(id);
  }

  // ---- Walk ----
  // Depth-first walk from `id` calling `client`; false when stopped.
  bool _WalkThrough(uint16_t id) {
    const int32_t r = client->OnEnterNode(id);
    if (r == WALK_STOP) return false;
    if (r == WALK_SKIP) return true;
    // The first child is read after OnEnterNode, so children the visitor
    // has just added are visited. A node the visitor freed has none.
    uint16_t c = IsLive(id) ? entries[id].firstChild : kNone;
    while (IsLive(c)) {
      const uint16_t n = entries[c].next;
      if (!_WalkThrough(c)) return false;
      c = n;
    }
    return client->OnLeaveNode(id) != WALK_STOP;
  }

  // Grows the slot array so that at least `slots` slots fit, by the growth
  // rule of insertions. Used by the stream reader. False on lack of memory
  // (nothing changed).
  bool Reserve(int32_t slots) {
    if (slots <= capacity) return true;
    int32_t newCap = capacity + growBy;
    if (newCap < slots) newCap = slots;
    if (entries == nullptr && newCap < minCapacity) newCap = minCapacity;
    const uint32_t bytes = static_cast<uint32_t>(newCap) * static_cast<uint32_t>(sizeof(Slot));
    void* block = entries == nullptr ? QP_Alloc(bytes) : QP_Realloc(entries, bytes);
    if (block == nullptr) return false;
    entries = static_cast<Slot*>(block);
    capacity = newCap;
    return true;
  }

 private:
  // The insertion of AddLastBelow once the last child `last` is known.
  uint16_t AddAfterLastChild(R record, uint16_t parentId, uint16_t last) {
    if (last != kNone && IsLive(last)) return AddAfter(record, last);
    return AddFirstBelow(record, parentId);
  }

  // Whether `id` is `ancestor` or lies below it, by the parent links (at
  // most `count` steps, so a damaged chain cannot loop).
  bool IsInSubtree(uint16_t id, uint16_t ancestor) const {
    for (int32_t steps = 0; IsLive(id) && steps < count; ++steps) {
      if (id == ancestor) return true;
      id = entries[id].parent;
    }
    return false;
  }

  // Whether `node` is one of the run first..last, a chain checked by
  // MoveRunLastBelow.
  bool RunHolds(uint16_t first, uint16_t last, uint16_t node) const {
    for (uint16_t x = first;; x = entries[x].next) {
      if (x == node) return true;
      if (x == last) return false;
    }
  }

  // Takes a slot (free list first, else appended at `count`) and fills it.
  uint16_t TakeSlot(R record, uint16_t parent, uint16_t prev, uint16_t next, uint16_t firstChild) {
    uint16_t id;
    if (freeHead != kNone && InRange(freeHead)) {
      id = freeHead;
      freeHead = entries[id].next;
    } else {
      if (count >= kMaxSlots) return kNone;
      if (count + 1 > capacity && !Reserve(count + 1)) return kNone;
      id = static_cast<uint16_t>(count);
      ++count;
    }
    Slot& s = entries[id];
    s.record = record;
    s.parent = parent;
    s.prev = prev;
    s.next = next;
    s.firstChild = firstChild;
    return id;
  }

  // Unlinks a live node whose children are gone and puts its slot at the
  // head of the free list.
  void Free(uint16_t id) {
    Detach(id);
    Slot& s = entries[id];
    s.parent = kNone;
    s.prev = kNone;
    s.next = freeHead;
    s.firstChild = 0;
    freeHead = id;
  }

  // Unlinks a node from its siblings and parent; its own links stay.
  void Detach(uint16_t id) { DetachRun(id, id); }

  // Unlinks the siblings first..last (a chain by next links) from the
  // nodes around them and from their parent, as one node; their own links
  // stay.
  void DetachRun(uint16_t first, uint16_t last) {
    const uint16_t p = entries[first].prev;
    const uint16_t n = entries[last].next;
    if (IsLive(p)) {
      entries[p].next = n;
      if (IsLive(n)) entries[n].prev = p;
    } else {
      const uint16_t parent = entries[first].parent;
      if (IsLive(parent)) {
        entries[parent].firstChild = n;
        if (IsLive(n)) entries[n].prev = kNone;
      }
    }
  }

  // Links the chain first..last after parentId's last child (first
  // becomes its first child when it has none) and ends the chain there;
  // the parent links of the chain are the caller's.
  void LinkLast(uint16_t first, uint16_t last, uint16_t parentId) {
    uint16_t tail = GetLastChildId(parentId);
    if (!IsLive(tail)) tail = kNone;
    if (tail == kNone) {
      entries[parentId].firstChild = first;
    } else {
      entries[tail].next = first;
    }
    entries[first].prev = tail;
    entries[last].next = kNone;
  }
};

#endif  // DOCSTRUCT_TREE_JTREE_H_
