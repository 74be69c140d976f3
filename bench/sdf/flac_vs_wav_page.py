#!/usr/bin/env python3
"""Whole-program benchmark: one page of a 10-minute recording read as WAV
against the same recording as FLAC (written by the flac tool), and, for
information, as Ogg Vorbis (oggenc) and MP3 (lame), which are decoded into
memory. The programs run alternately in one session.

Usage: flac_vs_wav_page.py MIRANO_BINARY [ROUNDS]

Needs sox, flac, vorbis-tools, lame and GNU time (Debian packages sox, flac,
vorbis-tools, lame, time). Reports the median wall time and the peak memory of
each run, the ratio to the WAV page, and whether the WAV and FLAC pages are
the same drawing (their EPS files equal but for the title and date comments).
"""
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "programs"))
from program_runs import SPEECH, timed_with_memory  # noqa: E402


def page_body(path):
    """The EPS without the comments that name the file and the time."""
    with open(path, "rb") as f:
        return [line for line in f if not line.startswith((b"%%Title", b"%%CreationDate"))]


def main():
    mirano = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    with tempfile.TemporaryDirectory() as work:
        def make(*argv):
            subprocess.run(list(argv), cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        make("sox", SPEECH, "-r", "16000", "-c", "1", "-b", "16", "m10.wav", "repeat", "121", "trim", "0", "600")
        make("flac", "-s", "-f", "-o", "m10.flac", "m10.wav")
        make("oggenc", "-Q", "-q", "6", "-o", "m10.ogg", "m10.wav")
        make("lame", "--quiet", "-b", "128", "m10.wav", "m10.mp3")
        files = ["m10.wav", "m10.flac", "m10.ogg", "m10.mp3"]
        times = {f: [] for f in files}
        memory = {f: 0 for f in files}
        for _ in range(rounds):
            for f in files:
                t, m = timed_with_memory([mirano, "-q", "-Pps", "-o", f + ".eps", f], work)
                times[f].append(t)
                memory[f] = max(memory[f], m)
        same = page_body(os.path.join(work, "m10.wav.eps")) == page_body(os.path.join(work, "m10.flac.eps"))
        sizes = {f: os.path.getsize(os.path.join(work, f)) for f in files}

    wav = statistics.median(times["m10.wav"])
    print(f"{'10 min, 16 kHz':<16} {'bytes':>10} {'median s':>9} {'x WAV':>6} {'peak kB':>8}")
    for f in files:
        t = statistics.median(times[f])
        print(f"{f:<16} {sizes[f]:10d} {t:9.3f} {t / wav:6.2f} {memory[f]:8d}")
    print("WAV and FLAC pages the same drawing:", "yes" if same else "NO")


if __name__ == "__main__":
    main()
