"""TqVRX page filters for Python.

    import tqvrx
    with tqvrx.Bin(set=1, dpi=300) as bin:
        bits = bin.process(gray)                 # packed 1-bit rows
        white = bin.process(gray, bits="bool")   # True where white

Batch runs over many files on Dask: ``python3 -m tqvrx.batch --help``.
"""

from ._error import Error
from ._tqvrx import load_parameters
from .filters import AAS, ADE, Bin, ColorFilter

__all__ = ["Error", "Bin", "AAS", "ADE", "ColorFilter", "load_parameters"]
