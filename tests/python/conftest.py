"""What the module's tests share: the console program, the bundled speech
recording and runs of the program in a scratch directory.

The tests run with PYTHONPATH at the built package, MIRANO_BINARY naming the
console program and MIRANO_SOURCE_DIR the source tree (CTest sets them)."""
import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("MIRANO_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BINARY = os.environ.get("MIRANO_BINARY", "mirano")
SPEECH = SOURCE / "examples" / "speech.wav"


def run_console(words, cwd):
    """Runs the console program with words in cwd; returns (status, stderr)."""
    done = subprocess.run([BINARY] + [str(w) for w in words], cwd=cwd, capture_output=True)
    return done.returncode, done.stderr.decode()


def console_files(words, cwd, names):
    """The bytes of the files a console run writes, for each of names;
    the run must succeed."""
    status, errors = run_console(words, cwd)
    assert status == 0, errors
    return [pathlib.Path(cwd, n).read_bytes() for n in names]


@pytest.fixture(autouse=True)
def _fixed_date(monkeypatch):
    # Every date a page writes comes from here, in the console runs and in
    # the module's runs alike.
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1700000000")
    monkeypatch.delenv("MIRANO", raising=False)
