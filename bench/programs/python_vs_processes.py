#!/usr/bin/env python3
"""Whole-program benchmark: N pages plotted in one Python process through
the module against N runs of the console program, one process a page, for
the same page: the first second of the bundled speech as a small screen
page (320 by 240 pixels, the page a notebook shows a corpus by), then as
the full screen page (1050 by 800) and as the PostScript page, whose own
drawing takes a larger share of each run. Reports the time per page of each
way and their ratio, and checks that the pages are the same; exits 1 when
one process is not at least 3 times faster per page on the small page.

Usage: python_vs_processes.py BUILD_DIR [N]   (N defaults to 1000)

Run it with Debian's interpreter (/usr/bin/python3), for which the module
in BUILD_DIR/python is built.
"""
import os
import subprocess
import sys
import tempfile
import time
import wave

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "build"
COUNT = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(BUILD, "python"))
import mirano  # noqa: E402

MIRANO = os.path.join(BUILD, "src", "cli", "mirano")
# The PostScript page's date, the same in both ways.
os.environ["SOURCE_DATE_EPOCH"] = "0"


def make_recording(path):
    with wave.open(os.path.join(ROOT, "examples", "speech.wav")) as w:
        rate = w.getframerate()
        frames = w.readframes(rate)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


CASES = [  # (what, keywords of plot(), the console program's words)
    ("small screen page", {"size": "320x240"}, ["--size=320x240"]),
    ("full screen page", {}, []),
    ("PostScript page", {"device": "ps"}, ["-Pps"]),
]


def compare(recording, work, keywords, words):
    """(seconds a page in one process, seconds a page a process, same bytes)."""
    page = mirano.plot(recording, **keywords).data
    start = time.perf_counter()
    for _ in range(COUNT):
        mirano.plot(recording, **keywords)
    in_process = (time.perf_counter() - start) / COUNT

    output = os.path.join(work, "page.out")
    argv = [MIRANO, "--quiet"] + words + ["-o", output, recording]
    start = time.perf_counter()
    for _ in range(COUNT):
        subprocess.run(argv, check=True)
    processes = (time.perf_counter() - start) / COUNT
    with open(output, "rb") as f:
        return in_process, processes, f.read() == page


def main():
    ratios = []
    with tempfile.TemporaryDirectory() as work:
        recording = os.path.join(work, "second.wav")
        make_recording(recording)
        for what, keywords, words in CASES:
            in_process, processes, same = compare(recording, work, keywords, words)
            ratios.append(processes / in_process if same else 0)
            print(f"{COUNT} {what}s: {in_process * 1000:.2f} ms a page in one Python process, "
                  f"{processes * 1000:.2f} ms a page in one process each: {ratios[-1]:.1f} times faster"
                  f"{'' if same else ' (the pages differ!)'}")
    return 0 if ratios[0] >= 3 else 1


if __name__ == "__main__":
    sys.exit(main())
