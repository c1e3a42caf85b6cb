// PENDING: placeholder definitions, deleted when the restoration passes land.
#include "restore/Sld2Uda.h"

void Sld2Uda::NormalizeLineSpace(LTree*) {}
void Sld2Uda::NormalizeLineTail(LTree*) {}
void Sld2Uda::NormalizeLineHead(LTree*) {}
bool Sld2Uda::CutSection(LTree*) { return true; }
bool Sld2Uda::CoinPara(LTree*) { return true; }
void Sld2Uda::AdjustLNodeSequence(LTree*) {}
