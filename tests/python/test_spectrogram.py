"""The spectrogram's numbers: the library's own, as NumPy arrays, and what a
NumPy short-time Fourier transform of the same frames gives."""
import ctypes
import os

import numpy as np
import pytest

import mirano
from conftest import SPEECH

RATE = 16000
# An odd window width, 161 samples, so that the engine's windows (peaking
# at sample W/2, rounded down) are NumPy's symmetric ones; an FFT of 512.
ODD_WIDTH = 161
CASES = [  # (keywords, NumPy's window, first difference)
    ({"bandwidth": 3 * RATE / (ODD_WIDTH + 0.5), "hfemph": 1}, np.blackman, True),
    ({"bandwidth": 3 * RATE / (ODD_WIDTH + 0.5), "hfemph": 0}, np.blackman, False),
    # windwidth also sets window (both names begin "wind"): 0, rectangular.
    ({"windwidth": (ODD_WIDTH + 0.5) / RATE, "hfemph": 1}, np.ones, True),
]


def numpy_levels(samples, times, first_bin, bins, window, difference, n=512):
    """10 log10(|FFT of the windowed frame|^2 / full-scale sine power) of
    the frames centred on times, zero outside the recording."""
    x = samples.astype(np.float64)
    centres = np.rint(times * RATE).astype(int)
    index = centres[:, None] + np.arange(ODD_WIDTH)[None, :] - ODD_WIDTH // 2
    frames = np.where((index >= 0) & (index < len(x)), x[np.clip(index, 0, len(x) - 1)], 0.0)
    if difference:
        frames[:, 1:] = frames[:, 1:] - frames[:, :-1]
    w = window(ODD_WIDTH)
    power = np.abs(np.fft.rfft(frames * w, n, axis=1))[:, first_bin:first_bin + bins] ** 2
    return power, 10 * np.log10(np.maximum(power, 1e-300) / (32768 / 2 * w.sum()) ** 2)


@pytest.mark.parametrize("keywords,window,difference", CASES)
def test_the_levels_agree_with_a_numpy_stft(keywords, window, difference):
    times, frequencies, levels = mirano.spectrogram(SPEECH, mfft=9, fmax=5000, **keywords)
    assert (times.dtype, frequencies.dtype, levels.dtype) == (np.float64, np.float64, np.float32)
    assert levels.shape == (len(times), len(frequencies)) and len(times) > 100
    # Each frame is centred on a sample; the bins are those of fmin .. fmax.
    np.testing.assert_allclose(times * RATE, np.rint(times * RATE), atol=1e-6)
    assert np.all(np.diff(times) > 0)
    np.testing.assert_allclose(frequencies, np.arange(len(frequencies)) * RATE / 512)
    assert frequencies[-1] < 5000 <= frequencies[-1] + RATE / 512

    samples, _ = mirano.read(SPEECH)
    power, expected = numpy_levels(samples, times, 0, len(frequencies), window, difference)
    silent = power < 1e-40
    assert silent.any() and np.all(levels[silent] == -400)
    # Single-precision FFT: levels within 90 dB of the loudest hold to 0.01 dB.
    near = ~silent & (levels > levels.max() - 90)
    assert near.sum() > levels.size / 3
    assert np.abs(levels[near] - expected[near]).max() < 0.01


class Levels(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_size_t), ("bins", ctypes.c_size_t),
                ("times", ctypes.POINTER(ctypes.c_double)), ("frequencies", ctypes.POINTER(ctypes.c_double)),
                ("levels", ctypes.POINTER(ctypes.c_float)),
                ("window_width", ctypes.c_int), ("fft_width", ctypes.c_int), ("window", ctypes.c_int),
                ("frame_step", ctypes.c_int), ("rate", ctypes.c_double), ("reference", ctypes.c_double)]


def library_levels(words):
    """mirano_spectrogram of words, called on the library without the module."""
    lib = ctypes.CDLL(os.environ["MIRANO_LIBRARY"])
    lib.mirano_create.restype = ctypes.c_void_p
    lib.mirano_destroy.argtypes = [ctypes.c_void_p]
    lib.mirano_spectrogram.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_char_p),
                                       ctypes.POINTER(Levels)]
    lib.mirano_free_levels.argtypes = [ctypes.POINTER(Levels)]
    argv = (ctypes.c_char_p * len(words))(*[w.encode() for w in words])
    engine = lib.mirano_create()
    out = Levels()
    try:
        assert lib.mirano_spectrogram(engine, len(words), argv, ctypes.byref(out)) == 0
        frames, bins = out.frames, out.bins
        return (np.ctypeslib.as_array(out.times, (frames,)).copy(),
                np.ctypeslib.as_array(out.frequencies, (bins,)).copy(),
                np.ctypeslib.as_array(out.levels, (frames * bins,)).reshape(frames, bins).copy())
    finally:
        lib.mirano_free_levels(ctypes.byref(out))
        lib.mirano_destroy(engine)


def test_the_numbers_are_the_librarys_own_for_a_file_and_an_array():
    words = ["mirano", "--quiet", "-Pco", "-o", "levels.png", "fmin=300", "fmax=3500", "tmax=2", str(SPEECH)]
    expected = library_levels(words)
    from_file = mirano.spectrogram(SPEECH, fmin=300, fmax=3500, tmax=2)
    samples, rate = mirano.read(SPEECH)
    from_array = mirano.spectrogram(samples, rate=rate, fmin=300, fmax=3500, tmax=2)
    for got in (from_file, from_array):
        for a, b in zip(got, expected):
            np.testing.assert_array_equal(a, b)
    assert expected[1][0] >= 300 - RATE / 1024 and expected[0][-1] <= 2
