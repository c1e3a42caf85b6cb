// PENDING: placeholder definitions, deleted when header/footer separation and
// region-mode block assignment land.
#include "layout/Xod2Sld.h"

bool Xod2Sld::ApartHeaderFooter(XTree*, LTree*) { return true; }
bool Xod2Sld::AssignTextBlock(XTree*, LTree*) { return true; }
