"""Fixtures of the tqvrx tests: the default parameter source, a private copy
of the library called through ctypes for reference bytes, and pages."""

import ctypes
import os
import shutil

import numpy as np
import pytest

import tqvrx
from tqvrx._paths import LIBRARY

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..", "data", "TqVRX.prm.txt")


class ImageDesc(ctypes.Structure):
    _pack_ = 2
    _fields_ = [("srcWidth", ctypes.c_uint32), ("srcHeight", ctypes.c_uint32), ("srcRowBytes", ctypes.c_uint32),
                ("srcBitCount", ctypes.c_uint16), ("dstWidth", ctypes.c_uint32), ("dstHeight", ctypes.c_uint32),
                ("dstRowBytes", ctypes.c_uint32), ("dstBitCount", ctypes.c_uint16)]


@pytest.fixture(scope="session")
def params():
    return os.path.abspath(SOURCE)


@pytest.fixture(scope="session")
def clib(tmp_path_factory, params):
    """The C interface of a private copy of the library with the default
    parameter file beside it."""
    folder = tmp_path_factory.mktemp("clib")
    copy = folder / os.path.basename(LIBRARY)
    shutil.copy(LIBRARY, copy)
    (folder / "TqVRX.prm").write_bytes(tqvrx.load_parameters(params))
    return ctypes.CDLL(str(copy))


def c_process(clib, family, page, cfg, *args, dst_bits=None):
    """Runs one page through the C interface and returns the destination
    rows as the module returns them."""
    height, width = page.shape[:2]
    src_bits = 24 if page.ndim == 3 else 8
    dst_bits = dst_bits or (1 if family in ("Bin", "AAS") else 8 if family == "ColorFilter" else src_bits)
    src = np.ascontiguousarray(page).copy()
    dst_row = (width * dst_bits + 7) // 8
    dst = np.zeros((height, dst_row), np.uint8)
    desc = ImageDesc(width, height, src.strides[0], src_bits, width, height, dst_row, dst_bits)
    handle = ctypes.c_void_p()
    c_cfg = (ctypes.c_uint32 * len(cfg))(*cfg)
    new2 = getattr(clib, f"VRX{family}New2")
    if family == "ColorFilter":
        settings, table = args[0], args[1]
        rc = new2(c_cfg, settings, table, None, ctypes.byref(handle))
        args = args[2:]
    else:
        rc = new2(c_cfg, None, ctypes.byref(handle))
    assert rc == 0
    do2 = getattr(clib, f"VRX{family}Do2")
    rc = do2(ctypes.c_void_p(src.ctypes.data), ctypes.c_void_p(dst.ctypes.data), ctypes.byref(desc),
             *[ctypes.c_int32(a) for a in args], handle)
    getattr(clib, f"VRX{family}Delete2")(handle)
    assert rc == 0
    if dst_bits == 24:
        return dst.reshape(height, width, 3)
    return dst


@pytest.fixture(scope="session")
def gray_page():
    """A small scan-like page: shaded paper, dark strokes, a gray patch."""
    rng = np.random.default_rng(7)
    h, w = 160, 203
    y, x = np.mgrid[0:h, 0:w]
    page = 215 + 25 * x / w + rng.normal(0, 4, (h, w))
    for row in range(20, 140, 18):
        page[row:row + 5, 15:180:7] -= 140
    page[100:150, 120:190] = 128 + 40 * np.sin(x[100:150, 120:190] / 3.0)
    return np.clip(page, 0, 255).astype(np.uint8)


@pytest.fixture(scope="session")
def colour_page(gray_page):
    page = np.stack([gray_page] * 3, axis=2).copy()
    page[30:60, 20:90] = (200, 40, 40)     # a red stamp
    page[90:120, 60:140] = (40, 60, 200)   # a blue stamp
    return page
