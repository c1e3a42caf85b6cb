// Fuzz target: the whole analysis on pages that keep the input order
// rules, so that the bytes steer the layout passes rather than the order
// checks. The bytes are read as a small program:
//   byte 0: option word (low two bits; the high bits as given);
//   then operations, each one byte followed by its arguments:
//     text region (horizontal or vertical), table region, cell, picture
//     region, and a text line of up to 63 characters laid out along the
//     region's direction from a start point, with character size, gap,
//     baseline drift and character codes from the bytes.
// Coordinates are mostly page-sized (16-bit) with an occasional raw 32-bit
// value, so both plausible layouts and extreme ones occur. The checks are
// those of fuzz_understand, plus: every output character is a character of
// the input, in region mode every character of the input but carriage
// returns is in the output, and a second call on the same page gives the
// same output (no state survives a call).
//
// Pointed at time (the environment variable FUZZ_STRUCTURED_MS set to a
// number of milliseconds; unset in the smoke run): six bytes after the
// option word repeat the page's program up to 65536 times (a u16 count
// less one, then the step's x and y as i16), each copy moved by the step,
// so that small inputs make pages of up to 65535 nodes;
// the comparison with the literal forms and the second call are left
// out, and a call slower than the limit prints the page's size and time
// and aborts, so libFuzzer keeps the input. Best run in a build without
// the sanitizers.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "api/O2U.h"
#include "docstruct/docstruct.h"
#include "platform/QPMemory.h"
#include "tree/PassForm.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool More() const { return i_ < n_; }
  uint8_t U8() { return i_ < n_ ? d_[i_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  int32_t I32() {
    uint32_t u = U16();
    u |= static_cast<uint32_t>(U16()) << 16;
    return static_cast<int32_t>(u);
  }
  // A coordinate: mostly 0..65535, sometimes a raw 32-bit value.
  int32_t Coord() {
    const uint8_t sel = U8();
    if (sel >= 0xF0) return I32();
    return static_cast<int32_t>(U16() >> (sel & 3));
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

// Character codes by class: control, white space, digits, Latin, open
// punctuation, close punctuation, Hangul, Hanja, other.
uint16_t Code(Bytes& b) {
  static const uint16_t kCodes[] = {0,      9,      13,     32,     '0',    '7',    'a',
                                    'Z',    '(',    '[',    0x201C, 0x3008, 0xFF08, ')',
                                    '.',    ',',    0x3002, 0xAC00, 0xB098, 0xD7A3, 0x3131,
                                    0x4E00, 0x6F22, 0xF900, 0x3000, 0x00A0, 0xD800, 0xFFFF};
  const uint8_t c = b.U8();
  if (c < 200) return kCodes[c % (sizeof kCodes / sizeof kCodes[0])];
  return b.U16();
}

QP_NODE_T Blank(uint16_t kind) {
  QP_NODE_T n;
  std::memset(&n, 0, sizeof n);
  n.kind = kind;
  return n;
}

int32_t Sat(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

using CharKey = std::tuple<uint16_t, int32_t, int32_t, int32_t, int32_t>;

// Largest page whose literal run is compared with the indexed one.
constexpr size_t kLiteralCheckNodes = 6000;

// The whole analysis through the driver with every search in its literal
// form must give `rc` and, on success, the `count` records at `expected`.
void CheckLiteralForms(std::vector<QP_NODE_T>& nodes, const tagDSREQUEST& req, int32_t rc,
                       const QP_NODE_T* expected, int32_t count) {
  O2U driver;
  driver.literalForms = ds::kLiteralAll;
  int32_t code = DS_OK;
  QP_NODE_T* out = nullptr;
  int32_t outCount = 0;
  if (!driver.GenerateStructDoc(nodes.data(), static_cast<int32_t>(nodes.size()), req.resolution,
                                req.pageHeight, req.pageWidth, req.options) ||
      !driver.ConvertNodeArray(driver.GetFinalUda(), out, outCount))
    code = driver.errorCode;
  if (code != rc) __builtin_trap();
  if (rc == DS_OK &&
      (outCount != count ||
       std::memcmp(out, expected, static_cast<size_t>(count) * sizeof(QP_NODE_T)) != 0))
    __builtin_trap();
  O2U::SafeFreeNodeArray(out);
}

// The request of one call on `nodes` (an A4 page at 300 dpi).
tagDSREQUEST RequestOf(std::vector<QP_NODE_T>& nodes, uint16_t options) {
  tagDSREQUEST req;
  std::memset(&req, 0, sizeof req);
  req.nodes = nodes.data();
  req.nodeCount = static_cast<int32_t>(nodes.size());
  req.resolution = 300;
  req.pageWidth = 2480;
  req.pageHeight = 3508;
  req.options = options;
  return req;
}

// The time limit of a call in milliseconds when pointed at time, else 0.
int32_t TimeLimitMs() {
  static const int32_t limit = [] {
    const char* v = std::getenv("FUZZ_STRUCTURED_MS");
    return v == nullptr ? 0 : std::max(0, std::atoi(v));
  }();
  return limit;
}

QP_RECT_T Moved(QP_RECT_T r, int64_t dx, int64_t dy) {
  return QP_RECT_T{Sat(r.left + dx), Sat(r.top + dy), Sat(r.right + dx), Sat(r.bottom + dy)};
}

// Appends `copies` - 1 more copies of the page's program (the nodes after
// the page node, from the first region on, so that every copy keeps the
// order rules), copy k moved by k steps, while the page stays within
// 65535 nodes.
void Repeat(std::vector<QP_NODE_T>& nodes, int32_t copies, int32_t dx, int32_t dy) {
  size_t first = 1;
  while (first < nodes.size() && nodes[first].kind != NODE_REGION) ++first;
  const std::vector<QP_NODE_T> body(nodes.begin() + static_cast<std::ptrdiff_t>(first), nodes.end());
  if (body.empty()) return;
  for (int32_t k = 1; k < copies && nodes.size() + body.size() <= 65535; ++k) {
    const int64_t mx = static_cast<int64_t>(dx) * k, my = static_cast<int64_t>(dy) * k;
    for (QP_NODE_T n : body) {
      if (n.kind == NODE_REGION) n.u.region.rect = Moved(n.u.region.rect, mx, my);
      if (n.kind == NODE_CELL) n.u.cell.rect = Moved(n.u.cell.rect, mx, my);
      if (n.kind == NODE_CHAR) n.u.chr.rect = Moved(n.u.chr.rect, mx, my);
      nodes.push_back(n);
    }
  }
}

// One timed call of the analysis; aborts when it takes longer than the
// limit.
int TimedCall(std::vector<QP_NODE_T>& nodes, uint16_t options) {
  tagDSREQUEST req = RequestOf(nodes, options);
  const auto t0 = std::chrono::steady_clock::now();
  const int32_t rc = UnderstandDocStruct(&req);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (rc == DS_OK) SafeFreeNodes(req.outNodes);
  if (ms > TimeLimitMs()) {
    std::fprintf(stderr, "slow page: %zu nodes, options %u, result %d, %.1f ms\n", nodes.size(),
                 static_cast<unsigned>(options), rc, ms);
    std::abort();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Bytes b(data, size);
  const uint16_t options = static_cast<uint16_t>(b.U8());
  const bool timed = TimeLimitMs() > 0;
  int32_t copies = 1, stepX = 0, stepY = 0;
  if (timed) {
    copies = 1 + b.U16();
    stepX = static_cast<int16_t>(b.U16());
    stepY = static_cast<int16_t>(b.U16());
  }
  std::vector<QP_NODE_T> nodes;
  nodes.push_back(Blank(NODE_PAGE));
  enum { kNone, kHText, kVText, kTable, kCell, kPicture } current = kNone;
  while (b.More() && nodes.size() < 20000) {
    const uint8_t op = b.U8();
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {  // text region
        QP_NODE_T n = Blank(NODE_REGION);
        n.u.region.rect = QP_RECT_T{b.Coord(), b.Coord(), b.Coord(), b.Coord()};
        const bool vertical = (op & 0x80) != 0;
        n.u.region.regionKind = vertical ? REGION_VTEXT : REGION_HTEXT;
        nodes.push_back(n);
        current = vertical ? kVText : kHText;
        break;
      }
      case 3: {  // table region or cell
        if (current == kTable || current == kCell) {
          QP_NODE_T n = Blank(NODE_CELL);
          n.u.cell.rect = QP_RECT_T{b.Coord(), b.Coord(), b.Coord(), b.Coord()};
          nodes.push_back(n);
          current = kCell;
        } else {
          QP_NODE_T n = Blank(NODE_REGION);
          n.u.region.rect = QP_RECT_T{b.Coord(), b.Coord(), b.Coord(), b.Coord()};
          n.u.region.regionKind = REGION_TABLE;
          nodes.push_back(n);
          current = kTable;
        }
        break;
      }
      case 4: {  // picture region
        QP_NODE_T n = Blank(NODE_REGION);
        n.u.region.rect = QP_RECT_T{b.Coord(), b.Coord(), b.Coord(), b.Coord()};
        n.u.region.regionKind = REGION_PICTURE;
        nodes.push_back(n);
        current = kPicture;
        break;
      }
      default: {  // a line of characters
        if (current == kNone || current == kPicture || current == kTable) break;
        QP_NODE_T line = Blank(NODE_LINE);
        line.u.line.lineInfoB = b.U16();
        nodes.push_back(line);
        const int32_t count = b.U8() & 63;
        int64_t x = b.Coord(), y = b.Coord();
        const int32_t w = static_cast<int32_t>(b.U8()) - 8;
        const int32_t h = static_cast<int32_t>(b.U8()) - 8;
        const int32_t gap = static_cast<int8_t>(b.U8());
        const int32_t drift = static_cast<int8_t>(b.U8()) / 16;
        const bool vertical = current == kVText;
        for (int32_t i = 0; i < count; ++i) {
          QP_NODE_T c = Blank(NODE_CHAR);
          c.u.chr.charCode = Code(b);
          c.u.chr.rect = QP_RECT_T{Sat(x), Sat(y), Sat(x + w), Sat(y + h)};
          c.u.chr.charInfoB = static_cast<uint16_t>(i);
          nodes.push_back(c);
          if (vertical) {
            y += h + gap;
            x += drift;
          } else {
            x += w + gap;
            y += drift;
          }
        }
        break;
      }
    }
  }

  if (timed) {
    Repeat(nodes, copies, stepX, stepY);
    return TimedCall(nodes, options);
  }

  tagDSREQUEST req = RequestOf(nodes, options);
  const int64_t liveBefore = QP_LiveBlocks();
  const int32_t rc = UnderstandDocStruct(&req);
  if (QP_LiveBlocks() != liveBefore) __builtin_trap();
  if (nodes.size() <= kLiteralCheckNodes) {
    CheckLiteralForms(nodes, req, rc, req.outNodes, req.outNodeCount);
    if (QP_LiveBlocks() != liveBefore) __builtin_trap();
  }
  if (rc != DS_OK) {
    if (rc != DS_ERR_NO_MEMORY) __builtin_trap();  // the order rules are kept
    return 0;
  }
  if (req.outNodeCount <= 0 || req.outNodes[0].kind != NODE_PAGE) __builtin_trap();
  std::map<CharKey, int> available;
  int32_t inputChars = 0;
  int32_t outputChars = 0;
  for (const QP_NODE_T& n : nodes) {
    if (n.kind != NODE_CHAR) continue;
    if (n.u.chr.charCode != 13) ++inputChars;
    const uint16_t code = n.u.chr.charCode;
    const QP_RECT_T r = (code == 9 || code == 13 || code == 32) ? QP_RECT_T{0, 0, 0, 0}
                                                                : n.u.chr.rect;
    ++available[CharKey{code, r.left, r.top, r.right, r.bottom}];
  }
  for (int32_t i = 0; i < req.outNodeCount; ++i) {
    const QP_NODE_T& n = req.outNodes[i];
    if (n.kind > NODE_WORD || n.reserved != 0) __builtin_trap();
    if (n.kind == NODE_WORD) {
      const uint32_t c = n.u.word.charCount;
      if (c == 0 || c > static_cast<uint32_t>(req.outNodeCount - i - 1)) __builtin_trap();
    }
    if (n.kind == NODE_CHAR) {
      const QP_RECT_T& r = n.u.chr.rect;
      auto it = available.find(CharKey{n.u.chr.charCode, r.left, r.top, r.right, r.bottom});
      if (it == available.end() || it->second == 0) __builtin_trap();
      --it->second;
      ++outputChars;
    }
  }
  if ((options & OPTION_KEEP_REGIONS) != 0 && outputChars != inputChars) __builtin_trap();
  tagDSREQUEST again = req;
  again.outNodes = nullptr;
  if (UnderstandDocStruct(&again) != DS_OK || again.outNodeCount != req.outNodeCount ||
      std::memcmp(again.outNodes, req.outNodes,
                  static_cast<size_t>(req.outNodeCount) * sizeof(QP_NODE_T)) != 0)
    __builtin_trap();
  SafeFreeNodes(again.outNodes);
  SafeFreeNodes(req.outNodes);
  return 0;
}
