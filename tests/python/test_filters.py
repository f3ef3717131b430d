"""The module's filters against the C interface, its page handling and its
errors."""

import threading

import numpy as np
import pytest

import tqvrx
from conftest import c_process

SET, DPI = 1, 300


def colour_blocks(mode, ranges=()):
    """The colour filter's settings block (record 3, the mode, five ranges
    with zero offsets and strengths) and a table block with the identity
    output tone."""
    words = [0, mode] + [0] * 20
    for i, (low, high) in enumerate(ranges):
        words[2 + i], words[7 + i] = low, high
    table = bytes(256) + bytes(range(256)) + bytes(256)
    return np.array(words, np.int32).tobytes(), table


@pytest.mark.parametrize("family, make, page_name, cfg, args", [
    ("Bin", lambda p: tqvrx.Bin(SET, DPI, params=p), "gray_page", [SET, DPI], []),
    ("AAS", lambda p: tqvrx.AAS(SET, DPI, params=p, brightness=10, contrast=-20), "gray_page", [SET, DPI],
     [10, -20]),
    ("ADE", lambda p: tqvrx.ADE(SET, DPI, params=p, contrast=15), "gray_page", [SET, DPI, 1, 0, 0], [0, 15, 0]),
    ("ADE", lambda p: tqvrx.ADE(SET, DPI, params=p, gamma=True, classify=False), "colour_page",
     [SET, DPI, 0, 0, 0], [0, 0, 1]),
    ("ColorFilter", lambda p: tqvrx.ColorFilter(SET, DPI, params=p), "colour_page", [SET, DPI, 0, 0, 0],
     [*colour_blocks(1023), 128]),
    ("ColorFilter", lambda p: tqvrx.ColorFilter(SET, DPI, params=p, ranges=[(330, 30)], depth=1, threshold=150),
     "colour_page", [SET, DPI, 0, 0, 0], [*colour_blocks(31, [(330, 30)]), 150]),
])
def test_output_equals_the_c_interface(request, clib, params, family, make, page_name, cfg, args):
    page = request.getfixturevalue(page_name)
    with make(params) as f:
        ours = f.process(page)
    dst_bits = 1 if getattr(f, "_depth", 8) == 1 else None
    assert np.array_equal(ours, c_process(clib, family, page, cfg, *args, dst_bits=dst_bits))


def test_strided_and_non_contiguous_pages_give_the_bytes_of_their_copies(gray_page, colour_page, params):
    with tqvrx.Bin(SET, DPI, params=params) as bin, tqvrx.ADE(SET, DPI, params=params) as ade:
        for view in (gray_page[::2], gray_page[:, 3:150], gray_page[::-1, ::-1], np.asfortranarray(gray_page)):
            assert np.array_equal(bin.process(view), bin.process(view.copy()))
        view = colour_page[10:, ::2]
        assert np.array_equal(ade.process(view), ade.process(np.ascontiguousarray(view)))


def test_source_array_is_left_as_given(gray_page, params):
    page = gray_page.copy()
    with tqvrx.Bin(SET, DPI, params=params) as bin:
        bin.process(page)
    assert np.array_equal(page, gray_page)


def test_unpacked_results_agree_with_the_packed_rows(gray_page, params):
    with tqvrx.Bin(SET, DPI, params=params) as bin:
        packed = bin.process(gray_page)
        white = bin.process(gray_page, bits="bool")
        levels = bin.process(gray_page, bits="uint8")
    width = gray_page.shape[1]
    assert packed.shape == (gray_page.shape[0], (width + 7) // 8)
    assert white.dtype == bool and white.shape == gray_page.shape
    assert np.array_equal(np.unpackbits(packed, axis=1, count=width).astype(bool), white)
    assert set(np.unique(levels)) <= {0, 255} and np.array_equal(levels == 255, white)
    assert 0 < white.mean() < 1


@pytest.mark.parametrize("page, error", [
    ([[1, 2], [3, 4]], TypeError),
    (np.zeros((4, 4), np.uint16), TypeError),
    (np.zeros((4, 4), np.float32), TypeError),
    (np.zeros(16, np.uint8), ValueError),
    (np.zeros((4, 4, 4), np.uint8), ValueError),
    (np.zeros((2, 4, 4, 3), np.uint8), ValueError),
    (np.zeros((0, 5), np.uint8), ValueError),
])
def test_wrong_pages_raise_before_the_library_is_called(params, page, error):
    with tqvrx.Bin(SET, DPI, params=params) as bin:
        with pytest.raises(error):
            bin.process(page)


def test_library_failures_raise_error_with_the_code_and_its_sentence(params, gray_page):
    with pytest.raises(tqvrx.Error) as missing_set:
        tqvrx.ADE(4242, DPI, params=params)
    assert missing_set.value.code == 512 and "parameter" in missing_set.value.text
    with tqvrx.Bin(SET, DPI, params=params) as bin:
        with pytest.raises(tqvrx.Error) as too_wide:
            bin.process(np.full((1, 65536), 200, np.uint8))  # wider than the HD binarization takes
        assert too_wide.value.code == 512
        assert bin.process(gray_page).shape[0] == gray_page.shape[0]  # the handle still works
    with pytest.raises(ValueError):
        tqvrx.Bin(SET, DPI, params=params).process(gray_page, bits="packed-ish")


def test_bad_arguments_raise_type_or_value_errors(params, tmp_path):
    with pytest.raises(TypeError):
        tqvrx.Bin("1", DPI, params=params)
    with pytest.raises(TypeError):
        tqvrx.Bin(SET, DPI, params=42)
    with pytest.raises(ValueError):
        tqvrx.Bin(SET, DPI, params=tmp_path / "no-such-file.prm")
    with pytest.raises(ValueError):
        tqvrx.Bin(SET, DPI, params=params, mode="sideways")


def test_closed_filter_refuses_pages(params, gray_page):
    bin = tqvrx.Bin(SET, DPI, params=params)
    bin.close()
    assert bin.closed
    with pytest.raises(ValueError):
        bin.process(gray_page)
    bin.close()  # a second close does nothing


def test_threads_with_their_own_filters_give_the_single_threaded_pages(params, gray_page, colour_page):
    pages = [gray_page, gray_page[5:, 7:], np.ascontiguousarray(gray_page.T)]
    with tqvrx.Bin(SET, DPI, params=params) as bin:
        expected = [bin.process(p) for p in pages]
    results = {}

    def work(index):
        with tqvrx.Bin(SET, DPI, params=params) as own:
            results[index] = [own.process(p) for p in pages for _ in range(2)][::2]

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for index in range(4):
        assert all(np.array_equal(a, b) for a, b in zip(results[index], expected))
