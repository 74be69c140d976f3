#!/usr/bin/env python3
"""The failure paths of the manual, as a user meets them: each run says what is
wrong in one line of its own, writes nothing to standard output, and ends with
the documented exit status (0 sound, 1 fatal, 2 unreadable, refused or a bad
long option). A sound run beside them shows the same command line succeeds.

Usage: user_errors_test.py MIRANO SOURCE_DIR
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

MIRANO = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "mirano"
SOURCE = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ".").resolve()

# A RIFF WAVE file whose format chunk ends before its fields: typed WAV by its
# magic words, refused by the reader.
BROKEN_WAV = b"RIFF\x10\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00"

# (what, words after "mirano -q -Pps", the line that must be said, status)
CASES = [
    ("a sound run", ["-o", "out.eps", "speech.wav"], None, 0),
    ("a missing file", ["-o", "out.eps", "nosuch.wav"], "can't open file nosuch.wav", 2),
    ("a missing parameter file", ["-o", "out.eps", "nosuch.mrp", "speech.wav"], "can't open file nosuch.mrp", 2),
    ("an unreadable format", ["-o", "out.eps", "broken.wav"], "can't open file broken.wav", 2),
    ("a bad time range", ["-o", "out.eps", "tmin=9", "tmax=1", "speech.wav"], "invalid time range", 2),
    ("a window wider than the FFT", ["-o", "out.eps", "windwidth=0.1", "mfft=6", "speech.wav"],
     "window width is greater than FFT width", 2),
    ("an unwritable output", ["-o", "no/such/directory/out.eps", "speech.wav"],
     "can't open output file no/such/directory/out.eps", 1),
    ("an unknown long option", ["--frobnicate", "-o", "out.eps", "speech.wav"],
     "unknown option --frobnicate; see --help", 2),
    ("a long option given a value it does not take", ["--version=2", "speech.wav"],
     "option --version takes no value; see --help", 2),
    ("a long option given an empty value", ["--bands=", "-o", "out.eps", "wrfile=1", "speech.wav"],
     "option --bands needs a value; see --help", 2),
    ("a misspelt parameter", ["-o", "out.eps", "fmx=5000", "speech.wav"], "unknown parameter fmx", 0),
    ("a value that is not a number", ["-o", "out.eps", "fmax=5k", "speech.wav"], "fmax=5k: not a number", 0),
    ("a device that does not exist", ["-Pdpf", "-o", "out.png", "speech.wav"],
     "-Pdpf: no such device; the screen is used (see --help)", 0),
]


class UserErrors(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        shutil.copy(SOURCE / "examples" / "speech.wav", self.dir)
        pathlib.Path(self.dir, "broken.wav").write_bytes(BROKEN_WAV)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_each_failure_says_what_is_wrong_in_one_line_with_its_status(self):
        env = {k: v for k, v in os.environ.items() if k != "MIRANO"}
        for what, words, line, status in CASES:
            with self.subTest(what):
                run = subprocess.run([MIRANO, "-q", "-Pps"] + words, cwd=self.dir, env=env,
                                     capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual(run.returncode, status, run.stderr.decode())
                self.assertEqual(run.stdout, b"", "nothing but the page goes to standard output")
                said = run.stderr.decode().splitlines()
                if line is None:
                    self.assertGreater(os.path.getsize(os.path.join(self.dir, "out.eps")), 1000)
                else:
                    self.assertIn(line, said, f"{what}: the message is not a line of its own")

    def test_every_example_is_silent_under_quiet(self):
        # The gallery as a batch job would run it: --quiet leaves nothing on
        # standard error for a sound run (a misspelt setting would say so).
        examples = pathlib.Path(self.dir, "examples")
        shutil.copytree(SOURCE / "examples", examples)
        env = {k: v for k, v in os.environ.items() if k != "MIRANO"}
        for line in (SOURCE / "examples" / "gallery.list").read_text().splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            name, *words = line.split()
            with self.subTest(name):
                run = subprocess.run([MIRANO, "--quiet", "-Pps", "-o", "page.eps", name + ".mrp"] + words,
                                     cwd=examples, env=env, capture_output=True, stdin=subprocess.DEVNULL,
                                     timeout=120)
                self.assertEqual(run.returncode, 0, run.stderr.decode())
                self.assertEqual(run.stderr.decode(), "")

    def test_a_printer_page_is_not_written_to_a_terminal(self):
        # script(1) runs the command on a terminal of its own and ends with
        # the command's status (-e).
        env = {k: v for k, v in os.environ.items() if k != "MIRANO"}
        run = subprocess.run(["script", "-qec", f"'{MIRANO}' -q -Pps speech.wav", "/dev/null"],
                             cwd=self.dir, env=env, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        said = run.stdout.decode(errors="replace").replace("\r", "").splitlines()
        self.assertEqual(run.returncode, 2, said)
        self.assertIn("PostScript output is not for a terminal: use -o FILE, or redirect standard output", said)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
