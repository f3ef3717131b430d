"""The Dask batch against vrx: same files, broken inputs reported, the rest
filtered."""

import os
import subprocess
import sys

import numpy as np

from tqvrx._paths import LIBRARY

VRX = os.path.join(os.path.dirname(LIBRARY), "vrx")


def write_pgm(path, page):
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (page.shape[1], page.shape[0]) + page.tobytes())


def test_dask_run_gives_vrx_files_and_reports_the_broken_input(tmp_path, gray_page, params):
    inputs = []
    for i in range(11):
        path = tmp_path / f"page{i:02}.pgm"
        write_pgm(path, np.roll(gray_page, 9 * i, axis=1))
        inputs.append(str(path))
    broken = tmp_path / "broken.pgm"
    broken.write_bytes(b"P5\n300 200\n255\n" + bytes(100))  # truncated
    inputs.append(str(broken))
    options = ["bin", "--set", "1", "--dpi", "300", "--params", params]
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    ours = subprocess.run([sys.executable, "-m", "tqvrx.batch", *options, *inputs, "--out-dir", str(tmp_path / "dask"),
                           "--workers", "2", "--quiet"], env=env, capture_output=True, text=True, timeout=240)
    theirs = subprocess.run([VRX, *options, *inputs, "--out-dir", str(tmp_path / "vrx"), "--quiet"],
                            capture_output=True, text=True, timeout=240)
    assert ours.returncode == theirs.returncode == 3, ours.stderr
    assert "broken.pgm" in ours.stderr and "1 failed" in ours.stderr
    written = sorted(os.listdir(tmp_path / "vrx"))
    assert len(written) == 11 and sorted(os.listdir(tmp_path / "dask")) == written
    for name in written:
        assert (tmp_path / "dask" / name).read_bytes() == (tmp_path / "vrx" / name).read_bytes()


def test_usage_errors_exit_2_before_any_work(tmp_path):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    run = subprocess.run([sys.executable, "-m", "tqvrx.batch", "bin", "--no-such-option", "x.png", "--out-dir",
                          str(tmp_path)], env=env, capture_output=True, text=True, timeout=60)
    assert run.returncode == 2 and "no-such-option" in run.stderr


def test_page_limit_of_vrx_refuses_a_larger_page_in_the_workers_reader(tmp_path, gray_page, params):
    from tqvrx import _tqvrx
    from tqvrx.filters import _library
    path = tmp_path / "page.pgm"
    write_pgm(path, gray_page)
    pixels = gray_page.shape[0] * gray_page.shape[1]
    for limit, status in ((pixels - 1, 3), (pixels, 0)):
        runner = _tqvrx.FileRunner(_library(), ["bin", "--set", "1", "--dpi", "300", "--params", params,
                                                "--max-pixels", str(limit)])
        ran, pages, notes, errors = runner.run(str(path), str(tmp_path / "out.pbm"))
        assert ran == status, errors
        assert (f"above the limit of {limit} pixels" in " ".join(errors)) == (status == 3), errors
