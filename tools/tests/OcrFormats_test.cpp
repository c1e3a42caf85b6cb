// The OCR formats: engine output read into page descriptions, the
// analysed structure written as ALTO, PAGE and hOCR, and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "InputReader.h"
#include "OcrFormats.h"
#include "SamplePage.h"
#include "Structure.h"
#include "StructureWriters.h"
#include "ToolTestSupport.h"
#include "Utf8.h"

namespace dstool {
namespace {

using dstooltest::DataFile;
using dstooltest::ReadBytes;

// Reads through the same ReadPageInput that the refusal cases below call directly. A failure is
// recorded but does not end the test, so the caller goes on with whatever the reader left in
// `page`; callers that index nodes or warnings need the read to have succeeded. With the default
// overrides, size and resolution depend on the input alone.
PageDescription Read(const std::string& bytes, InputFormat format = InputFormat::kAuto,
                     const PageOverrides& o = {}) {
  PageDescription page;
  std::string error;
  EXPECT_TRUE(ReadPageInput(bytes, format, o, page, error)) << error;
  return page;
}

// Texts of the page's characters other than spaces, in order.
std::vector<std::string> VisibleTexts(const PageDescription& page) {
  std::vector<std::string> t;
  for (const InputNode& n : page.nodes) {
    if (n.kind == NODE_CHAR && n.text != " ") t.push_back(n.text);
  }
  return t;
}

// Every character element of an engine file, in document order.
std::vector<std::string> EngineTexts(const std::string& bytes, bool alto) {
  // Parses the file with pugixml directly rather than through the project's readers, so the list
  // is an independent reference for what VisibleTexts should give.
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(bytes.c_str()));
  std::vector<std::string> t;
  if (alto) {
    // ALTO elements live in a namespace, and local-name() matches String whatever prefix it
    // carries.
    for (const pugi::xpath_node& s : doc.select_nodes("//*[local-name()='String']")) {
      std::basic_string<char32_t> scalars;
      SplitScalars(s.node().attribute("CONTENT").value(), scalars);
      // One String holds a whole word, while the page has a node for each character, so CONTENT is
      // cut into scalars: "ab" gives "a" and "b". Spaces are skipped because VisibleTexts leaves
      // them out as well.
      for (char32_t c : scalars) {
        if (c == ' ') continue;
        std::string u;
        AppendUtf8(u, c);
        t.push_back(u);
      }
    }
  } else {
    for (const pugi::xpath_node& c : doc.select_nodes("//*[@class='ocrx_cinfo']")) {
      std::string text = c.node().text().get();
      // An element with empty or blank text yields npos here and adds nothing; the same test
      // guards the substr below, whose start would otherwise be out of range.
      if (text.find_first_not_of(" \t\n") != std::string::npos) {
        // Only the outer white space is trimmed. The element's remaining text stays one entry even
        // if it holds several scalars, unlike the ALTO branch, which splits.
        t.push_back(text.substr(text.find_first_not_of(" \t\n"),
                                text.find_last_not_of(" \t\n") - text.find_first_not_of(" \t\n") + 1));
      }
    }
  }
  return t;
}

TEST(OcrReaders, EveryCharacterOfEngineOutputReachesThePage) {
  struct Case {
    const char* file;
    bool alto;
    InputFormat detected;
    // Zero is stricter than a minimum: the check after the loop then demands that no region at all
    // is vertical. The value 5 accepts five or more.
    size_t vertical;  // regions read as vertical text, at least
    int32_t width, height, resolution;
  } cases[] = {
      {"p04_en_letter.hocr", false, InputFormat::kHocr, 0, 2480, 3508, 300},
      {"p04_en_letter.xml", true, InputFormat::kAlto, 0, 2480, 3508, 300},
      {"p10_ko_news2x2.hocr", false, InputFormat::kHocr, 0, 1654, 2339, 200},
      {"p14_ko_vert_news.hocr", false, InputFormat::kHocr, 5, 2480, 3508, 300},
      {"p14_ko_vert_news.xml", true, InputFormat::kAlto, 5, 2480, 3508, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = ReadBytes(DataFile(c.file));
    EXPECT_EQ(DetectInputFormat(bytes), c.detected);
    const PageDescription page = Read(bytes);
    EXPECT_EQ(page.width, c.width);
    EXPECT_EQ(page.height, c.height);
    // No override is given, so the resolution comes from the file or from the reader's default.
    // For p04_en_letter.xml the 300 is that default, as the "assuming 300 dpi" warning in the next
    // test shows.
    EXPECT_EQ(page.resolution, c.resolution);
    // The vectors are compared element by element, so a lost, doubled or reordered character
    // fails, not just a wrong count.
    EXPECT_EQ(VisibleTexts(page), EngineTexts(bytes, c.alto));
    size_t vertical = 0;
    for (const InputNode& n : page.nodes) {
      if (n.kind != NODE_CHAR) continue;
      // Space nodes are exempt: neither a box nor a confidence is demanded of them.
      if (n.text != " ") {
        EXPECT_FALSE(n.rect.IsEmpty()) << n.text;  // degenerate engine boxes were replaced
        EXPECT_TRUE(n.confidence.has_value());
      }
    }
    // The comparison gives a bool that adds 0 or 1, so this counts the vertical text regions.
    for (const InputNode& n : page.nodes) vertical += n.kind == NODE_REGION && n.regionKind == REGION_VTEXT;
    EXPECT_GE(vertical, c.vertical);
    if (c.vertical == 0) {
      EXPECT_EQ(vertical, 0u);
    }
    // Reading well is not enough: the nodes must also form a page that the analysis accepts.
    const AnalyzedPage a = AnalyzePage(page, c.file, 0);
    EXPECT_EQ(a.result.status, DS_OK);
  }
}

TEST(OcrReaders, WarnAboutEstimatedBoxesAndAssumedResolution) {
  const PageDescription hocr = Read(ReadBytes(DataFile("p14_ko_vert_news.hocr")));
  // ASSERT stops the test here, because the next line indexes the list and would run past its end
  // if there were no warning.
  ASSERT_EQ(hocr.warnings.size(), 1u);
  EXPECT_NE(hocr.warnings[0].find("character boxes were estimated"), std::string::npos);
  const PageDescription alto = Read(ReadBytes(DataFile("p04_en_letter.xml")));
  ASSERT_EQ(alto.warnings.size(), 2u);
  EXPECT_NE(alto.warnings[0].find("assuming 300 dpi"), std::string::npos);
  // Both numbers matter: 1419 of 1419 says that no character of this file had a box of its own.
  EXPECT_NE(alto.warnings[1].find("1419 of 1419 character boxes were estimated by splitting their "
                                  "word's box evenly (strings without Glyph elements)"),
            std::string::npos);
  // A vertical line's string is split down its height, a horizontal one across its width.
  const PageDescription vert = Read(ReadBytes(DataFile("p14_ko_vert_news.xml")));
  bool sawVerticalSplit = false;
  // Writing the bound as i + 1 < size keeps it right for an empty page, where size() - 1 would
  // wrap round to a huge unsigned value.
  for (size_t i = 0; i + 1 < vert.nodes.size(); ++i) {
    const InputNode& a = vert.nodes[i];
    const InputNode& b = vert.nodes[i + 1];
    // Two neighbouring characters with the same left and right edges, the first ending where the
    // second starts, can only come from cutting down the height. A cut across the width would give
    // equal tops and bottoms instead. One such pair is enough for the test.
    if (a.kind == NODE_CHAR && b.kind == NODE_CHAR && a.text != " " && b.text != " " &&
        a.rect.left == b.rect.left && a.rect.right == b.rect.right && a.rect.bottom == b.rect.top) {
      sawVerticalSplit = true;
    }
  }
  EXPECT_TRUE(sawVerticalSplit);
}

// A page, its analysis written in each OCR format and read back.
struct Written {
  std::string alto, page, hocr;
};

// All three texts come from the same analysis, so differences found after reading them back belong
// to a writer or a reader, not to the analysis.
Written WriteAll(const AnalyzedPage& a) {
  std::ostringstream alto, page, hocr;
  WriteAlto(alto, a);
  WritePageXml(page, a);
  WriteHocr(hocr, a);
  return {alto.str(), page.str(), hocr.str()};
}

TEST(OcrWriters, WrittenFormatsAreWellFormedHoldEveryCharacterOnceAndReadBackAlike) {
  std::vector<std::pair<std::string, PageDescription>> pages;
  pages.emplace_back("sample", SamplePage());
  pages.emplace_back("p04 hocr", Read(ReadBytes(DataFile("p04_en_letter.hocr"))));
  pages.emplace_back("p14 hocr", Read(ReadBytes(DataFile("p14_ko_vert_news.hocr"))));
  for (auto& [name, page] : pages) {
    SCOPED_TRACE(name);
    const AnalyzedPage a = AnalyzePage(page, name, 0);
    // A failed ASSERT leaves the whole test function, so the pages after this one are not tried.
    ASSERT_EQ(a.result.status, DS_OK);
    std::vector<std::string> outChars;
    // The kind is taken from the analysis result and the text from the structure at the same
    // index, so the two node arrays must run in parallel. The texts gathered here are the
    // reference for all three formats.
    for (size_t r = 0; r < a.result.nodes.size(); ++r) {
      if (a.result.nodes[r].kind == NODE_CHAR && a.structure.nodes[r].text != " ") {
        outChars.push_back(a.structure.nodes[r].text);
      }
    }
    // The table below keeps pointers into `w`, so `w` has to outlive the loop over the formats.
    const Written w = WriteAll(a);
    struct Format {
      const char* name;
      const std::string* text;
      const char* glyphs;  // XPath of the character elements
      InputFormat format;
    } formats[] = {
        {"alto", &w.alto, "//*[local-name()='Glyph']", InputFormat::kAlto},
        {"page", &w.page, "//*[local-name()='Glyph']", InputFormat::kPageXml},
        {"hocr", &w.hocr, "//*[@class='ocrx_cinfo']", InputFormat::kHocr},
    };
    std::vector<PageDescription> back;
    for (const Format& f : formats) {
      SCOPED_TRACE(f.name);
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(f.text->c_str())) << "not well-formed";
      // One element for each non-space character: a character written twice, or a space written as
      // a glyph, makes the count too high.
      EXPECT_EQ(doc.select_nodes(f.glyphs).size(), outChars.size());
      EXPECT_EQ(DetectInputFormat(*f.text), f.format);
      // The page's own resolution is handed to each reader, so the comparison does not depend on
      // whether a format carries one or on a default. Width and height stay unset and must come
      // from the written file.
      back.push_back(Read(*f.text, InputFormat::kAuto, PageOverrides{page.resolution, {}, {}}));
      std::vector<std::string> read = VisibleTexts(back.back());
      std::vector<std::string> expected = outChars;
      // Sorting both sides ignores order but still counts repeats, so a character that occurs
      // three times must come back three times. Order is covered by comparing the formats with one
      // another below.
      std::sort(read.begin(), read.end());
      std::sort(expected.begin(), expected.end());
      // Comparing inside EXPECT_TRUE prints just the short message on failure, not both character
      // lists.
      EXPECT_TRUE(read == expected) << "characters differ";
    }
    std::string why;
    // ALTO serves as the common reference: if PAGE and hOCR each match it, all three read back
    // alike. SameDescription puts the first difference in `why`.
    EXPECT_TRUE(SameDescription(back[0], back[1], &why)) << "alto vs page: " << why;
    EXPECT_TRUE(SameDescription(back[0], back[2], &why)) << "alto vs hocr: " << why;
  }
}

TEST(OcrWriters, HocrWrittenFromAnAnalysisReadsBackToTheSameAnalysis) {
  for (const char* file : {"p04_en_letter.hocr", "p14_ko_vert_news.hocr"}) {
    SCOPED_TRACE(file);
    // The round trip runs analysis, hOCR, reading and analysis again. The same source name and
    // last argument are used both times, so they cannot cause a difference in the texts compared
    // at the end.
    const AnalyzedPage first = AnalyzePage(Read(ReadBytes(DataFile(file))), file, 0);
    ASSERT_EQ(first.result.status, DS_OK);
    std::ostringstream hocr;
    WriteHocr(hocr, first);
    // Unlike the test above, no resolution is passed in, so everything the second analysis needs
    // has to be in the written hOCR.
    const AnalyzedPage second = AnalyzePage(Read(hocr.str()), file, 0);
    std::ostringstream t1, t2;
    WriteStructureText(t1, first);
    WriteStructureText(t2, second);
    // The full texts are compared; only the failure message is cut to the first 2000 bytes of
    // each.
    EXPECT_TRUE(t1.str() == t2.str()) << t1.str().substr(0, 2000) << "\n---\n" << t2.str().substr(0, 2000);
  }
}

}  // namespace
}  // namespace dstool

namespace dstool {
namespace {

// The page's nodes in a compact form: kinds, region types and boxes,
// character texts.
std::string Outline(const PageDescription& page) {
  // Lines and characters appear without their boxes, so tests check those rectangles separately.
  // Characters follow their line without a separator: "Lab_c" is a line holding a, b, a space and
  // c. A real underscore would look like a space.
  std::string s;
  for (const InputNode& n : page.nodes) {
    switch (n.kind) {
      case NODE_PAGE: s += "P"; break;
      case NODE_REGION: s += " R" + RegionKindName(n.regionKind) + BoxToString(n.rect); break;
      case NODE_CELL: s += " C" + BoxToString(n.rect); break;
      case NODE_LINE: s += " L"; break;
      case NODE_CHAR: s += n.text == " " ? "_" : n.text; break;
      default: s += "?"; break;
    }
  }
  return s;
}

TEST(OcrReaders, HocrAreasTablesPicturesAndWordsWithoutCharacterBoxes) {
  // The input mixes a line outside any area, a header line, a separator, a table with one empty
  // cell and a photo. The word "ab" is the one without character boxes.
  const std::string hocr = R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><body>
<div class='ocr_page' title='image "x.png"; bbox 0 0 1000 800; scan_res 150 150'>
 <span class='ocr_line' title='bbox 10 10 90 30'><span class='ocrx_word' title='bbox 10 10 90 30'>ab</span></span>
 <div class='ocr_carea' title='bbox 100 100 500 200'><p class='ocr_par'>
  <span class='ocr_header' title='bbox 100 100 500 140'>
   <span class='ocrx_word' title='bbox 100 100 200 140; x_wconf 80'><span class='ocrx_cinfo' title='x_bboxes 100 100 150 140; x_conf 90'>H</span><span class='ocrx_cinfo' title='x_bboxes 150 100 200 140'>i</span></span>
   <span class='ocrx_word' title='bbox 250 100 300 140'><span class='ocrx_cinfo' title='x_bboxes 250 100 300 140'>&amp;</span></span>
  </span></p></div>
 <div class='ocr_separator' title='bbox 0 300 1000 305'></div>
 <div class='ocr_table' title='bbox 100 400 900 600'>
  <div class='ocr_carea' title='bbox 100 400 500 600'><span class='ocr_line' title='bbox 110 410 200 440'><span class='ocrx_word' title='bbox 110 410 200 440'><span class='ocrx_cinfo' title='x_bboxes 110 410 200 440'>1</span></span></span></div>
  <div class='ocr_carea' title='bbox 500 400 900 600'></div>
 </div>
 <div class='ocr_photo' title='bbox 600 650 990 790'></div>
</div></body></html>)";
  const PageDescription page = Read(hocr);
  EXPECT_EQ(page.width, 1000);
  EXPECT_EQ(page.height, 800);
  // Taken from the page's scan_res, not from an override.
  EXPECT_EQ(page.resolution, 150);
  // The loose line gets a region with its own box, the header is read as a line, and the separator
  // and photo both become pictures. Areas inside the table become cells, and the empty one is kept
  // without a line. A space node is put between the two words of the header.
  EXPECT_EQ(Outline(page),
            "P Rhtext[10, 10, 90, 30] Lab Rhtext[100, 100, 500, 200] LHi_& Rpicture[0, 300, 1000, 305] "
            "Rtable[100, 400, 900, 600] C[100, 400, 500, 600] L1 C[500, 400, 900, 600] "
            "Rpicture[600, 650, 990, 790]");
  // The word without character boxes is split evenly; confidences fall
  // back to the word's.
  EXPECT_EQ(page.nodes[3].rect, (Box{10, 10, 50, 30}));
  // The word spans 10 to 90, so each of its two characters gets (90 - 10) / 2 = 40 units of width
  // and they meet at 50.
  EXPECT_EQ(page.nodes[4].rect, (Box{50, 10, 90, 30}));
  // Node 7 is "H", whose own x_conf 90 wins over the word's 80. Node 8 is "i", which has no x_conf
  // and so takes x_wconf 80 as 0.8.
  EXPECT_DOUBLE_EQ(*page.nodes[7].confidence, 0.9);
  EXPECT_DOUBLE_EQ(*page.nodes[8].confidence, 0.8);
  ASSERT_EQ(page.warnings.size(), 1u);
  // The six are a, b, H, i, & and 1, of which a and b were estimated. The space between words is
  // not counted.
  EXPECT_NE(page.warnings[0].find("2 of 6 character boxes were estimated"), std::string::npos);
}

TEST(OcrReaders, AltoUnitsTablesHyphensAndConfidences) {
  const std::string alto = R"(<alto xmlns="http://www.loc.gov/standards/alto/ns-v2#">
<Description><MeasurementUnit>mm10</MeasurementUnit></Description>
<Layout><Page WIDTH="2540" HEIGHT="2540">
 <BottomMargin><TextBlock HPOS="0" VPOS="2400" WIDTH="254" HEIGHT="100"><TextLine>
  <String HPOS="0" VPOS="2400" WIDTH="254" HEIGHT="100" CONTENT="9"/></TextLine></TextBlock></BottomMargin>
 <PrintSpace>
  <ComposedBlock TYPE="Table" HPOS="0" VPOS="0" WIDTH="2540" HEIGHT="508">
   <TextBlock HPOS="0" VPOS="0" WIDTH="1270" HEIGHT="508"><TextLine>
    <String HPOS="0" VPOS="0" WIDTH="508" HEIGHT="254" CONTENT="ab" CC="09"/><SP/>
    <String HPOS="762" VPOS="0" WIDTH="254" HEIGHT="254" CONTENT="c" WC="0.5"/><HYP CONTENT="-"/>
   </TextLine></TextBlock>
  </ComposedBlock>
  <ComposedBlock><Illustration HPOS="0" VPOS="1016" WIDTH="254" HEIGHT="254"/></ComposedBlock>
 </PrintSpace>
</Page></Layout></alto>)";
  // Units of a tenth of a millimetre need a resolution to become pixels: at 100 dpi, 254 units are
  // one inch and so 100 pixels. The table's 2540 by 508 becomes 1000 by 200.
  const PageDescription page = Read(alto, InputFormat::kAuto, PageOverrides{100, {}, {}});
  EXPECT_EQ(page.width, 1000);  // 254 mm at 100 dpi
  EXPECT_EQ(page.height, 1000);
  // Print space first, the bottom margin last.
  EXPECT_EQ(Outline(page),
            "P Rtable[0, 0, 1000, 200] C[0, 0, 500, 200] Lab_c- Rpicture[0, 400, 100, 500] "
            "Rhtext[0, 945, 100, 984] L9");
  EXPECT_EQ(page.nodes[4].rect, (Box{0, 0, 100, 100}));  // "a": half of its string
  // CC has one digit for each character and counts downwards: 0 is full confidence and 9 is none,
  // so "09" gives "a" 1.0 and "b" 0.0.
  EXPECT_DOUBLE_EQ(*page.nodes[4].confidence, 1.0);      // CC digit 0
  EXPECT_DOUBLE_EQ(*page.nodes[5].confidence, 0.0);      // CC digit 9
  EXPECT_DOUBLE_EQ(*page.nodes[7].confidence, 0.5);      // WC
  // The string runs from 762 to 1016 units, or 300 to 400 pixels. HYP has no box, so its "-"
  // counts as a second character of that string and the two are split at 350.
  EXPECT_EQ(page.nodes[7].rect, (Box{300, 0, 350, 100}));  // "c" shares its string with
  EXPECT_EQ(page.nodes[8].rect, (Box{350, 0, 400, 100}));  // the hyphen
}

TEST(OcrReaders, PageXmlReadingOrderTablesAndBothSchemas) {
  const char* page2019 = R"(<PcGts xmlns="http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15">
<Page imageWidth="800" imageHeight="600" imageXResolution="100" imageResolutionUnit="PPCM">
 <ReadingOrder><OrderedGroup id="g"><RegionRefIndexed index="1" regionRef="a"/><RegionRefIndexed index="0" regionRef="b"/></OrderedGroup></ReadingOrder>
 <TextRegion id="a"><Coords points="10,10 110,10 110,50 10,50"/>
  <TextLine><Coords points="10,10 110,10 110,50 10,50"/>
   <Word><Coords points="10,10 50,10 50,50 10,50"/>
    <Glyph><Coords points="10,10 30,10 30,50 10,50"/><TextEquiv conf="0.25"><Unicode>x</Unicode></TextEquiv></Glyph>
    <Glyph><Coords points="30,10 50,10 50,50 30,50"/><TextEquiv><Unicode>y</Unicode></TextEquiv></Glyph>
   </Word>
   <Word><Coords points="60,10 110,10 110,50 60,50"/><TextEquiv conf="0.5"><Unicode>zw</Unicode></TextEquiv></Word>
  </TextLine></TextRegion>
 <TableRegion id="b"><Coords points="0,100 800,100 800,300 0,300"/>
  <TextRegion id="b1"><Coords points="0,100 400,100 400,300 0,300"/>
   <TextLine><Coords points="10,110 60,110 60,150 10,150"/><TextEquiv><Unicode>q r</Unicode></TextEquiv></TextLine>
  </TextRegion></TableRegion>
 <TextRegion id="v" readingDirection="top-to-bottom"><Coords points="700,300 740,300 740,500 700,500"/></TextRegion>
 <NoiseRegion id="n"><Coords points="1,1 2,2"/></NoiseRegion>
 <ImageRegion id="i"><Coords points="500,400 600,400 600,500 500,500"/></ImageRegion>
</Page></PcGts>)";
  // The reading order puts "b" before "a", against their order in the file. Regions "v" and "i"
  // are not listed there and come after the listed ones, while the noise region gives no node.
  const PageDescription page = Read(page2019);
  // PPCM means pixels per centimetre, so the value is multiplied by 2.54 to give dots per inch.
  EXPECT_EQ(page.resolution, 254);  // 100 per cm
  EXPECT_EQ(Outline(page),
            "P Rtable[0, 100, 800, 300] C[0, 100, 400, 300] Lq_r Rhtext[10, 10, 110, 50] Lxy_zw "
            "Rvtext[700, 300, 740, 500] Rpicture[500, 400, 600, 500]");
  // The line's text "q r" has three characters, the space included, over a width of 50. A third is
  // 16.67, so "q" ends at 26.67, which is cut to 26 rather than rounded to 27.
  EXPECT_EQ(page.nodes[4].rect, (Box{10, 110, 26, 150}));  // "q": a third of its line
  EXPECT_EQ(page.nodes[12].rect, (Box{60, 10, 85, 50}));   // "z": half of its word
  EXPECT_DOUBLE_EQ(*page.nodes[9].confidence, 0.25);
  // Neither the glyph "y" nor its word states a confidence, so the value stays absent instead of
  // becoming 0 or 1.
  EXPECT_FALSE(page.nodes[10].confidence.has_value());
  EXPECT_DOUBLE_EQ(*page.nodes[12].confidence, 0.5);
  // The 2013 schema with the older point form reads the same way.
  const char* page2013 = R"(<PcGts xmlns="http://schema.primaresearch.org/PAGE/gts/pagecontent/2013-07-15">
<Page imageWidth="800" imageHeight="600"><TextRegion id="a"><Coords><Point x="1" y="2"/><Point x="30" y="40"/></Coords>
 <TextLine><Coords points="1,2 30,40"/><Word><Coords points="1,2 30,40"/>
  <Glyph><Coords points="1,2 30,40"/><TextEquiv><Unicode>k</Unicode></TextEquiv></Glyph></Word></TextLine>
</TextRegion></Page></PcGts>)";
  // Two corner points are enough, since the box is the extent of the points: x from 1 to 30 and y
  // from 2 to 40. The page gives no resolution either, and reading still succeeds.
  EXPECT_EQ(Outline(Read(page2013)), "P Rhtext[1, 2, 30, 40] Lk");
}

TEST(OcrReaders, RefuseBadInputNamingTheElement) {
  const std::string hocrHead = "<html><body><div class='ocr_page' title='bbox 0 0 100 100'>\n";
  const std::string hocrTail = "</div></body></html>";
  const std::string altoHead = "<alto><Layout><Page WIDTH=\"100\" HEIGHT=\"100\"><PrintSpace>\n";
  const std::string altoTail = "</PrintSpace></Page></Layout></alto>";
  const std::string pageHead = "<PcGts><Page imageWidth=\"100\" imageHeight=\"100\">\n";
  const std::string pageTail = "</Page></PcGts>";
  struct Case {
    const char* name;
    std::string text;
    InputFormat format;
    // Searched for as a substring, so a case may leave out the position or the end of the
    // sentence.
    std::string message;
  } cases[] = {
      {"not well-formed", hocrHead + "<span>" + hocrTail, InputFormat::kHocr,
       "2:9: not well-formed XML: Start-end tags mismatch"},
      {"no ocr_page", "<html><body/></html>", InputFormat::kHocr, "no element of class ocr_page"},
      {"hocr page size", "<html><div class='ocr_page' title='image \"a\"'/></html>", InputFormat::kHocr,
       "1:7: <div class=\"ocr_page\">: no bbox, so no page size; give --width and --height"},
      {"bad bbox", hocrHead + "<div class='ocr_carea' title='bbox 1 2 x 4'/>" + hocrTail, InputFormat::kHocr,
       "2:1: <div class=\"ocr_carea\">: bad bbox \"1 2 x 4\" (four integers each box)"},
      {"bad x_bboxes", hocrHead + "<span class='ocr_line'><span class='ocrx_word' title='bbox 1 1 5 5'>"
       "<span class='ocrx_cinfo' title='x_bboxes 1 1 5'>a</span></span></span>" + hocrTail, InputFormat::kHocr,
       "2:69: <span class=\"ocrx_cinfo\">: bad x_bboxes \"1 1 5\""},
      {"bad x_conf", hocrHead + "<span class='ocrx_word' title='bbox 1 1 5 5; x_wconf high'>a</span>" + hocrTail,
       InputFormat::kHocr, "2:1: <span class=\"ocrx_word\">: bad x_wconf"},
      {"alto page size", "<alto><Layout><Page ID=\"p\"/></Layout></alto>", InputFormat::kAlto,
       "1:15: <Page ID=\"p\">: no WIDTH and HEIGHT, so no page size"},
      {"bad HPOS", altoHead + "<TextBlock ID=\"b\" HPOS=\"1o\" VPOS=\"0\" WIDTH=\"5\" HEIGHT=\"5\"/>" + altoTail,
       InputFormat::kAlto, "2:1: <TextBlock ID=\"b\">: bad HPOS \"1o\" (a number expected)"},
      {"partial box", altoHead + "<Illustration ID=\"i\" HPOS=\"1\"/>" + altoTail, InputFormat::kAlto,
       "2:1: <Illustration ID=\"i\">: HPOS, VPOS, WIDTH and HEIGHT must come together"},
      {"string without box", altoHead + "<TextBlock><TextLine><String CONTENT=\"a\"/></TextLine></TextBlock>" + altoTail,
       InputFormat::kAlto, "<String>: a String without glyphs needs HPOS, VPOS, WIDTH and HEIGHT"},
      {"bad unit", "<alto><Description><MeasurementUnit>cm</MeasurementUnit></Description></alto>",
       InputFormat::kAlto, "unknown unit \"cm\""},
      {"page page size", "<PcGts><Page imageFilename=\"x\"/></PcGts>", InputFormat::kPageXml,
       "1:8: <Page>: no imageWidth and imageHeight, so no page size"},
      {"bad points", pageHead + "<TextRegion id=\"r\"><Coords points=\"1,2 3;4\"/></TextRegion>" + pageTail,
       InputFormat::kPageXml, "2:20: <Coords>: bad point \"3;4\" in points (x,y pairs expected)"},
      {"no coords", pageHead + "<ImageRegion id=\"i\"/>" + pageTail, InputFormat::kPageXml,
       "2:1: <ImageRegion id=\"i\">: no Coords"},
      {"deep nesting", [] {
         std::string s;
         // Each "<a>" is three characters wide, so the first one beyond 256 levels, the 257th,
         // starts at column 256 * 3 + 1 = 769. The closing tags keep the text well-formed, which
         // leaves depth as the reason for refusal.
         for (int i = 0; i < 300; ++i) s += "<a>";
         for (int i = 0; i < 300; ++i) s += "</a>";
         return s;
       }(), InputFormat::kHocr, "1:769: elements nest deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDescription page;
    std::string error;
    // The format is named for each case, so a refusal comes from that format's reader and not from
    // a failed detection.
    EXPECT_FALSE(ReadPageInput(c.text, c.format, PageOverrides{}, page, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Boxes outside the page are kept as they are.
  const PageDescription outside = Read(
      hocrHead + "<span class='ocr_line'><span class='ocrx_word' title='bbox -50 90 400 130'>"
                 "<span class='ocrx_cinfo' title='x_bboxes -50 90 400 130'>w</span></span></span>" + hocrTail);
  // The page is 100 by 100, yet left stays negative and the right and bottom edges stay beyond it:
  // nothing is clipped.
  EXPECT_EQ(outside.nodes.back().rect, (Box{-50, 90, 400, 130}));
  // A missing page size may come from the command line.
  PageDescription sized;
  std::string error;
  // Only the size is overridden. The same lack of WIDTH and HEIGHT is refused in the table above,
  // where the overrides are empty.
  EXPECT_TRUE(ReadPageInput("<alto><Layout><Page/></Layout></alto>", InputFormat::kAuto,
                            PageOverrides{{}, 640, 480}, sized, error))
      << error;
  EXPECT_EQ(sized.width, 640);
}

}  // namespace
}  // namespace dstool
