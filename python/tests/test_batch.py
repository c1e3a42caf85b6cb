"""Batches on local Dask clusters of worker processes (loopback only):
the same files as the tool and as a sequential run, reruns that skip
finished pages, failures that do not stop the batch, and a worker killed
part-way."""

import json
import os
import shutil
import subprocess
import sys

import pytest

distributed = pytest.importorskip("distributed")

import docstruct  # noqa: E402
from docstruct import batch  # noqa: E402
from conftest import ROOT, BUILD, comparable, run_tool  # noqa: E402

TIMEOUT = 120  # seconds any batch of these tests may take


def local_cluster(**kwargs):
    return distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                    host="127.0.0.1", dashboard_address="127.0.0.1:0", **kwargs)


@pytest.fixture(scope="module")
def client():
    with local_cluster() as cluster, distributed.Client(cluster, timeout=60) as c:
        yield c


@pytest.fixture()
def inputs(samples, tmp_path):
    """The sample pages and a JSON page of the embedded sample, three times
    each under other names, so that two workers share a dozen pages."""
    folder = tmp_path / "in"
    folder.mkdir()
    (folder / "sample.json").write_text(docstruct.sample().to_json())
    paths = [str(folder / "sample.json")] + list(samples)
    for copy in (1, 2):
        for p in list(paths[: 1 + len(samples)]):
            name = os.path.basename(p)
            stem, dot, ext = name.partition(".")
            target = folder / f"{stem}-copy{copy}{dot}{ext}"
            shutil.copyfile(p, target)
            paths.append(str(target))
    return paths


def files_of(folder):
    return {name: comparable((folder / name).read_bytes()) for name in sorted(os.listdir(folder))}


def test_batch_on_two_workers_equals_the_tool_and_a_sequential_run(client, inputs, tmp_path):
    pids = client.run(os.getpid)
    assert len(set(pids.values())) == 2 and os.getpid() not in pids.values()
    for fmt in ("json", "page"):
        tool_out, dask_out, seq_out = (tmp_path / f"{k}-{fmt}" for k in ("tool", "dask", "seq"))
        run_tool("analyze", *inputs, "--format", fmt, "--outdir", tool_out, "-q", "-j", "2")
        summary = batch.run(inputs, str(dask_out), fmt, client=client, timeout=TIMEOUT)
        assert (summary.pages, summary.written, summary.failed) == (len(inputs), len(inputs), 0)
        assert summary.exit_status == 0 and summary.pages_per_second > 0
        batch.run_sequential(batch.plan(inputs, str(seq_out), fmt))
        expected = files_of(tool_out)
        assert len(expected) == len(inputs)
        assert files_of(dask_out) == expected
        assert files_of(seq_out) == expected


def test_rerun_skips_complete_outputs_and_redoes_missing_ones(client, inputs, tmp_path):
    out = tmp_path / "out"
    batch.run(inputs, str(out), "hocr", client=client, timeout=TIMEOUT)
    before = {n: (out / n).stat().st_ino for n in os.listdir(out)}
    removed = sorted(before)[3]
    (out / removed).unlink()
    # A temporary file of an interrupted write is not a complete output.
    (out / f".{removed}.1234.abcd.tmp").write_text("partial")
    again = batch.run(inputs, str(out), "hocr", client=client, timeout=TIMEOUT)
    assert (again.written, again.skipped, again.failed) == (1, len(inputs) - 1, 0)
    after = {n: (out / n).stat().st_ino for n in os.listdir(out) if not n.startswith(".")}
    assert after.keys() == before.keys()
    assert all(after[n] == before[n] for n in before if n != removed)
    assert str(again).startswith(f"docstruct: {len(inputs)} pages, 1 written, "
                                 f"{len(inputs) - 1} skipped")


def test_failing_pages_are_reported_by_cause_and_do_not_stop_the_batch(client, samples, tmp_path):
    folder = tmp_path / "in"
    folder.mkdir()
    good = str(folder / "good.json")
    (folder / "good.json").write_text(docstruct.sample().to_json())
    malformed = folder / "malformed.json"
    malformed.write_text('{"resolution": 300,\n "width": }')
    refused = folder / "refused.json"
    refused.write_text('{"resolution": 300, "width": 100, "height": 100, "nodes": [\n'
                       ' {"kind": "page"},\n {"kind": "cell", "rect": [0, 0, 10, 10]}]}')
    missing = folder / "missing.hocr"
    unwritable = folder / "blocked.json"
    shutil.copyfile(good, unwritable)
    out = tmp_path / "out"
    (out / "blocked.structure.json").mkdir(parents=True)  # a folder where the file should go
    paths = [good, str(malformed), str(refused), str(missing), str(unwritable), samples[0]]
    summary = batch.run(paths, str(out), "json", client=client, timeout=TIMEOUT)

    assert (summary.pages, summary.written, summary.failed) == (6, 2, 4)
    assert {c: [os.path.basename(o.path) for o in v] for c, v in summary.failures.items()} == {
        "input": ["malformed.json", "missing.hocr"], "library": ["refused.json"],
        "output": ["blocked.json"]}
    assert summary.exit_status == 4
    tool = run_tool("analyze", malformed, refused, "--outdir", tmp_path / "tool", "-q",
                    check=False)
    assert tool.returncode == 3
    messages = [o.message for o in summary.failures["input"] + summary.failures["library"]
                if o.path != str(missing)]
    assert messages == tool.stderr.decode().splitlines()
    assert sorted(os.listdir(out)) == sorted(["good.structure.json", "blocked.structure.json",
                                              os.path.basename(samples[0]).rsplit(".", 1)[0]
                                              + ".structure.json"])


def test_a_worker_killed_part_way_loses_and_repeats_no_page(inputs, tmp_path):
    sys.path.insert(0, os.path.dirname(__file__))
    from worker_kill import KillOnce

    expected_dir = tmp_path / "expected"
    batch.run_sequential(batch.plan(inputs, str(expected_dir), "json"))
    out = tmp_path / "out"
    out.mkdir()
    marker = tmp_path / "killed.json"
    env = os.pathsep.join([os.path.dirname(__file__)] + sys.path)
    with local_cluster(env={"PYTHONPATH": env}) as cluster, \
            distributed.Client(cluster, timeout=60) as c:
        before = set(c.run(os.getpid).values())
        c.register_worker_plugin(KillOnce(str(marker), str(out)))
        summary = batch.run(inputs, str(out), "json", client=c, timeout=TIMEOUT)

    killed = json.loads(marker.read_text())
    assert killed["pid"] in before
    assert killed["outputs"], "the worker died after writing a page"
    assert summary.failed == 0
    assert summary.written + summary.skipped == len(inputs)
    # The page whose worker died after writing it ran again and found it complete.
    assert summary.outcomes[int(killed["key"].rsplit("-", 1)[1])].status == "skipped"
    # Every page is there, complete, and no temporary file is left behind.
    assert files_of(out) == files_of(expected_dir)
    # Pages complete when the worker died were not written again.
    for name, inode in killed["outputs"].items():
        assert (out / name).stat().st_ino == inode, name


def test_command_line_batch_writes_what_the_tool_writes(samples, tmp_path):
    out = tmp_path / "out"
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(
        [str(BUILD / "python")] + [p for p in sys.path if p]))
    proc = subprocess.run([sys.executable, "-m", "docstruct", "batch", *samples, "--outdir",
                           str(out), "--format", "alto", "--workers", "2"],
                          capture_output=True, timeout=TIMEOUT, env=env, cwd=str(ROOT))
    assert proc.returncode == 0, proc.stderr.decode()
    summary = proc.stderr.decode().splitlines()[-1]
    assert summary.startswith(f"docstruct: {len(samples)} pages, {len(samples)} written")
    assert "pages/s" in summary
    run_tool("analyze", *samples, "--format", "alto", "--outdir", tmp_path / "tool", "-q")
    assert files_of(out) == files_of(tmp_path / "tool")
    bad = subprocess.run([sys.executable, "-m", "docstruct", "batch", samples[0]],
                         capture_output=True, timeout=TIMEOUT, env=env)
    assert bad.returncode == 1 and b"--outdir" in bad.stderr
