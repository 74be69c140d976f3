// Analysis: FFT and windows, set-up, scans, frame spectra, grey levels and
// band levels. It computes and draws nothing: the panels (src/panels) put its
// numbers on the page. Everything the layer keeps between calls lives in one
// spectral_state, which each engine owns; the procedures take it first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis_failures.h"
#include "base.h"
#include "failure.h"
#include "sdf.h"

// ------------------------------------------------------------ page and frequency axis

enum freq_axis_kinds : int {
    axis_linear = 0,
    axis_octave = 1,
    axis_place = 2,
};

// The frequency axis of the current plot, read by the axes and the read-outs.
struct freq_axis_t {
    int freq_axis_kind = axis_linear;
    int freq_label_code = 0;  // precision code of the axis numbers, 0..3
    float axis_low = 0;       // axis range in axis units: Hz, thousandths of an
    float axis_high = 0;      // octave above f_low, or place units
    float map_a = 0;          // place p = log10(f / map_a + map_c) / map_b
    float map_b = 0;
    float map_c = 0;
};

// Entries of freq_positions: the normalised position of each shown bin or
// channel plus one.
constexpr int freq_position_capacity = 8194;

// ------------------------------------------------------------ buffers and kernel

constexpr int frame_capacity = 8192;     // samples in frame_buffer, entries in window_table
constexpr int spectrum_capacity = 8194;  // N real values in, N + 2 after repacking
constexpr int max_lpc_order = 40;

// The analysis buffers and the constants of the current analysis. The buffers
// are allocated by the first analysis_setup and kept with their state; the
// constants change only in analysis_setup.
struct frame_kernel {
    std::unique_ptr<std::int32_t[]> frame_buffer;  // window_width raw samples, oldest first
    std::unique_ptr<float[]> window_table;         // first window_width entries valid
    std::unique_ptr<float[]> spectrum_buffer;      // bin powers 0 .. bin_count - 1 after a frame spectrum
    int window_width = 0;                          // W, 0 .. 8192
    int fft_width = 8;                             // N, a power of two 8 .. 8192, N >= W
    int bin_count = 5;                             // N / 2 + 1
    float window_factor = 1.0f;                    // 1 rectangular, 2 Hamming, 3 Blackman
    double max_bin_power = 0.0;                    // running maximum of the FFT bin powers
};

// The work areas of the FFT: two split-form complex arrays that the stages
// pass between them, grown to the longest length transformed so far and
// kept, so that a transform of a length already met never allocates.
struct fft_work {
    std::unique_ptr<float[]> storage;
    int complex_capacity = 0;  // complex values each array holds
};

// ------------------------------------------------------------ set-up

// The device's tone curve f(x) = ((c3 x + c2) x + c1) x, which the grey
// levels pass through; the identity unless the device prints darker or lighter.
struct tone_curve_coefficients {
    float c1 = 1.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;
};
// The tone curve at x.
double tone_curve(const tone_curve_coefficients& tone, double x);

// What the set-up takes from the page the panels are laid out on.
struct page_layout {
    int dx = 0, dy = 0;        // dots per inch of the open plot
    int xdots = 0, ydots = 0;  // the device's page in dots
    int xdpi = 0, ydpi = 0;    // and its dots per inch; 0: an 11 by 8 inch page
    tone_curve_coefficients tone;
};

// Everything analysis_setup derives for a plot job. The job driver moves
// t_start / t_stop from page to page and may narrow column_count; for
// time-step data it replaces first_bin, shown_bins, f_low and f_high.
struct setup_results_t {
    int dx = 0, dy = 0;                    // dots per inch of the page laid out on
    int panel_offset = 0;                  // dots from page_x to the panel's left edge
    int panel_left = 0;                    // dots from the page's left edge
    int spec_bottom = 0, spec_height = 0;  // dots along y
    int wave_bottom = 0, wave_height = 0;
    int energy_bottom = 0, energy_height = 0;
    int tick_y = 0, tick_x = 0;  // tick lengths: full, 0.75 and 0.5 of ticsiz
    int tick_y_3q = 0, tick_x_3q = 0;
    int tick_y_half = 0, tick_x_half = 0;
    int column_count = 0;           // columns of dots in a panel
    float f_low = 0, f_high = 0;    // shown frequency range, Hz
    float grid_spacing = 0;         // Hz
    float octave_span = 0;          // ln(f_high / f_low) on an octave scale, else 0
    float t_start = 0, t_stop = 0;  // time window of the first page, s
    float t_end = 0;                // end of the whole range, s
    float t_page = 0;               // time per page, 0 for one page
    float print_rate = 1;           // inches per second
    int time_decade = 0;            // trunc(log10(print_rate))
    double time_unit = 0.1;         // 0.1^(time_decade + 1) s
    int first_bin = 0, shown_bins = 0;
    float column_seconds = 0;     // signal time per column
    float sample_seconds = 0;     // 1 / fs
    int frame_step = 1;           // columns per analysis frame
    double grid_time_step = 0.1;  // seconds between grid dot columns
};

// ------------------------------------------------------------ waveform and energy

// Results of the waveform scan, valid until the next scan.
struct wave_scan_t {
    int sample_bits = 16;
    bool sample_signed = true;
    float wave_low = -32768, wave_high = 32768, wave_range = 65536;
    float last_wave_value = 0;  // carried from column to column and page to page
    float dc_measured = 0;      // mean sample value over the scanned range
    double agc_reference = 0;   // 2 * W * variance
};

// Results of the stimulus scan. trace_low / trace_high are only ever widened.
struct stimulus_scan_t {
    float channel_low = 0, channel_high = 0;
    float trace_low = 0, trace_high = 0;
    float trace_range = 1;
    int trace_baseline = 0;  // row of stimulus value 0 in the energy panel
};

// ------------------------------------------------------------ spectrographs

// Grey levels of the current frame, one per shown bin plus a white top entry.
constexpr int grey_column_capacity = 8194;

// The levels in dB that map to the shades when dbrange is above 0: white at
// top - range and below, full shade at top and above, linear in dB between.
struct level_scale_t {
    bool on = false;
    double top = 0.0;    // dB re full scale
    double range = 0.0;  // dB
};

struct spectrograph_state_t {
    int sample_position = 0;  // next sample to read; the frame ends just before it
    unsigned char grey_column[grey_column_capacity] = {};
    level_scale_t levels;  // set by the set-up; the top by the panel when not fixed
};

// The cochlear spectrograph's own state: the time step whose levels
// grey_column holds (-1 for none), kept across pages and plots of a run.
struct cochlear_state_t {
    int cached_step = -1;
    int trace_row = 0;      // row above energy_bottom reached by the stimulus trace
    float trace_value = 0;  // the last finite stimulus value the trace took
};

// ------------------------------------------------------------ captured levels

// The levels of one spectrogram panel, kept when the engine's caller asks
// for them (spectral_state::capture): one entry of times per analysis
// frame, one of frequencies per shown bin, and levels frame by frame.
struct level_capture {
    bool closed = false;              // a panel was kept: later ones are not
    std::vector<double> times;        // the sample the frame is centred on, s
    std::vector<double> frequencies;  // Hz
    std::vector<float> levels;        // dB re full scale (level_of_power)
    // How the levels were made, as the first frame had it.
    double rate = 0;       // the recording's, Hz
    double reference = 0;  // the power that reads 0 dB (full_scale_power)
    int window_width = 0, fft_width = 0, frame_step = 0;
};

// ------------------------------------------------------------ the state

// Everything of the analysis layer for one engine: the frame kernel and its
// buffers, the set-up, the scans, the spectrograph and axis state, the page
// position, the frequency axis, the device's tone curve and the FFT's work
// areas. It reads the run and the recording through the pointers it was made
// with; two states share nothing.
struct spectral_state {
    spectral_state(run_state& run, recording& rec);
    spectral_state(const spectral_state&) = delete;
    spectral_state& operator=(const spectral_state&) = delete;

    run_state* run;
    recording* rec;

    frame_kernel kernel;
    setup_results_t setup;
    wave_scan_t wave;
    stimulus_scan_t stimulus;
    spectrograph_state_t spectrograph;
    cochlear_state_t cochlear;
    // Set by the plot job driver, read by the set-up, the spectrographs and
    // the axes. The page position in inches: 0 when a job starts and after
    // each page end inside a job; above 0 once an analysis has drawn on the
    // current page.
    double page_x = 0.0;
    // Set by the plot job driver before the set-up: the name the date stamp
    // shows, and whether the job plots a time-step file (the energy panel
    // then holds its wnr).
    std::string given_path;
    bool time_step_file = false;
    freq_axis_t freq_axis;
    // Normalised position (0 bottom, 1 top) of each shown bin or channel plus
    // one; a fixed array, so strips still pending keep a valid pointer.
    float freq_positions[freq_position_capacity] = {};
    tone_curve_coefficients tone;  // of the device, from the set-up's page layout
    fft_work fft;
    // Where the levels of the first spectrogram panel go; nullptr (the
    // default) keeps none. Set by the engine's caller; resets leave it.
    level_capture* capture = nullptr;
};

// Puts the analysis constants, the set-up, the scans, the spectrograph state,
// the page position, the frequency axis and the tone curve back to their
// start. The buffers and the FFT's work areas are kept.
void reset_analysis(spectral_state& sp);

// Allocates the three buffers and the FFT's work areas for frames of
// frame_capacity unless they exist. Returns no_memory (fatal) when they
// cannot be allocated, and nothing when they are there.
outcome allocate_analysis_buffers(spectral_state& sp);

// ------------------------------------------------------------ kernels

// In-place forward real FFT of n values, n a power of two from 2 to 32768.
// Result: x[0] = X_0, x[1] = X_{n/2}, x[2k], x[2k+1] = Re, Im X_k for
// k = 1 .. n/2 - 1, with X_k = sum x_t exp(-2 pi i k t / n), unnormalised.
// Works in the given work areas, which grow to n when shorter. Returns 0, or
// 1 leaving x untouched for any other n (or when the work areas cannot grow).
int fft_real(fft_work& work, float* x, int n);
// Grows work to hold transforms of n values; false when it cannot be allocated.
bool reserve_fft_work(fft_work& work, int n);

// The window factor of a window type: 2 Hamming (1), 3 Blackman (2), else 1.
float window_factor_of(int type);

// Window width in samples for sample rate fs from window, bandwidth and
// windwidth: 0 .. 8192.
int window_width_for(const spectral_state& sp, float fs);

// FFT width for window width w from mfft: a power of two 8 .. 8192.
int fft_width_for(const spectral_state& sp, int w);

// Fills window_table[0 .. w-1] (0 rectangular, 1 Hamming, 2 Blackman, other
// types rectangular), sets kernel.window_factor and returns it. Needs the
// buffers; w is clamped to 0 .. 8192.
float build_window_table(spectral_state& sp, int type, int w);

// Windowed FFT power spectrum of frame_buffer into spectrum_buffer; raises
// max_bin_power.
void frame_power_spectrum(spectral_state& sp);

// All-pole spectrum of order nlpc of frame_buffer into spectrum_buffer; all
// zeros when the recursion fails.
void frame_lpc_spectrum(spectral_state& sp);

// Autocorrelation r[0..p] of n samples x and the Levinson-Durbin recursion:
// predictor a[0..p] (a[0] = 1), error power *err, reflection coefficients
// k[0..p-1]. Arrays of at least p + 1 entries. Returns 0, or 1 when the
// autocorrelation or the error power is not positive (or not finite).
int levinson_durbin(int n, const float* x, int p, float* a, float* err, float* k, float* r);

// 10 log10 p, or -400 when p < 1e-40.
double power_db(double p);

// ------------------------------------------------------------ set-up

// Derives sp.setup from the parameters, the open recording and the page's
// layout, and takes the page's tone curve. Returns, writing nothing, the
// first failure met: no_memory, or a refusal (panel_out_of_reach,
// no_time_range, window_wider_than_fft, page_time_too_short); nothing when
// the plot can be drawn.
outcome analysis_setup(spectral_state& sp, const page_layout& page);

// ------------------------------------------------------------ waveform and energy

// Scans the recording over setup.t_start .. setup.t_end (needs window_width
// and an open sampled-data file); sets the recording's dc_nominal.
void scan_waveform(spectral_state& sp);

// Scans the time-step records over the same range.
void scan_stimulus(spectral_state& sp);

// ------------------------------------------------------------ spectrographs

// Nothing when the panel of the current plot can be drawn: it does not start
// left of the page position and the window holds samples. Otherwise the
// refusal: panel_left_of_page or no_window.
outcome panel_accepted(spectral_state& sp);

// Fills the frame for the first column of a panel: half a window before
// t_start, silence where the recording has none.
void prime_frame(spectral_state& sp, int w);

// Slides the frame by step samples; 0 when nothing was done (w <= 0, no fetch
// operation, step < 1), -1 after reading.
int advance_frame(spectral_state& sp, int step, int w);

// The shown bins as bounded by grey_column.
int shown_bin_count(const spectral_state& sp);

// The frame spectrum of frame_buffer into spectrum_buffer: all-pole with
// nlpc > 0, else the windowed FFT power spectrum.
void frame_spectrum(spectral_state& sp);

// Turns the shown bin powers of spectrum_buffer into grey_column levels:
// through the dB scale when it is on, else through agcsp, floor, contrast
// and darkness.
void map_to_grey(spectral_state& sp);

// ------------------------------------------------------------ levels in dB

// Largest dbrange, and largest dbmax either way of 0 dB.
constexpr double max_level_range = 500.0;

// Nothing when dbrange and, with dbfix, dbmax are levels the dB mapping can
// use (dbrange 0 .. max_level_range, dbmax within +-max_level_range);
// otherwise the refusal level_out_of_range naming the first that is not.
outcome level_parameters_sound(const spectral_state& sp);

// The full scale of the samples: 2^(bits - 1) when the parameter bits gives
// the sample width (8 .. 16), else 2^15, the 16-bit working values.
double full_scale_value(const spectral_state& sp);

// The bin power that reads 0 dB re full scale in the current spectrum. FFT:
// the peak of a full-scale sine at a bin's centre, (full scale / 2 * sum of
// the window)^2. All-pole (nlpc > 0): the power that a white signal's
// spectrum has on the FFT's scale with the same window, so that both read
// a white signal alike. Positive once the window table is built.
double full_scale_power(const spectral_state& sp);

// The level in dB of a power re a reference power (full_scale_power);
// -400 dB for no power or no reference.
double level_of_power(double power, double reference);

// The loudest level of the shown bins of spectrum_buffer, dB re full scale.
double frame_peak_level(const spectral_state& sp);

// With a capture that is not closed: appends the frame's time and the
// levels of the shown bins of spectrum_buffer (the bin frequencies with the
// first frame). The frame is the window_width samples before the sample
// position.
void capture_frame_levels(spectral_state& sp);
// Closes the capture once it holds a frame: the panel has ended.
void close_level_capture(spectral_state& sp);

// The shade of a level on the scale: 255 * tone_curve((level - (top -
// range)) / range) with the fraction held to 0 .. 1, rounded; 0 is white.
unsigned char level_shade(const spectral_state& sp, double level);

// Brings grey_column up to date for the time step under the column at x
// seconds past t_start; reads a record only when the time step changes.
void cochlear_levels(spectral_state& sp, double x);

// Rows above energy_bottom of the stimulus trace's segment in column c: from
// the previous value's row to the row of the stimulus value of the record
// read last (column 0 starts at row 0). Keeps the new row for the next column.
struct trace_segment {
    int from_row = 0, to_row = 0;
};
trace_segment stimulus_trace_step(spectral_state& sp, int c);

// ------------------------------------------------------------ third-octave bands

constexpr int band_count = 15;

// The levels of one frame: the bands computed, in order from band 0.
struct band_line {
    int i1 = 0, i2 = 0;  // the frame covers samples i1 .. i2 - 1
    int count = 0;
    double level[band_count] = {};
};

// Sums the FFT bin powers of the current frame between the band edges, 15
// third-octave bands from 200 Hz to 5000 Hz (ANSI edges with toba).
void compute_bands(spectral_state& sp, band_line& line);
// Whether the bands take the ANSI edges (toba), and band k's centre in Hz.
bool ansi_bands(const spectral_state& sp);
double band_centre(const spectral_state& sp, int k);
