// PENDING: placeholder definitions, deleted when titles, neighbours,
// columns, column sets and articles land.
#include "layout/TextBlockNeighbors.h"
#include "layout/Xod2Sld.h"

void Xod2Sld::ClassifyTitleAndBody(LTree*) {}
bool Xod2Sld::GrowColumn(LTree*) { return true; }
bool Xod2Sld::MergeColumn(LTree*) { return true; }
bool Xod2Sld::GrowColumnSet(LTree*) { return true; }
bool Xod2Sld::MergeColumnSet(LTree*) { return true; }
bool Xod2Sld::GrowArticle(LTree*) { return true; }
void FindHNeighbors(LTree*, uint16_t) {}
void FindVNeighbors(LTree*, uint16_t) {}
void _CalcHTextBlockConnectParam(LTree*, uint16_t) {}
void _CalcVTextBlockConnectParam(LTree*, uint16_t) {}
