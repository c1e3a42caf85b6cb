// PENDING: placeholder definitions, deleted when the layout driver and the
// line, character and table transfer land.
#include "layout/Xod2Sld.h"

bool Xod2Sld::UnderstandLayout(XOD*, SLD*) { return true; }
