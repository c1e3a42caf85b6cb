// PENDING: placeholder definitions, deleted when page normalisation lands.
#include "pagenorm/CIod2Xod.h"

// Lets callers link and run stage 1 as a successful no-op: arguments are ignored and errorCode
// keeps its value.
bool CIod2Xod::Execute(const tagIOD*, XOD*) { return true; }
bool CIod2Xod::BuildXod(const tagIOD*, XOD*) { return true; }
bool CIod2Xod::RemoveEmptyLine(XTree*) { return true; }
bool CIod2Xod::RemoveEmptyTextRegion(XTree*) { return true; }
void CIod2Xod::DeScrew(XOD*) {}
// Line and region rectangles stay as the caller left them.
void CIod2Xod::CalcRgnLineBound(XTree*) {}
void CIod2Xod::CalcLineAttribute(XTree*) {}
