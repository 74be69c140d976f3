#!/usr/bin/env python3
"""Whole-program benchmark: N pages plotted in one Python process through
the module against N runs of the console program, one process a page, for
the same page (the first second of the bundled speech as the screen's PNG
page, --quiet). Reports the time per page of each and their ratio; exits 1
when one process is not at least 3 times faster per page.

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


def make_recording(path):
    with wave.open(os.path.join(ROOT, "examples", "speech.wav")) as w:
        rate = w.getframerate()
        frames = w.readframes(rate)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


def main():
    with tempfile.TemporaryDirectory() as work:
        recording = os.path.join(work, "second.wav")
        make_recording(recording)
        page = mirano.plot(recording).data

        start = time.perf_counter()
        for _ in range(COUNT):
            mirano.plot(recording)
        in_process = (time.perf_counter() - start) / COUNT

        argv = [MIRANO, "--quiet", "-o", os.path.join(work, "page.png"), recording]
        start = time.perf_counter()
        for _ in range(COUNT):
            subprocess.run(argv, check=True)
        processes = (time.perf_counter() - start) / COUNT
        with open(os.path.join(work, "page.png"), "rb") as f:
            same = f.read() == page

    ratio = processes / in_process
    print(f"{COUNT} pages: {in_process * 1000:.2f} ms a page in one Python process, "
          f"{processes * 1000:.2f} ms a page in one process each: {ratio:.1f} times faster"
          f"{'' if same else ' (the pages differ!)'}")
    return 0 if ratio >= 3 and same else 1


if __name__ == "__main__":
    sys.exit(main())
