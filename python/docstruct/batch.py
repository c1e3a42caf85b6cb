"""Batch analysis of many page files on a Dask cluster.

Every input file is one task: read, analyse, render in the output format,
and write to ``OUTDIR/STEM.EXT`` with the command-line tool's names. Tasks
run on the ``dask.distributed`` cluster at a scheduler address, or on a
local cluster of worker processes when none is given.

An output is written to a temporary file in the output folder and renamed
into place, so a file under its final name is always complete. A task
whose output already exists does nothing, which makes a rerun (or a task
that the scheduler repeats after losing a worker) skip finished pages
instead of writing them again. A page that fails is reported with its
cause and never stops the batch.
"""

from __future__ import annotations

import asyncio
import logging
import os
import sys
import time
import uuid
from dataclasses import dataclass, field
from typing import Dict, Iterable, List, Optional, Sequence

from . import _docstruct
from ._errors import AnalysisError, InputError

# Failure causes, with the command-line tool's exit status for each.
CAUSE_STATUS = {"input": 2, "library": 3, "output": 4, "worker": 4}


@dataclass(frozen=True)
class PageJob:
    """One input file of a batch and where its output goes.

    `path` is the input as given (messages and the writers name the page
    by it, as the tool does); `file` and `dest` are absolute, so that
    workers with another working folder find them.
    """

    path: str
    dest: str
    file: str = ""
    format: str = "json"
    input_format: str = "auto"
    resolution: Optional[int] = None
    width: Optional[int] = None
    height: Optional[int] = None
    keep_regions: bool = False
    korean_words: bool = False
    options: Optional[int] = None
    image: Optional[str] = None
    order: str = "library"


@dataclass(frozen=True)
class PageOutcome:
    """What became of one page: "written", "skipped" (its output was
    already complete) or "failed" with a cause (input, library, output,
    worker) and the message the tool would print."""

    path: str
    dest: str
    status: str
    cause: str = ""
    message: str = ""
    seconds: float = 0.0
    warnings: tuple = ()


@dataclass
class Summary:
    """The outcome of a batch."""

    pages: int = 0
    written: int = 0
    skipped: int = 0
    failures: Dict[str, List[PageOutcome]] = field(default_factory=dict)
    seconds: float = 0.0
    outcomes: List[PageOutcome] = field(default_factory=list)

    @property
    def failed(self) -> int:
        return sum(len(v) for v in self.failures.values())

    @property
    def pages_per_second(self) -> float:
        return self.pages / self.seconds if self.seconds > 0 else 0.0

    @property
    def exit_status(self) -> int:
        """The tool's exit status for this batch: the worst of its pages."""
        return max((CAUSE_STATUS.get(c, 4) for c in self.failures), default=0)

    def __str__(self) -> str:
        causes = ", ".join(f"{c} {len(v)}" for c, v in sorted(self.failures.items()))
        line = (f"docstruct: {self.pages} pages, {self.written} written, {self.skipped} skipped "
                f"(already complete), {self.failed} failed")
        if causes:
            line += f" ({causes})"
        return line + f", {self.seconds:.3f} s, {self.pages_per_second:.1f} pages/s"


def _write_atomically(dest: str, content) -> None:
    folder, name = os.path.split(dest)
    tmp = os.path.join(folder, f".{name}.{os.getpid()}.{uuid.uuid4().hex}.tmp")
    data = content.encode("utf-8") if isinstance(content, str) else content
    try:
        with open(tmp, "xb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, dest)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def process_page(job: PageJob) -> PageOutcome:
    """Analyses one page into its output file (the task of a batch).

    Never raises for a page's own fault: failures come back as outcomes.
    """
    from . import analyze, read

    start = time.perf_counter()

    warnings: tuple = ()

    def done(status: str, cause: str = "", message: str = "") -> PageOutcome:
        return PageOutcome(job.path, job.dest, status, cause, message,
                           time.perf_counter() - start, warnings)

    if os.path.isfile(job.dest):
        return done("skipped")
    try:
        page = read(job.file or job.path, job.input_format, resolution=job.resolution,
                    width=job.width, height=job.height, name=job.path)
    except InputError as e:
        return done("failed", "input", str(e))
    except OSError as e:
        return done("failed", "input", f"{job.path}: error: cannot open: {e.strerror or e}")
    warnings = tuple(f"{job.path}: warning: {w}" for w in page.warnings)
    try:
        result = analyze(page, keep_regions=job.keep_regions, korean_words=job.korean_words,
                         options=job.options, order=job.order)
    except AnalysisError as e:
        return done("failed", "library", f"{job.path}: error: {e}")
    except MemoryError:
        return done("failed", "library", f"{job.path}: error: analysis failed: "
                    f"{_docstruct.error_text(2)} (library code 2)")
    content = result.render(job.format, job.image or "", job.dest)
    try:
        _write_atomically(job.dest, content)
    except OSError as e:
        return done("failed", "output", f"{job.path}: error: cannot write {job.dest}: "
                    f"{e.strerror or e}")
    return done("written")


def plan(inputs: Sequence[str], outdir: str, format: str = "json", **settings) -> List[PageJob]:
    """The jobs of a batch: one per input, named as the tool names them."""
    if format not in _docstruct.output_formats():
        raise ValueError(f"unknown output format {format!r}")
    paths = [os.fspath(p) for p in inputs]
    ext = _docstruct.output_extension(format)
    folder = os.path.abspath(outdir)
    if settings.get("image"):
        # Workers may run elsewhere: the reference is computed from absolute paths.
        settings["image"] = os.path.abspath(settings["image"])
    return [PageJob(path=p, file=os.path.abspath(p), dest=os.path.join(folder, stem + ext),
                    format=format, **settings)
            for p, stem in zip(paths, _docstruct.output_stems(paths))]


def _tally(summary: Summary, outcome: PageOutcome) -> None:
    summary.outcomes.append(outcome)
    if outcome.status == "written":
        summary.written += 1
    elif outcome.status == "skipped":
        summary.skipped += 1
    else:
        summary.failures.setdefault(outcome.cause, []).append(outcome)


def run_sequential(jobs: Iterable[PageJob]) -> Summary:
    """Runs the jobs one after another in this process (no cluster)."""
    summary = Summary()
    start = time.perf_counter()
    jobs = list(jobs)
    for folder in {os.path.dirname(job.dest) for job in jobs}:
        os.makedirs(folder or ".", exist_ok=True)
    for job in jobs:
        summary.pages += 1
        _tally(summary, process_page(job))
    summary.seconds = time.perf_counter() - start
    return summary


class _DropCancelledFeed(logging.Filter):
    """Drops the error a local scheduler logs when the progress bar's feed
    is cancelled at its normal end (a cancellation, not a failure)."""

    def filter(self, record: logging.LogRecord) -> bool:
        exc = record.exc_info[1] if record.exc_info else None
        return not isinstance(exc, asyncio.CancelledError)


_QUIET_LOGGERS = ("distributed.core", "distributed.scheduler")


def run(inputs: Sequence[str], outdir: str, format: str = "json", *,
        scheduler: Optional[str] = None, workers: int = 2, client=None,
        progress: Optional[bool] = None, timeout: Optional[float] = None,
        **settings) -> Summary:
    """Analyses `inputs` into `outdir` (made if missing) on a Dask cluster.

    The cluster is `client` (a distributed.Client) when given, else the
    scheduler at `scheduler` ("tcp://host:8786"), else a local cluster of
    `workers` worker processes on the loopback interface, stopped at the
    end (its scheduler, workers and diagnostics server listen on the loopback
    interface only). `settings` are PageJob's fields: input_format, resolution, width,
    height, keep_regions, korean_words, options, image, order. `progress` shows
    Dask's progress bar (default: when standard output is a terminal).
    `timeout` (seconds) bounds the wait for the pages.
    """
    from distributed import Client, LocalCluster, wait
    from distributed import progress as show_progress

    os.makedirs(outdir, exist_ok=True)
    jobs = plan(inputs, outdir, format, **settings)
    summary = Summary(pages=len(jobs))
    start = time.perf_counter()
    own_cluster = None
    own_client = None
    quiet = _DropCancelledFeed()
    for name in _QUIET_LOGGERS:
        logging.getLogger(name).addFilter(quiet)
    try:
        if client is None:
            if scheduler:
                own_client = Client(scheduler)
            else:
                own_cluster = LocalCluster(n_workers=workers, threads_per_worker=1,
                                           processes=True, host="127.0.0.1",
                                           dashboard_address="127.0.0.1:0")
                own_client = Client(own_cluster)
            client = own_client
        batch = uuid.uuid4().hex[:12]
        futures = client.map(process_page, jobs, pure=False,
                             key=[f"docstruct-page-{batch}-{i}" for i in range(len(jobs))])
        if progress is None:
            progress = sys.stdout.isatty()
        if progress and futures:
            show_progress(futures)
        wait(futures, timeout=timeout)
        for future, job in zip(futures, jobs):
            try:
                outcome = future.result()
            except Exception as e:  # the task itself failed, e.g. its workers kept dying
                outcome = PageOutcome(job.path, job.dest, "failed", "worker",
                                      f"{job.path}: error: task failed: {e!r}")
            _tally(summary, outcome)
    finally:
        if own_client is not None:
            own_client.close()
        if own_cluster is not None:
            own_cluster.close()
        for name in _QUIET_LOGGERS:
            logging.getLogger(name).removeFilter(quiet)
    summary.seconds = time.perf_counter() - start
    return summary
