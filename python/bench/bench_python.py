#!/usr/bin/python3
"""Pages per second through the Python package against the C entry point
on the same pages in one run, and batch throughput on local Dask clusters
of 1, 2 and 4 worker processes.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/bench_python.py [--build build]

The C entry point is called through ctypes on the built shared library,
which costs a few microseconds a call; the Python paths are the raw one
(analyze_nodes: buffer in, NumPy array out), the object one (analyze: the
tool's analysis with the characters' own text and the rebuilt structure),
and the object one with the JSON writer. The raw path is set against the
C entry point, the object path against the same analysis run by the tool
library in C++ (the serials, the characters' text, the structure), so
both figures are what the binding adds. Repetitions of the paths are
interleaved so that drift of the machine hits them alike.
"""

import argparse
import ctypes
import os
import pathlib
import shutil
import statistics
import sys
import tempfile
import time

import docstruct
from docstruct import _docstruct, batch

ROOT = pathlib.Path(__file__).resolve().parents[2]


class Request(ctypes.Structure):
    # The request record on a 64-bit host: native pointers, natural alignment.
    _fields_ = [("nodes", ctypes.c_void_p), ("nodeCount", ctypes.c_int32),
                ("resolution", ctypes.c_int32), ("pageWidth", ctypes.c_int32),
                ("pageHeight", ctypes.c_int32), ("outNodes", ctypes.c_void_p),
                ("outNodeCount", ctypes.c_int32), ("options", ctypes.c_uint16)]


def c_api(lib, page):
    records = page.to_nodes()
    buf = ctypes.create_string_buffer(records, len(records))
    count = len(records) // 32

    def run():
        req = Request(ctypes.cast(buf, ctypes.c_void_p), count, page.resolution, page.width,
                      page.height, None, 0, 0)
        if lib.UnderstandDocStruct(ctypes.byref(req)) != 0:
            raise RuntimeError("analysis failed")
        lib.SafeFreeNodes(ctypes.c_void_p(req.outNodes))
    return run


def paths_for(lib, page):
    nodes = page.nodes
    return {
        "C entry point": c_api(lib, page),
        "analyze_nodes": lambda: docstruct.analyze_nodes(nodes, page.width, page.height,
                                                         page.resolution),
        "analyze": lambda: docstruct.analyze(page),
        "analyze+to_json": lambda: docstruct.analyze(page).to_json(),
    }


def native_analysis(page):
    """One run of the tool's own analysis of the page, timed in C++ (the
    call from Python around it is not counted)."""
    settings = _docstruct.AnalyzeSettings()
    return lambda: _docstruct._time_native_analysis(page, settings, 1, 1)


def time_paths(paths, timed_inside, seconds):
    """Median seconds per call of each path, in interleaved rounds. The
    paths in `timed_inside` return their own time; the others are timed
    around the call."""
    for run in paths.values():
        run()
    per_call = {name: [] for name in paths}
    deadline = time.perf_counter() + seconds
    while time.perf_counter() < deadline or len(next(iter(per_call.values()))) < 5:
        for name, run in paths.items():
            n = 5
            if name in timed_inside:
                per_call[name].append(sum(run() for _ in range(n)) / n)
                continue
            start = time.perf_counter()
            for _ in range(n):
                run()
            per_call[name].append((time.perf_counter() - start) / n)
    return {name: statistics.median(v) for name, v in per_call.items()}


def single_page(lib, pages, seconds):
    """Per page: the C entry point; analyze_nodes against it; the tool's
    analysis in C++; analyze against that; analyze with the JSON writer."""
    names = ["C entry point", "analyze_nodes", "tool analysis", "analyze", "analyze+to_json"]
    print(f"{'page':<24}{'nodes':>6}" + "".join(f"{n:>17}" for n in names))
    for page in pages:
        paths = paths_for(lib, page)
        paths["tool analysis"] = native_analysis(page)
        times = time_paths(paths, {"tool analysis"}, seconds)
        against = {"analyze_nodes": "C entry point", "analyze": "tool analysis"}
        cells = []
        for name in names:
            t = times[name]
            cell = f"{1 / t:7.0f}/s"
            if name in against:
                base = times[against[name]]
                cell += f" {100 * (t - base) / base:+5.1f}%"
            cells.append(f"{cell:>17}")
        print(f"{os.path.basename(page.source):<24}{len(page):>6}" + "".join(cells))


def batch_throughput(inputs, copies, worker_counts):
    from distributed import Client, LocalCluster

    work = tempfile.mkdtemp(prefix="docstruct-bench-")
    try:
        files = []
        for c in range(copies):
            for p in inputs:
                name = os.path.basename(p)
                stem, dot, ext = name.partition(".")
                target = os.path.join(work, "in", f"{stem}-{c}{dot}{ext}")
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(p, target)
                files.append(target)
        seq = batch.run_sequential(batch.plan(files, os.path.join(work, "seq"), "json"))
        print(f"in this process, no cluster: {seq.pages} pages, {seq.pages_per_second:.1f} pages/s")
        for n in worker_counts:
            with LocalCluster(n_workers=n, threads_per_worker=1, processes=True,
                              host="127.0.0.1", dashboard_address="127.0.0.1:0") as cluster, \
                    Client(cluster) as client:
                out = os.path.join(work, f"out-{n}")
                s = batch.run(files, out, "json", client=client, progress=False)
                assert s.written == len(files) and s.failed == 0, str(s)
            print(f"{n} worker process{'es' if n > 1 else '':<2}: {s.pages} pages, "
                  f"{s.seconds:.2f} s, {s.pages_per_second:.1f} pages/s")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=str(ROOT / "build"), help="the CMake build folder")
    ap.add_argument("--seconds", type=float, default=2.0, help="time per page and path")
    ap.add_argument("--copies", type=int, default=25, help="copies of each page in the batch")
    ap.add_argument("--workers", default="1,2,4", help="worker counts of the batch runs")
    args = ap.parse_args()
    lib = ctypes.CDLL(os.path.join(args.build, "libdocstruct.so"))
    lib.UnderstandDocStruct.argtypes = [ctypes.POINTER(Request)]
    lib.SafeFreeNodes.argtypes = [ctypes.c_void_p]
    samples = ROOT.parent / "shared" / "samples"
    inputs = sorted(str(p) for p in samples.glob("*.hocr")) if samples.is_dir() else []
    pages = [docstruct.sample()] + [docstruct.read(p) for p in inputs]
    print(f"docstruct {docstruct.__version__}, Python {sys.version.split()[0]}, "
          f"{os.cpu_count()} CPUs; pages per second; after analyze_nodes its time over the C entry point, "
          "after analyze its time over the tool analysis in C++")
    single_page(lib, pages, args.seconds)
    if inputs:
        print()
        batch_throughput(inputs, args.copies, [int(n) for n in args.workers.split(",")])


if __name__ == "__main__":
    main()
