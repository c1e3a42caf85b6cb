/*
 * docstruct: document-structure analysis of one recognised page.
 *
 * The caller describes a page as a flat array of 32-byte nodes (the page,
 * its regions, table cells, text lines and characters, in document order)
 * and calls UnderstandDocStruct. On success the library hands back a newly
 * allocated array of output nodes (page, zones, regions, cells, paragraphs,
 * lines, words, characters) in depth-first order. The caller owns that
 * array and releases it with SafeFreeNodes.
 *
 * Thread safety: calls share no state. Different requests may be analysed
 * on different threads at the same time; one request must not be used by
 * two calls at once.
 *
 * The library never prints, logs, reads files or keeps state between calls.
 */
#ifndef DOCSTRUCT_DOCSTRUCT_H_
#define DOCSTRUCT_DOCSTRUCT_H_

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define DOCSTRUCT_API __declspec(dllexport)
#elif defined(__GNUC__)
#define DOCSTRUCT_API __attribute__((visibility("default")))
#else
#define DOCSTRUCT_API
#endif

#ifdef __cplusplus
#define DOCSTRUCT_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define DOCSTRUCT_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ---- Codes ------------------------------------------------------------ */

/* Results of UnderstandDocStruct. No other value is returned. */
#define DS_OK 0                /* success; outNodes and outNodeCount set */
#define DS_ERR_NO_MEMORY 2     /* storage could not be obtained */
#define DS_ERR_UNKNOWN_KIND 3  /* an input node has a kind outside 0 to 6 */
#define DS_ERR_BAD_ORDER 5     /* input nodes out of structural order */

/* Option bits of tagDSREQUEST.options; other bits are ignored. */
#define OPTION_KEEP_REGIONS 0x0001 /* keep the input regions as blocks */
#define OPTION_KOREAN_WORDS 0x0002 /* build words by the Hangul rules */

/* Node kinds (QP_NODE_T.kind), in input and output. */
#define NODE_PAGE 0
#define NODE_ZONE 1   /* output only */
#define NODE_REGION 2
#define NODE_CELL 3
#define NODE_PARA 4   /* output only */
#define NODE_LINE 5
#define NODE_CHAR 6
#define NODE_WORD 7   /* output only; rejected in input */

/* Region kinds (the region node's regionKind byte). */
#define REGION_HTEXT 0
#define REGION_VTEXT 1
#define REGION_TABLE 2
#define REGION_PICTURE 3

/* Zone kinds (the zone node's zoneKind). */
#define ZONE_COLUMNS 0
#define ZONE_HEADER 1
#define ZONE_FOOTER 2
#define ZONE_TITLE 3
#define ZONE_RULING 4

/* Paragraph continuation types (the paragraph node's paraType). */
#define PARA_WHOLE 2
#define PARA_FIRST_PART 3
#define PARA_LAST_PART 4
#define PARA_MIDDLE_PART 5

/* Paragraph alignments (the paragraph node's paraAlign). */
#define ALIGN_LEFT 0
#define ALIGN_RIGHT 1
#define ALIGN_CENTER 2
#define ALIGN_JUSTIFY 3

/* ---- Records ---------------------------------------------------------- */

/* A rectangle in page pixels, y growing downwards; right and bottom lie one
 * past the last pixel. Empty when right <= left or bottom <= top. */
typedef struct QP_RECT_T {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} QP_RECT_T;

/* The 32-byte node of input and output. Every node starts with its kind;
 * the remaining 28 bytes are read through the view of that kind. Bytes a
 * kind does not use are 0 in output and ignored in input. Little-endian. */
typedef struct QP_NODE_T {
  uint16_t kind;     /* offset 0: NODE_* */
  uint16_t reserved; /* offset 2: 0 in output, never read in input */
  union {
    uint8_t bytes[28];
    struct {               /* NODE_PAGE */
      uint16_t pageWidth;  /* 4: output: page width in pixels (low 16 bits) */
      uint16_t pageHeight; /* 6: output: page height in pixels */
      uint32_t pageInfo;   /* 8: passed through from input to output */
      int32_t pageInfo2;   /* 12: passed through from input to output */
      uint8_t unused[12];  /* 16 */
      int32_t resolution;  /* 28: output: dots per inch */
    } page;
    struct {                 /* NODE_ZONE (output) */
      uint16_t zoneKind;     /* 4: ZONE_* */
      uint16_t unused;       /* 6 */
      union {
        QP_RECT_T rect;      /* 8: every zone kind but ZONE_COLUMNS */
        struct {
          uint16_t columnCount; /* 8 */
          uint16_t columnWidth; /* 10: pixels */
          uint16_t columnGap;   /* 12: pixels */
        } columns;
      } u;
      uint8_t unused2[8];    /* 24 */
    } zone;
    struct {               /* NODE_REGION */
      QP_RECT_T rect;      /* 4 */
      uint8_t regionKind;  /* 20: REGION_* */
      uint8_t unused[11];  /* 21 */
    } region;
    struct {               /* NODE_CELL */
      QP_RECT_T rect;      /* 4 */
      uint8_t unused[12];  /* 20 */
    } cell;
    struct {                /* NODE_PARA (output) */
      uint16_t paraType;    /* 4: PARA_* */
      uint16_t paraAlign;   /* 6: ALIGN_* */
      uint16_t headIndent;  /* 8: pixels */
      uint16_t tailIndent;  /* 10: pixels */
      uint16_t firstIndent; /* 12: pixels */
      uint8_t unused[18];   /* 14 */
    } para;
    struct {               /* NODE_LINE */
      uint16_t lineInfoB;  /* 4: passed through */
      uint16_t lineInfoA;  /* 6: passed through */
      uint32_t lineInfoC;  /* 8: passed through */
      int32_t columnEnd;   /* 12: output: 1 on the last line of a column */
      uint8_t unused[16];  /* 16 */
    } line;
    struct {               /* NODE_CHAR */
      uint16_t charCode;   /* 4: one UTF-16 code unit */
      uint16_t unused;     /* 6 */
      QP_RECT_T rect;      /* 8: input rectangle; zero for tab and space */
      uint16_t charInfoB;  /* 24: passed through */
      uint16_t unused2;    /* 26 */
      int32_t charInfoA;   /* 28: input only; not output */
    } chr;
    struct {               /* NODE_WORD (output) */
      uint32_t charCount;  /* 4: NODE_CHAR records that follow directly */
      QP_RECT_T rect;      /* 8: union of those characters' rectangles */
      uint8_t unused[8];   /* 24 */
    } word;
  } u;
} QP_NODE_T;

DOCSTRUCT_STATIC_ASSERT(sizeof(QP_RECT_T) == 16, "QP_RECT_T is 16 bytes");
DOCSTRUCT_STATIC_ASSERT(sizeof(QP_NODE_T) == 32, "QP_NODE_T is 32 bytes");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u) == 4, "node body at 4");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.page.pageInfo) == 8, "pageInfo");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.page.pageInfo2) == 12, "pageInfo2");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.page.resolution) == 28, "resolution");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.zone.u.rect) == 8, "zone rect");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.zone.u.columns.columnGap) == 12, "gap");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.region.regionKind) == 20, "regionKind");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.para.firstIndent) == 12, "firstIndent");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.line.lineInfoC) == 8, "lineInfoC");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.line.columnEnd) == 12, "columnEnd");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.chr.rect) == 8, "char rect");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.chr.charInfoB) == 24, "charInfoB");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.chr.charInfoA) == 28, "charInfoA");
DOCSTRUCT_STATIC_ASSERT(offsetof(QP_NODE_T, u.word.rect) == 8, "word rect");

/* The request record, the single argument of UnderstandDocStruct.
 *
 * On 32-bit targets its layout is binding: the fields lie at offsets
 * 0, 4, 8, ..., 28 and the record is 32 bytes; the first 20 bytes are the
 * page description. On 64-bit hosts the two pointer fields are native
 * pointers with natural alignment (nodes at 0, nodeCount at 8, ...,
 * outNodes at 24, outNodeCount at 32, options at 36; 40 bytes). */
typedef struct tagDSREQUEST {
  QP_NODE_T* nodes;      /* in: first input node */
  int32_t nodeCount;     /* in: number of input nodes (0 or less: none) */
  int32_t resolution;    /* in: dots per inch */
  int32_t pageWidth;     /* in: pixels */
  int32_t pageHeight;    /* in: pixels */
  QP_NODE_T* outNodes;   /* out: the output array, written only on success */
  int32_t outNodeCount;  /* out: its length, written only on success */
  uint16_t options;      /* in: OPTION_* bits */
} tagDSREQUEST;

#if UINTPTR_MAX == 0xFFFFFFFFu
DOCSTRUCT_STATIC_ASSERT(sizeof(tagDSREQUEST) == 32, "request is 32 bytes");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, nodeCount) == 4, "nodeCount");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, resolution) == 8, "resolution");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, pageWidth) == 12, "pageWidth");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, pageHeight) == 16, "pageHeight");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, outNodes) == 20, "outNodes");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, outNodeCount) == 24, "outNodeCount");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, options) == 28, "options");
#else
DOCSTRUCT_STATIC_ASSERT(sizeof(tagDSREQUEST) == 40, "request is 40 bytes");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, nodeCount) == 8, "nodeCount");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, pageHeight) == 20, "pageHeight");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, outNodes) == 24, "outNodes");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, outNodeCount) == 32, "outNodeCount");
DOCSTRUCT_STATIC_ASSERT(offsetof(tagDSREQUEST, options) == 36, "options");
#endif

/* ---- Entry points ----------------------------------------------------- */

/* Analyses the page described by request->nodes .. nodeCount.
 * Returns DS_OK and sets request->outNodes / outNodeCount (the caller owns
 * the array and releases it with SafeFreeNodes), or returns an error code
 * and leaves both output fields untouched. The input nodes are never
 * written. A null request gives DS_ERR_BAD_ORDER; nodes null with
 * nodeCount > 0 likewise. */
DOCSTRUCT_API int32_t UnderstandDocStruct(tagDSREQUEST* request);

/* Releases an array returned by UnderstandDocStruct. Returns 1 when nodes
 * is null (nothing done), else 0. The caller's pointer is not changed. */
DOCSTRUCT_API int32_t SafeFreeNodes(QP_NODE_T* nodes);

#ifdef __cplusplus
}
#endif

#endif /* DOCSTRUCT_DOCSTRUCT_H_ */
