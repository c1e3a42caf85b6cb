/*
 * Rebuilds a tree from a flat record array in three passes. The first runs forward with a stack of
 * open containers: each record closes those it cannot lie in and hangs under the one left on top.
 * The second runs backward and gathers outlines and text from the children up; the third runs
 * forward and hands header and footer flags down from the zones. The later passes rely on a parent
 * having a smaller index than its children, which holds because only records already read are on
 * the stack. AnalyzePage runs the analysis first, then feeds its result to this builder.
 */
#include "Structure.h"

#include "Utf8.h"

namespace dstool {

// An index past the end of inputOf, or a negative entry, means no input node is known. Then, and
// also when the input's text is empty, the text is made from the record's own character code. The
// record must be a valid index of a character record, since u.chr is read unchecked.
std::string OutputCharText(const PageDescription& page, const AnalysisResult& result,
                           size_t record) {
  const int32_t in = record < result.inputOf.size() ? result.inputOf[record] : -1;
  if (in >= 0) {
    const InputNode& n = page.nodes[static_cast<size_t>(in)];
    if (!n.text.empty()) return n.text;
  }
  return TextOfCodeUnit(result.nodes[record].u.chr.charCode);
}

Structure BuildStructure(const PageDescription& page, const AnalysisResult& result) {
  Structure s;
  const size_t n = result.nodes.size();
  s.nodes.resize(n);
  std::vector<int32_t> open;  // chain of open containers, outermost first
  uint32_t wordLeft = 0;      // characters still owed to the open word

  auto kindAt = [&](int32_t i) { return result.nodes[static_cast<size_t>(i)].kind; };
  // Hangs a record under the top of the stack. Callers first pop what the record cannot lie in,
  // and push the record only afterwards, or it would become its own parent.
  auto attach = [&](int32_t i) {
    const int32_t parent = open.empty() ? -1 : open.back();
    s.nodes[static_cast<size_t>(i)].parent = parent;
    if (parent < 0) {
      s.roots.push_back(i);
    } else {
      s.nodes[static_cast<size_t>(parent)].children.push_back(i);
    }
  };
  auto popWhile = [&](auto pred) {
    while (!open.empty() && pred(kindAt(open.back()))) open.pop_back();
  };
  auto isRegionLevel = [](uint16_t k) { return k == NODE_PAGE || k == NODE_ZONE; };

  int32_t order = 0;
  for (size_t r = 0; r < n; ++r) {
    const auto i = static_cast<int32_t>(r);
    const QP_NODE_T& q = result.nodes[r];
    s.nodes[r].kind = q.kind;
    // Any other record cancels the characters still owed. A word with charCount 5 that is followed
    // by two characters and a line gives up the missing three.
    if (q.kind != NODE_CHAR && q.kind != NODE_WORD) wordLeft = 0;
    switch (q.kind) {
      case NODE_PAGE:
        open.clear();
        attach(i);
        open.push_back(i);
        break;
      case NODE_ZONE:
        popWhile([](uint16_t k) { return k != NODE_PAGE; });
        attach(i);
        open.push_back(i);
        break;
      case NODE_REGION: {
        s.nodes[r].order = ++order;
        // A text region right after a cell, before any content of it.
        int32_t cell = -1;
        // Testing before the decrement lets the unsigned index reach 0 without wrapping.
        for (size_t k = open.size(); k-- > 0;) {
          if (kindAt(open[k]) == NODE_CELL) {
            cell = open[k];
            break;
          }
        }
        const bool text = q.u.region.regionKind == REGION_HTEXT || q.u.region.regionKind == REGION_VTEXT;
        // Only a childless cell takes the text region. A second one, or one after a line in the
        // cell, goes to the else branch, which closes the table as well.
        if (cell >= 0 && text && s.nodes[static_cast<size_t>(cell)].children.empty()) {
          while (open.back() != cell) open.pop_back();
        } else {
          popWhile([&](uint16_t k) { return !isRegionLevel(k); });
        }
        attach(i);
        open.push_back(i);
        break;
      }
      case NODE_CELL: {
        int32_t table = -1;
        // The table may lie below an earlier cell and its text region, so the whole stack is
        // searched. Popping back to the table closes that earlier cell and makes the two siblings.
        for (size_t k = open.size(); k-- > 0;) {
          const QP_NODE_T& o = result.nodes[static_cast<size_t>(open[k])];
          if (o.kind == NODE_REGION && o.u.region.regionKind == REGION_TABLE) {
            table = open[k];
            break;
          }
        }
        if (table >= 0) {
          while (open.back() != table) open.pop_back();
        } else {
          popWhile([&](uint16_t k) { return !isRegionLevel(k); });
        }
        attach(i);
        open.push_back(i);
        break;
      }
      case NODE_PARA:
        popWhile([&](uint16_t k) { return !isRegionLevel(k) && k != NODE_REGION && k != NODE_CELL; });
        attach(i);
        open.push_back(i);
        break;
      case NODE_LINE:
        popWhile([&](uint16_t k) {
          return !isRegionLevel(k) && k != NODE_REGION && k != NODE_CELL && k != NODE_PARA;
        });
        attach(i);
        open.push_back(i);
        break;
      case NODE_WORD:
        // An unfinished word is closed here, so words never nest.
        popWhile([](uint16_t k) { return k == NODE_WORD || k == NODE_CHAR; });
        attach(i);
        open.push_back(i);
        wordLeft = q.u.word.charCount;
        // A word without characters must not stay open, or it would become the parent of what
        // follows.
        if (wordLeft == 0) open.pop_back();
        break;
      case NODE_CHAR:
        // Reached when a record of an unlisted kind came between a word and its characters: it
        // cleared the count but left the word open.
        if (!open.empty() && kindAt(open.back()) == NODE_WORD && wordLeft == 0) open.pop_back();
        attach(i);
        // With charCount 2, the first character leaves 1 and the second leaves 0 and closes the
        // word; a third, such as a space, goes to the line.
        if (wordLeft > 0) {
          --wordLeft;
          if (wordLeft == 0 && !open.empty() && kindAt(open.back()) == NODE_WORD) open.pop_back();
        }
        break;
      default:
        attach(i);
        break;
    }
  }

  // Outlines and texts, children before parents (they follow them).
  for (size_t r = n; r-- > 0;) {
    StructNode& sn = s.nodes[r];
    const QP_NODE_T& q = result.nodes[r];
    switch (q.kind) {
      case NODE_PAGE:
        sn.outline = Box{0, 0, q.u.page.pageWidth, q.u.page.pageHeight};
        break;
      case NODE_ZONE:
        if (q.u.zone.zoneKind != ZONE_COLUMNS) {
          sn.outline = FromRect(q.u.zone.u.rect);
        } else {
          for (int32_t c : sn.children) sn.outline.Include(s.nodes[static_cast<size_t>(c)].outline);
        }
        break;
      case NODE_REGION:
        sn.outline = FromRect(q.u.region.rect);
        break;
      case NODE_CELL:
        sn.outline = FromRect(q.u.cell.rect);
        break;
      case NODE_WORD:
        sn.outline = FromRect(q.u.word.rect);
        for (int32_t c : sn.children) {
          const StructNode& child = s.nodes[static_cast<size_t>(c)];
          sn.text += child.text;
          // A word rectangle without width or height grows by its characters' outlines; a proper
          // one is kept as it stands.
          if (q.u.word.rect.right <= q.u.word.rect.left || q.u.word.rect.bottom <= q.u.word.rect.top) {
            sn.outline.Include(child.outline);
          }
        }
        break;
      case NODE_CHAR:
        sn.outline = FromRect(q.u.chr.rect);
        sn.text = OutputCharText(page, result, r);
        break;
      case NODE_LINE:
      case NODE_PARA:
        for (int32_t c : sn.children) {
          const StructNode& child = s.nodes[static_cast<size_t>(c)];
          sn.outline.Include(child.outline);
          if (q.kind == NODE_LINE) sn.text += child.text;
        }
        break;
      default:
        break;
    }
  }
  // Header and footer membership, parents before children.
  for (size_t r = 0; r < n; ++r) {
    StructNode& sn = s.nodes[r];
    const QP_NODE_T& q = result.nodes[r];
    // A zone sets its own flags; other records copy their parent's, already final in this order.
    if (q.kind == NODE_ZONE) {
      sn.inHeader = q.u.zone.zoneKind == ZONE_HEADER;
      sn.inFooter = q.u.zone.zoneKind == ZONE_FOOTER;
    } else if (sn.parent >= 0) {
      sn.inHeader = s.nodes[static_cast<size_t>(sn.parent)].inHeader;
      sn.inFooter = s.nodes[static_cast<size_t>(sn.parent)].inFooter;
    }
  }
  return s;
}

AnalyzedPage AnalyzePage(PageDescription page, std::string source, uint16_t options,
                         StageObserver* observer) {
  AnalyzedPage a;
  a.source = std::move(source);
  a.page = std::move(page);
  a.options = options;
  a.result = Analyze(a.page, options, observer);
  a.structure = BuildStructure(a.page, a.result);
  return a;
}

}  // namespace dstool
