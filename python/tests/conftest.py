"""Shared fixtures: the built tool, the sample pages, and running the tool."""

import os
import re
import pathlib
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("DOCSTRUCT_BUILD", ROOT / "build"))
TOOL = BUILD / "tools" / "docstruct"
SAMPLES = ROOT.parent / "shared" / "samples"


def sample_inputs():
    """The OCR engine's pages: hOCR, ALTO and the PAGE XML ground truth."""
    if not SAMPLES.is_dir():
        return []
    return sorted(str(p) for p in SAMPLES.iterdir() if p.suffix in (".hocr", ".xml"))


def run_tool(*args, check=True):
    """Runs the command-line tool; returns the completed process."""
    if not TOOL.exists():
        pytest.skip(f"the tool is not built at {TOOL}")
    proc = subprocess.run([str(TOOL), *map(str, args)], capture_output=True, timeout=120)
    if check and proc.returncode != 0:
        raise AssertionError(f"docstruct {' '.join(map(str, args))}: exit {proc.returncode}\n"
                             + proc.stderr.decode(errors="replace"))
    return proc


@pytest.fixture(scope="session")
def samples():
    inputs = sample_inputs()
    if not inputs:
        pytest.skip(f"no sample pages at {SAMPLES}")
    return inputs


_PAGE_TIMES = re.compile(rb"<(Created|LastChange)>[^<]*</(Created|LastChange)>")


def comparable(data: bytes) -> bytes:
    """Output bytes with the PAGE XML writer's creation time blanked (it
    writes the current time, so two runs differ in it and nothing else)."""
    return _PAGE_TIMES.sub(rb"<\1>TIME</\2>", data)
