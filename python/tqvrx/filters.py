"""The four filters on numpy pages.

Each filter object holds one library handle, created for a parameter set
and a resolution when the object is made.  Its options are vrx's options
under Python names, handed to vrx's own option parser, so a filter here and
``vrx`` with the same options give the same bytes.  Pages are uint8 arrays:
(H, W) gray or (H, W, 3) colour, in any strides; the filter works on a copy,
so the caller's array is never changed.  1-bit results come back packed by
default, shape (H, ceil(W / 8)), bit 1 white and the leftmost pixel in the
most significant bit, or unpacked on request.
"""

import os

import numpy as np

from . import _tqvrx
from ._paths import LIBRARY

_BITS = ("packed", "bool", "uint8")


def _library():
    return os.environ.get("TQVRX_LIBRARY", LIBRARY)


def _path(value, name):
    if value is None:
        return ""
    if not isinstance(value, (str, os.PathLike)):
        raise TypeError(f"{name} must be a path, not {type(value).__name__}")
    return os.fspath(value)


def _csv(values, name):
    if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
        raise TypeError(f"{name} must be a sequence")
    return ",".join(str(int(v)) for v in values)


class _Filter:
    _family = ""

    def __init__(self, set, dpi, params, ini, args):
        if isinstance(set, bool) or not isinstance(set, int):
            raise TypeError("set must be an int")
        if isinstance(dpi, bool) or not isinstance(dpi, int):
            raise TypeError("dpi must be an int")
        argv = [self._family, "--set", str(set), "--dpi", str(dpi)] + args
        self._filter = _tqvrx.Filter(_library(), argv, _path(params, "params"), _path(ini, "ini"))

    def process(self, page, *, bits="packed"):
        """Filters one page and returns a new array."""
        if bits not in _BITS:
            raise ValueError(f"bits must be one of {', '.join(_BITS)}")
        if not isinstance(page, np.ndarray):
            raise TypeError(f"page must be a numpy array, not {type(page).__name__}")
        if page.dtype != np.uint8:
            raise TypeError(f"page must have dtype uint8, not {page.dtype}")
        if not (page.ndim == 2 or (page.ndim == 3 and page.shape[2] == 3)):
            raise ValueError(f"page must have shape (H, W) or (H, W, 3), not {page.shape}")
        if page.size == 0:
            raise ValueError(f"page has no pixels: shape {page.shape}")
        width = page.shape[1]
        out = self._filter.process(np.ascontiguousarray(page))
        if bits == "packed" or out.ndim == 3 or out.shape[1] == width:
            return out
        unpacked = np.unpackbits(out, axis=1, count=width).astype(bool)
        return unpacked if bits == "bool" else unpacked.astype(np.uint8) * np.uint8(255)

    def close(self):
        """Deletes the handle; the object is unusable afterwards."""
        self._filter.close()

    @property
    def closed(self):
        return self._filter.closed

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class Bin(_Filter):
    """HD binarization: 8-bit gray to 1-bit (a colour page is taken to gray
    with the luma weights first)."""

    _family = "bin"

    def __init__(self, set=1, dpi=300, *, params=None, ini=None, edge_sensitivity_down=0,
                 background_down=0, noise_level=1, levelling=True, mode=None):
        args = ["--edge-sensitivity-down", str(int(edge_sensitivity_down)),
                "--background-down", str(int(background_down)), "--noise-level", str(int(noise_level))]
        if not levelling:
            args.append("--no-levelling")
        if mode is not None:
            args += ["--mode", str(mode)]
        super().__init__(set, dpi, params, ini, args)


class AAS(_Filter):
    """AAS: 8-bit gray to 1-bit, text thresholded and pictures diffused."""

    _family = "aas"

    def __init__(self, set=1, dpi=300, *, params=None, brightness=0, contrast=0):
        args = ["--brightness", str(int(brightness)), "--contrast", str(int(contrast))]
        super().__init__(set, dpi, params, None, args)


class ADE(_Filter):
    """ADE: tone and detail enhancement, 8-bit or 24-bit to the same depth."""

    _family = "ade"

    def __init__(self, set=1, dpi=300, *, params=None, brightness=0, contrast=0, gamma=False,
                 classify=True, bgr=False):
        args = ["--brightness", str(int(brightness)), "--contrast", str(int(contrast))]
        args += ["--gamma"] if gamma else []
        args += [] if classify else ["--no-classify"]
        args += ["--bgr"] if bgr else []
        super().__init__(set, dpi, params, None, args)


class ColorFilter(_Filter):
    """Colour filter: 24-bit colour to 8-bit gray or 1-bit.

    ``ranges`` is a sequence of up to five (from, to) hue pairs in degrees;
    ``mode`` is vrx's --mode ("all", "ranges", "outside" or a preset number);
    ``tone`` a path to a tone-table file as vrx's --tone reads it.
    """

    _family = "color"

    def __init__(self, set=1, dpi=300, *, params=None, mode=None, record=3, ranges=None, offsets=None,
                 strengths=None, tone=None, depth=8, threshold=128, weights=0, bgr=False):
        args = ["--record", str(int(record)), "--depth", str(int(depth)), "--threshold", str(int(threshold)),
                "--weights", str(int(weights))]
        if mode is not None:
            args += ["--mode", str(mode)]
        if ranges is not None:
            args += ["--ranges", ",".join(f"{int(a)}-{int(b)}" for a, b in ranges)]
        if offsets is not None:
            args += ["--offsets", _csv(offsets, "offsets")]
        if strengths is not None:
            args += ["--strengths", _csv(strengths, "strengths")]
        if tone is not None:
            args += ["--tone", _path(tone, "tone")]
        args += ["--bgr"] if bgr else []
        self._depth = int(depth)
        super().__init__(set, dpi, params, None, args)
