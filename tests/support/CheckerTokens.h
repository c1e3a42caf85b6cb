// The structure checkers' tokens gathered into one string, for tests and
// tools that compare dumps.
#ifndef DOCSTRUCT_TESTS_SUPPORT_CHECKERTOKENS_H_
#define DOCSTRUCT_TESTS_SUPPORT_CHECKERTOKENS_H_

#include <string>

#include "layout/SLD.h"
#include "restore/UDA.h"

namespace dstest {

// The concatenated tokens of one SldTreeChecker run over the tree.
std::string SldTokens(LTree* tree);
std::string SldTokens(SLD* sld);
// The concatenated tokens of one UdaChecker run over the array.
std::string UdaTokens(UDA* uda);

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_CHECKERTOKENS_H_
