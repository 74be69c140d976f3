"""What the whole-program benchmarks share: running a program with or
without GNU time around it, and the test recordings made from the bundled
speech with sox."""
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SPEECH = os.path.join(ROOT, "examples", "speech.wav")


def _call(argv, cwd):
    status = subprocess.call(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if status != 0:
        sys.exit(f"failed: {' '.join(argv)}")


def timed(argv, cwd):
    """Runs argv; returns its wall time in seconds, with no wrapper program
    whose start-up would be timed with it."""
    start = time.perf_counter()
    _call(argv, cwd)
    return time.perf_counter() - start


def timed_with_memory(argv, cwd):
    """Runs argv under GNU time; returns (seconds, peak resident kB). The
    memory is the program's own (a process started from this script would
    count the script's pages); the time includes GNU time's start."""
    memory_file = os.path.join(cwd, "memory.txt")
    seconds = timed(["/usr/bin/time", "-f", "%M", "-o", memory_file] + argv, cwd)
    with open(memory_file) as f:
        return seconds, int(f.read().split()[-1])


def make_recording(path, seconds, cwd):
    """speech.wav repeated and trimmed to the length, 16 kHz mono 16-bit."""
    repeats = int(seconds / 5.0) + 1
    subprocess.run(["sox", SPEECH, "-r", "16000", "-c", "1", "-b", "16", path, "repeat", str(repeats),
                    "trim", "0", str(seconds)], cwd=cwd, check=True)
