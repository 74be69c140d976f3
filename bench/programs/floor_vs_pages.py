#!/usr/bin/env python3
"""Whole-program benchmark: mirano's pages against the read-once floor and
against sox's spectrogram, run alternately in one session, and the one-hour
recording as one page and as 120 pages.

Usage: floor_vs_pages.py [--against=MIRANO_BINARY] MIRANO_BINARY READ_FLOOR_BINARY [ROUNDS [HOUR_ROUNDS]]

Needs sox and GNU time (Debian packages sox, time). For a 30-second and a
10-minute 16 kHz 16-bit recording, each round runs, one after the other:
cat (the file to /dev/null), the floor (read_floor, built with the benchmarks: the file once in large
read calls with a vectorised running sum), mirano's EPS page, sox's spectrogram PNG
(2550 by 513, the size of mirano's panel), and mirano's screen page as PNG
(3150 by 912, whose panel is 2550 by 513), and sox's spectrogram at its
default size. Reports the medians, mirano against
the floor (goal: the 10-minute EPS page within 1.5 times) and sox against
mirano (goal: at least 8 times), and the fastest round of each beside the
median. Then a one-hour recording (57.6 M samples)
as one page and as 120 pages of 30 s (tpage=30), EPS and PNG: time and peak
memory, against the 30-second page's memory, and the 120 pages against the one
page (goal: within 4 times). --against adds another build's EPS
and PNG pages and one-hour pages (one and 120, EPS and PNG) to every round
(rows "other ..."), so that two builds are compared under the same load.
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_runs import make_recording, timed, timed_with_memory  # noqa: E402
PAGE_SIZE = "3150x912"
PANEL = ("2550", "513")


def programs(mirano, floor, wav, other):
    progs = {
        "cat": ["cat", wav],  # its output goes to /dev/null
        "floor": [floor, wav],
        "mirano EPS": [mirano, "-q", "-Pps", "-o", "page.eps", wav],
        "sox PNG": ["sox", wav, "-n", "spectrogram", "-x", PANEL[0], "-y", PANEL[1], "-o", "sox.png"],
        "mirano PNG": [mirano, "-q", f"--size={PAGE_SIZE}", "-o", "page.png", wav],
        "sox default": ["sox", wav, "-n", "spectrogram", "-o", "sox-default.png"],
    }
    if other:
        progs["other EPS"] = [other, "-q", "-Pps", "-o", "other.eps", wav]
        progs["other PNG"] = [other, "-q", f"--size={PAGE_SIZE}", "-o", "other.png", wav]
    return progs


# The fastest run of each program in the last paired(), beside the median: on
# a loaded machine the least disturbed run.
fastest = {}


def paired(progs, rounds, cwd):
    """Every program once a round, in turn: medians of time; then one more
    run of each for its peak memory."""
    times = {name: [] for name in progs}
    for _ in range(rounds):
        for name, argv in progs.items():
            times[name].append(timed(argv, cwd))
    memory = {name: timed_with_memory(argv, cwd)[1] for name, argv in progs.items()}
    fastest.update({name: min(times[name]) for name in progs})
    return {name: (statistics.median(times[name]), memory[name]) for name in progs}


def main():
    args = sys.argv[1:]
    other = None
    if args and args[0].startswith("--against="):
        other = os.path.abspath(args.pop(0)[len("--against="):])
    if len(args) < 2:
        sys.exit(__doc__)
    mirano = os.path.abspath(args[0])
    floor = os.path.abspath(args[1])
    rounds = int(args[2]) if len(args) > 2 else 11
    hour_rounds = int(args[3]) if len(args) > 3 else max(3, rounds // 3)
    with tempfile.TemporaryDirectory() as work:
        print(f"median of {rounds} paired rounds; seconds and peak kB")
        print(f"{'recording':<9} {'program':<11} {'s':>8} {'kB':>8} {'/ floor':>8} {'sox /':>7} {'min s':>8}"
              f" {'sox / (min)':>11}")
        base_memory = 0
        for label, wav, seconds in (("30 s", "s30.wav", 30), ("10 min", "m10.wav", 600)):
            make_recording(wav, seconds, work)
            res = paired(programs(mirano, floor, wav, other), rounds, work)
            floor_t = res["floor"][0]
            sox_t = res["sox PNG"][0]
            for name, (t, m) in res.items():
                mirano_row = name.startswith(("mirano", "other"))
                against_sox = f"{sox_t / t:6.1f}x" if mirano_row else ""
                against_sox_min = f"{fastest['sox PNG'] / fastest[name]:10.1f}x" if mirano_row else ""
                print(f"{label:<9} {name:<11} {t:8.4f} {m:8d} {t / floor_t:8.2f} {against_sox:>7}"
                      f" {fastest[name]:8.4f} {against_sox_min:>11}")
            print(f"{label:<9} the floor against cat FILE > /dev/null: {floor_t / res['cat'][0]:.2f}"
                  " (goal: within 1.2)")
            default_t = res["sox default"][0]
            print(f"{label:<9} sox at its default size against mirano: EPS {default_t / res['mirano EPS'][0]:.1f}x,"
                  f" PNG {default_t / res['mirano PNG'][0]:.1f}x")
            if label == "30 s":
                base_memory = res["mirano EPS"][1]
        make_recording("h1.wav", 3600, work)
        hour_progs = {"cat": ["cat", "h1.wav"],
                      "floor": [floor, "h1.wav"],
                      "one page": [mirano, "-q", "-Pps", "-o", "hour.eps", "h1.wav"],
                      "120 pages": [mirano, "-q", "-Pps", "-o", "pages.eps", "tpage=30", "h1.wav"],
                      "one PNG": [mirano, "-q", f"--size={PAGE_SIZE}", "-o", "hour.png", "h1.wav"],
                      "120 PNG": [mirano, "-q", f"--size={PAGE_SIZE}", "-o", "pages.png", "tpage=30", "h1.wav"]}
        if other:
            hour_progs["other page"] = [other, "-q", "-Pps", "-o", "other-hour.eps", "h1.wav"]
            hour_progs["other 120"] = [other, "-q", "-Pps", "-o", "other-pages.eps", "tpage=30", "h1.wav"]
            hour_progs["other 1 PNG"] = [other, "-q", f"--size={PAGE_SIZE}", "-o", "other-hour.png", "h1.wav"]
            hour_progs["other 120 P"] = [other, "-q", f"--size={PAGE_SIZE}", "-o", "other-pages.png", "tpage=30",
                                         "h1.wav"]
        hour = paired(hour_progs, hour_rounds, work)
        for name, (t, m) in hour.items():
            memory = "" if name in ("cat", "floor") else \
                f"   memory {100.0 * (m - base_memory) / base_memory:+.1f}% against the 30 s EPS page"
            print(f"{'1 hour':<9} {name:<11} {t:8.4f} {m:8d} {t / hour['floor'][0]:8.2f}{memory}")
        print(f"120 pages against one page: EPS {hour['120 pages'][0] / hour['one page'][0]:.1f}x,"
              f" PNG {hour['120 PNG'][0] / hour['one PNG'][0]:.1f}x (goal: within 4x)")
        if other:
            print(f"the other build's 120 pages against its one page: EPS"
                  f" {hour['other 120'][0] / hour['other page'][0]:.1f}x,"
                  f" PNG {hour['other 120 P'][0] / hour['other 1 PNG'][0]:.1f}x")
    print("goals: 10 min EPS within 1.50 of the floor; every mirano page at least 8.0x faster than sox")


if __name__ == "__main__":
    main()
