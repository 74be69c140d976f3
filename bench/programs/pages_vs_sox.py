#!/usr/bin/env python3
"""Whole-program benchmark: mirano's EPS spectrogram page against sox's
spectrogram PNG on the same recordings, run alternately in one session.

Usage: pages_vs_sox.py MIRANO_BINARY [ROUNDS]

Needs sox, Ghostscript and GNU time (Debian packages sox, ghostscript, time).
Reports median wall time and peak memory of each program on a 30-second and a
10-minute 16 kHz recording (one page each), the 10-minute recording as twenty
pages (tpage=30), the EPS size, and Ghostscript's time to render the page at
300 dpi.
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_runs import make_recording, timed_with_memory  # noqa: E402


def median_of(rounds, argv, cwd):
    times, memory = [], []
    for _ in range(rounds):
        t, m = timed_with_memory(argv, cwd)
        times.append(t)
        memory.append(m)
    return statistics.median(times), max(memory)


def main():
    mirano = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    with tempfile.TemporaryDirectory() as work:
        files = {"30 s": "s30.wav", "10 min": "m10.wav"}
        make_recording("s30.wav", 30, work)
        make_recording("m10.wav", 600, work)
        results = {}
        for label, wav in files.items():
            ours, theirs = [], []
            mem_ours = mem_theirs = 0
            for _ in range(rounds):  # alternate the two programs
                t, m = timed_with_memory([mirano, "-q", "-Pps", "-o", "page.eps", wav], work)
                ours.append(t)
                mem_ours = max(mem_ours, m)
                t, m = timed_with_memory(["sox", wav, "-n", "spectrogram", "-x", "2550", "-y", "513", "-o", "out.png"], work)
                theirs.append(t)
                mem_theirs = max(mem_theirs, m)
            size = os.path.getsize(os.path.join(work, "page.eps"))
            gs_time, _ = median_of(3, ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                       "-sDEVICE=pnggray", "-r300", "-o", "page.png", "page.eps"], work)
            results[label] = (statistics.median(ours), statistics.median(theirs), mem_ours, mem_theirs, size,
                              gs_time)
        paged_time, paged_mem = median_of(rounds, [mirano, "-q", "-Pps", "-o", "pages.eps", "tpage=30",
                                                   "m10.wav"], work)

    print(f"{'recording':<10} {'mirano s':>9} {'sox s':>8} {'speed-up':>9} {'mirano kB':>10} {'sox kB':>8}"
          f" {'EPS bytes':>10} {'gs 300dpi s':>12}")
    for label, (ours, theirs, mo, mt, size, gs_time) in results.items():
        print(f"{label:<10} {ours:9.4f} {theirs:8.4f} {theirs / ours:9.1f} {mo:10d} {mt:8d} {size:10d}"
              f" {gs_time:12.3f}")
    base_mem = results["30 s"][2]
    print(f"10 min as 20 pages: {paged_time:.4f} s, peak {paged_mem} kB"
          f" ({100.0 * (paged_mem - base_mem) / base_mem:+.1f}% against the 30 s page)")


if __name__ == "__main__":
    main()
