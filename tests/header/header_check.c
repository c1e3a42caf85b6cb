/* Compiles the public header as C; on a 32-bit target its static
 * assertions check the binding layout of the request record. */
#include "docstruct/docstruct.h"

int docstruct_header_check(void);
int docstruct_header_check(void) {
  tagDSREQUEST r = {0};
  QP_NODE_T n = {0};
  n.kind = NODE_PAGE;
  r.nodes = &n;
  r.nodeCount = 1;
  return (int)sizeof(r) + (int)sizeof(n);
}
