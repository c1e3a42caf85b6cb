// TokenSink: where the structure checkers hand their tokens. The checkers
// write each token into their own scratch buffer and pass it to the sink,
// which must copy what it wants to keep (the buffer is rewritten by the
// next token and released at the end of the run). A null sink drops the
// tokens.
#ifndef DOCSTRUCT_RESTORE_TOKENSINK_H_
#define DOCSTRUCT_RESTORE_TOKENSINK_H_

#include <cstddef>

using TokenSink = void (*)(void* context, const char* token);

// Size of a checker's token buffer, in bytes (the longest token is a few
// characters; the buffer is the checkers' fixed scratch size).
constexpr size_t kTokenBufferSize = 256;

#endif  // DOCSTRUCT_RESTORE_TOKENSINK_H_
