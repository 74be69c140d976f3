"""The module's pages are the console program's: the same bytes for the same
settings on each device, for a path, a parameter file and an array."""
import wave

import numpy as np
import pytest

import mirano
from conftest import SOURCE, SPEECH, console_files

# (device, keywords of plot(), the console program's words for the same page)
SAME_PAGES = [
    ("png", {}, ["-Pco"]),
    ("png", {"size": "320x240", "fmax": 5000, "grid": False, "fmin": None},
     ["-Pco", "--size=320x240", "fmax=5000", "grid=0"]),
    ("pdf", {}, ["-Ppdf"]),
    ("pdf", {"crop": True, "contrast": 0.75, "font": "DejaVu Serif"},
     ["-Ppdf", "--crop", "contrast=0.75", "--font=DejaVu Serif"]),
    ("svg", {}, ["-Psvg"]),
    ("svg", {"bandwidth": 45, "figsize": "6x3in"}, ["-Psvg", "bandwidth=45", "--figsize=6x3in"]),
    ("eps", {}, ["-Peps"]),
    ("figure-png", {"dpi": 40}, ["-Ppng", "--dpi=40"]),
    ("ps", {"tmax": 1.5e0}, ["-Pps", "tmax=1.5"]),
    ("emf", {}, ["-Pemf"]),
    ("lj", {}, ["-Plj"]),
]


@pytest.mark.parametrize("device,keywords,words", SAME_PAGES)
def test_a_page_is_the_console_programs(tmp_path, device, keywords, words):
    pages = mirano.plot(SPEECH, device=device, **keywords).pages
    [expected] = console_files(words + ["-o", "page.out", SPEECH], tmp_path, ["page.out"])
    assert pages == [expected]


def test_a_later_svg_page_in_one_process_has_the_first_ones_bytes(tmp_path):
    mirano.plot(SPEECH, device="pdf")
    mirano.plot(SPEECH, device="svg")
    [expected] = console_files(["-Psvg", "-o", "page.out", SPEECH], tmp_path, ["page.out"])
    assert mirano.plot(SPEECH, device="svg").data == expected


def test_a_parameter_file_gives_each_page_file(tmp_path):
    params = SOURCE / "examples" / "multipage.mrp"
    figure = mirano.plot(SPEECH, params=params, size="200x150")
    names = ["page.png"] + [f"page-{n}.png" for n in range(2, len(figure.pages) + 1)]
    assert len(names) > 1
    assert figure.pages == console_files(["--size=200x150", "-o", "page.png", params, SPEECH], tmp_path, names)
    assert not (tmp_path / f"page-{len(names) + 1}.png").exists()
    figure.save(tmp_path / "mine.png")
    saved = [tmp_path / ("mine.png" if n == 1 else f"mine-{n}.png") for n in range(1, len(names) + 1)]
    assert [p.read_bytes() for p in saved] == figure.pages


def wave_samples(path):
    with wave.open(str(path)) as w:
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2"), w.getframerate()


def mirano_samples(path):
    return mirano.read(path)


def float_samples(path):
    soundfile = pytest.importorskip("soundfile")  # python3-soundfile
    samples, rate = soundfile.read(str(path), dtype="float64")
    return samples, rate


@pytest.mark.parametrize("reader", [mirano_samples, wave_samples, float_samples])
@pytest.mark.parametrize("device", ["png", "pdf"])
def test_an_array_plots_as_the_file_it_came_from(reader, device):
    samples, rate = reader(SPEECH)
    from_file = mirano.plot(SPEECH, device=device, fmax=4000)
    from_array = mirano.plot(samples, rate=rate, name=str(SPEECH), device=device, fmax=4000)
    assert from_array.data == from_file.data


def test_float_samples_are_scaled_by_32768_rounded_and_clipped():
    floats = np.array([1.5, -1.5, 0.5, -0.25, 1 / 65536 * 1.01, 0.0] * 400)
    whole = np.array([32767, -32768, 16384, -8192, 1, 0] * 400, dtype=np.int16)
    # aswv=0: the waveform panel is scaled to the full 16 bits, so the page
    # shows the samples' sizes.
    settings = {"rate": 8000, "size": "100x80", "aswv": 0}
    as_whole = mirano.plot(whole, **settings)
    assert mirano.plot(floats, **settings).data == as_whole.data
    assert mirano.plot(whole // 2, **settings).data != as_whole.data


def test_read_gives_the_first_channel_and_the_rate(tmp_path):
    left = (np.arange(800) * 37 % 2000 - 1000).astype(np.int16)
    stereo = np.stack([left, -left], axis=1)
    path = tmp_path / "stereo.wav"
    with wave.open(str(path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(11025)
        w.writeframes(stereo.astype("<i2").tobytes())
    samples, rate = mirano.read(path)
    assert samples.dtype == np.int16
    assert rate == 11025.0
    np.testing.assert_array_equal(samples, left)
    # Headerless: the file's bytes as 16-bit samples after a header of 44.
    raw, raw_rate = mirano.read(path, headerless=True, head=44, rate=8000.0)
    assert raw_rate == 8000.0
    np.testing.assert_array_equal(raw, stereo.reshape(-1))


def test_the_notebook_shows_the_pngs_and_the_svg_and_falls_back_for_the_others():
    shown = {device: mirano.plot(SPEECH, device=device, size="100x80")
             for device in ["png", "svg", "pdf", "ps"]}
    shown["figure-png"] = mirano.plot(SPEECH, device="figure-png", dpi=20)
    assert shown["png"]._repr_png_() == shown["png"].data
    assert shown["figure-png"]._repr_png_().startswith(b"\x89PNG\r\n\x1a\n")
    assert shown["svg"]._repr_svg_() == shown["svg"].data.decode()
    assert "<svg" in shown["svg"]._repr_svg_()
    for device in ["pdf", "ps"]:
        assert shown[device]._repr_png_() is None and shown[device]._repr_svg_() is None
    for device in ["png", "figure-png", "pdf", "ps"]:
        assert shown[device]._repr_svg_() is None
    assert repr(shown["pdf"]).startswith("<mirano.Figure pdf: 1 page file")


def test_the_files_beside_the_page_are_kept_apart_from_it(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    figure = mirano.plot(SPEECH, size="100x80", tracks="voice.csv")
    names = [name for name, _ in figure.files]
    assert names[-1] == "voice.csv" and len(names) == 2
    assert dict(figure.files)["voice.csv"].startswith(b"time_s,f0_hz,")
    assert figure.pages == [figure.data] and figure.data.startswith(b"\x89PNG")
    assert not (tmp_path / "voice.csv").exists()
