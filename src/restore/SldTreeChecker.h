// SldTreeChecker: a diagnostic walker that renders the structure of an SLD
// tree as short bracket tokens, one entry token when a node is entered and
// one exit token when it is left ("{R", "{A", "{CS", "{C", "{TB", "{L}",
// ... "TB}", "C}", "CS}", "A}", "R}"). Lines are written as "{L}" and their
// characters are not visited; kinds without a short name give no token.
//
// Reads the tree only. Each run takes a 256-byte token buffer from the C
// allocator and releases it at the end; if the buffer cannot be had, the
// run does nothing. Not thread-safe (the walk installs the checker as the
// tree's client).
#ifndef DOCSTRUCT_RESTORE_SLDTREECHECKER_H_
#define DOCSTRUCT_RESTORE_SLDTREECHECKER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "restore/TokenSink.h"
#include "tree/JTreeClient.h"

class SldTreeChecker : private JTreeClient {
 public:
  // Tokens go to `sink(context, token)`; a null sink drops them.
  explicit SldTreeChecker(TokenSink sink = nullptr, void* context = nullptr);

  // Walks the tree from the root when it has a live root. True when the
  // walk ran; false for a tree without a root or when the buffer could
  // not be obtained (no token is then written).
  bool Execute(SLD* doc);
  bool Execute(LTree* walked);

  // Writes the entry token of node `id`; 2 (skip the characters) for
  // lines, else 0.
  int32_t OnEnterNode(uint16_t id) override;
  // Writes the exit token of node `id`; always 0.
  int32_t OnLeaveNode(uint16_t id) override;

  SLD* sld = nullptr;
  LTree* tree = nullptr;

 private:
  // Replaces the buffer's content by `token` followed by `suffix` and
  // hands it to the sink.
  void Write(const char* token, const char* suffix = "");

  TokenSink sink_;
  void* context_;
  char* buffer_ = nullptr;  // 256 bytes for the length of one run
};

#endif  // DOCSTRUCT_RESTORE_SLDTREECHECKER_H_
