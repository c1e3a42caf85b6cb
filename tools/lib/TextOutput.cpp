// The readable form: one row per node, indented by depth. Lines show their
// text; words and the characters outside words follow as rows of their own
// (spaces only in the line's text).
#include <string>

#include "NodeFile.h"
#include "StructureWriters.h"

namespace dstool {

namespace {

// Escaping line breaks and tabs keeps each node on one row. The backslash is escaped too, so a
// real line break and a backslash followed by n stay distinct. Other bytes, UTF-8 sequences
// included, pass unchanged.
void Quote(std::ostream& os, const std::string& text) {
  os << '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      os << '\\' << c;
    } else if (c == '\n') {
      os << "\\n";
    } else if (c == '\t') {
      os << "\\t";
    } else if (c == '\r') {
      os << "\\r";
    } else {
      os << c;
    }
  }
  os << '"';
}

// Prints one node and then, through recursion, its children one level deeper, at two spaces a
// level. Node and structure record share the same index.
void Row(std::ostream& os, const AnalyzedPage& a, int32_t index, int depth) {
  const auto r = static_cast<size_t>(index);
  const QP_NODE_T& q = a.result.nodes[r];
  const StructNode& sn = a.structure.nodes[r];
  // Leaving before the indent is written avoids an empty row. Both text and code are tested
  // because the text may come from the input node and differ from the output code.
  if (q.kind == NODE_CHAR && (sn.text == " " || q.u.chr.charCode == 32)) return;
  os << std::string(static_cast<size_t>(depth) * 2, ' ');
  switch (q.kind) {
    case NODE_PAGE:
      os << "page " << q.u.page.pageWidth << " x " << q.u.page.pageHeight << ", "
         << q.u.page.resolution << " dpi";
      if (q.u.page.pageInfo != 0 || q.u.page.pageInfo2 != 0) {
        os << ", pageInfo " << q.u.page.pageInfo << ", pageInfo2 " << q.u.page.pageInfo2;
      }
      break;
    case NODE_ZONE:
      os << "zone " << ZoneKindName(q.u.zone.zoneKind);
      // A columns zone holds column figures where other zones hold a rectangle, so the kind must
      // be tested before either is read.
      if (q.u.zone.zoneKind == ZONE_COLUMNS) {
        const auto& c = q.u.zone.u.columns;
        os << ": " << c.columnCount << (c.columnCount == 1 ? " column" : " columns") << ", width "
           << c.columnWidth << ", gap " << c.columnGap;
      } else {
        os << " " << BoxToString(FromRect(q.u.zone.u.rect));
      }
      break;
    case NODE_REGION:
      os << "region " << sn.order << " " << RegionKindName(q.u.region.regionKind) << " "
         << BoxToString(FromRect(q.u.region.rect));
      break;
    case NODE_CELL:
      os << "cell " << BoxToString(FromRect(q.u.cell.rect));
      break;
    case NODE_PARA:
      os << "para " << ParaTypeName(q.u.para.paraType) << ", " << ParaAlignName(q.u.para.paraAlign)
         << ", indents head " << q.u.para.headIndent << " tail " << q.u.para.tailIndent << " first "
         << q.u.para.firstIndent;
      break;
    case NODE_LINE:
      os << "line ";
      Quote(os, sn.text);
      if (q.u.line.columnEnd != 0) os << " (column end)";
      if (q.u.line.lineInfoA != 0 || q.u.line.lineInfoB != 0 || q.u.line.lineInfoC != 0) {
        os << " info " << q.u.line.lineInfoA << "/" << q.u.line.lineInfoB << "/" << q.u.line.lineInfoC;
      }
      break;
    case NODE_WORD:
      os << "word ";
      Quote(os, sn.text);
      os << " " << BoxToString(FromRect(q.u.word.rect));
      break;
    case NODE_CHAR:
      os << "char ";
      Quote(os, sn.text);
      os << " " << BoxToString(FromRect(q.u.chr.rect));
      break;
    default:
      os << NodeKindName(q.kind);
      break;
  }
  os << '\n';
  // Stopping here keeps a word's characters from getting rows; only characters outside words reach
  // the character case.
  if (q.kind == NODE_WORD) return;  // its characters are its text
  for (int32_t c : sn.children) Row(os, a, c, depth + 1);
}

}  // namespace

// A failed analysis gives a single line with the reason instead of a tree.
void WriteStructureText(std::ostream& os, const AnalyzedPage& a) {
  if (a.result.status != DS_OK) {
    os << a.source << ": analysis failed: " << LibraryErrorText(a.result.status) << '\n';
    return;
  }
  // Usually the page record is the one root, but records standing before it are roots too and are
  // printed at depth 0.
  for (int32_t root : a.structure.roots) Row(os, a, root, 0);
}

void WriteStructureNodes(std::ostream& os, const AnalyzedPage& a) {
  WriteNodeRecords(os, a.result.nodes);
}

// Works byte by byte in one pass, so the ampersand of an entity just written is not escaped again.
std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters other than tab, newline and return cannot
        // appear in XML 1.0 at all.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          // These bytes are U+FFFD, the replacement character, in UTF-8. The test above casts to
          // unsigned because bytes of multi-byte characters are negative where char is signed and
          // would be replaced as well.
          out += "\xEF\xBF\xBD";
        } else {
          out.push_back(c);
        }
        break;
    }
  }
  return out;
}

}  // namespace dstool
