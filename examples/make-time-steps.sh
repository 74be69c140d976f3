#!/bin/sh
# Writes examples/speech.tsd: speech.wav through the resonator-bank model of
# make-time-steps, 80 channels, time steps of 160 samples (10 ms).
# Usage: make-time-steps.sh PATH_TO_MAKE_TIME_STEPS (build/tools/make-time-steps)
set -e
tool="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
cd "$(dirname "$0")"
"$tool" --channels=80 --step=160 --stimulus=speech.wav speech.wav speech.tsd
