"""Batch runs of a filter over many files on a Dask cluster.

    python3 -m tqvrx.batch FILTER [vrx options] INPUT... --out-dir DIR
                           [--workers N | --scheduler ADDRESS] [--quiet]

FILTER and its options are vrx's (``vrx FILTER --help``) and are read by
vrx's own parser, so a file written here has the bytes ``vrx`` writes for
it.  Files are mapped over the cluster's workers: a local cluster of N
processes by default, or the scheduler at ADDRESS.  Each worker process
keeps one filter (one library handle per parameter set and resolution) for
all the files it is given, and reads and writes its files itself.  A file
that fails is reported with its name and reason and the others go on; the
exit status is the highest of the files' vrx statuses (0 when all passed).
"""

import argparse
import os
import sys
import time

from . import _tqvrx
from .filters import _library

_runners = {}


def _runner(argv):
    library = _library()  # this worker's own library, found as on the client
    key = (tuple(argv), library)
    runner = _runners.get(key)
    if runner is None:
        runner = _runners[key] = _tqvrx.FileRunner(library, list(argv))
    return runner


def run_file(job, argv):
    """Filters one (input, output) job on this worker; returns
    (input, status, pages, notes, errors)."""
    status, pages, notes, errors = _runner(argv).run(job[0], job[1])
    return job[0], status, pages, notes, errors


class _Progress:
    """Files done, pages per second and time left on one stderr line, when
    stderr is a terminal."""

    def __init__(self, total, quiet):
        self.total, self.done, self.pages = total, 0, 0
        self.start = time.monotonic()
        self.show = not quiet and sys.stderr.isatty()

    def elapsed(self):
        return max(time.monotonic() - self.start, 1e-9)

    def step(self, pages):
        self.done += 1
        self.pages += pages
        if self.show:
            rate = self.pages / self.elapsed()
            left = (self.total - self.done) * self.elapsed() / self.done
            sys.stderr.write(f"\r{self.done}/{self.total} files, {rate:.1f} pages/s, {left:.0f} s left ")
            sys.stderr.flush()

    def clear(self):
        if self.show:
            sys.stderr.write("\r\x1b[K")


def _parse(argv):
    parser = argparse.ArgumentParser(
        prog="python3 -m tqvrx.batch", description=__doc__.split("\n\n")[0],
        epilog="Every other argument is vrx's: the filter, its options and the inputs.")
    parser.add_argument("--out-dir", required=True, help="folder for the results (made if missing)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                       help="worker processes of a local cluster (default: the core count)")
    where.add_argument("--scheduler", help="address of a running Dask scheduler, e.g. tcp://host:8786")
    parser.add_argument("-q", "--quiet", action="store_true", help="no progress line and no notes")
    ours, vrx_args = parser.parse_known_args(argv)
    if ours.workers < 1:
        parser.error("--workers must be at least 1")
    return ours, vrx_args + ["--out-dir", ours.out_dir]


def main(argv=None):
    ours, vrx_args = _parse(sys.argv[1:] if argv is None else argv)
    try:
        jobs = _tqvrx.FileRunner.plan(vrx_args)
    except ValueError as e:
        print(f"tqvrx.batch: {e}", file=sys.stderr)
        return 2
    from dask.distributed import Client, LocalCluster, as_completed

    if ours.scheduler:
        client, cluster = Client(ours.scheduler), None
    else:
        # Dask's workers start with glibc told to hand freed memory back at
        # once; a filter frees and takes page-sized blocks every page, which
        # that turns into fresh zero pages each time (about 15 % slower).
        import dask
        environ = dict(dask.config.get("distributed.nanny.pre-spawn-environ", {}))
        environ.pop("MALLOC_TRIM_THRESHOLD_", None)
        dask.config.set({"distributed.nanny.pre-spawn-environ": environ})
        cluster = LocalCluster(n_workers=ours.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    status, failures, progress = 0, [], _Progress(len(jobs), ours.quiet)
    try:
        # Workers may run in other folders: they get absolute paths, and
        # messages name the files as given.
        names = {os.path.abspath(i): i for i, _ in jobs}
        work = [(os.path.abspath(i), os.path.abspath(o)) for i, o in jobs]
        futures = client.map(run_file, work, argv=vrx_args, pure=False)
        for future in as_completed(futures):
            path, file_status, pages, notes, errors = future.result()
            name = names[path]
            progress.step(pages)
            status = max(status, file_status)
            if errors:
                failures.append(name)
            progress.clear()
            for line in ([] if ours.quiet else notes) + errors:
                print(f"{name}: {line}", file=sys.stderr)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    elapsed = progress.elapsed()
    print(f"{progress.pages} pages from {len(jobs) - len(failures)} of {len(jobs)} files in {elapsed:.1f} s "
          f"({progress.pages / elapsed:.1f} pages/s); {len(failures)} failed"
          + (": " + ", ".join(failures) if failures else ""), file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
