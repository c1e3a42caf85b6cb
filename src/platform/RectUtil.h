// Rectangle utility: union, intersection and emptying of QP_RECT_T values
// with the classic window-system semantics the layout passes rely on.
// A rectangle is empty when right <= left or bottom <= top. The
// destination may be the same object as either source.
#ifndef DOCSTRUCT_PLATFORM_RECTUTIL_H_
#define DOCSTRUCT_PLATFORM_RECTUTIL_H_

#include "docstruct/docstruct.h"

typedef QP_RECT_T tagRECT;

bool rgW32_IsRectEmpty(const QP_RECT_T* r);
// dst = the smallest rectangle holding a and b; an empty source is
// ignored; two empty sources give the all-zero rectangle. Returns nonzero
// when the result is not empty.
int rgW32_UnionRect(QP_RECT_T* dst, const QP_RECT_T* a, const QP_RECT_T* b);
// dst = the overlap of a and b; when they are apart or only touch along an
// edge, dst becomes all zero and the result is 0, otherwise nonzero.
int rgW32_IntersectRect(QP_RECT_T* dst, const QP_RECT_T* a, const QP_RECT_T* b);
// All four coordinates 0. Returns nonzero.
int rgW32_SetRectEmpty(QP_RECT_T* r);

#endif  // DOCSTRUCT_PLATFORM_RECTUTIL_H_
