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
a PNG page (the screen device's page image), as an EPS page (our own reader
and device), as a PDF page (through Cairo), and a one-sample FLAC as an EPS
page (through the codec library). For each run and case it reports the
medians of the wall time, of the CPU time (user and system) and of the page
faults the kernel counted for the process, each also as a multiple of
/bin/true's; and, where valgrind is installed, the instructions of one run
(callgrind counts the same every time, in user space only, so this column
has no multiple; the machine's counters may be out of reach in a virtual
machine). Needs sox for the FLAC file.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import wave

CASES = (
    ("WAV PNG", ["-q", "-o", "page.png", "one.wav"]),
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


def measured(argv, cwd):
    """Runs argv; returns (wall seconds, CPU seconds, page faults) of that
    process alone, from the kernel's accounts of the child."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(argv, cwd=cwd, stdout=null, stderr=null)
        _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt


def instructions(argv, cwd):
    """The instructions callgrind counts for one run of argv, or None."""
    if shutil.which("valgrind") is None:
        return None
    out = os.path.join(cwd, "callgrind.out")
    run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + argv, cwd=cwd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    os.remove(out)
    found = re.search(r"Collected : (\d+)", run.stderr)
    return int(found.group(1)) if run.returncode == 0 and found else None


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
    samples = {(who, case): [] for who, case, _ in runs}
    with tempfile.TemporaryDirectory() as work:
        make_recordings(work)
        for r in range(rounds):
            turn = r % len(runs)
            for who, case, argv in runs[turn:] + runs[:turn]:
                samples[(who, case)].append(measured(argv, work))
        counted = {(who, case): instructions(argv, work) for who, case, argv in runs}
    medians = {key: [statistics.median(s[i] for s in runs_of) for i in range(3)]
               for key, runs_of in samples.items()}
    floor = medians[("/bin/true", "")]
    print(f"medians of {rounds} rounds, in turn; milliseconds, page faults, millions of instructions;"
          " x: times /bin/true")
    for i, binary in enumerate(args):
        print(f"{i + 1}: {binary}")
    print(f"{'program':<10} {'case':<9} {'wall':>7} {'x':>5} {'cpu':>7} {'x':>5} {'faults':>7} {'x':>5}"
          f" {'instr':>7}")
    for who, case, _ in runs:
        wall, cpu, faults = medians[(who, case)]
        line = (f"{who:<10} {case:<9} {1e3 * wall:7.2f} {wall / floor[0]:5.1f} {1e3 * cpu:7.2f}"
                f" {cpu / max(floor[1], 1e-6):5.1f} {faults:7.0f} {faults / floor[2]:5.1f}")
        n = counted[(who, case)]
        if n is not None:
            line += f" {n / 1e6:7.2f}"
        print(line)


if __name__ == "__main__":
    main()
