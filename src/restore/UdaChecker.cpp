// UDA structure dump: the records are read in array order and each writes
// the token of its kind into the buffer, replacing the previous one, and
// hands it to the sink: page "{Page", zone "{Zone", region "{Region",
// cell "{Cell", paragraph "{Para", line "{Line". Characters and words
// (the bulk of the array) and unknown kinds write nothing.
#include "restore/UdaChecker.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* RecordToken(uint16_t kind) {
  switch (kind) {
    case NODE_PAGE: return "{Page";
    case NODE_ZONE: return "{Zone";
    case NODE_REGION: return "{Region";
    case NODE_CELL: return "{Cell";
    case NODE_PARA: return "{Para";
    case NODE_LINE: return "{Line";
    default: return nullptr;
  }
}

}  // namespace

UdaChecker::UdaChecker(TokenSink sink, void* context) : sink_(sink), context_(context) {}

bool UdaChecker::Execute(UDA* doc) {
  uda = doc;
  char* buffer = static_cast<char*>(std::malloc(kTokenBufferSize));
  if (buffer == nullptr) return false;
  const int32_t n = uda != nullptr ? uda->GetCount() : 0;
  for (int32_t i = 0; i < n; ++i) {
    const char* token = RecordToken((*uda)[i].kind());
    if (token == nullptr) continue;
    const size_t len = std::strlen(token);  // tokens are far shorter than the buffer
    std::memcpy(buffer, token, len + 1);
    if (sink_ != nullptr) sink_(context_, buffer);
  }
  std::free(buffer);
  return true;
}
