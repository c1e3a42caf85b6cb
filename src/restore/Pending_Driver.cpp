// PENDING: placeholder definitions, deleted when the restoration driver and
// view building land.
#include "restore/Sld2Uda.h"

bool Sld2Uda::RestoreLayout(SLD*, UDA*) { return true; }
bool Sld2Uda::BuildUda(SLD*, UDA*) { return true; }
