"""mirano from Python: speech spectrogram pages, their numbers and recordings.

    import mirano
    fig = mirano.plot("speech.wav", fmax=5000, bandwidth=300)
    fig.save("speech.png")          # in a Jupyter cell, `fig` shows the page

Every call runs an engine of its own (the same engine as the console program
`mirano`, through libmirano) with the GIL released, so threads plot at once.
Nothing is printed unless asked: a run that fails raises mirano.Error with
the engine's message; the engine's warnings become Python warnings of the
class mirano.MiranoWarning (see the warnings module), or, with verbose=True
or messages=CALLABLE, every message line the console program would print
goes to standard error or to the callable instead.
"""
import math
import os
import sys
import warnings

import numpy as np

from . import _mirano
from ._reference import TEXT as _REFERENCE

__all__ = ["Error", "MiranoWarning", "Figure", "DEVICES", "plot", "spectrogram", "read", "__version__"]
__version__ = _mirano.version()


class Error(Exception):
    """A run failed: the engine's message text, its exit status (1 fatal,
    2 unreadable input, refused plot or bad option; 0 for a bad parameter
    given as a keyword) in .status and its message lines in .messages."""

    def __init__(self, message, status=2, messages=()):
        super().__init__(message)
        self.status = status
        self.messages = list(messages)


class MiranoWarning(UserWarning):
    """A warning of the engine (one message line) in a run that went on."""


# The device names of plot() and the console program's -P names they select,
# with the extension of the in-memory output file.
DEVICES = {
    "png": ("co", ".png"),  # the screen's PNG page (--size sets its pixels)
    "pdf": ("pdf", ".pdf"),  # the figure pages through Cairo
    "svg": ("svg", ".svg"),
    "eps": ("eps", ".eps"),
    "figure-png": ("png", ".png"),  # smooth RGB at 300 dpi, or dpi=N
    "ps": ("ps", ".ps"),  # the PostScript printer page
    "emf": ("emf", ".emf"),
    "emf2": ("emf2", ".emf"),
    "emf3": ("emf3", ".emf"),
    "lj": ("lj", ".pcl"),
    "ljd": ("ljd", ".pcl"),
    "lj3": ("lj3", ".pcl"),
    "ip": ("ip", ".ip"),
}

_OUTPUT_STEM = "mirano-figure"


def _help_lines():
    return [line for line in _mirano.parameter_help().splitlines() if line.strip()]


def _long_options():
    """The long options that take a keyword: their names as keywords
    (dashes as underscores) and whether they take a value."""
    options = {}
    for line in _help_lines():
        word = line.split()[0]
        if word.startswith("--"):
            name, _, value = word[2:].partition("=")
            options[name.replace("-", "_")] = (name, bool(value))
    for name in ("help", "version", "quiet", "size"):
        options.pop(name, None)
    return options


_LONG_OPTIONS = _long_options()


def _value_text(value):
    """A keyword's value as the engine reads it: booleans 1 and 0, whole
    numbers in decimal, other numbers in Python's shortest form that reads
    back the same (strtod reads the exponents), anything else as str()."""
    if isinstance(value, (bool, np.bool_)):
        return "1" if value else "0"
    if isinstance(value, (int, np.integer)):
        return str(int(value))
    if isinstance(value, (float, np.floating)):
        return repr(float(value))
    return str(value)


def _keyword_words(parameters):
    """(words, assignments): the command-line words of the keywords, and
    the name=value words among them with their names."""
    words, assignments = [], {}
    for key, value in parameters.items():
        if value is None:  # not given
            continue
        option = _LONG_OPTIONS.get(key)
        if option is not None:
            name, takes_value = option
            if takes_value:
                words.append(f"--{name}={_value_text(value)}")
            elif value:
                words.append(f"--{name}")
            continue
        word = f"{key}={_value_text(value)}"
        words.append(word)
        assignments[word] = key
    return words, assignments


def _samples(samples):
    """The 16-bit samples of an array: int16 as it is; floating point scaled
    by 32768, rounded to the nearest whole number and clipped to -32768 ..
    32767 (so -1 .. 1 fills the 16 bits, and a float array that a reader
    made by dividing 16-bit samples by 32768 gives those samples back)."""
    a = np.asarray(samples)
    if a.ndim != 1:
        raise ValueError(f"give one channel: a one-dimensional array, not shape {a.shape}")
    if a.dtype == np.int16:
        return np.ascontiguousarray(a)
    if np.issubdtype(a.dtype, np.floating):
        if np.isnan(a).any():
            raise ValueError("the samples hold NaN")
        return np.clip(np.rint(a.astype(np.float64) * 32768.0), -32768, 32767).astype(np.int16)
    raise TypeError(f"give int16 or floating-point samples, not {a.dtype}")


def _source(source, rate, name):
    """(word, samples): the word that names the recording on the command
    line, and the (name, int16 array, rate) the engine reads under that name
    when the source is an array (else None)."""
    if isinstance(source, (str, bytes, os.PathLike)):
        return os.fsdecode(source), None
    if rate is None:
        raise TypeError("an array of samples needs rate= (samples per second)")
    rate = float(rate)
    if not (math.isfinite(rate) and rate > 0):
        raise ValueError(f"rate must be a positive number of samples per second, not {rate}")
    return name, (name, _samples(source), rate)


def _words(source, device, params, size, rate, name, quiet, parameters):
    if device not in DEVICES:
        raise Error(f"unknown device {device!r}; one of: {', '.join(DEVICES)}")
    letters, extension = DEVICES[device]
    word, samples = _source(source, rate, name)
    if samples is None and rate is not None:
        parameters = dict(parameters, rate=rate)
    words = ["mirano"] + (["--quiet"] if quiet else []) + [f"-P{letters}", "-o", _OUTPUT_STEM + extension]
    if size is not None:
        words.append(f"--size={size}")
    keyword_words, assignments = _keyword_words(parameters)
    words += keyword_words
    if params is not None:
        words.append(os.fsdecode(params))
    words.append(word)
    return words, samples, assignments


def _finish(status, text, assignments, verbose, messages):
    """Delivers a run's messages; raises Error for a failed run or a
    keyword that named no parameter or gave no number."""
    lines = text.splitlines()
    if messages is not None:
        for line in lines:
            messages(line)
    if verbose:
        sys.stderr.write(text)
    if status != 0:
        raise Error("\n".join(lines) or f"the run ended with exit status {status}", status, lines)
    faults = set()
    for word, key in assignments.items():
        faults.update((f"unknown parameter {key}", f"{word}: not a number"))
    for line in lines:
        if line in faults:
            raise Error(line, 0, lines)
    if messages is None and not verbose:
        for line in lines:
            warnings.warn(line, MiranoWarning, stacklevel=3)


class Figure:
    """The files of one plot, in memory.

    .data    the bytes of the first (or only) page file
    .pages   the bytes of each page file, in order: one file a page for the
             PNG, SVG, EPS and EMF devices; one file of every page for PDF,
             PostScript and the printer devices
    .files   every file the run made, as (name, bytes), pages first as the
             run wrote them, then any other (a tracks= or bands= CSV)
    .device  the device name given to plot()
    """

    def __init__(self, device, files):
        self.device = device
        self.files = list(files)
        extension = DEVICES[device][1]
        first = _OUTPUT_STEM + extension
        later = _OUTPUT_STEM + "-"

        def is_page(name):
            if name == first:
                return True
            middle = name[len(later):-len(extension)] if name.endswith(extension) else ""
            return name.startswith(later) and middle.isdigit()

        self.pages = [data for name, data in self.files if is_page(name)]
        self.data = self.pages[0] if self.pages else b""

    def save(self, path):
        """Writes .data to path (a figure of several page files: each page
        after the first to PATH-2.EXT, PATH-3.EXT, ..., as the console
        program names them)."""
        path = os.fspath(path)
        stem, extension = os.path.splitext(path)
        for number, data in enumerate(self.pages, start=1):
            with open(path if number == 1 else f"{stem}-{number}{extension}", "wb") as f:
                f.write(data)

    def _repr_png_(self):
        return self.data if self.device in ("png", "figure-png") else None

    def _repr_svg_(self):
        return self.data.decode("utf-8") if self.device == "svg" else None

    def __repr__(self):
        return f"<mirano.Figure {self.device}: {len(self.pages)} page file(s), {len(self.data)} bytes>"


def plot(source, *, device="png", params=None, size=None, rate=None, name="array", verbose=False,
         messages=None, **parameters):
    """Plots a recording and returns its Figure (the page files in memory).

    source      a path to a recording, or a one-dimensional NumPy array of
                samples with rate=: int16 samples as they are; floating-point
                samples, -1 .. 1 for the 16 bits, scaled by 32768, rounded
                and clipped to -32768 .. 32767
    rate        the array's samples per second; for a path, the sample rate
                to use instead of the file's (the parameter rate)
    name        the name of an array's recording on the page (default "array")
    device      one of DEVICES: "png" the screen's PNG page (-Pco), "pdf",
                "svg", "eps" and "figure-png" the figure pages (-Ppdf,
                -Psvg, -Peps, -Ppng), "ps" PostScript (-Pps), "emf", "emf2",
                "emf3" (-Pemf...), "lj", "ljd", "lj3" LaserJet (-Plj...),
                "ip" impress (-Pip)
    params      a parameter file (.mrp); %1 in it names the recording
    size        the screen page in pixels, "WxH" (--size)
    verbose     write the messages the console program writes to standard
                error
    messages    a callable given each message line instead
    parameters  name=value settings, as on the command line (fmax=5000,
                grid=False); keywords named as a long option below give that
                option (dpi=150 is --dpi=150, crop=True is --crop,
                time_label="Zeit (s)" is --time-label=...); None leaves a
                keyword out

    Raises Error with the engine's message when the run fails, the device
    is unknown, or a keyword names no parameter or gives no number.
    """
    words, samples, assignments = _words(source, device, params, size, rate, name,
                                         not (verbose or messages), parameters)
    status, text, files = _mirano.run_memory(words, samples)
    _finish(status, text, assignments, verbose, messages)
    return Figure(device, files)


def spectrogram(source, *, params=None, size=None, device="png", rate=None, name="array", verbose=False,
                messages=None, **parameters):
    """The numbers of the first spectrogram the page of plot() with the same
    arguments draws: (times, frequencies, levels), NumPy arrays of each
    analysis frame's centre time in seconds from the recording's start
    (float64, frames), each bin's frequency in Hz (float64, bins), and the
    levels in dB re full scale (float32, shape (frames, bins)), as the page's
    set-up computes them. Raises Error when the run makes no spectrogram."""
    words, samples, assignments = _words(source, device, params, size, rate, name,
                                         not (verbose or messages), parameters)
    status, text, times, frequencies, levels = _mirano.spectrogram(words, samples)
    _finish(status, text, assignments, verbose, messages)
    return times, frequencies, levels


def read(path, *, rate=None, head=None, headerless=False, ascii=False):
    """Reads a recording as a plot reads it: (samples, rate), the first
    channel as an int16 array and the samples per second (float). rate
    (-r), head (-h, the header bytes of a headerless file), headerless
    (-nh) and ascii (-a) are the console program's options. Raises Error
    with the engine's message when the file cannot be read."""
    words = []
    for letter, value in (("-r", rate), ("-h", head)):
        if value is not None:
            if value != int(value):
                raise ValueError(f"{letter} takes a whole number, not {value}")
            words += [letter, str(int(value))]
    if headerless:
        words.append("-nh")
    if ascii:
        words.append("-a")
    status, text, samples, sample_rate = _mirano.read(os.fsdecode(path), words)
    if status != 0:
        lines = text.splitlines()
        raise Error("\n".join(lines) or f"cannot read {os.fsdecode(path)}", status, lines)
    return samples, sample_rate


if plot.__doc__ is not None:
    _listed = "\n" + "\n".join(("    " + line).rstrip() for line in _REFERENCE.splitlines())
    plot.__doc__ += _listed
    spectrogram.__doc__ += _listed
