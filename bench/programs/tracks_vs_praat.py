#!/usr/bin/env python3
"""Whole-program benchmark: mirano's voice tracks, and its page with tiers,
pitch and formants, against Praat doing the same, run alternately in one
session on a 30-second and a 10-minute recording made from the bundled
speech (with its words and phones repeated as a TextGrid).

Usage: tracks_vs_praat.py MIRANO_BINARY [ROUNDS [LONG_ROUNDS]]

Needs praat and sox (Debian packages praat, sox). Reports the median wall
time and CPU time (user and system, all threads) of each run and Praat's time
over ours:
- pitch, formants, intensity: a plain page of mirano's (an EPS figure of
  the waveform, spectrogram and energy) with only the pitch line (pitch=1),
  only the first three formants (formants=3) or only the intensity contour
  (intens=1) drawn, so that each analysis is worked out alone, against a
  Praat script that reads the recording, runs To Pitch (ac), To Formant
  (burg) or To Intensity with mirano's settings and writes the numbers
  (PitchTier, formant table, intensity matrix as text). The plain page,
  timed alone ('plain page'), is what such a run costs beside its analysis;
- all three: mirano --tracks (one run that works out all three and writes
  them as CSV, beside a plain page) against the three in one script;
ROUNDS (default 5) rounds on 30 s, LONG_ROUNDS (default 3) on 10 min.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_runs import ROOT, make_recording  # noqa: E402

GRID = os.path.join(ROOT, "examples", "speech.TextGrid")
SPEECH_SECONDS = 91460 / 16000  # the length of speech.wav, which make_recording repeats

# Praat's analyses with mirano's settings: pitch floor 75 Hz, ceiling 600 Hz;
# 5 formants up to 5500 Hz, a 25 ms window, pre-emphasis from 50 Hz; intensity
# with a minimum pitch of 100 Hz, the mean subtracted.
ANALYSES = {
    "pitch": """selectObject: s
To Pitch (ac): 0, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 600
Down to PitchTier
Save as headerless spreadsheet file: out$ + ".pitch"
""",
    "formants": """selectObject: s
To Formant (burg): 0, 5, 5500, 0.025, 50
Down to Table: "no", "yes", 6, "no", 3, "yes", 3, "yes"
Save as comma-separated file: out$ + ".formants"
""",
    "intensity": """selectObject: s
To Intensity: 100, 0, "yes"
Down to Matrix
Save as headerless spreadsheet file: out$ + ".intensity"
""",
}

ANALYSIS_HEAD = """form Analysis
    sentence wav in.wav
    sentence out out
endform
s = Read from file: wav$
"""

DRAWING = """form Page
    sentence wav in.wav
    sentence grid in.TextGrid
    sentence out page
    real step 0.002
    word format pdf
endform
s = Read from file: wav$
tg = Read from file: grid$
selectObject: s
sp = To Spectrogram: 0.005, 5000, step, 20, "Gaussian"
selectObject: s
p = To Pitch (ac): 0, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 600
selectObject: s
f = To Formant (burg): 0, 5, 5500, 0.025, 50
Erase all
Select outer viewport: 0, 10, 0, 1.5
selectObject: s
Draw: 0, 0, 0, 0, "no", "curve"
Select outer viewport: 0, 10, 1.5, 5.5
selectObject: sp
Paint: 0, 0, 0, 0, 100, "yes", 50, 6, 0, "yes"
selectObject: f
Speckle: 0, 0, 5000, 30, "no"
selectObject: p
Draw: 0, 0, 75, 250, "no"
Select outer viewport: 0, 10, 5.5, 7
selectObject: tg
Draw: 0, 0, "yes", "yes", "yes"
Select outer viewport: 0, 10, 0, 7
if format$ = "pdf"
    Save as PDF file: out$ + ".pdf"
else
    Save as 300-dpi PNG file: out$ + ".png"
endif
"""

# mirano's page: the waveform, the spectrogram to 5 kHz with the pitch line
# and three formants, and both tiers beneath.
PAGE = ["fmax=5000", "bandwidth=300", "pitch=2", "pceil=250", "formants=3", "yllc=1.5", "prenrg=0",
        "eaxis=0", "elabel=0"]


# The page's parameter that draws one analysis, and so has it worked out alone.
ALONE = {"pitch": "pitch=1", "formants": "formants=3", "intensity": "intens=1"}


def run(argv, cwd):
    """Runs argv; returns (wall seconds, CPU seconds of the program and its
    threads)."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return wall, usage.ru_utime + usage.ru_stime


def repeated_grid(path, seconds):
    """speech.TextGrid's tiers repeated as make_recording repeats the
    speech, and cut at the recording's end, in the short text format."""
    lines = open(GRID, encoding="utf-8").read().splitlines()
    tiers, k = [], 0
    while k < len(lines):
        if lines[k].strip().startswith('class = "IntervalTier"'):
            name = lines[k + 1].split("=", 1)[1].strip().strip('"')
            count = int(lines[k + 4].split("=")[1])
            intervals, j = [], k + 5
            for _ in range(count):
                a = float(lines[j + 1].split("=")[1])
                b = float(lines[j + 2].split("=")[1])
                label = lines[j + 3].split("=", 1)[1].strip()
                intervals.append((a, b, label))
                j += 4
            tiers.append((name, intervals))
            k = j
        else:
            k += 1
    out = ['File type = "ooTextFile"', 'Object class = "TextGrid"', "", "0", f"{seconds}", "<exists>",
           str(len(tiers))]
    for name, intervals in tiers:
        repeated, offset = [], 0.0
        while offset < seconds:
            for a, b, label in intervals:
                if offset + a < seconds:
                    repeated.append((offset + a, min(offset + b, seconds), label))
            offset += SPEECH_SECONDS
        out += ['"IntervalTier"', f'"{name}"', "0", f"{seconds}", str(len(repeated))]
        for a, b, label in repeated:
            out += [f"{a:.6f}", f"{b:.6f}", label]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def runs_for(mirano, wav, grid, seconds, work):
    """The runs of one round, in the order they alternate: (row, program,
    argv)."""
    praat = ["praat", "--no-pref-files", "--run"]
    # Praat paints as many spectra as mirano's page has columns (8 in at
    # 300 dpi), or one every 2 ms when that is more.
    step = max(0.002, seconds / 2400)
    runs = [("all three", "mirano", [mirano, "-q", "-Pps", "-o", "page.eps", "--tracks=tracks.csv"] + PAGE[:2] + [wav]),
            ("plain page", "mirano", [mirano, "-q", "-Pps", "-o", "plain.eps"] + PAGE[:2] + [wav])]
    for name in ANALYSES:
        runs.append((name, "mirano", [mirano, "-q", "-Pps", "-o", f"{name}.eps", ALONE[name]] + PAGE[:2] + [wav]))
        runs.append((name, "praat", praat + [os.path.join(work, f"{name}.praat"), wav, f"praat-{name}"]))
    runs.append(("all three", "praat", praat + [os.path.join(work, "all.praat"), wav, "praat-all"]))
    for fmt in ("pdf", "png"):
        runs.append((f"page {fmt.upper()}", "mirano",
                     [mirano, "-q", f"-P{fmt}", "-o", f"page.{fmt}", f"--textgrid={grid}"] + PAGE + [wav]))
        runs.append((f"page {fmt.upper()}", "praat",
                     praat + [os.path.join(work, "drawing.praat"), wav, grid, "praat-page", str(step), fmt]))
    return runs


def check_outputs(work, wav_seconds):
    """The runs wrote what they were asked for: a CSV row per 10 ms pitch
    frame, Praat's numbers and both pictures."""
    rows = open(os.path.join(work, "tracks.csv")).read().count("\n") - 1
    if abs(rows - wav_seconds / 0.01) > 10:
        sys.exit(f"tracks.csv has {rows} rows for {wav_seconds} s")
    for name in ("praat-pitch.pitch", "praat-formants.formants", "praat-intensity.intensity", "praat-all.pitch",
                 "praat-page.pdf", "praat-page.png", "page.pdf", "page.png"):
        if os.path.getsize(os.path.join(work, name)) == 0:
            sys.exit(f"{name} is empty")


def main():
    mirano = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    long_rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as work:
        for name, body in ANALYSES.items():
            with open(os.path.join(work, f"{name}.praat"), "w") as f:
                f.write(ANALYSIS_HEAD + body)
        with open(os.path.join(work, "all.praat"), "w") as f:
            f.write(ANALYSIS_HEAD + "".join(ANALYSES.values()))
        with open(os.path.join(work, "drawing.praat"), "w") as f:
            f.write(DRAWING)
        table = []
        for label, wav, seconds, n in (("30 s", "s30.wav", 30, rounds), ("10 min", "m10.wav", 600, long_rounds)):
            make_recording(wav, seconds, work)
            grid = wav.replace(".wav", ".TextGrid")
            repeated_grid(os.path.join(work, grid), seconds)
            times = {}
            for _ in range(n):
                for row, program, argv in runs_for(mirano, wav, grid, seconds, work):
                    times.setdefault((row, program), []).append(run(argv, work))
            check_outputs(work, seconds)
            median = {key: (statistics.median(t for t, _ in v), statistics.median(c for _, c in v))
                      for key, v in times.items()}
            for name in ANALYSES:
                table.append((label, name, ALONE[name], median[(name, "mirano")], median[(name, "praat")]))
            table.append((label, "all three", "--tracks", median[("all three", "mirano")],
                          median[("all three", "praat")]))
            for fmt in ("PDF", "PNG"):
                table.append((label, f"page {fmt}", f"-P{fmt.lower()}", median[(f"page {fmt}", "mirano")],
                              median[(f"page {fmt}", "praat")]))
            plain = median[("plain page", "mirano")]
            table.append((label, "plain page", "-Pps", plain, None))

    print(f"{'recording':<9} {'analysis':<11} {'mirano run':<11} {'mirano s':>9} {'cpu s':>7} {'Praat s':>8}"
          f" {'cpu s':>7} {'wall x':>7} {'cpu x':>6}")
    for label, name, how, (wall, cpu), theirs in table:
        line = f"{label:<9} {name:<11} {how:<11} {wall:9.3f} {cpu:7.3f}"
        if theirs is not None:
            line += f" {theirs[0]:8.3f} {theirs[1]:7.3f} {theirs[0] / wall:7.1f} {theirs[1] / cpu:6.1f}"
        print(line)
    print("mirano draws one analysis on an EPS page, or works out all three with --tracks beside it;"
          " 'plain page' is that page alone.")


if __name__ == "__main__":
    main()
