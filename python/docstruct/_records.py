"""The 32-byte node record as a NumPy structured dtype.

Input and output share one record: a kind (u16 at offset 0), two reserved
bytes, and 28 bytes read through the view of that kind. The dtype names
every kind's fields at their offsets, so the fields of different kinds
overlap; read the fields of a record's own kind (``kind`` tells which).
"""

import numpy as np

_RECT = ("<i4", (4,))  # left, top, right, bottom

# (name, format, offset), grouped by kind.
_FIELDS = [
    ("kind", "<u2", 0),
    ("reserved", "<u2", 2),
    # page
    ("page_width", "<u2", 4),
    ("page_height", "<u2", 6),
    ("page_info", "<u4", 8),
    ("page_info2", "<i4", 12),
    ("resolution", "<i4", 28),
    # zone
    ("zone_kind", "<u2", 4),
    ("zone_rect", _RECT, 8),
    ("column_count", "<u2", 8),
    ("column_width", "<u2", 10),
    ("column_gap", "<u2", 12),
    # region and cell
    ("region_rect", _RECT, 4),
    ("region_kind", "u1", 20),
    ("cell_rect", _RECT, 4),
    # paragraph
    ("para_type", "<u2", 4),
    ("para_align", "<u2", 6),
    ("head_indent", "<u2", 8),
    ("tail_indent", "<u2", 10),
    ("first_indent", "<u2", 12),
    # line
    ("line_info_b", "<u2", 4),
    ("line_info_a", "<u2", 6),
    ("line_info_c", "<u4", 8),
    ("column_end", "<i4", 12),
    # character
    ("char_code", "<u2", 4),
    ("char_rect", _RECT, 8),
    ("char_info_b", "<u2", 24),
    ("char_info_a", "<i4", 28),
    # word
    ("char_count", "<u4", 4),
    ("word_rect", _RECT, 8),
]

NODE_DTYPE = np.dtype(
    {
        "names": [f[0] for f in _FIELDS],
        "formats": [f[1] for f in _FIELDS],
        "offsets": [f[2] for f in _FIELDS],
        "itemsize": 32,
    }
)
