"""Many runs in one process: threads plot at once and give the bytes of runs
one after another, and a thousand plots keep the memory flat."""
import os
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import mirano
from conftest import SPEECH

# Eight different pages, so that a run that saw another's state would show.
SETTINGS = [
    {"device": "png", "size": "300x200", "fmax": 3000 + 500 * n, "bandwidth": 100 + 50 * n}
    for n in range(3)
] + [
    {"device": "pdf", "contrast": 0.5 + 0.1 * n, "tmax": 2 + n}
    for n in range(3)
] + [
    {"device": "svg", "tmax": 1 + n}
    for n in range(2)
]


def test_eight_threads_at_once_give_the_bytes_of_runs_one_after_another():
    alone = [mirano.plot(SPEECH, **s).data for s in SETTINGS]
    start = threading.Barrier(len(SETTINGS))

    def together(settings):
        start.wait()
        return [mirano.plot(SPEECH, **settings).data for _ in range(3)]

    with ThreadPoolExecutor(len(SETTINGS)) as pool:
        at_once = list(pool.map(together, SETTINGS))
    assert len(set(alone)) == len(SETTINGS)
    for expected, pages in zip(alone, at_once):
        assert pages == [expected] * 3


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.skipif("MIRANO_SANITIZED" in os.environ,
                    reason="the sanitizer's allocator holds freed memory in quarantine")
def test_a_thousand_plots_keep_the_memory_flat():
    rng = np.random.default_rng(7)
    samples = (rng.standard_normal(800) * 3000).astype(np.int16)
    settings = {"rate": 8000, "size": "64x48", "fmax": 4000}
    for _ in range(10):
        first = mirano.plot(samples, **settings).data
    settled = resident_bytes()
    for _ in range(990):
        assert mirano.plot(samples, **settings).data == first
    grown = resident_bytes() - settled
    assert grown <= 1 << 20, f"resident memory grew by {grown} bytes over 990 plots"


def test_python_code_runs_on_while_a_thread_plots():
    # With the GIL held through a run, the loop below would stand still for
    # the whole plot; released, it goes on at the interpreter's switch rate.
    start = time.perf_counter()
    mirano.plot(SPEECH, device="pdf", bandwidth=45)
    alone = time.perf_counter() - start
    worker = threading.Thread(target=mirano.plot, args=(SPEECH,), kwargs={"device": "pdf", "bandwidth": 45})
    beats = [time.perf_counter()]
    worker.start()
    while worker.is_alive():
        beats.append(time.perf_counter())
    beats.append(time.perf_counter())
    worker.join()
    longest = max(b - a for a, b in zip(beats, beats[1:]))
    assert longest < alone / 2, f"the loop stood still {longest:.3f} s of a {alone:.3f} s plot"
