#!/bin/sh
# Writes examples/speech.wav: a few seconds of English speech synthesised by
# espeak-ng, resampled by sox to 16 kHz mono 16-bit; then speech.TextGrid,
# its words and phones as the synthesiser timed them.
set -e
dir="$(cd "$(dirname "$0")" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
espeak-ng -v en -s 150 -w "$tmp/voice.wav" \
    "The quick brown fox jumps over the lazy dog. Speech has formants and pitch."
sox -D "$tmp/voice.wav" -r 16000 -c 1 -b 16 "$dir/speech.wav"
soxi "$dir/speech.wav"
python3 "$dir/make-speech-textgrid.py"
