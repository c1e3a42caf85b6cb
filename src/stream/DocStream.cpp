// Stream form of the intermediate documents.
//
// Format (all integers little-endian):
//  - a record is its raw bytes: 48 (tagXNODE), 56 (LNODE) or 32 (JNODE);
//  - a tree is freeHead (u16), the slot count n (u16), then the n slots in
//    id order, each as its links parent, prev, next, firstChild (u16 each)
//    followed by the record bytes; free slots are written like live ones,
//    so ids and the free list survive;
//  - an XOD or SLD is resolution, pageWidth, pageHeight (i32 each), then
//    its tree;
//  - a UDA is the record count (i32), then the records from the last index
//    down to index 0.
//
// Reading a tree releases its storage, reserves room for n slots by the
// tree's growth rule and reads the slots straight into the slot array.
// The stream is not trusted: after reading, the slots are checked in time
// linear in n before the tree is handed back. A tree is accepted when
//  1. the root (id 0) is live with no parent and no siblings, or it is free
//     and so is every other slot (a tree whose root was removed);
//  2. every other live slot has a live parent; its prev, next and first
//     child are 65535 or live; prev and next pair up (prev.next is the
//     slot, next.prev is the slot, prev shares the parent); a slot without
//     prev is its parent's first child; a first child names the slot as
//     parent and has no prev;
//  3. the walk from the root down first-child and along next links reaches
//     every live slot, never goes deeper than thMaxTreeDepth levels (which
//     also bounds the recursion of later walks and removals);
//  4. every free slot has no parent and no prev, and the free list from
//     freeHead runs through free slots only and holds every free slot
//     exactly once.
// Rule 2 makes each sibling chain a simple path owned by one parent, so the
// walk of rule 3 visits each slot at most once; detached cycles (a slot
// that is its own parent, a ring of siblings, two slots that are each
// other's child) are left unreached and fail the count. The free list is
// cut off once it is longer than the number of free slots, which catches
// its cycles. A rejected tree is left empty with the stream in its fail
// state; so is a tree whose stream ran short or whose storage could not be
// obtained.
//
// Reading a UDA fails a negative count. When the stream can tell how many
// bytes remain, a count that needs more bytes than remain fails before any
// storage is requested, so a corrupted count never asks the memory service
// for gigabytes. A stream that cannot tell (a pipe) is read in growing
// chunks in stream order and reversed at the end; the resulting array is
// the same.
#include "stream/DocStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Deepest tree accepted from a stream, in levels below the root. The
// documents of the analysis are about ten levels deep (root, article,
// column set, column, block, paragraph, line, character); the bound keeps
// the recursive walk and subtree removal of an accepted tree within a
// small thread stack.
constexpr int32_t thMaxTreeDepth = 256;

// First chunk, in records, when a UDA is read from a stream of unknown
// length; the chunk doubles until the count is reached.
constexpr int32_t thUdaChunk = 1024;

constexpr uint16_t kNone = ds::kNoNode;

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFFu);
  p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u & 0xFFu);
  p[1] = static_cast<uint8_t>((u >> 8) & 0xFFu);
  p[2] = static_cast<uint8_t>((u >> 16) & 0xFFu);
  p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t GetI32(const uint8_t* p) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}

void WriteBytes(std::ostream& os, const void* p, size_t n) {
  os.write(static_cast<const char*>(p), static_cast<std::streamsize>(n));
}

// Reads exactly n bytes; false (stream failed) when it ran short.
bool ReadBytes(std::istream& is, void* p, size_t n) {
  is.read(static_cast<char*>(p), static_cast<std::streamsize>(n));
  return static_cast<bool>(is) && static_cast<size_t>(is.gcount()) == n;
}

bool ReadI32(std::istream& is, int32_t& v) {
  uint8_t b[4];
  if (!ReadBytes(is, b, sizeof b)) return false;
  v = GetI32(b);
  return true;
}

template <typename Rec>
std::ostream& WriteRecord(std::ostream& os, const Rec& rec) {
  WriteBytes(os, rec.bytes_, sizeof rec.bytes_);
  return os;
}

// The record changes only when all its bytes could be read.
template <typename Rec>
std::istream& ReadRecord(std::istream& is, Rec& rec) {
  uint8_t b[sizeof rec.bytes_];
  if (ReadBytes(is, b, sizeof b)) std::memcpy(rec.bytes_, b, sizeof b);
  return is;
}

// ---- Trees ------------------------------------------------------------------

template <typename T, typename R>
std::ostream& WriteTree(std::ostream& os, const JTree<T, R>& tree) {
  using Slot = typename JTree<T, R>::Slot;
  uint8_t head[4];
  PutU16(head, tree.freeHead);
  PutU16(head + 2, static_cast<uint16_t>(tree.count));
  WriteBytes(os, head, sizeof head);
  uint8_t slot[8 + sizeof(T)];
  for (int32_t id = 0; id < tree.count; ++id) {
    const Slot& s = tree.entries[id];
    PutU16(slot, s.parent);
    PutU16(slot + 2, s.prev);
    PutU16(slot + 4, s.next);
    PutU16(slot + 6, s.firstChild);
    std::memcpy(slot + 8, &s.record, sizeof(T));
    WriteBytes(os, slot, sizeof slot);
  }
  return os;
}

// The structural checks of the file comment, in time linear in the slot
// count and without storage of their own.
template <typename T, typename R>
bool IsSoundTree(const JTree<T, R>& tree) {
  const int32_t n = tree.count;
  if (n == 0) return tree.freeHead == kNone;
  const auto* e = tree.entries;
  auto linkOk = [&](uint16_t id) { return id == kNone || tree.IsLive(id); };

  // Local consistency of every slot.
  int32_t live = 0;
  int32_t free = 0;
  for (int32_t i = 0; i < n; ++i) {
    const auto& s = e[i];
    const uint16_t id = static_cast<uint16_t>(i);
    if (s.firstChild == 0) {
      if (s.parent != kNone || s.prev != kNone) return false;
      ++free;
      continue;
    }
    ++live;
    if (!linkOk(s.prev) || !linkOk(s.next) || !linkOk(s.firstChild)) return false;
    if (id == 0) {
      if (s.parent != kNone || s.prev != kNone || s.next != kNone) return false;
    } else {
      if (!tree.IsLive(s.parent)) return false;
      if (s.prev == kNone) {
        if (e[s.parent].firstChild != id) return false;
      } else if (e[s.prev].next != id || e[s.prev].parent != s.parent) {
        return false;
      }
      if (s.next != kNone && e[s.next].prev != id) return false;
    }
    if (s.firstChild != kNone && (e[s.firstChild].parent != id || e[s.firstChild].prev != kNone))
      return false;
  }

  // Reachability from the root, with the depth bound.
  if (e[0].firstChild == 0) {
    if (live != 0) return false;
  } else {
    int32_t visited = 0;
    int32_t depth = 0;
    uint16_t cur = 0;
    for (;;) {
      if (++visited > live) return false;
      if (e[cur].firstChild != kNone) {
        cur = e[cur].firstChild;
        if (++depth > thMaxTreeDepth) return false;
        continue;
      }
      while (cur != 0 && e[cur].next == kNone) {
        cur = e[cur].parent;
        --depth;
      }
      if (cur == 0) break;
      cur = e[cur].next;
    }
    if (visited != live) return false;
  }

  // The free list holds every free slot once.
  int32_t listed = 0;
  for (uint16_t f = tree.freeHead; f != kNone; f = e[f].next) {
    if (!tree.InRange(f) || e[f].firstChild != 0) return false;
    if (++listed > free) return false;
  }
  return listed == free;
}

template <typename T, typename R>
std::istream& ReadTree(std::istream& is, JTree<T, R>& tree) {
  using Slot = typename JTree<T, R>::Slot;
  tree.Reset();
  uint8_t head[4];
  if (!ReadBytes(is, head, sizeof head)) return is;
  const uint16_t freeHead = GetU16(head);
  const int32_t n = GetU16(head + 2);
  if (n != 0) {
    if (!tree.Reserve(n)) {
      is.setstate(std::ios::failbit);
      return is;
    }
    uint8_t slot[8 + sizeof(T)];
    for (int32_t id = 0; id < n; ++id) {
      if (!ReadBytes(is, slot, sizeof slot)) {
        tree.Reset();
        return is;
      }
      Slot& s = tree.entries[id];
      s.parent = GetU16(slot);
      s.prev = GetU16(slot + 2);
      s.next = GetU16(slot + 4);
      s.firstChild = GetU16(slot + 6);
      std::memcpy(static_cast<void*>(&s.record), slot + 8, sizeof(T));
    }
  }
  tree.count = n;
  tree.freeHead = freeHead;
  if (!IsSoundTree(tree)) {
    tree.Reset();
    is.setstate(std::ios::failbit);
  }
  return is;
}

// Reads the three page numbers; false when the stream ran short.
bool ReadPageNumbers(std::istream& is, int32_t& resolution, int32_t& pageWidth,
                     int32_t& pageHeight) {
  uint8_t b[12];
  if (!ReadBytes(is, b, sizeof b)) return false;
  resolution = GetI32(b);
  pageWidth = GetI32(b + 4);
  pageHeight = GetI32(b + 8);
  return true;
}

void WritePageNumbers(std::ostream& os, int32_t resolution, int32_t pageWidth,
                      int32_t pageHeight) {
  uint8_t b[12];
  PutI32(b, resolution);
  PutI32(b + 4, pageWidth);
  PutI32(b + 8, pageHeight);
  WriteBytes(os, b, sizeof b);
}

// Bytes left in the stream, or -1 when the stream cannot tell. The stream's
// state is not changed.
int64_t RemainingBytes(std::istream& is) {
  std::streambuf* sb = is.rdbuf();
  if (sb == nullptr) return -1;
  const std::streampos here = sb->pubseekoff(0, std::ios::cur, std::ios::in);
  if (here == std::streampos(-1)) return -1;
  const std::streampos end = sb->pubseekoff(0, std::ios::end, std::ios::in);
  sb->pubseekpos(here, std::ios::in);
  if (end == std::streampos(-1) || end < here) return -1;
  return static_cast<int64_t>(end - here);
}

}  // namespace

// ---- Records ----------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const tagXNODE& rec) { return WriteRecord(os, rec); }
std::istream& operator>>(std::istream& is, tagXNODE& rec) { return ReadRecord(is, rec); }
std::ostream& operator<<(std::ostream& os, const LNODE& rec) { return WriteRecord(os, rec); }
std::istream& operator>>(std::istream& is, LNODE& rec) { return ReadRecord(is, rec); }
std::ostream& operator<<(std::ostream& os, const JNODE& rec) { return WriteRecord(os, rec); }
std::istream& operator>>(std::istream& is, JNODE& rec) { return ReadRecord(is, rec); }

// ---- Trees ------------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const XTree& tree) { return WriteTree(os, tree); }
std::istream& operator>>(std::istream& is, XTree& tree) { return ReadTree(is, tree); }
std::ostream& operator<<(std::ostream& os, const LTree& tree) { return WriteTree(os, tree); }
std::istream& operator>>(std::istream& is, LTree& tree) { return ReadTree(is, tree); }

// ---- Documents --------------------------------------------------------------

std::ostream& operator<<(std::ostream& os, const XOD& doc) {
  WritePageNumbers(os, doc.resolution, doc.pageWidth, doc.pageHeight);
  return os << doc.tree;
}

std::istream& operator>>(std::istream& is, XOD& doc) {
  doc.tree.Reset();
  if (!ReadPageNumbers(is, doc.resolution, doc.pageWidth, doc.pageHeight)) return is;
  return is >> doc.tree;
}

std::ostream& operator<<(std::ostream& os, const SLD& doc) {
  WritePageNumbers(os, doc.resolution, doc.pageWidth, doc.pageHeight);
  return os << doc.tree;
}

std::istream& operator>>(std::istream& is, SLD& doc) {
  doc.tree.Reset();
  doc.resolution = 0;
  doc.pageWidth = 0;
  doc.pageHeight = 0;
  if (!ReadPageNumbers(is, doc.resolution, doc.pageWidth, doc.pageHeight)) return is;
  return is >> doc.tree;
}

std::ostream& operator<<(std::ostream& os, const UDA& doc) {
  uint8_t b[4];
  PutI32(b, doc.GetCount());
  WriteBytes(os, b, sizeof b);
  for (int32_t i = doc.GetCount() - 1; i >= 0; --i) os << doc[i];
  return os;
}

std::istream& operator>>(std::istream& is, UDA& doc) {
  doc.RemoveAll();
  int32_t n = 0;
  if (!ReadI32(is, n)) return is;
  if (n == 0) return is;
  if (n < 0) {
    is.setstate(std::ios::failbit);
    return is;
  }
  CSimpleArray<JNODE>& a = doc.nodes;
  const int64_t need = static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(JNODE));
  const int64_t remaining = RemainingBytes(is);
  if (remaining >= 0) {
    // Known length: one reservation for all n, records read straight into
    // their indices from the last down.
    if (need > remaining) {
      is.setstate(std::ios::failbit | std::ios::eofbit);
      return is;
    }
    if (!a.Reserve(n)) {
      is.setstate(std::ios::failbit);
      return is;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
      if (!ReadBytes(is, a.data[i].bytes_, sizeof(JNODE))) {
        doc.RemoveAll();
        return is;
      }
    }
    a.count = n;
    return is;
  }
  // Unknown length: grow as records arrive, then restore index order.
  int32_t chunk = thUdaChunk;
  while (a.count < n) {
    const int32_t want = n - a.count < chunk ? n : a.count + chunk;
    if (!a.Reserve(want)) {
      doc.RemoveAll();
      is.setstate(std::ios::failbit);
      return is;
    }
    while (a.count < want) {
      if (!ReadBytes(is, a.data[a.count].bytes_, sizeof(JNODE))) {
        doc.RemoveAll();
        return is;
      }
      ++a.count;
    }
    if (chunk < (1 << 24)) chunk *= 2;
  }
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    const JNODE t = a.data[i];
    a.data[i] = a.data[j];
    a.data[j] = t;
  }
  return is;
}
