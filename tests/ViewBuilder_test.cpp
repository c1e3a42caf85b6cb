// View building: the output records written for hand-built SLD trees,
// compared byte for byte; words under both rule sets; the character
// classes; the stage driver around it.
#include "restore/ViewBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "platform/QPMemory.h"
#include "restore/KoreanCharClass.h"
#include "restore/Sld2Uda.h"
#include "support/Fixtures.h"
#include "support/RandomDraw.h"
#include "tree/PassForm.h"

namespace {

using dstest::LNode;
using dstest::R;

// An expected output record, written byte by byte at the public offsets.
struct Rec {
  uint8_t b[32] = {};
  explicit Rec(uint16_t kind) { Put(0, kind); }
  template <typename V>
  Rec& Put(size_t offset, V v) {
    std::memcpy(b + offset, &v, sizeof v);
    return *this;
  }
};

Rec Zone(uint16_t zoneKind, QP_RECT_T r) {
  return Rec(NODE_ZONE).Put<uint16_t>(4, zoneKind).Put(8, r);
}
Rec OneColumnZone(uint16_t width) {
  return Rec(NODE_ZONE).Put<uint16_t>(4, ZONE_COLUMNS).Put<uint16_t>(8, 1).Put<uint16_t>(10, width);
}
Rec Region(QP_RECT_T r, uint8_t regionKind) {
  return Rec(NODE_REGION).Put(4, r).Put(20, regionKind);
}

std::string Hex(const uint8_t* b) {
  std::ostringstream s;
  for (int i = 0; i < 32; ++i) {
    if (i > 0 && i % 4 == 0) s << ' ';
    s << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(b[i]);
  }
  return s.str();
}

void ExpectRecords(const UDA& uda, int first, const std::vector<Rec>& want) {
  ASSERT_EQ(uda.GetCount(), first + static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const int at = first + static_cast<int>(i);
    EXPECT_EQ(Hex(uda[at].bytes_), Hex(want[i].b)) << "record " << at;
  }
}

// The records after the page record in a compact form: "Z" zone, "R"
// region, "|" line, "<n>" word of n characters, a character as itself
// ('_' for a space, {XXXX} outside printable ASCII).
std::string Dump(const UDA& uda) {
  std::ostringstream s;
  for (int i = 1; i < uda.GetCount(); ++i) {
    const JNODE& n = uda[i];
    switch (n.kind()) {
      case NODE_ZONE: s << 'Z'; break;
      case NODE_REGION: s << 'R'; break;
      case NODE_LINE: s << '|'; break;
      case NODE_WORD: s << '<' << n.charCount() << '>'; break;
      case NODE_CHAR: {
        const uint16_t c = n.charCode();
        if (c == ' ') {
          s << '_';
        } else if (c > 32 && c < 127) {
          s << static_cast<char>(c);
        } else {
          s << '{' << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << c
            << std::dec << '}';
        }
        break;
      }
      default: s << '?' << n.kind(); break;
    }
  }
  return s.str();
}

// The view of `sld` built with the literal forms `forms`, the
// `failAfter`-th allocation refused (0: none): the stage's code and the
// records written, in hex.
struct FormRun {
  int32_t code = -1;
  int32_t records = 0;
  std::string hex;
};
FormRun RunView(SLD& sld, uint16_t options, uint32_t forms, int32_t failAfter) {
  UDA out;
  Sld2Uda stage;
  stage.options = options;
  stage.literalForms = forms;
  QP_ResetCounters();
  if (failAfter > 0) QP_FailAfter(failAfter, true);
  stage.BuildUda(&sld, &out);
  QP_ClearFailure();
  FormRun run;
  run.code = stage.errorCode;
  run.records = out.GetCount();
  for (int32_t i = 0; i < out.GetCount(); ++i) run.hex += Hex(out[i].bytes_);
  return run;
}

class ViewBuilderTest : public ::testing::Test {
 protected:
  ViewBuilderTest() {
    sld.pageWidth = 2400;
    sld.pageHeight = 3200;
    sld.resolution = 300;
    LNODE root = LNode(LN_ROOT, R(0, 0, 2400, 3200));
    sld.tree.AddRoot(root);
  }

  uint16_t Add(uint16_t parent, LNODE n) { return sld.tree.AddLastBelow(n, parent); }

  // A picture whose rect and input rectangle are both `r`.
  uint16_t AddPicture(uint16_t parent, QP_RECT_T r, uint8_t inHeaderFooter = 0) {
    LNODE p = LNode(LN_PICTURE, r);
    p.setOrigRect(r);
    p.setInHeaderFooter(inHeaderFooter);
    return Add(parent, p);
  }

  // A horizontal line of `text`, characters 8 x 20 at a pitch of 10;
  // spaces and carriage returns have all-zero rectangles, as in the input.
  uint16_t AddLine(uint16_t parent, const std::u16string& text, int32_t x = 100) {
    const uint16_t line = Add(parent, LNode(LN_HLINE, R(x, 10, x + 10 * int32_t(text.size()), 30)));
    for (char16_t c : text) {
      const uint16_t code = static_cast<uint16_t>(c);
      const QP_RECT_T r = (code == ' ' || code == 13) ? R(0, 0, 0, 0) : R(x, 10, x + 8, 30);
      Add(line, dstest::LChar(code, r));
      x += 10;
    }
    return line;
  }

  bool Build(uint16_t options = 0) {
    Sld2Uda stage;
    stage.options = options;
    const bool ok = stage.BuildUda(&sld, &uda);
    errorCode = stage.errorCode;
    return ok;
  }

  SLD sld;
  UDA uda;
  int32_t errorCode = -1;
};

TEST_F(ViewBuilderTest, PageRecordCombinesRootAndPageFields) {
  LNODE root = sld.tree.GetAt(0);
  root.setPageInfo(0xDEADBEEFu);
  root.setPageInfo2(-7);
  sld.tree.SetAt(0, root);
  sld.pageWidth = 70000;  // only the low 16 bits fit the record
  sld.pageHeight = 3200;
  sld.resolution = 600;
  for (int i = 0; i < 3; ++i) uda.Add(JNODE());  // a previous content is dropped

  ASSERT_TRUE(Build());
  EXPECT_EQ(errorCode, 0);
  ExpectRecords(uda, 0,
                {Rec(NODE_PAGE)
                     .Put<uint16_t>(4, 70000 - 65536)
                     .Put<uint16_t>(6, 3200)
                     .Put<uint32_t>(8, 0xDEADBEEFu)
                     .Put<int32_t>(12, -7)
                     .Put<int32_t>(28, 600)});
}

TEST_F(ViewBuilderTest, TitlesAndTextBlocksUseRectOrInputRegionRect) {
  const QP_RECT_T rect = R(10, 20, 300, 60);
  const QP_RECT_T input = R(12, 18, 305, 64);
  struct Case {
    const char* name;
    uint16_t kind;
    uint16_t options;
    std::vector<Rec> want;
  } cases[] = {
      {"horizontal title", LN_HTITLE, 0, {Zone(ZONE_TITLE, rect), Region(rect, REGION_HTEXT)}},
      {"vertical title, regions kept", LN_VTITLE, OPTION_KEEP_REGIONS,
       {Zone(ZONE_TITLE, input), Region(input, REGION_VTEXT)}},
      {"horizontal block", LN_HTEXTBLOCK, 0, {Region(rect, REGION_HTEXT)}},
      {"vertical block, regions kept", LN_VTEXTBLOCK, OPTION_KEEP_REGIONS,
       {Region(input, REGION_VTEXT)}},
      // Korean words change nothing but the words.
      {"horizontal block, Korean words", LN_HTEXTBLOCK, OPTION_KOREAN_WORDS,
       {Region(rect, REGION_HTEXT)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sld.Free();
    LNODE root = LNode(LN_ROOT, R(0, 0, 2400, 3200));
    sld.tree.AddRoot(root);
    LNODE block = LNode(c.kind, rect);
    block.setRegionRect(input);
    block.setFontSize(99);  // block measures are not output
    block.setMark(1);
    Add(0, block);
    ASSERT_TRUE(Build(c.options));
    ExpectRecords(uda, 1, c.want);
  }
}

TEST_F(ViewBuilderTest, ColumnSetZoneSpreadsItsColumnsOverTheExtent) {
  struct Case {
    const char* name;
    uint16_t kind;
    QP_RECT_T rect;
    int columns;
    uint16_t meanColumnSize;
    uint16_t wantGap;
  } cases[] = {
      {"three columns of 100 on 340", LN_HCOLUMNSET, R(10, 0x12345, 350, 900), 3, 100, 20},
      {"one column has no gap", LN_HCOLUMNSET, R(10, 0x12345, 350, 900), 1, 100, 0},
      {"no column has no gap", LN_HCOLUMNSET, R(10, 20, 350, 900), 0, 0, 0},
      {"vertical set spreads over its height", LN_VCOLUMNSET, R(0, 10, 50, 350), 3, 100, 20},
      // (339 - 600) / 2 = -130.5 truncates toward zero to -130.
      {"overfull set truncates toward zero", LN_HCOLUMNSET, R(0, 0, 339, 10), 3, 200,
       static_cast<uint16_t>(-130)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sld.Free();
    LNODE root = LNode(LN_ROOT, R(0, 0, 2400, 3200));
    sld.tree.AddRoot(root);
    const uint16_t article = Add(0, LNode(LN_ARTICLE, c.rect));
    LNODE set = LNode(c.kind, c.rect);
    set.setMeanColumnSize(c.meanColumnSize);
    const uint16_t setId = Add(article, set);
    for (int i = 0; i < c.columns; ++i) Add(setId, LNode(uint16_t(c.kind + 2), R(0, 0, 0, 0)));
    ASSERT_TRUE(Build());
    // The column fields overlay left and the low half of top; the upper
    // half of top, right and bottom stay behind them.
    ExpectRecords(uda, 1,
                  {Rec(NODE_ZONE)
                       .Put<uint16_t>(4, ZONE_COLUMNS)
                       .Put<uint16_t>(8, static_cast<uint16_t>(c.columns))
                       .Put<uint16_t>(10, c.meanColumnSize)
                       .Put<uint16_t>(12, c.wantGap)
                       .Put<uint16_t>(14, static_cast<uint16_t>(uint32_t(c.rect.top) >> 16))
                       .Put<int32_t>(16, c.rect.right)
                       .Put<int32_t>(20, c.rect.bottom)});
  }
}

TEST_F(ViewBuilderTest, LineParagraphCellAndHeaderFooterRecords) {
  const uint16_t header = Add(0, LNode(LN_HEADER, R(0, 0, 2400, 80)));
  const uint16_t headerColumn = Add(header, LNode(LN_HCOLUMN, R(5, 5, 50, 50)));
  Add(headerColumn, LNode(LN_HTEXTBLOCK, R(5, 5, 50, 50)));
  const uint16_t block = Add(0, LNode(LN_HTEXTBLOCK, R(100, 100, 900, 400)));
  LNODE para = LNode(LN_PARAGRAPH, R(100, 100, 900, 400));
  para.setParaType(PARA_FIRST_PART);
  para.setParaAlign(ALIGN_JUSTIFY);
  para.setParaVertical(1);  // not output
  para.setFirstIndent(30);
  para.setLastIndent(44);  // not output
  para.setHeadIndent(7);
  para.setTailIndent(9);
  const uint16_t paraId = Add(block, para);
  LNODE line = dstest::LLine(LN_HLINE, R(100, 100, 900, 130), 920, 160);
  line.setLineInfoB(0x1234);
  line.setLineInfoA(0x5678);
  line.setLineInfoC(0x9ABCDEF0u);
  line.setColumnEnd(1);
  Add(paraId, line);
  // An unknown kind writes nothing but its content is still visited.
  const uint16_t unknown = Add(0, LNode(18, R(1, 1, 2, 2)));
  LNODE table = LNode(LN_TABLE, R(0, 0, 0, 0));
  table.setOrigRect(R(200, 500, 600, 700));
  const uint16_t tableId = Add(unknown, table);
  LNODE cell = LNode(LN_CELL, R(0, 0, 0, 0));
  cell.setOrigRect(R(210, 510, 400, 600));
  Add(tableId, cell);
  Add(0, LNode(LN_FOOTER, R(0, 3100, 2400, 3200)));

  ASSERT_TRUE(Build());
  ExpectRecords(uda, 1,
                {Zone(ZONE_HEADER, R(0, 0, 2400, 80)), Region(R(5, 5, 50, 50), REGION_HTEXT),
                 Region(R(100, 100, 900, 400), REGION_HTEXT),
                 Rec(NODE_PARA)
                     .Put<uint16_t>(4, PARA_FIRST_PART)
                     .Put<uint16_t>(6, ALIGN_JUSTIFY)
                     .Put<uint16_t>(8, 7)
                     .Put<uint16_t>(10, 9)
                     .Put<uint16_t>(12, 30),
                 Rec(NODE_LINE)
                     .Put<uint16_t>(4, 0x1234)
                     .Put<uint16_t>(6, 0x5678)
                     .Put<uint32_t>(8, 0x9ABCDEF0u)
                     .Put<int32_t>(12, 1),
                 Region(R(200, 500, 600, 700), REGION_TABLE),
                 Rec(NODE_CELL).Put(4, R(210, 510, 400, 600)),
                 Zone(ZONE_FOOTER, R(0, 3100, 2400, 3200))});
}

TEST_F(ViewBuilderTest, RulingNeedsAThinLongPicture) {
  struct Case {
    const char* name;
    QP_RECT_T rect;
    int32_t resolution;
    bool want;
  } cases[] = {
      {"2000 x 10 at 300 dpi", R(100, 100, 2100, 110), 300, true},
      {"just under the thickness", R(100, 100, 2100, 131), 300, true},
      {"at the thickness (32 at 300 dpi)", R(100, 100, 2100, 132), 300, false},
      {"vertical rule", R(100, 100, 110, 2100), 300, true},
      {"six times longer than thick", R(0, 0, 60, 10), 300, true},
      {"not quite six times", R(0, 0, 59, 10), 300, false},
      {"thickness scales with resolution", R(0, 0, 2000, 15), 150, true},
      {"at the scaled thickness", R(0, 0, 2000, 16), 150, false},
      {"zero thickness with length", R(100, 100, 2100, 100), 300, true},
      {"no extent at all", R(100, 100, 100, 100), 300, false},
      {"inverted rectangle", R(0, 10, 2000, 5), 300, false},
      {"huge resolution wraps to no threshold", R(0, 0, 2000, 10), 100000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sld.resolution = c.resolution;
    const uint16_t id = AddPicture(0, c.rect);
    ViewBuilder builder(&sld, &uda, 0);
    EXPECT_EQ(builder.IsRulings(id), c.want);
  }
  ViewBuilder builder(&sld, &uda, 0);
  sld.resolution = 300;
  EXPECT_FALSE(builder.IsRulings(ds::kNoNode));
  EXPECT_FALSE(builder.IsRulings(Add(0, LNode(LN_HTEXTBLOCK, R(100, 100, 2100, 110)))));
}

TEST_F(ViewBuilderTest, PictureOpensAZoneOnlyUnderArticleOrRoot) {
  const QP_RECT_T thin = R(100, 100, 2100, 110);
  const QP_RECT_T thick = R(100, 100, 2100, 140);
  struct Case {
    const char* name;
    uint16_t parentKind;
    QP_RECT_T rect;
    uint8_t inHeaderFooter;
    std::vector<Rec> want;
  } cases[] = {
      {"rule under an article", LN_ARTICLE, thin, 0,
       {Zone(ZONE_RULING, thin), Region(thin, REGION_PICTURE)}},
      {"40 pixels thick under an article", LN_ARTICLE, thick, 0,
       {OneColumnZone(2000), Region(thick, REGION_PICTURE)}},
      {"picture under the root", LN_ROOT, thick, 0,
       {OneColumnZone(2000), Region(thick, REGION_PICTURE)}},
      {"rule inside a column", LN_HCOLUMN, thin, 0, {Region(thin, REGION_PICTURE)}},
      {"picture inside a column", LN_HCOLUMN, thick, 0, {Region(thick, REGION_PICTURE)}},
      {"header or footer picture", LN_ROOT, thick, 1, {Region(thick, REGION_PICTURE)}},
      {"header or footer rule", LN_ROOT, thin, 1,
       {Zone(ZONE_RULING, thin), Region(thin, REGION_PICTURE)}},
      {"shifted into the page before output", LN_ROOT, R(-15, 100, 85, 400), 0,
       {OneColumnZone(100), Region(R(0, 100, 100, 400), REGION_PICTURE)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sld.Free();
    sld.pageWidth = 2400;
    sld.pageHeight = 3200;
    sld.resolution = 300;
    LNODE root = LNode(LN_ROOT, R(0, 0, 2400, 3200));
    sld.tree.AddRoot(root);
    const uint16_t parent = c.parentKind == LN_ROOT ? 0 : Add(0, LNode(c.parentKind, c.rect));
    AddPicture(parent, c.rect, c.inHeaderFooter);
    ASSERT_TRUE(Build());
    ExpectRecords(uda, 1, c.want);
  }
}

TEST_F(ViewBuilderTest, TableOpensAZoneUnderTheRootAndKeepsItsInputRect) {
  // The table's rectangle reaches past the page: tables are not moved.
  LNODE table = LNode(LN_TABLE, R(0, 0, 10, 10));
  table.setOrigRect(R(-5, 200, 1300, 600));
  const uint16_t freeTable = Add(0, table);
  LNODE cell = LNode(LN_CELL, R(0, 0, 0, 0));
  cell.setOrigRect(R(0, 210, 600, 400));
  const uint16_t cellId = Add(freeTable, cell);
  AddLine(cellId, u"a");
  const uint16_t column = Add(0, LNode(LN_HCOLUMN, R(0, 0, 0, 0)));
  table.setOrigRect(R(10, 700, 500, 900));
  Add(column, table);

  ASSERT_TRUE(Build());
  ExpectRecords(uda, 1,
                {OneColumnZone(1305), Region(R(-5, 200, 1300, 600), REGION_TABLE),
                 Rec(NODE_CELL).Put(4, R(0, 210, 600, 400)), Rec(NODE_LINE),
                 Rec(NODE_WORD).Put<uint32_t>(4, 1).Put(8, R(100, 10, 108, 30)),
                 Rec(NODE_CHAR).Put<uint16_t>(4, 'a').Put(8, R(100, 10, 108, 30)),
                 Region(R(10, 700, 500, 900), REGION_TABLE)});
}

TEST(AdjustJPictRect, ShiftsIntoThePageWithoutShrinking) {
  SLD sld;
  sld.pageWidth = 1200;
  sld.pageHeight = 1600;
  struct Case {
    const char* name;
    QP_RECT_T in;
    QP_RECT_T want;
  } cases[] = {
      {"inside", R(10, 10, 100, 100), R(10, 10, 100, 100)},
      {"left of the page", R(-15, 5, 85, 50), R(0, 5, 100, 50)},
      {"right of the page", R(1105, 5, 1205, 50), R(1099, 5, 1199, 50)},
      {"right edge on the page edge", R(1100, 5, 1200, 50), R(1100, 5, 1200, 50)},
      {"above the page", R(5, -20, 50, 80), R(5, 0, 50, 100)},
      {"below the page", R(5, 1550, 50, 1650), R(5, 1499, 50, 1599)},
      {"wider than the page", R(-10, 0, 1300, 10), R(-111, 0, 1199, 10)},
      {"extreme coordinates wrap", R(INT32_MIN, 0, INT32_MAX, 10), R(0, 0, -1, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QP_RECT_T r = c.in;
    AdjustJPictRect(&sld, &r);
    EXPECT_EQ(dstest::ToString(r), dstest::ToString(c.want));
  }
}

TEST_F(ViewBuilderTest, WordsPrecedeTheirCharacters) {
  const uint16_t block = Add(0, LNode(LN_HTEXTBLOCK, R(100, 10, 150, 30)));
  AddLine(block, u"ab cd");
  ASSERT_TRUE(Build());
  const Rec a = Rec(NODE_CHAR).Put<uint16_t>(4, 'a').Put(8, R(100, 10, 108, 30));
  const Rec b = Rec(NODE_CHAR).Put<uint16_t>(4, 'b').Put(8, R(110, 10, 118, 30));
  const Rec space = Rec(NODE_CHAR).Put<uint16_t>(4, ' ');
  const Rec c = Rec(NODE_CHAR).Put<uint16_t>(4, 'c').Put(8, R(130, 10, 138, 30));
  const Rec d = Rec(NODE_CHAR).Put<uint16_t>(4, 'd').Put(8, R(140, 10, 148, 30));
  ExpectRecords(uda, 1,
                {Region(R(100, 10, 150, 30), REGION_HTEXT), Rec(NODE_LINE),
                 Rec(NODE_WORD).Put<uint32_t>(4, 2).Put(8, R(100, 10, 118, 30)), a, b, space,
                 Rec(NODE_WORD).Put<uint32_t>(4, 2).Put(8, R(130, 10, 148, 30)), c, d});
}

TEST_F(ViewBuilderTest, CharacterRecordKeepsInputRectAndAttribute) {
  const uint16_t line = Add(0, LNode(LN_HLINE, R(0, 0, 0, 0)));
  LNODE ch = dstest::LChar(',', R(500, 500, 510, 520));  // straightened rect, not output
  ch.setCharOrigRect(R(501, 498, 511, 519));
  ch.setCharInfoB(0xBEEF);
  ch.setCharInfoA(0x11223344u);  // input only
  Add(line, ch);
  ASSERT_TRUE(Build());
  ExpectRecords(uda, 1,
                {Rec(NODE_LINE), Rec(NODE_CHAR)
                                     .Put<uint16_t>(4, ',')
                                     .Put(8, R(501, 498, 511, 519))
                                     .Put<uint16_t>(24, 0xBEEF)});
}

TEST_F(ViewBuilderTest, WordRules) {
  struct Case {
    const char* name;
    uint16_t options;
    std::vector<std::u16string> lines;
    std::string want;
  } cases[] = {
      {"letters and digits, punctuation alone", 0, {u"Ab1, cd"}, "|<3>Ab1,_<2>cd"},
      {"full-width letters and digits", 0, {u"\uFF21\uFF10 \uFF41"},
       "|<2>{FF21}{FF10}_<1>{FF41}"},
      {"accented letter is no letter", 0, {u"a\u00E9b"}, "|<1>a{00E9}<1>b"},
      {"carriage return: no record, the word goes on", 0, {u"ab\rcd e"}, "|<2>abcd_<1>e"},
      {"a word ends with its line", 0, {u"ab", u"cd"}, "|<2>ab|<2>cd"},
      {"Hangul rules are off by default", 0, {u"\uAC00,"}, "|{AC00},"},
      {"Hangul: trailing comma joins the word", OPTION_KOREAN_WORDS, {u"\uAC00, \uAC01"},
       "|<2>{AC00},_<1>{AC01}"},
      {"Hangul: an opening mark starts a word", OPTION_KOREAN_WORDS, {u"\uAC00(\uAC01"},
       "|<1>{AC00}<2>({AC01}"},
      {"Hangul: two opening marks", OPTION_KOREAN_WORDS, {u"(("}, "|<1>(<1>("},
      {"Hangul: tildes start and continue words", OPTION_KOREAN_WORDS,
       {u"~\uAC00\u223C\uFF5E\u4E00"}, "|<5>~{AC00}{223C}{FF5E}{4E00}"},
      {"Hangul: a letter word keeps its comma", OPTION_KOREAN_WORDS, {u"ab,c"}, "|<3>ab,<1>c"},
      {"Hangul: carriage return ends the scan only", OPTION_KOREAN_WORDS, {u"\uAC00\r\uAC01 a"},
       "|<1>{AC00}{AC01}_<1>a"},
      {"Hangul: a lone mark is no word", OPTION_KOREAN_WORDS, {u"\uAC00 . \uAC01"},
       "|<1>{AC00}_._<1>{AC01}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sld.Free();
    LNODE root = LNode(LN_ROOT, R(0, 0, 2400, 3200));
    sld.tree.AddRoot(root);
    const uint16_t column = Add(0, LNode(LN_HCOLUMN, R(0, 0, 0, 0)));
    for (const std::u16string& text : c.lines) AddLine(column, text);
    ASSERT_TRUE(Build(c.options));
    EXPECT_EQ(Dump(uda), c.want);
  }
}

TEST_F(ViewBuilderTest, KoreanWordRectUnitesItsCharacters) {
  const uint16_t line = Add(0, LNode(LN_HLINE, R(0, 0, 0, 0)));
  Add(line, dstest::LChar(0xAC00, R(100, 10, 130, 40)));
  Add(line, dstest::LChar(',', R(132, 35, 136, 44)));
  Add(line, dstest::LChar(' ', R(0, 0, 0, 0)));
  ASSERT_TRUE(Build(OPTION_KOREAN_WORDS));
  ASSERT_EQ(uda.GetCount(), 6);
  EXPECT_EQ(Hex(uda[2].bytes_),
            Hex(Rec(NODE_WORD).Put<uint32_t>(4, 2).Put(8, R(100, 10, 136, 44)).b));
}

// Characters without width or height take no part in their word's
// rectangle, wherever they stand; a word of such characters only has the
// all-zero rectangle, not the first character's.
TEST_F(ViewBuilderTest, WordRectIgnoresEmptyCharacterRects) {
  struct Case {
    const char* name;
    std::vector<QP_RECT_T> chars;  // of the letters a, b, c, ...
    QP_RECT_T want;
  } cases[] = {
      {"first empty", {R(100, 10, 100, 30), R(110, 10, 118, 30), R(120, 12, 128, 33)},
       R(110, 10, 128, 33)},
      {"middle empty", {R(100, 10, 108, 30), R(5, 5, 5, 5), R(120, 12, 128, 33)},
       R(100, 10, 128, 33)},
      {"last empty", {R(100, 10, 108, 30), R(110, 8, 118, 30), R(900, 1, 950, 1)},
       R(100, 8, 118, 30)},
      {"one empty character", {R(100, 10, 100, 30)}, R(0, 0, 0, 0)},
      {"all empty", {R(100, 10, 90, 30), R(110, 40, 118, 30)}, R(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sld.Free();
    LNODE root = LNode(LN_ROOT, R(0, 0, 2400, 3200));
    sld.tree.AddRoot(root);
    const uint16_t line = Add(0, LNode(LN_HLINE, R(0, 0, 0, 0)));
    uint16_t code = 'a';
    for (const QP_RECT_T& r : c.chars) Add(line, dstest::LChar(code++, r));
    ASSERT_TRUE(Build());
    ASSERT_GE(uda.GetCount(), 3);
    EXPECT_EQ(Hex(uda[2].bytes_),
              Hex(Rec(NODE_WORD)
                      .Put<uint32_t>(4, static_cast<uint32_t>(c.chars.size()))
                      .Put(8, c.want)
                      .b));
  }
}

TEST_F(ViewBuilderTest, LackOfMemoryStopsTheWalkWithCode2) {
  // More than 1024 records, so the array grows during the walk.
  const uint16_t column = Add(0, LNode(LN_HCOLUMN, R(0, 0, 0, 0)));
  std::u16string text;
  for (int i = 0; i < 400; ++i) text += u"ab ";
  AddLine(column, text);
  AddPicture(0, R(10, 10, 20, 2000));

  const int failing = dstest::SweepAllocationFailures([&] {
    UDA out;
    Sld2Uda stage;
    const bool ok = stage.BuildUda(&sld, &out);
    EXPECT_EQ(ok, stage.errorCode == 0);
    return stage.errorCode;
  });
  EXPECT_EQ(failing, 2);  // the first block and the growth

  // Failing the growth keeps the records written so far.
  Sld2Uda stage;
  QP_ResetCounters();
  QP_FailAfter(2, true);
  const bool ok = stage.BuildUda(&sld, &uda);
  QP_ClearFailure();
  EXPECT_FALSE(ok);
  EXPECT_EQ(stage.errorCode, 2);
  EXPECT_EQ(uda.GetCount(), 1024);
}

// The builder's own loop over a line's characters and the tree walk's
// visit of each of them give the same records, also on trees whose lines
// hold more than leaf characters, and stop at the same record when the
// array cannot grow in the middle of a line.
TEST_F(ViewBuilderTest, OwnCharacterLoopAndTreeWalkAgree) {
  const uint16_t column = Add(0, LNode(LN_HCOLUMN, R(0, 0, 0, 0)));
  std::u16string text;
  for (int i = 0; i < 400; ++i) text += u"ab ";
  AddLine(column, text);                     // grows the array in the middle of the line
  const uint16_t odd = AddLine(column, u"x y");
  const uint16_t parent = sld.tree.GetFirstChildId(odd);
  Add(parent, dstest::LChar('z', R(1, 2, 3, 4)));  // a character below a character
  AddPicture(odd, R(10, 10, 20, 2000));            // a picture inside a line
  AddLine(column, u"\uAC00, \uAC01(\uAC02");

  for (const uint16_t options : {uint16_t{0}, uint16_t{OPTION_KOREAN_WORDS}}) {
    for (const int32_t failAfter : {0, 2}) {
      SCOPED_TRACE(testing::Message() << "options " << options << " failing allocation " << failAfter);
      const FormRun walk = RunView(sld, options, ds::kLiteralOutputWalk, failAfter);
      const FormRun own = RunView(sld, options, 0, failAfter);
      EXPECT_EQ(own.code, walk.code);
      EXPECT_EQ(walk.code, failAfter > 0 ? 2 : 0);
      EXPECT_EQ(own.hex, walk.hex);
    }
  }
}

TEST_F(ViewBuilderTest, TreeWithoutRootGivesNoView) {
  sld.Free();
  sld.pageWidth = 100;
  Sld2Uda stage;
  EXPECT_FALSE(stage.BuildUda(&sld, &uda));
  EXPECT_EQ(stage.errorCode, 0);
  EXPECT_EQ(uda.GetCount(), 1);  // the page record was written first

  // As a stage run it is a failure with a nonzero code.
  Sld2Uda whole;
  EXPECT_FALSE(whole.RestoreLayout(&sld, &uda));
  EXPECT_EQ(whole.errorCode, 2);
}

TEST_F(ViewBuilderTest, RestoreLayoutReplacesTheArrayWithTheView) {
  for (int i = 0; i < 5; ++i) uda.Add(JNODE());
  AddPicture(0, R(100, 100, 2100, 110));
  Sld2Uda stage;
  ASSERT_TRUE(stage.RestoreLayout(&sld, &uda));
  EXPECT_EQ(stage.errorCode, 0);
  EXPECT_EQ(Dump(uda), "ZR");
  EXPECT_EQ(uda[0].kind(), NODE_PAGE);
}

TEST(KoreanCharClass, ClassBoundaries) {
  struct Case {
    uint32_t c;
    bool numberLetter, hangul, hanja, wordStart, openPunc, wordBreak;
  } cases[] = {
      {0x0000, false, false, false, false, false, true},
      {0x0020, false, false, false, false, false, true},
      {0x002F, false, false, false, false, false, true},
      {0x0030, true, false, false, true, false, false},
      {0x0039, true, false, false, true, false, false},
      {0x003A, false, false, false, false, false, true},
      {0x0040, false, false, false, false, false, true},
      {0x0041, true, false, false, true, false, false},
      {0x005A, true, false, false, true, false, false},
      {0x005B, false, false, false, false, false, true},
      {0x0060, false, false, false, false, false, true},
      {0x0061, true, false, false, true, false, false},
      {0x007A, true, false, false, true, false, false},
      {0x007B, false, false, false, false, false, true},
      {0x007E, false, false, false, true, false, false},
      {0x00E9, false, false, false, false, false, true},
      {0xFF0F, false, false, false, false, false, true},
      {0xFF10, true, false, false, true, false, false},
      {0xFF19, true, false, false, true, false, false},
      {0xFF1A, false, false, false, false, false, true},
      {0xFF21, true, false, false, true, false, false},
      {0xFF3A, true, false, false, true, false, false},
      {0xFF41, true, false, false, true, false, false},
      {0xFF5A, true, false, false, true, false, false},
      {0xFF5B, false, false, false, false, false, true},
      {0xFF5E, false, false, false, true, false, false},
      {0x223C, false, false, false, true, false, false},
      {0xABFF, false, false, false, false, false, true},
      {0xAC00, false, true, false, true, false, false},
      {0xD7A3, false, true, false, true, false, false},
      {0xD7A4, false, false, false, false, false, true},
      {0x4DFF, false, false, false, false, false, true},
      {0x4E00, false, false, true, true, false, false},
      {0x9FA5, false, false, true, true, false, false},
      {0x9FA6, false, false, false, false, false, true},
      {0x1AC00, false, true, false, true, false, false},  // read as 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    const wchar_t w = static_cast<wchar_t>(c.c);
    EXPECT_EQ(IsNumberLetter(w), c.numberLetter);
    EXPECT_EQ(IsHangul(w), c.hangul);
    EXPECT_EQ(IsHanja(w), c.hanja);
    EXPECT_EQ(IsHangulWordStart(w), c.wordStart);
    EXPECT_EQ(IsOpenPunc(w), c.openPunc);
    EXPECT_EQ(IsHangulWordBreak(w), c.wordBreak);
  }
  const uint16_t open[] = {0x0028, 0x0022, 0x0027, 0x300C, 0x300A, 0x300E, 0x2018,
                           0x201C, 0x3010, 0xFF08, 0xFF02, 0xFF07, 0xFF1C, 0xFF3B};
  for (uint16_t c : open) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(IsOpenPunc(static_cast<wchar_t>(c)));
    EXPECT_TRUE(IsHangulWordBreak(static_cast<wchar_t>(c)));
  }
  int opening = 0;
  for (uint32_t c = 0; c <= 0xFFFF; ++c) opening += IsOpenPunc(static_cast<wchar_t>(c)) ? 1 : 0;
  EXPECT_EQ(opening, 14);  // fourteen distinct marks
}

TEST_F(ViewBuilderTest, ConcreteCharactersSkipBlankOnes) {
  const uint16_t line = AddLine(0, u" ab ");
  EXPECT_EQ(FindFirstConcreteChar(&sld.tree, line), sld.tree.GetNextId(sld.tree.GetFirstChildId(line)));
  EXPECT_EQ(FindLastConcreteChar(&sld.tree, line), sld.tree.GetPrevId(sld.tree.GetLastChildId(line)));
  const uint16_t blank = AddLine(0, u"  \r");
  EXPECT_EQ(FindFirstConcreteChar(&sld.tree, blank), ds::kNoNode);
  EXPECT_EQ(FindLastConcreteChar(&sld.tree, blank), ds::kNoNode);
}

// The one-pass loop over a line's characters against the tree walk's
// visit of each character, on random trees: lines of every character class
// (letters, digits, full-width forms, Hangul, Hanja, tildes, opening marks,
// spaces, carriage returns, other punctuation), empty and extreme
// rectangles, lines that hold more than leaf characters, characters after
// a line outside any line (the word state carries over to them), and an
// array that runs out of room in the middle of a line; both rule sets,
// with and without the room made up front, and with an allocation refused.
TEST(ViewBuilderForms, OnePassLinesGiveTheTreeWalksRecords) {
  constexpr uint16_t kCodes[] = {'a',    'Z',    '0',    '9',    '/',    '.',    ',',    ' ',
                                 13,     '~',    0xFF10, 0xFF21, 0xFF5A, 0xFF5E, 0x223C, 0xAC00,
                                 0xD7A3, 0x4E00, 0x9FA5, '(',    '"',    '\'',   0x300C, 0x300A,
                                 0x2018, 0x3010, 0xFF08, 0xFF1C, 0xFF3B, 0x3002, 0x0080, 0};
  constexpr int32_t kCodeCount = static_cast<int32_t>(sizeof kCodes / sizeof kCodes[0]);
  constexpr uint16_t kOptions[] = {0, OPTION_KOREAN_WORDS, OPTION_KOREAN_WORDS | OPTION_KEEP_REGIONS};
  dstest::RandomDraw draw(20261225);
  int32_t grownInALine = 0;
  for (int trial = 0; trial < 900; ++trial) {
    SLD sld;
    sld.pageWidth = 2400;
    sld.pageHeight = 3200;
    sld.resolution = 300;
    LTree& t = sld.tree;
    auto add = [&t](LNODE n, uint16_t parent) { return t.AddLastBelow(n, parent); };
    LNODE root = LNode(LN_ROOT, R(0, 0, 2400, 3200));
    t.AddRoot(root);
    const int32_t lines = draw.OneIn(8) ? draw.Int(30, 60) : draw.Int(1, 8);
    uint16_t block = ds::kNoNode;
    for (int32_t l = 0; l < lines; ++l) {
      if (block == ds::kNoNode || draw.OneIn(4)) {
        block = add(LNode(draw.OneIn(2) ? LN_HTEXTBLOCK : LN_VTEXTBLOCK, R(0, 0, 900, 900)), 0);
      }
      const uint16_t line = add(LNode(draw.OneIn(3) ? LN_VLINE : LN_HLINE, R(0, 0, 900, 30)), block);
      const int32_t chars = draw.Int(0, 40);
      for (int32_t i = 0; i < chars; ++i) {
        const uint16_t code = kCodes[draw.Int(0, kCodeCount - 1)];
        QP_RECT_T r = draw.OneIn(5) ? draw.OddRect(true) : R(10 * i, 0, 10 * i + draw.Int(0, 9), draw.Int(0, 30));
        LNODE c = dstest::LChar(code, r);
        c.setCharInfoB(static_cast<uint16_t>(draw.Int(0, 65535)));
        const uint16_t id = add(c, line);
        if (draw.OneIn(60)) add(dstest::LChar('q', R(1, 2, 3, 4)), id);
        if (draw.OneIn(150)) add(LNode(LN_PICTURE, R(0, 0, 5, 5)), line);
      }
      if (draw.OneIn(6)) add(dstest::LChar(kCodes[draw.Int(0, kCodeCount - 1)], R(1, 1, 5, 5)), block);
    }
    const uint16_t options = kOptions[draw.Int(0, 2)];
    const uint32_t growth = draw.OneIn(2) ? uint32_t{ds::kLiteralTreeGrowth} : 0u;
    const int32_t failAfter = draw.OneIn(4) ? draw.Int(1, 3) : 0;
    SCOPED_TRACE(testing::Message() << "trial " << trial << " options " << options << " growth " << growth
                                    << " failing allocation " << failAfter);
    const FormRun walk = RunView(sld, options, growth | ds::kLiteralOutputWalk, failAfter);
    const FormRun own = RunView(sld, options, growth, failAfter);
    ASSERT_EQ(own.code, walk.code);
    ASSERT_EQ(own.hex, walk.hex);
    if (growth != 0 && own.records > 1024) ++grownInALine;
  }
  EXPECT_GT(grownInALine, 0);  // the array did grow during some walks
}

}  // namespace
