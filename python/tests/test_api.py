"""The package against the command-line tool: the same readers, analysis
and writers must give the same bytes; the object view, the raw NumPy path
and threads must agree with them; every failure is its exception."""

import concurrent.futures
import gc
import json
import os

import numpy as np
import pytest

import docstruct
from docstruct import _docstruct
from conftest import comparable, run_tool

FORMATS = ["text", "json", "nodes", "svg", "html", "alto", "page", "hocr"]
OPTION_SETS = {
    "plain": ([], {}),
    "keep-regions": (["--keep-regions"], {"keep_regions": True}),
    "korean-words": (["--korean-words"], {"korean_words": True}),
    "options-3": (["--options", "3"], {"options": 3}),
}
# The geometric order is the tool's step after the analysis: the same in
# every format, but not the library's own records.
TOOL_OPTION_SETS = {**OPTION_SETS,
                    "geometric-order": (["--order", "geometric"], {"order": "geometric"})}


def rendered(result, fmt):
    out = result.render(fmt)
    return out if isinstance(out, bytes) else out.encode("utf-8")


@pytest.mark.parametrize("option_set", TOOL_OPTION_SETS)
def test_every_format_equals_the_tool_on_the_samples(samples, tmp_path, option_set):
    flags, kwargs = TOOL_OPTION_SETS[option_set]
    stems = _docstruct.output_stems(samples)
    pages = [docstruct.read(path) for path in samples]
    results = [docstruct.analyze(page, **kwargs) for page in pages]
    for fmt in FORMATS:
        outdir = tmp_path / fmt
        run_tool("analyze", *samples, "--format", fmt, "--outdir", outdir, "-q", *flags)
        for path, stem, result in zip(samples, stems, results):
            expected = (outdir / (stem + _docstruct.output_extension(fmt))).read_bytes()
            assert comparable(rendered(result, fmt)) == comparable(expected), f"{path} as {fmt}"


@pytest.mark.parametrize("fmt", FORMATS)
def test_the_sample_page_equals_the_tool(tmp_path, fmt):
    out = tmp_path / "out"
    run_tool("analyze", "--sample", "--format", fmt, "-o", out)
    assert comparable(rendered(docstruct.analyze(docstruct.sample()), fmt)) == comparable(out.read_bytes())


def test_svg_with_an_image_and_reading_from_bytes_equal_the_tool(samples, tmp_path):
    path = next(p for p in samples if p.endswith(".hocr"))
    image = path[: -len(".hocr")] + ".png"
    # Written to standard output, the image is referred to from the current
    # folder; written to a file, from the file's folder.
    shown = run_tool("analyze", path, "--format", "svg", "--image", image, "-o", "-").stdout
    result = docstruct.analyze(docstruct.read(path))
    assert result.to_svg(image=image).encode() == shown
    out = tmp_path / "page.svg"
    run_tool("analyze", path, "--format", "svg", "--image", image, "-o", out)
    assert result.render("svg", image, str(out)).encode() == out.read_bytes()
    assert result.to_svg(image=image) != result.render("svg", image, str(out))
    with open(path, "rb") as f:
        from_bytes = docstruct.read(f.read(), name=path)
    assert docstruct.analyze(from_bytes).to_svg(image).encode() == shown


def test_page_description_round_trips_through_json_and_nodes(tmp_path):
    page = docstruct.sample()
    out = tmp_path / "sample.json"
    run_tool("convert", "--sample", "--to", "json", "-o", out)
    assert page.to_json().encode() == out.read_bytes()
    again = docstruct.read(page.to_json().encode())
    assert again.to_json() == page.to_json()
    raw = docstruct.read(page.to_nodes(), "nodes", resolution=page.resolution, width=page.width,
                         height=page.height)
    assert raw.nodes.tobytes() == page.nodes.tobytes() == page.to_nodes()


@pytest.mark.parametrize("flags,kwargs,word", [
    ([], {}, 1),                                   # the page's own word
    (["--korean-words"], {"korean_words": True}, 2),  # any setting replaces it
    (["--options", "0"], {"options": 0}, 0),
])
def test_the_option_word_stored_with_a_page_applies_as_in_the_tool(tmp_path, flags, kwargs, word):
    text = docstruct.sample().to_json().replace('"version": 1,', '"version": 1,\n  "options": 1,', 1)
    path = tmp_path / "page.json"
    path.write_text(text)
    out = tmp_path / "out.json"
    run_tool("analyze", path, "--format", "json", "-o", out, *flags)
    result = docstruct.analyze(docstruct.read(str(path)), **kwargs)
    assert result.options == word
    assert result.to_json().encode() == out.read_bytes()


def tree_of(node):
    """The object view as the JSON writer's nested tree shows it."""
    entry = {"index": node.index, "kind": node.kind}
    if node.rect is not None:
        entry["rect"] = list(node.rect)
    if node.kind in ("char", "word", "line"):
        entry["text"] = node.text
    if node.order is not None:
        entry["order"] = node.order
    if node.region_kind is not None:
        entry["regionKind"] = node.region_kind
    if node.zone_kind is not None:
        entry["zoneKind"] = node.zone_kind
    if len(node):
        entry["children"] = [tree_of(child) for child in node]
    return entry


def json_tree(entry):
    keep = ("index", "kind", "rect", "text", "order", "regionKind", "zoneKind")
    out = {k: entry[k] for k in keep if k in entry}
    if entry.get("children"):
        out["children"] = [json_tree(c) for c in entry["children"]]
    return out


def test_objects_mirror_the_structure_the_tool_writes(samples):
    for page in [docstruct.sample()] + [docstruct.read(p) for p in samples]:
        result = docstruct.analyze(page)
        written = json.loads(result.to_json())
        assert tree_of(result.page) == json_tree(written["page"]), page.source
        # Every record is in the tree once; parents and the kind lists agree.
        assert [n.index for n in result] == list(range(len(result)))
        for node in result:
            if node.parent is not None:
                assert node in node.parent.children
        assert [n.index for n in result.words] == [
            e["index"] for e in written["nodes"] if e["kind"] == "word"]
        assert [r.order for r in result.regions] == list(range(1, len(result.regions) + 1))
        assert result[-1] == result[len(result) - 1]
        with pytest.raises(IndexError):
            result[len(result)]


def test_header_and_footer_membership_on_the_sample():
    result = docstruct.analyze(docstruct.sample())
    header = next(z for z in result.zones if z.zone_kind == "header")
    assert header.in_header and all(line.in_header for line in header.children[0])
    assert "Northfield" in " ".join(line.text for line in result.lines if line.in_header)
    assert not any(line.in_header for line in result.lines if line.in_footer)


# ---- The raw path ---------------------------------------------------------------

def test_dtype_offsets_are_the_records():
    for name, offset in _docstruct._FIELD_OFFSETS.items():
        assert docstruct.NODE_DTYPE.fields[name][1] == offset, name
    assert docstruct.NODE_DTYPE.itemsize == _docstruct.NODE_SIZE == 32


@pytest.mark.parametrize("option_set", OPTION_SETS)
def test_numpy_path_equals_the_object_path(samples, option_set):
    _, kwargs = OPTION_SETS[option_set]
    for page in [docstruct.sample()] + [docstruct.read(p) for p in samples]:
        result = docstruct.analyze(page, **kwargs)
        raw = docstruct.analyze_nodes(page.nodes, page.width, page.height, page.resolution,
                                      result.options)
        assert raw.dtype == docstruct.NODE_DTYPE
        assert raw.tobytes() == result.nodes.tobytes() == result.to_nodes(), page.source


def test_any_buffer_of_records_is_taken():
    page = docstruct.sample()
    expected = docstruct.analyze(page).to_nodes()
    data = page.to_nodes()
    unaligned = memoryview(bytearray(b"x" + data))[1:]
    for buffer in (data, bytearray(data), memoryview(data), unaligned,
                   np.frombuffer(data, docstruct.NODE_DTYPE)):
        out = docstruct.analyze_nodes(buffer, page.width, page.height, page.resolution)
        assert out.tobytes() == expected, type(buffer)
    # No nodes: just the page record, with the page's numbers.
    empty = docstruct.analyze_nodes(b"", 100, 200, 300)
    assert empty.shape == (1,) and empty[0]["kind"] == docstruct.NODE_PAGE
    assert (empty[0]["page_width"], empty[0]["page_height"], empty[0]["resolution"]) == (100, 200, 300)


def test_a_page_built_with_the_dtype():
    nodes = np.zeros(5, docstruct.NODE_DTYPE)
    nodes["kind"] = [docstruct.NODE_PAGE, docstruct.NODE_REGION, docstruct.NODE_LINE,
                     docstruct.NODE_CHAR, docstruct.NODE_CHAR]
    nodes[1]["region_rect"] = (100, 100, 400, 140)
    nodes[1]["region_kind"] = docstruct.REGION_HTEXT
    for i, (ch, left) in enumerate((("H", 100), ("i", 130)), start=3):
        nodes[i]["char_code"] = ord(ch)
        nodes[i]["char_rect"] = (left, 100, left + 25, 140)
        nodes[i]["char_info_b"] = 7
    out = docstruct.analyze_nodes(nodes, 1000, 1000, 300)
    chars = out[out["kind"] == docstruct.NODE_CHAR]
    assert "".join(map(chr, chars["char_code"])) == "Hi"
    assert chars["char_info_b"].tolist() == [7, 7]
    word = out[out["kind"] == docstruct.NODE_WORD]
    assert word["char_count"].tolist() == [2] and word["word_rect"].tolist() == [[100, 100, 155, 140]]


def test_output_arrays_outlive_their_results():
    page = docstruct.sample()
    expected = docstruct.analyze(page).to_nodes()
    arrays = [docstruct.analyze(page).nodes,
              docstruct.analyze_nodes(page.nodes, page.width, page.height, page.resolution)]
    record = docstruct.analyze(page)[5].record
    gc.collect()
    for a in arrays:
        assert not a.flags.writeable
        assert a.tobytes() == expected
    assert record.tobytes() == expected[5 * 32: 6 * 32]


# ---- Errors ---------------------------------------------------------------------

MALFORMED = [
    # name, content, format, line, column, byte
    ("json syntax", b'{"resolution": 300,\n  "width": }', None, 2, 12, None),
    ("json field", b'{"resolution": 300, "bogus": 1}', "json", 1, 1, None),
    ("xml", b"<alto><Layout></alto>", None, 1, 17, None),
    ("hocr without size", b"<html><body><div class='ocr_page'></div></body></html>", None, 1, 13, None),
    ("raw size", b"\0" * 33, "nodes", None, None, 32),
]


@pytest.mark.parametrize("name,content,fmt,line,column,byte", MALFORMED, ids=[m[0] for m in MALFORMED])
def test_malformed_input_raises_input_error_as_the_tool_reports(tmp_path, name, content, fmt, line,
                                                                column, byte):
    path = tmp_path / "bad.in"
    path.write_bytes(content)
    flags = ["--input-format", fmt] if fmt else []
    if fmt == "nodes":
        flags += ["--width", "100", "--height", "100", "--resolution", "300"]
    proc = run_tool("analyze", path, "-q", *flags, check=False)
    assert proc.returncode == 2
    with pytest.raises(docstruct.InputError) as caught:
        docstruct.read(str(path), fmt, **({"width": 100, "height": 100, "resolution": 300}
                                          if fmt == "nodes" else {}))
    e = caught.value
    assert str(e) == proc.stderr.decode().strip()
    assert (e.file, e.line, e.column, e.byte) == (str(path), line, column, byte)
    assert e.reason and e.reason in str(e)
    assert isinstance(e, ValueError)


def nodes_page(kinds):
    nodes = np.zeros(len(kinds), docstruct.NODE_DTYPE)
    nodes["kind"] = kinds
    return nodes


REFUSED = [
    ("unknown kind", [docstruct.NODE_PAGE, docstruct.NODE_WORD], 3, "input node of unknown kind"),
    ("cell before a table", [docstruct.NODE_PAGE, docstruct.NODE_CELL], 5,
     "input out of structural order"),
]


@pytest.mark.parametrize("name,kinds,code,meaning", REFUSED, ids=[r[0] for r in REFUSED])
def test_refused_pages_raise_analysis_error(tmp_path, name, kinds, code, meaning):
    nodes = nodes_page(kinds)
    with pytest.raises(docstruct.AnalysisError) as raw:
        docstruct.analyze_nodes(nodes, 100, 100, 300)
    page = docstruct.read(nodes.tobytes(), "nodes", resolution=300, width=100, height=100)
    with pytest.raises(docstruct.AnalysisError) as obj:
        docstruct.analyze(page)
    for e in (raw.value, obj.value):
        assert (e.code, e.meaning) == (code, meaning)
    path = tmp_path / "refused.nodes"
    path.write_bytes(nodes.tobytes())
    proc = run_tool("analyze", path, "--width", 100, "--height", 100, "--resolution", 300,
                    check=False)
    assert proc.returncode == 3
    assert proc.stderr.decode().strip() == f"{path}: error: {raw.value}"


def test_lack_of_memory_raises_memory_error_and_the_next_call_succeeds():
    page = docstruct.sample()
    expected = docstruct.analyze(page).to_nodes()
    for n in (1, 4):
        _docstruct._fail_after(n, True)
        try:
            with pytest.raises(MemoryError):
                docstruct.analyze(page)
            _docstruct._fail_after(n, True)
            with pytest.raises(MemoryError):
                docstruct.analyze_nodes(page.nodes, page.width, page.height, page.resolution)
        finally:
            _docstruct._fail_after(0)
    assert docstruct.analyze(page).to_nodes() == expected


def test_wrong_arguments_are_plain_python_errors(tmp_path):
    page = docstruct.sample()
    with pytest.raises(FileNotFoundError):
        docstruct.read(tmp_path / "missing.hocr")
    with pytest.raises(ValueError):
        docstruct.read(b"{}", "tiff")
    with pytest.raises(ValueError):
        docstruct.analyze(page, options=70000)
    with pytest.raises(ValueError):
        docstruct.analyze(page).render("pdf")
    with pytest.raises(TypeError):
        docstruct.analyze_nodes(object(), 1, 1, 1)
    # A strided view is not one run of bytes.
    with pytest.raises((ValueError, BufferError)):
        docstruct.analyze_nodes(np.zeros((4, 16), np.uint8)[:, ::2], 1, 1, 1)
    with pytest.raises((ValueError, BufferError)):
        docstruct.read(memoryview(page.to_json().encode())[::2])


# ---- Threads --------------------------------------------------------------------

def test_threads_give_the_sequential_results(samples):
    pages = [docstruct.sample()] + [docstruct.read(p) for p in samples]
    expected = [docstruct.analyze(p).to_json() for p in pages]
    raw_expected = [docstruct.analyze(p).to_nodes() for p in pages]

    def work(i):
        page = pages[i % len(pages)]
        raw = docstruct.analyze_nodes(page.nodes, page.width, page.height, page.resolution)
        return i, docstruct.analyze(page).to_json(), raw.tobytes()

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for i, out, raw in pool.map(work, range(8 * len(pages))):
            assert out == expected[i % len(pages)]
            assert raw == raw_expected[i % len(pages)]


def test_evaluation_equals_the_tool_on_the_samples(samples):
    truths = {p: p.rsplit(".", 1)[0] + ".truth.xml" for p in samples}
    pairs = [(p, t) for p, t in truths.items() if os.path.exists(t)]
    if not pairs:
        pytest.skip("no ground truth beside the samples")
    for path, truth in pairs:
        for flags, kwargs in (([], {}), (["--order", "geometric"], {"order": "geometric"})):
            shown = run_tool("evaluate", path, "--truth", truth, "--input-order", "--json",
                             *flags).stdout
            scores = docstruct.evaluate(docstruct.analyze(docstruct.read(path), **kwargs), truth,
                                        input_order=True)
            assert scores == json.loads(shown), (path, flags)


def test_evaluation_and_order_refuse_what_they_cannot_use(tmp_path):
    result = docstruct.analyze(docstruct.sample())
    with pytest.raises(docstruct.InputError):
        docstruct.evaluate(result, b"<not-page/>")
    with pytest.raises(ValueError):
        docstruct.analyze(docstruct.sample(), order="sideways")
