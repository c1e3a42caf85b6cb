"""docstruct: document-structure analysis of recognised pages.

Read a page the OCR engine recognised (hOCR, ALTO, PAGE XML, the JSON page
description or raw node records), analyse its layout, and walk or write the
result::

    import docstruct
    page = docstruct.read("page.hocr")
    result = docstruct.analyze(page)
    for region in result.regions:
        print(region.order, region.region_kind, region.rect)
    open("page.alto.xml", "w").write(result.to_alto())

The readers, the analysis and the writers are those of the command-line
tool, so every output is byte for byte what ``docstruct analyze`` writes.
``analyze_nodes`` is the raw path: input records in any buffer, the output
records as a NumPy array. Reading, analysing and writing release the GIL.
``docstruct.batch`` analyses many files on a Dask cluster.
"""

import os
from typing import Optional, Union

import numpy as np

from ._errors import AnalysisError, Error, InputError
from ._records import NODE_DTYPE
from . import _docstruct
from ._docstruct import Node, Page

from ._docstruct import (  # noqa: F401  (re-exported codes)
    NODE_CELL, NODE_CHAR, NODE_LINE, NODE_PAGE, NODE_PARA, NODE_REGION, NODE_WORD, NODE_ZONE,
    OPTION_KEEP_REGIONS, OPTION_KOREAN_WORDS, REGION_HTEXT, REGION_PICTURE, REGION_TABLE,
    REGION_VTEXT, ZONE_COLUMNS, ZONE_FOOTER, ZONE_HEADER, ZONE_RULING, ZONE_TITLE,
)

__all__ = [
    "read", "sample", "analyze", "analyze_nodes", "evaluate", "Page", "Result", "Node", "NODE_DTYPE",
    "Error", "InputError", "AnalysisError", "INPUT_FORMATS", "OUTPUT_FORMATS",
]

__version__ = "0.1.0"

#: Input formats ``read`` takes; "auto" recognises the format from the content.
INPUT_FORMATS = ("auto", "json", "nodes", "hocr", "alto", "page", "tsv")
#: Output formats of ``Result.render`` (and of the tool's ``--format``).
OUTPUT_FORMATS = tuple(_docstruct.output_formats())

# Inputs above this size are refused rather than read into memory (bytes).
_MAX_INPUT_BYTES = 1 << 30

PathOrBytes = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview]


def read(source: PathOrBytes, format: Optional[str] = None, *, resolution: Optional[int] = None,
         width: Optional[int] = None, height: Optional[int] = None,
         name: Optional[str] = None) -> Page:
    """Reads a page description from a file or from bytes.

    ``source`` is a path, or the content itself as a bytes-like object.
    ``format`` is one of INPUT_FORMATS; None or "auto" recognises it from
    the content as the tool does. ``resolution``, ``width`` and ``height``
    replace the file's (raw node data carries none, so it needs them).
    ``name`` is how messages and writers name the page (default: the path,
    or "<bytes>").

    Raises InputError when the content is malformed, OSError when the file
    cannot be read.
    """
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = source
        label = "<bytes>" if name is None else name
    else:
        path = os.fspath(source)
        label = path if name is None else name
        with open(path, "rb") as f:
            size = os.fstat(f.fileno()).st_size
            if size > _MAX_INPUT_BYTES:
                raise InputError(f"{label}: error: file too large ({size} bytes)", file=label,
                                 reason=f"file too large ({size} bytes)")
            data = f.read()
    fmt = "auto" if format is None else format
    if fmt not in INPUT_FORMATS:
        raise ValueError(f"unknown input format {fmt!r}; expected one of {INPUT_FORMATS}")
    for key, value in (("resolution", resolution), ("width", width), ("height", height)):
        if value is not None and not 1 <= value <= 65535:
            raise ValueError(f"{key} must lie between 1 and 65535")
    return _docstruct.parse(data, fmt, resolution, width, height, label)


def sample() -> Page:
    """The embedded sample page (an A4 page at 300 dpi: header, title, body
    text, a table, a picture and a footer), named "sample"."""
    return _docstruct.sample()


def analyze(page: Page, *, keep_regions: bool = False, korean_words: bool = False,
            options: Optional[int] = None, order: str = "library") -> "Result":
    """Analyses a page and returns its structure.

    ``keep_regions`` keeps the input regions as text blocks, ``korean_words``
    builds words by the Hangul rules, ``options`` gives the whole option word
    (0 to 65535). As in the tool, the page's own option word applies unless
    one of them is given. ``order="geometric"`` reorders the siblings of the
    result by their boxes after the analysis (the tool's ``--order
    geometric``); the default ``"library"`` keeps the library's own order.

    Raises AnalysisError when the library refuses the page (code 3 or 5)
    and MemoryError when it runs out of memory.
    """
    settings = _docstruct.AnalyzeSettings()
    settings.keep_regions = bool(keep_regions)
    settings.korean_words = bool(korean_words)
    settings.options = options
    settings.order = order
    return _docstruct.analyze(page, settings)


def evaluate(result: "Result", truth: PathOrBytes, *, input_order: bool = False) -> dict:
    """Scores an analysed page against ground truth (PAGE XML with a
    ReadingOrder, a path or its bytes), as ``docstruct evaluate --json``
    does: the returned dict is that JSON's document for this one page
    (``pages[0]`` holds the page's figures). ``input_order`` also scores the
    order of the input file itself.

    Raises InputError when the truth cannot be read.
    """
    import json

    if isinstance(truth, (bytes, bytearray, memoryview)):
        data, name = bytes(truth), "<truth>"
    else:
        name = os.fspath(truth)
        with open(name, "rb") as f:
            data = f.read()
    return json.loads(_docstruct.evaluate(result, data, name, bool(input_order)))


def analyze_nodes(buffer, width: int, height: int, resolution: int,
                  options: int = 0) -> np.ndarray:
    """Runs the analysis on raw input records and returns the output records.

    ``buffer`` is any C-contiguous buffer of 32-byte input records: bytes, a
    memoryview, or a NumPy array of NODE_DTYPE. The result is a read-only
    NODE_DTYPE array over the library's own output array, which is released
    when the array goes; nothing is copied per node.

    Raises InputError when the buffer's size is not a multiple of 32,
    AnalysisError for result codes 3 and 5, MemoryError for code 2.
    """
    return _docstruct.analyze_nodes(buffer, width, height, resolution, options)


Result = _docstruct.Result
