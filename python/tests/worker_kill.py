"""A worker plugin that kills its own worker process once, for the batch
tests: right after the first page task finishes there, i.e. after its
output is written and before the scheduler may have its result."""

import json
import os
import signal

from distributed.diagnostics.plugin import WorkerPlugin


class KillOnce(WorkerPlugin):
    name = "docstruct-kill-once"

    def __init__(self, marker: str, outdir: str):
        self.marker = marker
        self.outdir = outdir

    def setup(self, worker):
        self.worker = worker

    def transition(self, key, start, finish, **kwargs):
        if finish != "memory" or not str(key).startswith("docstruct-page-"):
            return
        try:
            fd = os.open(self.marker, os.O_CREAT | os.O_EXCL | os.O_WRONLY)
        except FileExistsError:
            return  # killed once already (this may be the restarted worker)
        # The outputs complete at this moment, with their inode numbers: a
        # page written again later would get a new one.
        done = {name: os.stat(os.path.join(self.outdir, name)).st_ino
                for name in os.listdir(self.outdir) if not name.startswith(".")}
        with os.fdopen(fd, "w") as f:
            json.dump({"pid": os.getpid(), "key": str(key), "outputs": done}, f)
        os.kill(os.getpid(), signal.SIGKILL)
