"""The exceptions of docstruct."""

import re
from typing import Optional

_LINE_COL = re.compile(r"^(\d+):(\d+)$")
_BYTE = re.compile(r"^byte (\d+)$")


class Error(Exception):
    """Base of the errors docstruct raises."""


class InputError(Error, ValueError):
    """A page that could not be read: malformed or not in the format given.

    ``str(error)`` is the message the command-line tool prints
    ("NAME:LINE:COL: error: what"). ``file`` names the input, ``line`` and
    ``column`` (1-based) locate the fault in text formats, ``byte`` in raw
    node data; those that do not apply are None. ``reason`` is the what.
    """

    def __init__(self, message: str, file: str = "", line: Optional[int] = None,
                 column: Optional[int] = None, byte: Optional[int] = None,
                 reason: str = "") -> None:
        super().__init__(message)
        self.file = file
        self.line = line
        self.column = column
        self.byte = byte
        self.reason = reason or message

    @classmethod
    def _from_reader(cls, name: str, error: str, message: str) -> "InputError":
        position, sep, what = error.partition(": ")
        line = column = byte = None
        if sep:
            m = _LINE_COL.match(position)
            b = _BYTE.match(position)
            if m:
                line, column = int(m.group(1)), int(m.group(2))
            elif b:
                byte = int(b.group(1))
            else:
                what = error
        else:
            what = error
        return cls(message, file=name, line=line, column=column, byte=byte, reason=what)


class AnalysisError(Error, RuntimeError):
    """The library refused the page.

    ``code`` is its result code (3: an input node of unknown kind, 5: input
    out of structural order) and ``meaning`` the code's meaning.
    """

    def __init__(self, code: int, meaning: str) -> None:
        super().__init__(f"analysis failed: {meaning} (library code {code})")
        self.code = code
        self.meaning = meaning
