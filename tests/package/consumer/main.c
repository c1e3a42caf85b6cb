/* A C program that uses the installed library: one line of five
 * characters on a page, analysed; prints the kinds of the output nodes. */
#include <docstruct/docstruct.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  /* Room for exactly one page, one region, one line and five characters; a longer text needs a
     larger array. */
  QP_NODE_T nodes[8];
  int n = 0;
  int i;
  tagDSREQUEST req;
  memset(nodes, 0, sizeof nodes);
  nodes[n++].kind = NODE_PAGE;
  nodes[n].kind = NODE_REGION;
  nodes[n].u.region.rect.left = 100;
  nodes[n].u.region.rect.top = 100;
  nodes[n].u.region.rect.right = 400;
  nodes[n].u.region.rect.bottom = 140;
  nodes[n++].u.region.regionKind = REGION_HTEXT;
  nodes[n++].kind = NODE_LINE;
  /* n advances together with i, so after the loop it holds the node count, 8. */
  for (i = 0; i < 5; ++i, ++n) {
    nodes[n].kind = NODE_CHAR;
    nodes[n].u.chr.charCode = (uint16_t)("hello"[i]);
    /* Boxes are 30 wide at pitch 40: the last one spans 260 to 290, inside the region's 100 to
       400. */
    nodes[n].u.chr.rect.left = 100 + 40 * i;
    nodes[n].u.chr.rect.top = 100;
    nodes[n].u.chr.rect.right = 130 + 40 * i;
    nodes[n].u.chr.rect.bottom = 140;
  }
  memset(&req, 0, sizeof req);
  req.nodes = nodes;
  req.nodeCount = n;
  req.resolution = 300;
  req.pageWidth = 2480;
  req.pageHeight = 3508;
  /* The count is tested before outNodes[0] is read, so an empty result is not indexed. */
  if (UnderstandDocStruct(&req) != DS_OK || req.outNodeCount < 1 || req.outNodes[0].kind != NODE_PAGE) {
    fprintf(stderr, "analysis failed\n");
    return 1;
  }
  printf("%d nodes:", (int)req.outNodeCount);
  for (i = 0; i < req.outNodeCount; ++i) printf(" %u", (unsigned)req.outNodes[i].kind);
  printf("\n");
  return SafeFreeNodes(req.outNodes) == 0 ? 0 : 1;
}
