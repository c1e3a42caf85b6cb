// UdaChecker: a diagnostic reader that renders the records of a UDA as
// short tokens, one per record in array order: "{Page", "{Zone",
// "{Region", "{Cell", "{Para", "{Line"; characters, words and unknown
// kinds give no token.
//
// Reads the array only. Each run takes a 256-byte token buffer from the C
// allocator and releases it at the end; if the buffer cannot be had, the
// run does nothing.
#ifndef DOCSTRUCT_RESTORE_UDACHECKER_H_
#define DOCSTRUCT_RESTORE_UDACHECKER_H_

#include "restore/TokenSink.h"
#include "restore/UDA.h"

class UdaChecker {
 public:
  // Tokens go to `sink(context, token)`; a null sink drops them.
  explicit UdaChecker(TokenSink sink = nullptr, void* context = nullptr);

  // Writes the token of every record of `doc`. False when the buffer
  // could not be obtained (no token is then written), else true.
  bool Execute(UDA* doc);

  UDA* uda = nullptr;

 private:
  TokenSink sink_;
  void* context_;
};

#endif  // DOCSTRUCT_RESTORE_UDACHECKER_H_
