#!/usr/bin/env python3
"""Whole-program benchmark: mirano's screen page as PNG against sox's
spectrogram PNG of the same spectrogram size, run alternately in one session.

Usage: png_vs_sox.py MIRANO_BINARY [ROUNDS]

Needs sox and GNU time (Debian packages sox, time). The page is 3150 by 912
pixels, so that its spectrogram panel (8.5 by 4.5 inches at 300 by 114 dots
per inch) is 2550 by 513 pixels, the size sox is asked for with -x 2550
-y 513. Reports, for a 30-second and a 10-minute 16 kHz recording (one page
each), the median wall time and the peak memory of each program, the speed-up
and memory ratio against the goals (5 times faster, at most half the
memory), and the sizes of the two PNG files.
"""
import os
import statistics
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_runs import make_recording, timed_with_memory  # noqa: E402
PAGE_SIZE = "3150x912"
PANEL = (2550, 513)


def png_size(path):
    """Width and height from the IHDR chunk."""
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def main():
    mirano = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for label, wav, seconds in (("30 s", "s30.wav", 30), ("10 min", "m10.wav", 600)):
            make_recording(wav, seconds, work)
            ours, theirs, mem_ours, mem_theirs = [], [], [], []
            for _ in range(rounds):  # alternate the two programs
                t, m = timed_with_memory([mirano, "-q", f"--size={PAGE_SIZE}", "-o", "page.png", wav], work)
                ours.append(t)
                mem_ours.append(m)
                t, m = timed_with_memory(["sox", wav, "-n", "spectrogram", "-x", str(PANEL[0]), "-y", str(PANEL[1]),
                            "-o", "sox.png"], work)
                theirs.append(t)
                mem_theirs.append(m)
            rows.append((label, statistics.median(ours), statistics.median(theirs), max(mem_ours),
                         max(mem_theirs), os.path.getsize(os.path.join(work, "page.png")),
                         os.path.getsize(os.path.join(work, "sox.png")), png_size(os.path.join(work, "page.png")),
                         png_size(os.path.join(work, "sox.png"))))

    print(f"mirano page {PAGE_SIZE} (spectrogram {PANEL[0]}x{PANEL[1]}) against sox -x {PANEL[0]} -y {PANEL[1]},"
          f" median of {rounds}")
    print(f"{'recording':<10} {'mirano s':>9} {'sox s':>8} {'speed-up':>9} {'mirano kB':>10} {'sox kB':>8}"
          f" {'memory':>7} {'mirano PNG':>11} {'sox PNG':>9}")
    for label, ours, theirs, mo, mt, size_ours, size_theirs, dims_ours, dims_theirs in rows:
        print(f"{label:<10} {ours:9.4f} {theirs:8.4f} {theirs / ours:8.1f}x {mo:10d} {mt:8d} {mo / mt:7.2f}"
              f" {size_ours:11d} {size_theirs:9d}")
    print(f"PNG pictures: mirano {rows[0][7][0]}x{rows[0][7][1]}, sox {rows[0][8][0]}x{rows[0][8][1]}")
    print("goals: speed-up at least 5.0x, memory ratio at most 0.50")


if __name__ == "__main__":
    main()
