#!/usr/bin/env python3
"""Whole-program benchmark: pages per second over a corpus against the number
of jobs, with the README's GNU parallel and xargs -P recipes (1, 2, 4, ...
jobs up to the cores, and the cores themselves), and a plain shell loop as
the one-job baseline without a dispatcher.

Usage: pages_vs_jobs.py MIRANO_BINARY [RECORDINGS] [SECONDS] [ROUNDS]

Writes RECORDINGS synthetic recordings of SECONDS each (400 of 2 s unless
given) with scripts/make-corpus, plots each to its own EPS page, and reports
the median wall time of ROUNDS runs (3 unless given) at each job count, the
pages per second and the speed-up over the shell loop.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def job_counts(cores):
    counts = []
    jobs = 1
    while jobs < cores:
        counts.append(jobs)
        jobs *= 2
    counts.append(cores)
    return counts


RECIPES = {
    "loop": "for f in corpus/*.wav; do mirano --quiet -Pps -o \"pages/$(basename \"$f\" .wav).eps\" \"$f\"; done",
    "parallel": "parallel -j {jobs} mirano --quiet -Pps -o pages/{{/.}}.eps {{}} ::: corpus/*.wav",
    "xargs": "find corpus -name '*.wav' -print0 | xargs -0 -P {jobs} -I{{}} "
             "sh -c 'mirano --quiet -Pps -o \"pages/$(basename \"$1\" .wav).eps\" \"$1\"' sh {{}}",
}


def run_corpus(recipe, jobs, work):
    pages = os.path.join(work, "pages")
    subprocess.run(["rm", "-rf", pages], check=True)
    os.makedirs(pages)
    command = RECIPES[recipe].format(jobs=jobs)
    start = time.perf_counter()
    status = subprocess.call(command, shell=True, cwd=work, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{recipe} -j {jobs}: status {status}")
    return seconds


def main(argv):
    if not argv:
        sys.exit(__doc__)
    mirano = os.path.abspath(argv[0])
    count = int(argv[1]) if len(argv) > 1 else 400
    seconds = float(argv[2]) if len(argv) > 2 else 2.0
    rounds = int(argv[3]) if len(argv) > 3 else 3
    cores = os.cpu_count() or 1
    env_path = os.path.dirname(mirano) + os.pathsep + os.environ.get("PATH", "")
    os.environ["PATH"] = env_path
    os.environ.pop("MIRANO", None)
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([os.path.join(ROOT, "scripts", "make-corpus"), os.path.join(work, "corpus"),
                        str(count), str(seconds)], check=True)
        run_corpus("parallel", cores, work)  # warm the file cache
        print(f"{count} recordings of {seconds:g} s, {cores} cores, median of {rounds} runs")
        loop = statistics.median(run_corpus("loop", 1, work) for _ in range(rounds))
        print(f"shell loop: {loop:.2f} s, {count / loop:.1f} pages/s")
        print(f"{'jobs':>5} {'parallel s':>10} {'pages/s':>8} {'speed-up':>8} {'xargs s':>8} {'pages/s':>8} {'speed-up':>8}")
        for jobs in job_counts(cores):
            row = [f"{jobs:>5}"]
            for recipe in ("parallel", "xargs"):
                wall = statistics.median(run_corpus(recipe, jobs, work) for _ in range(rounds))
                width = 10 if recipe == "parallel" else 8
                row.append(f"{wall:>{width}.2f} {count / wall:>8.1f} {loop / wall:>8.2f}")
            print(" ".join(row))

if __name__ == "__main__":
    main(sys.argv[1:])
