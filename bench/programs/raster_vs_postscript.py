#!/usr/bin/env python3
"""Whole-program benchmark: the raster printer pages (300-dpi LaserJet PCL,
-Plj3, and impress, -Pip) against the PostScript page (-Pps) of the same
plot, run alternately in one session.

Usage: raster_vs_postscript.py MIRANO_BINARY [ROUNDS]

Needs sox and GNU time (Debian packages sox, time). Reports the median wall
time, the peak memory and the output size of each device on the 30-second
speech recording (one page), the ratio of each raster page's time to the
PostScript page's, and the 10-minute recording as twenty pages (tpage=30)
with its peak memory against the one page's.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SPEECH = os.path.join(ROOT, "examples", "speech.wav")
DEVICES = ["-Pps", "-Plj3", "-Pip"]


def run(argv, cwd):
    """Runs argv; returns (seconds, peak resident kB) as GNU time measures them."""
    memory_file = os.path.join(cwd, "memory.txt")
    start = time.perf_counter()
    status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", memory_file] + argv, cwd=cwd,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    with open(memory_file) as f:
        return seconds, int(f.read().split()[-1])


def make_recording(path, seconds, cwd):
    """speech.wav repeated and trimmed to the length, 16 kHz mono 16-bit."""
    repeats = int(seconds / 5.0) + 1
    subprocess.run(["sox", SPEECH, "-r", "16000", "-c", "1", "-b", "16", path, "repeat", str(repeats),
                    "trim", "0", str(seconds)], cwd=cwd, check=True)


def measure(mirano, wav, extra, rounds, work):
    """Median seconds, peak kB and output bytes of each device, alternating."""
    times = {d: [] for d in DEVICES}
    memory = {d: 0 for d in DEVICES}
    sizes = {}
    for _ in range(rounds):
        for d in DEVICES:
            out = "out" + d
            t, m = run([mirano, "-q", d, "-o", out] + extra + [wav], work)
            times[d].append(t)
            memory[d] = max(memory[d], m)
            sizes[d] = os.path.getsize(os.path.join(work, out))
    return {d: (statistics.median(times[d]), memory[d], sizes[d]) for d in DEVICES}


def main():
    mirano = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    with tempfile.TemporaryDirectory() as work:
        make_recording("s30.wav", 30, work)
        make_recording("m10.wav", 600, work)
        page = measure(mirano, "s30.wav", [], rounds, work)
        pages = measure(mirano, "m10.wav", ["tpage=30"], max(3, rounds // 4), work)

    base = page["-Pps"][0]
    print("30-second speech plot, one page")
    print(f"{'device':<7} {'median s':>9} {'vs -Pps':>8} {'peak kB':>8} {'bytes':>9}")
    for d in DEVICES:
        t, m, size = page[d]
        print(f"{d:<7} {t:9.4f} {t / base:8.2f} {m:8d} {size:9d}")
    print("10-minute recording as 20 pages (tpage=30)")
    print(f"{'device':<7} {'median s':>9} {'peak kB':>8} {'vs 1 page':>10} {'bytes':>10}")
    for d in DEVICES:
        t, m, size = pages[d]
        one = page[d][1]
        print(f"{d:<7} {t:9.4f} {m:8d} {100.0 * (m - one) / one:+9.1f}% {size:10d}")


if __name__ == "__main__":
    main()
