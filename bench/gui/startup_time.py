#!/usr/bin/python3
"""Start-up of the window application as a user meets it: from starting
wmirano on the 30-second speech page until the window answers a click on the
plot with a read-out (the plot is then drawn and shown). Runs in an X server
of its own.
Usage: xvfb-run -a -s "-screen 0 1280x1024x24" bench/gui/startup_time.py WMIRANO [RUNS]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SPEECH = os.path.join(HERE, "..", "..", "examples", "speech.wav")


def one_start(wmirano, speech, work):
    out_path = os.path.join(work, "out.txt")
    with open(out_path, "w") as out, open(os.devnull, "w") as null:
        start = time.perf_counter()
        app = subprocess.Popen([wmirano, "-q", speech], stdout=out, stderr=null, cwd=work)
        wid = ""
        while not wid:
            wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Mirano$"],
                                 capture_output=True, text=True).stdout.strip()
            if time.perf_counter() - start > 30:
                raise RuntimeError("no window within 30 s")
        wid = wid.split()[0]
        mapped = time.perf_counter() - start
        while True:
            subprocess.run(["xdotool", "mousemove", "--window", wid, "560", "400", "click", "1"])
            with open(out_path) as seen:
                if "(t," in seen.read():
                    break
            if time.perf_counter() - start > 30:
                raise RuntimeError("no read-out within 30 s")
            time.sleep(0.005)
        ready = time.perf_counter() - start
    app.terminate()
    app.wait()
    return mapped, ready


def main():
    wmirano = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        speech = os.path.join(work, "speech30.wav")
        subprocess.run(["sox", SPEECH, speech, "repeat", "5", "trim", "0", "30"], check=True)
        os.environ["XDG_RUNTIME_DIR"] = work
        results = [one_start(wmirano, speech, work) for _ in range(runs)]
    mapped = statistics.median(r[0] for r in results)
    ready = statistics.median(r[1] for r in results)
    print(f"window mapped after {mapped * 1000:.0f} ms, plot shown and answering after "
          f"{ready * 1000:.0f} ms (median of {runs})")


if __name__ == "__main__":
    main()
