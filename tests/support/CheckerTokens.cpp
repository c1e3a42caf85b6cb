/*
 * Runs a structure checker over a tree or array and returns its tokens joined, in the order
 * emitted, as one string.
 */
#include "support/CheckerTokens.h"

#include "restore/SldTreeChecker.h"
#include "restore/UdaChecker.h"

namespace dstest {

namespace {
// context must be the std::string whose address was given to the checker's constructor.
void AppendToken(void* context, const char* token) {
  static_cast<std::string*>(context)->append(token);
}
}  // namespace

std::string SldTokens(LTree* tree) {
  std::string out;
  SldTreeChecker checker(&AppendToken, &out);
  checker.Execute(tree);
  return out;
}

std::string SldTokens(SLD* sld) {
  std::string out;
  SldTreeChecker checker(&AppendToken, &out);
  checker.Execute(sld);
  return out;
}

std::string UdaTokens(UDA* uda) {
  std::string out;
  UdaChecker checker(&AppendToken, &out);
  checker.Execute(uda);
  return out;
}

}  // namespace dstest
