// PENDING: placeholder definitions, deleted when text-block growth lands.
#include "layout/Xod2Sld.h"

bool Xod2Sld::GrowTextBlock(XTree*, LTree*) { return true; }
