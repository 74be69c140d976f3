"""Failures raise mirano.Error with the engine's message; warnings go to the
warnings module; nothing is printed unless asked."""
import numpy as np
import pytest

import mirano
from conftest import SPEECH, run_console

# (what is asked, a part of the message, exit status)
FAILURES = [
    (lambda d: mirano.plot(d / "missing.wav"), "missing.wav", 2),
    (lambda d: mirano.plot(SPEECH, device="gif"), "unknown device 'gif'", 2),
    (lambda d: mirano.plot(SPEECH, xyzzy=5000), "unknown parameter xyzzy", 0),
    (lambda d: mirano.plot(SPEECH, fmax="5k"), "fmax=5k: not a number", 0),
    (lambda d: mirano.plot(SPEECH, tmin=2, tmax=1), "invalid time range", 2),
    (lambda d: mirano.plot(SPEECH, size="1x1"), "--size", 2),
    (lambda d: mirano.plot(SPEECH, params=d / "missing.mrp"), "missing.mrp", 2),
    (lambda d: mirano.spectrogram(SPEECH, tmin=2, tmax=1), "invalid time range", 2),
    (lambda d: mirano.read(d / "missing.wav"), "missing.wav", 2),
]


@pytest.mark.parametrize("call,message,status", FAILURES)
def test_a_failure_raises_the_engines_message(tmp_path, capfd, call, message, status):
    with pytest.raises(mirano.Error, match=message) as raised:
        call(tmp_path)
    assert raised.value.status == status
    assert capfd.readouterr() == ("", "")


def test_the_message_is_the_console_programs(tmp_path):
    status, errors = run_console(["--quiet", "-Pco", "-o", "page.png", tmp_path / "missing.wav"], tmp_path)
    with pytest.raises(mirano.Error) as raised:
        mirano.plot(tmp_path / "missing.wav")
    assert (raised.value.status, str(raised.value) + "\n") == (status, errors)


# Arrays the module refuses before any run: (samples, keywords, error)
BAD_ARRAYS = [
    (np.zeros(100, np.int16), {}, TypeError),  # no rate
    (np.zeros(100, np.int16), {"rate": 0}, ValueError),
    (np.zeros(100, np.int16), {"rate": float("nan")}, ValueError),
    (np.zeros((100, 2), np.int16), {"rate": 8000}, ValueError),  # two channels
    (np.zeros(100, np.int32), {"rate": 8000}, TypeError),
    (np.array([0.0, np.nan] * 50), {"rate": 8000}, ValueError),
]


@pytest.mark.parametrize("samples,keywords,error", BAD_ARRAYS)
def test_an_array_it_cannot_take_is_refused(samples, keywords, error):
    with pytest.raises(error):
        mirano.plot(samples, **keywords)


@pytest.fixture
def warning_page(tmp_path):
    # A parameter file that asks for an argument the run lacks: a warning,
    # and the page all the same.
    params = tmp_path / "two.mrp"
    params.write_text("fmax=4000\nfile %1\n; %2\n")
    return params


def test_warnings_go_to_the_warnings_module_and_nothing_is_printed(warning_page, capfd):
    with pytest.warns(mirano.MiranoWarning, match="don't have arg #2"):
        figure = mirano.plot(SPEECH, params=warning_page, size="100x80")
    assert figure.data.startswith(b"\x89PNG")
    assert capfd.readouterr() == ("", "")


def test_messages_go_where_they_are_asked_to(warning_page, tmp_path, capfd, recwarn):
    lines = []
    mirano.plot(SPEECH, params=warning_page, size="100x80", messages=lines.append)
    _, console = run_console(["--size=100x80", "-o", "page.png", warning_page, SPEECH], tmp_path)
    console = console.replace("page.png", "mirano-figure.png")
    assert "\n".join(lines) + "\n" == console
    assert capfd.readouterr() == ("", "")
    mirano.plot(SPEECH, params=warning_page, size="100x80", verbose=True)
    assert capfd.readouterr() == ("", console)
    assert len(recwarn) == 0
