// Rectangle utility: union, intersection and emptying of QP_RECT_T values
// with the classic window-system semantics the layout passes rely on.
// A rectangle is empty when right <= left or bottom <= top. The
// destination may be the same object as either source.
#ifndef DOCSTRUCT_PLATFORM_RECTUTIL_H_
#define DOCSTRUCT_PLATFORM_RECTUTIL_H_

#include <algorithm>

#include "docstruct/docstruct.h"

typedef QP_RECT_T tagRECT;

// The functions are inline: the layout passes call them for every line
// and character they look at.

inline bool rgW32_IsRectEmpty(const QP_RECT_T* r) {
  return r->right <= r->left || r->bottom <= r->top;
}

// All four coordinates 0. Returns nonzero.
inline int rgW32_SetRectEmpty(QP_RECT_T* r) {
  r->left = r->top = r->right = r->bottom = 0;
  return 1;
}

// dst = the smallest rectangle holding a and b; an empty source is
// ignored; two empty sources give the all-zero rectangle. Returns nonzero
// when the result is not empty.
inline int rgW32_UnionRect(QP_RECT_T* dst, const QP_RECT_T* a, const QP_RECT_T* b) {
  const QP_RECT_T ra = *a;
  const QP_RECT_T rb = *b;
  const bool ea = rgW32_IsRectEmpty(&ra);
  const bool eb = rgW32_IsRectEmpty(&rb);
  if (ea && eb) {
    rgW32_SetRectEmpty(dst);
    return 0;
  }
  if (ea) {
    *dst = rb;
    return 1;
  }
  if (eb) {
    *dst = ra;
    return 1;
  }
  dst->left = std::min(ra.left, rb.left);
  dst->top = std::min(ra.top, rb.top);
  dst->right = std::max(ra.right, rb.right);
  dst->bottom = std::max(ra.bottom, rb.bottom);
  return 1;
}

// dst = the overlap of a and b; when they are apart or only touch along an
// edge, dst becomes all zero and the result is 0, otherwise nonzero.
inline int rgW32_IntersectRect(QP_RECT_T* dst, const QP_RECT_T* a, const QP_RECT_T* b) {
  QP_RECT_T r;
  r.left = std::max(a->left, b->left);
  r.top = std::max(a->top, b->top);
  r.right = std::min(a->right, b->right);
  r.bottom = std::min(a->bottom, b->bottom);
  if (rgW32_IsRectEmpty(&r)) {
    rgW32_SetRectEmpty(dst);
    return 0;
  }
  *dst = r;
  return 1;
}

#endif  // DOCSTRUCT_PLATFORM_RECTUTIL_H_
