// SLD structure dump. A walk from the root writes, for every node it
// enters, the entry token of the node's kind, and for every node it
// leaves, the exit token:
//
//   root "\n{R" / "R}\n"      article "\n{A" / "A}\n"
//   title "{T" / "T}"         column set "{CS" / "CS}"
//   column "{C" / "C}"        text block "{TB" / "TB}"
//   line "{L}" (characters not visited, no exit token)
//   picture "{PIC" / "}"      table "{TAB" / "TAB}"
//   cell "{Cell" / "CELL}"    header "{Header" / "Header}"
//   footer "{Footer" / "Footer}"
//   paragraph "{P" + "T" (whole), "TC" (first part), "CT" (last part),
//             "CTC" (middle part), nothing for other types / "P}"
//
// Horizontal and vertical kinds share a token; other kinds write nothing.
// Each token replaces the buffer's previous content before it is handed
// to the sink.
#include "restore/SldTreeChecker.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* EntryToken(uint16_t kind) {
  switch (kind) {
    case LN_ROOT: return "\n{R";
    case LN_ARTICLE: return "\n{A";
    case LN_HTITLE:
    case LN_VTITLE: return "{T";
    case LN_HCOLUMNSET:
    case LN_VCOLUMNSET: return "{CS";
    case LN_HCOLUMN:
    case LN_VCOLUMN: return "{C";
    case LN_HTEXTBLOCK:
    case LN_VTEXTBLOCK: return "{TB";
    case LN_HLINE:
    case LN_VLINE: return "{L}";
    case LN_PICTURE: return "{PIC";
    case LN_TABLE: return "{TAB";
    case LN_CELL: return "{Cell";
    case LN_PARAGRAPH: return "{P";
    case LN_HEADER: return "{Header";
    case LN_FOOTER: return "{Footer";
    default: return nullptr;
  }
}

const char* ExitToken(uint16_t kind) {
  switch (kind) {
    case LN_ROOT: return "R}\n";
    case LN_ARTICLE: return "A}\n";
    case LN_HTITLE:
    case LN_VTITLE: return "T}";
    case LN_HCOLUMNSET:
    case LN_VCOLUMNSET: return "CS}";
    case LN_HCOLUMN:
    case LN_VCOLUMN: return "C}";
    case LN_HTEXTBLOCK:
    case LN_VTEXTBLOCK: return "TB}";
    case LN_PICTURE: return "}";
    case LN_TABLE: return "TAB}";
    case LN_CELL: return "CELL}";
    case LN_PARAGRAPH: return "P}";
    case LN_HEADER: return "Header}";
    case LN_FOOTER: return "Footer}";
    default: return nullptr;  // lines are skipped before they are left
  }
}

// The continuation mark of a paragraph: where the paragraph's text starts
// and ends relative to its block ("T" text, "C" continued).
const char* ParagraphSuffix(uint16_t paraType) {
  switch (paraType) {
    case PARA_WHOLE: return "T";
    case PARA_FIRST_PART: return "TC";
    case PARA_LAST_PART: return "CT";
    case PARA_MIDDLE_PART: return "CTC";
    default: return "";
  }
}

// Appends `text` to the NUL-terminated `buffer` of kTokenBufferSize bytes,
// cutting it at the buffer's end.
void AppendText(char* buffer, const char* text) {
  const size_t used = std::strlen(buffer);
  const size_t room = kTokenBufferSize - 1 - used;
  size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(buffer + used, text, n);
  buffer[used + n] = '\0';
}

}  // namespace

SldTreeChecker::SldTreeChecker(TokenSink sink, void* context) : sink_(sink), context_(context) {}

bool SldTreeChecker::Execute(SLD* doc) {
  sld = doc;
  return Execute(doc != nullptr ? &doc->tree : nullptr);
}

bool SldTreeChecker::Execute(LTree* walked) {
  tree = walked;
  if (tree == nullptr || !tree->IsLive(0)) return false;
  buffer_ = static_cast<char*>(std::malloc(kTokenBufferSize));
  if (buffer_ == nullptr) return false;
  buffer_[0] = '\0';
  RunWalk(tree, this, 0);
  std::free(buffer_);
  buffer_ = nullptr;
  return true;
}

void SldTreeChecker::Write(const char* token, const char* suffix) {
  buffer_[0] = '\0';
  AppendText(buffer_, token);
  AppendText(buffer_, suffix);
  if (sink_ != nullptr) sink_(context_, buffer_);
}

int32_t SldTreeChecker::OnEnterNode(uint16_t id) {
  const LNODE node = tree->GetAt(id);
  const uint16_t kind = node.kind();
  const char* token = EntryToken(kind);
  if (token != nullptr) {
    Write(token, kind == LN_PARAGRAPH ? ParagraphSuffix(node.paraType()) : "");
  }
  return kind == LN_HLINE || kind == LN_VLINE ? WALK_SKIP : WALK_CONTINUE;
}

int32_t SldTreeChecker::OnLeaveNode(uint16_t id) {
  const char* token = ExitToken(tree->GetAt(id).kind());
  if (token != nullptr) Write(token);
  return WALK_CONTINUE;
}
