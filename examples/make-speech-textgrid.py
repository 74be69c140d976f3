#!/usr/bin/env python3
"""Writes examples/speech.TextGrid: the words and phones of speech.wav, with
the times the synthesiser itself reports.

make-speech.sh makes speech.wav with espeak-ng's program; this script asks
espeak-ng's library for the same sentence with the same voice and rate,
and its synthesis callback hands over both the samples and an event for each
word and phoneme, at the sample where it begins. The samples are checked
against speech.wav (padded with the program's closing silence and
resampled by sox as make-speech.sh does: they agree sample for sample), so the events belong to
the stored recording and not to a near copy; then every word boundary is
checked against the recording's energy, and the grid is written in the long
text format, phones in IPA.

Usage: make-speech-textgrid.py [--check]   (--check writes nothing; the
status is 1 when speech.TextGrid is not what the synthesis gives)
"""
import array
import ctypes
import math
import pathlib
import subprocess
import sys
import tempfile
import wave

HERE = pathlib.Path(__file__).resolve().parent
# The same words, voice and rate as make-speech.sh.
TEXT = "The quick brown fox jumps over the lazy dog. Speech has formants and pitch."
VOICE, RATE_WPM = b"en", 150

# espeak-ng's library interface (speak_lib.h), the parts used here.
AUDIO_OUTPUT_SYNCHRONOUS = 0x02
INITIALIZE_PHONEME_EVENTS, INITIALIZE_PHONEME_IPA = 0x01, 0x02
CHARS_UTF8, POS_CHARACTER = 1, 1
EVENT_END_LIST, EVENT_WORD, EVENT_SENTENCE, EVENT_END, EVENT_DONE, EVENT_PHONEME = 0, 1, 2, 5, 6, 7
RATE_PARAMETER = 1


class EventId(ctypes.Union):
    _fields_ = [("number", ctypes.c_int), ("name", ctypes.c_char_p), ("string", ctypes.c_char * 8)]


class Event(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("unique_identifier", ctypes.c_uint), ("text_position", ctypes.c_int),
                ("length", ctypes.c_int), ("audio_position", ctypes.c_int), ("sample", ctypes.c_int),
                ("user_data", ctypes.c_void_p), ("id", EventId)]


CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int, ctypes.POINTER(Event))


def synthesise():
    """(samples, rate, events): the synthesiser's samples at its own rate and
    its events as (kind, sample, text position, length, phoneme)."""
    lib = ctypes.CDLL("libespeak-ng.so.1")
    lib.espeak_Initialize.restype = ctypes.c_int
    rate = lib.espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, None,
                                 INITIALIZE_PHONEME_EVENTS | INITIALIZE_PHONEME_IPA)
    if rate <= 0:
        sys.exit("make-speech-textgrid: espeak-ng's library did not start")
    samples, events = array.array("h"), []

    def take(wav, count, event):
        if wav and count > 0:
            samples.extend(wav[:count])
        k = 0
        while event[k].type != EVENT_END_LIST:
            e = event[k]
            phone = e.id.string.decode("utf-8", "replace") if e.type == EVENT_PHONEME else ""
            events.append((e.type, e.sample, e.text_position, e.length, phone))
            k += 1
        return 0

    callback = CALLBACK(take)
    lib.espeak_SetSynthCallback(callback)
    if lib.espeak_SetVoiceByName(VOICE) != 0 or lib.espeak_SetParameter(RATE_PARAMETER, RATE_WPM, 0) != 0:
        sys.exit("make-speech-textgrid: espeak-ng refused the voice or the rate")
    text = TEXT.encode()
    if lib.espeak_Synth(text, len(text) + 1, 0, POS_CHARACTER, 0, CHARS_UTF8, None, None) != 0:
        sys.exit("make-speech-textgrid: espeak-ng's synthesis failed")
    lib.espeak_Terminate()
    return samples, rate, events


def read_wav(path):
    with wave.open(str(path)) as w:
        return array.array("h", w.readframes(w.getnframes())), w.getframerate()


def resampled(samples, rate, target):
    """The samples as make-speech.sh makes them: sox to target Hz, 16 bits."""
    with tempfile.TemporaryDirectory() as work:
        raw = pathlib.Path(work, "voice.wav")
        with wave.open(str(raw), "wb") as w:
            w.setnchannels(1), w.setsampwidth(2), w.setframerate(rate)
            w.writeframes(samples.tobytes())
        out = pathlib.Path(work, "out.wav")
        subprocess.run(["sox", "-D", str(raw), "-r", str(target), "-c", "1", "-b", "16", str(out)], check=True)
        return read_wav(out)[0]


def tiers(events, rate, total_seconds):
    """The words and phones tiers as lists of (start, end, label) in seconds,
    tiling 0 to total_seconds; pauses are empty intervals.

    A word starts at its word event; a phone at its phoneme event, except
    that a word's first phone starts with the word (the closure of a stop
    lies between the two). A word that follows a pause starts with its first
    phoneme, where the sound does: the synthesiser's word event stands a
    little earlier, in the silence. Each interval ends where the next one
    starts; a pause phoneme (an empty name) ends the word before it."""
    marks = []  # (sample, kind, label) in order
    text = TEXT.encode()
    for kind, sample, pos, length, phone in events:
        if kind == EVENT_WORD:
            marks.append((sample, "word", text[pos - 1:pos - 1 + length].decode().strip(".,")))
        elif kind == EVENT_PHONEME:
            marks.append((sample, "phone", phone))
    last = max(s for kind, s, *_ in events if kind in (EVENT_END, EVENT_DONE))
    words, phones = [], []
    pause = True  # the recording starts in silence
    word_begins = None  # the start of a word whose first phone is still to come
    for k, (sample, kind, label) in enumerate(marks):
        if kind == "word":
            first_phone = next((s for s, kd, _ in marks[k + 1:] if kd == "phone"), sample)
            word_begins = first_phone if pause else sample
            if words and words[-1][1] is None:
                words[-1][1] = word_begins
            words.append([word_begins, None, label])
            continue
        begin = sample if word_begins is None else word_begins
        word_begins = None
        if phones and phones[-1][1] is None:
            phones[-1][1] = begin
        phones.append([begin, None, label])
        pause = not label
        if pause and words and words[-1][1] is None:
            words[-1][1] = sample
    for tier in (words, phones):
        for iv in tier:
            if iv[1] is None:
                iv[1] = last
    scale = 1.0 / rate
    return (fill([(a * scale, b * scale, w) for a, b, w in words], total_seconds),
            fill([(a * scale, b * scale, p) for a, b, p in phones if b > a], total_seconds))


def fill(intervals, total):
    """Intervals that tile 0 to total: gaps become empty intervals, and a
    pause's empty intervals run together."""
    out, t = [], 0.0
    for start, end, label in intervals:
        start, end = max(start, t), min(end, total)
        if start > t + 1e-9:
            out.append((t, start, ""))
        if end > start:
            out.append((start, end, label))
            t = end
    if total > t + 1e-9:
        out.append((t, total, ""))
    merged = []
    for iv in out:
        if merged and not iv[2] and not merged[-1][2]:
            merged[-1] = (merged[-1][0], iv[1], "")
        else:
            merged.append(iv)
    return merged


def onset(samples, rate, t, threshold):
    """The first sample at or after t - 0.05 s whose size reaches threshold,
    in seconds."""
    i = max(0, int((t - 0.05) * rate))
    while i < len(samples) and abs(samples[i]) < threshold:
        i += 1
    return i / rate


def check_boundaries(words, samples, rate, tolerance=0.005):
    """Each word after a pause starts where the sound does (the first sample
    past 2% of the recording's peak), within tolerance; each pause is quiet
    (no sample past that level from tolerance after its start to its end).
    Returns the problems found."""
    threshold = 0.02 * max(abs(x) for x in samples)
    problems = []
    for k, (start, end, label) in enumerate(words):
        if label and (k == 0 or not words[k - 1][2]):
            heard = onset(samples, rate, start, threshold)
            if abs(heard - start) > tolerance:
                problems.append(f"'{label}' starts at {start:.4f} s, the sound at {heard:.4f} s")
        if not label and k + 1 < len(words):
            a, b = int((start + tolerance) * rate), int(end * rate) - int(tolerance * rate)
            loud = [i for i in range(a, b) if abs(samples[i]) >= threshold]
            if loud:
                problems.append(f"the pause {start:.4f}-{end:.4f} s has sound at {loud[0] / rate:.4f} s")
    return problems


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def textgrid(total, named_tiers):
    lines = ['File type = "ooTextFile"', 'Object class = "TextGrid"', "",
             "xmin = 0 ", f"xmax = {total:.6f} ", "tiers? <exists> ", f"size = {len(named_tiers)} ", "item []: "]
    for i, (name, intervals) in enumerate(named_tiers, 1):
        lines += [f"    item [{i}]:", '        class = "IntervalTier" ', f"        name = {quoted(name)} ",
                  "        xmin = 0 ", f"        xmax = {total:.6f} ",
                  f"        intervals: size = {len(intervals)} "]
        for j, (start, end, label) in enumerate(intervals, 1):
            lines += [f"        intervals [{j}]:", f"            xmin = {start:.6f} ",
                      f"            xmax = {end:.6f} ", f"            text = {quoted(label)} "]
    return "\n".join(lines) + "\n"


def main(argv):
    stored, stored_rate = read_wav(HERE / "speech.wav")
    samples, rate, events = synthesise()
    # espeak-ng's program writes the samples and then silence up to the
    # length of its closing pause: pad to the stored length at this rate.
    padded = samples + array.array("h", [0] * max(0, round(len(stored) * rate / stored_rate) - len(samples)))
    if resampled(padded, rate, stored_rate) != stored:
        sys.exit("make-speech-textgrid: the synthesis is not speech.wav; run make-speech.sh first")
    total = len(stored) / stored_rate
    words, phones = tiers(events, rate, total)
    problems = check_boundaries(words, stored, stored_rate)
    for p in problems:
        print(f"make-speech-textgrid: {p}", file=sys.stderr)
    if problems:
        return 1
    text = textgrid(total, [("words", words), ("phones", phones)])
    target = HERE / "speech.TextGrid"
    if "--check" in argv:
        if not target.exists() or target.read_text() != text:
            print("make-speech-textgrid: speech.TextGrid is not what the synthesis gives", file=sys.stderr)
            return 1
        return 0
    target.write_text(text)
    print(f"{target}: {len(words)} word and {len(phones)} phone intervals over {total:.3f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
