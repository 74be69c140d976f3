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
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_runs import make_recording, timed_with_memory  # noqa: E402
DEVICES = ["-Pps", "-Plj3", "-Pip"]


def measure(mirano, wav, extra, rounds, work):
    """Median seconds, peak kB and output bytes of each device, alternating."""
    times = {d: [] for d in DEVICES}
    memory = {d: 0 for d in DEVICES}
    sizes = {}
    for _ in range(rounds):
        for d in DEVICES:
            out = "out" + d
            t, m = timed_with_memory([mirano, "-q", d, "-o", out] + extra + [wav], work)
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
