// Analysis: FFT and windows, set-up, scans, spectrographs and band levels.
#pragma once

// The value that stands for silence in the current recording: 0 for signed,
// 2^(bits - 1) for unsigned samples; 0 until the first waveform scan.
extern int dc_nominal;
