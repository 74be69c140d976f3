#!/usr/bin/env python3
"""Whole-program benchmark: the fixed cost of a run. Each given mirano plots
a one-sample recording, which costs little more than starting the program,
loading its libraries and opening and closing the page; /bin/true is the
floor of starting any program at all.

Usage: start_up.py [ROUNDS] MIRANO_BINARY [MIRANO_BINARY ...]

Two builds side by side (say, of the previous commit and of this one) are
compared fairly: every round runs /bin/true and then each program on each
case, in an order that turns by one program each round, so that a change in
the machine's load reaches all of them alike. The cases: a one-sample WAV as
an EPS page (our own reader and device), as a PDF page (through Cairo), and a
one-sample FLAC as an EPS page (through the codec library). Reports the
median and the fastest run in milliseconds and the median less /bin/true's.
Needs sox for the FLAC file.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_runs import timed  # noqa: E402

CASES = (
    ("WAV EPS", ["-q", "-Pps", "-o", "page.eps", "one.wav"]),
    ("WAV PDF", ["-q", "-Ppdf", "-o", "page.pdf", "one.wav"]),
    ("FLAC EPS", ["-q", "-Pps", "-o", "flac.eps", "one.flac"]),
)


def make_recordings(work):
    with wave.open(os.path.join(work, "one.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(16000)
        w.writeframes(b"\x10\x00")
    subprocess.run(["sox", "one.wav", "one.flac"], cwd=work, check=True)


def main():
    args = sys.argv[1:]
    rounds = 101
    if args and args[0].isdigit():
        rounds = int(args.pop(0))
    if not args:
        sys.exit(__doc__)
    runs = [("/bin/true", "", ["/bin/true"])]
    for i, binary in enumerate(args):
        binary = os.path.abspath(binary)
        runs += [(f"{i + 1}", name, [binary] + argv) for name, argv in CASES]
    times = {(who, case): [] for who, case, _ in runs}
    with tempfile.TemporaryDirectory() as work:
        make_recordings(work)
        for r in range(rounds):
            turn = r % len(runs)
            for who, case, argv in runs[turn:] + runs[:turn]:
                times[(who, case)].append(timed(argv, work))
    floor = statistics.median(times[("/bin/true", "")])
    print(f"median of {rounds} rounds, in turn; milliseconds")
    for i, binary in enumerate(args):
        print(f"{i + 1}: {binary}")
    print(f"{'program':<10} {'case':<9} {'median':>8} {'fastest':>8} {'- true':>8}")
    for who, case, _ in runs:
        t = times[(who, case)]
        median = statistics.median(t)
        print(f"{who:<10} {case:<9} {1e3 * median:8.2f} {1e3 * min(t):8.2f} {1e3 * (median - floor):8.2f}")


if __name__ == "__main__":
    main()
