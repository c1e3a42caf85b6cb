// The synthetic pages of the benchmarks and tests. The benchmark's
// recorded figures stay comparable only while every recorded shape gives
// the same nodes, so each page's nodes are pinned by a checksum; and every
// layout the generator can draw (pictures, empty regions or tables
// without cells breaking a column, pictures sized with the page, headings, tables sized with the page, cells of several lines,
// coordinates squeezed against the ends of the range) must keep the input
// order rules, which the analysis enforces with code 5.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/SyntheticPage.h"

namespace {

// FNV-1a over the page's node bytes, width and height.
uint64_t Checksum(const dstest::SyntheticPage& page) {
  // The hash starts from the 64-bit FNV offset basis. The multiplication below overflows on
  // purpose: unsigned arithmetic wraps modulo 2^64, which is what the algorithm expects.
  uint64_t h = 14695981039346656037ull;
  // Captures h by reference, so successive calls continue a single hash. The order of the calls is
  // therefore part of the result: hashing the width before the nodes would change all the pinned
  // values.
  const auto add = [&h](const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      // FNV-1a mixes the byte in before it multiplies; the other order is plain FNV-1 and gives
      // different sums.
      h ^= b[i];
      h *= 1099511628211ull;
    }
  };
  // Hashes the nodes as they lie in memory, so the sums depend on the layout of QP_NODE_T and on
  // the byte order of the machine as well as on the values. A changed field size or order alters
  // them even when the generator draws the same page.
  add(page.nodes.data(), page.nodes.size() * sizeof(QP_NODE_T));
  add(&page.width, sizeof page.width);
  add(&page.height, sizeof page.height);
  return h;
}

// One recorded page. The name is the key that ties a row to a shape; the node count is kept beside
// the checksum because a differing count tells more about what changed than a differing hash does.
struct Pinned {
  const char* name;
  size_t nodes;
  uint64_t checksum;
};

// The standard pages and every benchmark page, as recorded.
const Pinned kPinned[] = {
    {"small", 350, 0x6a01ae89b254ae91ull},
    {"medium", 5116, 0xa9145b83a3ced4e1ull},
    {"large", 35140, 0x508aa7ef73cec628ull},
    {"huge", 59505, 0xb38325bb66b3031bull},
    {"body/5k", 4971, 0x0761ff5b090af282ull},
    {"body/20k", 19812, 0x48d9c91a7bdd5a53ull},
    {"body/60k", 59471, 0x69406cb4051e38e9ull},
    {"paragraph regions/5k", 4978, 0x017cbd1ac9a10544ull},
    {"paragraph regions/20k", 19838, 0x356408a985aea7caull},
    {"paragraph regions/60k", 59563, 0xb48dad520c96cc81ull},
    {"grid/5k", 4969, 0xee3b9df91e41bbe1ull},
    {"grid/20k", 19993, 0x7fdf29eafe157ca0ull},
    {"grid/60k", 59953, 0x9476f76a7e507e90ull},
    {"long column/5k", 4886, 0xe994f44602706f5bull},
    {"long column/20k", 19514, 0x841d10d6b1709952ull},
    {"long column/60k", 58587, 0x6d7c36d65368eafdull},
    {"tiny type/5k", 4899, 0xc3d402fb8d7f8855ull},
    {"tiny type/20k", 19922, 0x8bec1276fc5b52f5ull},
    {"tiny type/60k", 59981, 0x6b2532444373a895ull},
    {"narrow columns/5k", 4821, 0x175355b734186702ull},
    {"narrow columns/20k", 19885, 0x2cff455fa3f64771ull},
    {"narrow columns/60k", 59988, 0xc6bedf760d70d737ull},
    {"korean/5k", 4949, 0x71e54e83947e09edull},
    {"korean/20k", 19987, 0x7d9fc27fd9533774ull},
    {"korean/60k", 59922, 0xa7eef94b3ead1021ull},
    {"vertical/5k", 4937, 0x4ed822a1476a8a8dull},
    {"vertical/20k", 19980, 0xcdcaae9df78ad04aull},
    {"vertical/60k", 59863, 0xd0b5853734399468ull},
    {"blank lines/5k", 4963, 0x2b551d56837ac450ull},
    {"blank lines/20k", 19993, 0x893c98171221ccdeull},
    {"blank lines/60k", 59915, 0x3eab40b73c2ac3f1ull},
    {"negative coordinates/5k", 4955, 0x8987c4be93de2097ull},
    {"negative coordinates/20k", 19794, 0xe9653c1d87d4da35ull},
    {"negative coordinates/60k", 59429, 0x5bee7df6f0857a56ull},
    {"large coordinates/5k", 4949, 0x2a038944dfd0b0efull},
    {"large coordinates/20k", 19788, 0xb109024801864494ull},
    {"large coordinates/60k", 59417, 0x8c5f3e049659db54ull},
    {"bands/5k", 4957, 0xe54991f47f406d9eull},
    {"bands/20k", 19781, 0x081451d00bb8d784ull},
    {"bands/60k", 59437, 0x478503bcd5b3d465ull},
    {"mixed/5k", 4982, 0xffa0b925a2158f4bull},
    {"mixed/20k", 19894, 0x8be531286edbd944ull},
    {"mixed/60k", 59871, 0xb70034423bd817d7ull},
    {"slow vertical/5k", 4816, 0x9c66ca19a6ccc048ull},
    {"slow vertical/20k", 19052, 0xeb6d51973f37b60dull},
    {"slow vertical/43k", 40833, 0x7fbc96ed876a9174ull},
    {"slow short lines/5k", 4986, 0x011f302bd965afdcull},
    {"slow short lines/20k", 19958, 0x56d27c67df3dcffcull},
    {"slow short lines/47k", 46906, 0x2c5901aed0617ee3ull},
    {"slow region lines/5k", 4865, 0xa583aa3b9f582cd5ull},
    {"slow region lines/20k", 19775, 0xb8a01f6770edd78full},
    {"slow region lines/48k", 47523, 0xfac98ed6d981881aull},
    {"slow thin type/5k", 4971, 0x545ad5b8711f481eull},
    {"slow thin type/20k", 19949, 0x2e99534ef079884eull},
    {"slow thin type/52k", 51964, 0xb400f649ae5470d3ull},
    {"slow touching lines/5k", 4799, 0x219d6564e41e3dd6ull},
    {"slow touching lines/20k", 19195, 0xc59bc4284e91022cull},
    {"slow touching lines/50k", 47847, 0xdefa789606ce2cfcull},
    {"slow vertical headings/5k", 4973, 0xa5bbfa77b2fdfc25ull},
    {"slow vertical headings/20k", 19973, 0x6eda56e5dde7aa8aull},
    {"slow vertical headings/46k", 45940, 0x6dde2d9def6c02e5ull},
    {"slow picture row/5k", 4868, 0x9ddb8ddb62d1cf44ull},
    {"slow picture row/20k", 19448, 0xbdf08aed116798c5ull},
    {"slow picture row/47k", 45701, 0x32be87b2ef6cb3fdull},
    {"slow skewed line regions/5k", 4861, 0x0d56de15e751f0d6ull},
    {"slow skewed line regions/20k", 19407, 0x1411571f28e44e57ull},
    {"slow skewed line regions/57k", 55353, 0x2d00445d314be691ull},
    {"slow picture breaks/5k", 4981, 0xd7dcc0ce2fa7d4dfull},
    {"slow picture breaks/20k", 19952, 0xe84ea6f54edbe7f1ull},
    {"slow picture breaks/55k", 54961, 0x3f8f3a3a5957c6ebull},
    {"slow line regions and pictures/5k", 4993, 0x52fdd7669b6a31b2ull},
    {"slow line regions and pictures/20k", 19989, 0xfa438a3cabeb0452ull},
    {"slow line regions and pictures/54k", 53977, 0xe001dcb6b545ca91ull},
    {"slow dense columns/5k", 4801, 0x17cfdd3cb1212853ull},
    {"slow dense columns/20k", 19964, 0x3173d3455e65c452ull},
    {"slow dense columns/58k", 57903, 0x2e3c19093acbe5a3ull},
    {"slow bands and pictures/5k", 5955, 0xd950a33964e86cc1ull},
    {"slow bands and pictures/20k", 19890, 0x6a10d20c24fc36cfull},
    {"slow bands and pictures/44k", 43854, 0x58bac939ef85b34eull},
    {"slow far coordinates/5k", 4951, 0xb260566cf9402605ull},
    {"slow far coordinates/20k", 19735, 0xd6c089c9b6e3d728ull},
    {"slow far coordinates/45k", 44419, 0x2926c6a693e601d8ull},
    {"slow picture staircase/5k", 5000, 0x5327e014a778b84eull},
    {"slow picture staircase/16k", 16000, 0x6b619f739bef35a9ull},
    {"slow empty regions/5k", 4999, 0x14160b5ed638f3fcull},
    {"slow empty regions/20k", 19999, 0xe0ad49f8224ad001ull},
    {"slow empty regions/60k", 59999, 0x086c20d6ff993347ull},
    {"slow empty tables/5k", 4999, 0xba4cf91585bea101ull},
    {"slow empty tables/20k", 19999, 0x28e95fbd6e58a258ull},
    {"slow empty tables/32k", 31999, 0x96c070b0dff9ac41ull},
};

// Builds the page of each recorded shape anew and compares it with its row. A deliberate change to
// the generator that alters a page needs a new row here, and benchmark figures taken before it no
// longer compare.
TEST(SyntheticPage, RecordedShapesKeepTheirNodes) {
  std::vector<dstest::PageShape> shapes = dstest::StandardShapes();
  // The standard and the benchmark shapes go into one list, so a single table can cover both sets.
  for (const dstest::PageShape& s : dstest::BenchShapes()) shapes.push_back(s);
  size_t matched = 0;
  for (const dstest::PageShape& shape : shapes) {
    for (const Pinned& p : kPinned) {
      // Compares the text of the names, not their addresses. A shape without a row matches nothing
      // and passes unchecked, so a newly added shape is pinned only once its row is in the table.
      if (std::string(p.name) != shape.name) continue;
      SCOPED_TRACE(p.name);
      // The page is built only after a name has matched, so shapes without a row cost no
      // generation time.
      const dstest::SyntheticPage page = dstest::MakePage(shape);
      EXPECT_EQ(page.nodes.size(), p.nodes);
      EXPECT_EQ(Checksum(page), p.checksum);
      ++matched;
    }
  }
  // Guards the table itself. If a shape is renamed or dropped, its row matches nothing and the
  // loop above would skip it silently; the count then falls short of the number of rows and the
  // test fails.
  EXPECT_EQ(matched, sizeof kPinned / sizeof kPinned[0]);
}

// Runs the whole analysis on small pages, one per layout, instead of pinning their nodes. What
// counts here is that the input is accepted, so these layouts may change without a new recording.
TEST(SyntheticPage, EveryLayoutKeepsTheOrderRules) {
  struct Case {
    const char* what;
    // Changes the common shape in place. The lambdas below capture nothing, which is what lets
    // them convert to this plain function pointer; a capturing lambda would not compile here.
    void (*set)(dstest::PageShape&);
  };
  const Case cases[] = {
      {"pictures in one-region columns", [](dstest::PageShape& s) { s.pictureEvery = 3; }},
      {"pictures in short regions",
       [](dstest::PageShape& s) {
         s.pictureEvery = 2;
         s.regionLines = 5;
       }},
      {"pictures in one-line regions",
       [](dstest::PageShape& s) {
         s.pictureEvery = 4;
         s.regionLines = 1;
       }},
      {"pictures in vertical bands",
       [](dstest::PageShape& s) {
         s.pictureEvery = 3;
         s.verticalText = true;
       }},
      {"headings across regions",
       [](dstest::PageShape& s) {
         s.headingEvery = 3;
         s.regionLines = 4;
       }},
      {"vertical headings and pictures",
       [](dstest::PageShape& s) {
         s.headingEvery = 5;
         s.pictureEvery = 7;
         s.verticalText = true;
       }},
      {"table sized with the page, cells of three lines",
       [](dstest::PageShape& s) {
         s.tableFollowsLines = true;
         s.tableCols = 6;
         s.cellLines = 3;
       }},
      {"empty regions, empty tables and pictures among short regions",
       [](dstest::PageShape& s) {
         s.emptyRegionEvery = 2;
         s.emptyTableEvery = 5;
         s.pictureEvery = 3;
         s.regionLines = 4;
       }},
      {"empty regions in vertical bands",
       [](dstest::PageShape& s) {
         s.emptyRegionEvery = 3;
         s.verticalText = true;
       }},
      {"pictures only, stepping down",
       [](dstest::PageShape& s) {
         // Overrides the two columns of the common shape with none.
         s.columns = 0;
         s.picturesFollowLines = true;
         s.pictureStepY = 120;
       }},
      {"page squeezed against the largest coordinates",
       [](dstest::PageShape& s) {
         // Leaves 1000 units between the offset, 2147482647, and the largest int32_t, so
         // coordinates further along the page have no room to keep their normal spacing.
         s.offsetX = INT32_MAX - 1000;
         s.offsetY = INT32_MAX - 1000;
         s.pictureEvery = 5;
       }},
      {"page squeezed against the smallest coordinates",
       [](dstest::PageShape& s) {
         // The mirror image of the case above: the offset is -2147482648, only 1000 units above
         // the smallest int32_t.
         s.offsetX = INT32_MIN + 1000;
         s.offsetY = INT32_MIN + 1000;
         s.headingEvery = 4;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh shape for each case, so that no setting carries over from the layout before it.
    dstest::PageShape shape;
    shape.columns = 2;
    shape.charsPerLine = 12;
    shape.headerFooter = true;
    shape.bandLines = 3;
    // Runs after the common values are set, so a case can replace them, and before SizedShape, so
    // that the sizing works on the final layout.
    c.set(shape);
    dstest::SyntheticPage page = dstest::MakePage(dstest::SizedShape(shape, 1500));
    // The same page is analysed with and without OPTION_KEEP_REGIONS, because the input has to be
    // accepted either way.
    for (const int options : {0, static_cast<int>(OPTION_KEEP_REGIONS)}) {
      tagDSREQUEST req = page.Request(static_cast<uint16_t>(options));
      // Broken order rules would show up here as code 5. The trace names the layout and the
      // message adds the options; a failure ends the test, so later layouts are not tried.
      ASSERT_EQ(UnderstandDocStruct(&req), DS_OK) << "options " << options;
      // The result nodes of a successful run belong to the caller and are released before the next
      // request is made.
      SafeFreeNodes(req.outNodes);
    }
  }
}

}  // namespace
