// Pitch by autocorrelation: the fundamental frequency of a recording frame by
// frame, from the peaks of each frame's normalised autocorrelation (the
// windowed signal's divided by the window's), with the cheapest path through
// every frame's candidates chosen afterwards. Computes only; the result is a
// track of frames that a panel or a table can read.
#pragma once

#include <vector>

#include "analysis_failures.h"
#include "failure.h"

struct pitch_settings {
    double time_step = 0.0;              // s; 0 gives 0.75 / floor
    double floor = 75.0;                 // Hz: no candidate below; the window spans 3 of its periods
    double ceiling = 600.0;              // Hz: no candidate above
    int max_candidates = 15;             // the unvoiced candidate included
    bool very_accurate = false;          // Gaussian window of 6 floor periods instead of Hanning of 3
    double silence_threshold = 0.03;     // of the recording's absolute peak
    double voicing_threshold = 0.45;     // strength of the unvoiced candidate
    double octave_cost = 0.01;           // per octave, favours higher candidates
    double octave_jump_cost = 0.35;      // per octave of change, for a 10 ms step
    double voiced_unvoiced_cost = 0.14;  // per voicing change, for a 10 ms step
    int threads = 0;                     // at most this many threads for the frames; 0: the machine's
};

// One analysis frame: its centre time from the start of the recording, F0 in
// Hz (0 where the frame is unvoiced), and the strength of the chosen
// candidate (the normalised autocorrelation at its lag, or the unvoiced
// candidate's strength).
struct pitch_frame {
    double time = 0.0;
    double f0 = 0.0;
    double strength = 0.0;
};

struct pitch_track {
    double time_step = 0.0;  // s between frame centres
    std::vector<pitch_frame> frames;
};

// Refuses settings no analysis can use at sample rate fs: non-finite or
// non-positive floor, ceiling at or below the floor, a negative time step,
// fewer than 2 or more than 100 candidates, negative costs or thresholds, and
// windows too long for the transform. Nothing when they are usable.
outcome check_pitch_settings(const pitch_settings& s, double fs);

// The track of the n samples x (any scale) at sample rate fs. Frames of the
// window's length are centred in the recording, time_step apart; a recording
// shorter than one window gives no frames. Returns the refusal of
// check_pitch_settings, no_memory, or nothing.
outcome track_pitch(const float* x, long n, double fs, const pitch_settings& s, pitch_track& out);
