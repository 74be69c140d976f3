// Formant and intensity tracks of a recording: one frame per time step, the
// numbers a track drawing or a table of frames reads. Samples come in as
// sound pressure in pascal (a 16-bit sample s is s / 32768 Pa, so full scale
// is 1 Pa); levels go out in dB re 2e-5 Pa.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "failure.h"

// 16-bit samples as pascal: s / 32768.
std::vector<double> samples_as_pascal(const std::int16_t* samples, std::size_t count);

// ------------------------------------------------------------ resampling

// x (count samples at from_rate) at to_rate, by windowed-sinc interpolation
// low-passed at the lower of the two Nyquist frequencies. Sample i lies at
// time (i + 0.5) / rate in both; the duration is kept, so the result has
// round(count * to_rate / from_rate) samples. Outputs are worked out on at
// most threads threads (0: the machine's), with the same result as on one.
std::vector<double> resample(const std::vector<double>& x, double from_rate, double to_rate, int threads = 0);

// ------------------------------------------------------------ frames

// Where the analysis frames of a recording lie: count frames from first, step
// apart, centred on the recording; none when it is shorter than one window.
struct frame_grid {
    int count = 0;
    double first = 0.0;  // centre of frame 0, s
    double step = 0.0;   // s
};

// The frames of window_duration (the whole window, s) every step seconds over
// duration seconds.
frame_grid centred_frames(double duration, double window_duration, double step);

// ------------------------------------------------------------ formants

// The settings of the formant analysis. The LPC order is twice the number of
// formants; the sound is resampled to twice the ceiling and pre-emphasised
// from preemphasis_from Hz; window_length is the effective length, the
// Gaussian window is twice as long.
struct formant_settings {
    double time_step = 0.0;  // s; 0: a quarter of window_length
    double max_formants = 5.0;
    double ceiling = 5500.0;         // Hz
    double window_length = 0.025;    // s
    double preemphasis_from = 50.0;  // Hz
    int threads = 0;                 // at most this many threads for the frames; 0: the machine's
};

// Formants kept per frame at most: max_formants runs from 1 to this.
constexpr int max_formant_slots = 10;

struct formant_value {
    double frequency = 0.0;  // Hz
    double bandwidth = 0.0;  // Hz
};

// One frame: its formants in rising frequency, count of them valid.
struct formant_frame {
    double time = 0.0;
    int count = 0;
    std::array<formant_value, max_formant_slots> formants{};
};

struct formant_track {
    frame_grid grid;
    std::vector<formant_frame> frames;
};

// Burg's method over each frame of x (pascal at rate Hz): the prediction
// polynomial's roots give the formants, those below 50 Hz and above the
// ceiling less 50 Hz left out. Refuses settings out of range.
outcome analyse_formants(const std::vector<double>& x, double rate, const formant_settings& settings,
                         formant_track& track);

// Burg's predictor of order m over n samples: x[i] is predicted by
// sum_k coefficients[k] x[i - 1 - k]. Returns false (coefficients zero) when
// the samples carry no power.
bool burg_predictor(const double* x, int n, int m, double* coefficients);

// The prediction polynomial's roots in the upper half plane of a predictor of
// order m at rate Hz, reflected into the unit circle, as frequencies and
// bandwidths in rising frequency; those outside low .. high are left out.
// Returns how many it wrote to out (capacity entries at most).
int predictor_formants(const double* coefficients, int m, double rate, double low, double high,
                       formant_value* out, int capacity);

// ------------------------------------------------------------ intensity

// The settings of the intensity contour: the squared samples smoothed by a
// Kaiser window of 6.4 / min_pitch s (effective length 3.2 / min_pitch).
struct intensity_settings {
    double min_pitch = 100.0;  // Hz
    double time_step = 0.0;    // s; 0: 0.8 / min_pitch
    bool subtract_mean = true;
    int threads = 0;  // at most this many threads for the frames; 0: the machine's
};

struct intensity_frame {
    double time = 0.0;
    double level = 0.0;  // dB re 2e-5 Pa
};

struct intensity_track {
    frame_grid grid;
    std::vector<intensity_frame> frames;
};

// The intensity contour of x (pascal at rate Hz). Refuses settings out of range.
outcome analyse_intensity(const std::vector<double>& x, double rate, const intensity_settings& settings,
                          intensity_track& track);
