// The FFT speech spectrograph: one page panel of grey-level frame spectra,
// swept column by column with the waveform and energy bars, ticks and grid.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "analysis.h"
#include "convert.h"
#include "base.h"
#include "plot.h"
#include "sdf.h"

spectrograph_state_t spectrograph;

namespace {

constexpr double default_floor = 100.0;

// A sample position kept far inside the int range, where sums of positions
// and steps cannot overflow; such positions lie far outside any recording.
int clamp_position(std::int64_t p)
{
    constexpr std::int64_t bound = INT_MAX / 2;
    return static_cast<int>(p < -bound ? -bound : (p > bound ? bound : p));
}

// Reads count samples into frame_buffer from index at, advancing the position.
// Samples the block cache holds are copied from it a stretch at a time (they
// are what read_sample would give); each of the others is read on its own,
// which brings its block into the cache.
void read_into_frame(int at, int count)
{
    std::int32_t* frame = analysis.frame_buffer + at;
    const sdf_state_t& s = sdf_state;
    for (int i = 0; i < count;) {
        const int p = spectrograph.sample_position;
        if (p >= s.cache_first && p < s.cache_end) {
            const int n = std::min(count - i, s.cache_end - p);
            const std::int16_t* cached = s.block_buffer + (p - s.cache_first);
            for (int k = 0; k < n; ++k)
                frame[i + k] = cached[k];
            i += n;
            spectrograph.sample_position = clamp_position(std::int64_t{p} + n);
            continue;
        }
        frame[i++] = read_sample(p);
        spectrograph.sample_position = clamp_position(std::int64_t{p} + 1);
    }
}

void write_summary(int w, float fs)
{
    std::FILE* out = run_settings.message_stream;
    std::fprintf(out, "FFT speech spectrograph           ");
    std::fprintf(out, "speech filename: %s \n", interp.sdf_path.c_str());
    std::fprintf(out, "sampling rate = %12.3f kHz        ", fs / 1000.0);
    std::fprintf(out, "ADC = %d bits (%ssigned)\n", wave.sample_bits, wave.sample_signed ? "" : "un");
    std::fprintf(out, "print rate    = %12.3f in/sec\n", setup.print_rate);
    std::fprintf(out, "file length   = %8d samples", sdf_state.sample_count);
    std::fprintf(out, " = %8.3f sec\n", static_cast<float>(sdf_state.sample_count) / fs);
    std::fprintf(out, "window width  = %8d samples", w);
    std::fprintf(out, " = %8.3f msec\n", w / fs * 1000.0);
    std::fprintf(out, "FFT width     = %8d samples", analysis.fft_width);
    std::fprintf(out, " = %8.3f msec\n", analysis.fft_width / fs * 1000.0);
    std::fprintf(out, "frequency range from %.0f to %.0f Hz\n", setup.f_low, setup.f_high);
}

// The frame spectrum of the current frame into spectrum_buffer.
void frame_spectrum()
{
    if (bpar[bp::nlpc] > 0)
        frame_lpc_spectrum();
    else
        frame_power_spectrum();
}

}  // namespace

void prime_frame(int w)
{
    const int n = shown_bin_count();
    std::memset(spectrograph.grey_column, 0, static_cast<std::size_t>(n) + 1);
    const float d = bpar[bp::rmdc] != 0 ? wave.dc_measured : static_cast<float>(dc_nominal);
    const std::int32_t fill = trunc_to_int(d);
    for (int i = 0; i < w; ++i)
        analysis.frame_buffer[i] = fill;

    const float start = sdf_state.sample_rate * setup.t_start;
    std::int64_t s = trunc_to_int(start);
    if (s < 0)
        s = 0;
    if (s > sdf_state.sample_count)
        s = sdf_state.sample_count;
    spectrograph.sample_position = clamp_position(s - w / 2);
    if (sdf_state.read_sample != nullptr)
        read_into_frame(0, w);
    reset_axis_state();
}

int advance_frame(int step, int w)
{
    if (w <= 0 || sdf_state.read_sample == nullptr || step < 1)
        return 0;
    if (step > w) {
        // Samples skipped over are never looked at: move past them.
        spectrograph.sample_position = clamp_position(spectrograph.sample_position + std::int64_t{step} - w);
        read_into_frame(0, w);
    } else {
        std::memmove(analysis.frame_buffer, analysis.frame_buffer + step,
                     static_cast<std::size_t>(w - step) * sizeof(std::int32_t));
        read_into_frame(w - step, step);
    }
    return -1;
}

int shown_bin_count()
{
    int n = setup.shown_bins;
    if (n > grey_column_capacity - 1)
        n = grey_column_capacity - 1;
    return n < 0 ? 0 : n;
}

void map_to_grey()
{
    const int n = shown_bin_count();
    if (n == 0)
        return;
    // Bins above the spectrum (a range beyond half the sample rate) are empty.
    const int first = setup.first_bin;
    auto power = [first](int j) -> double {
        const long bin = static_cast<long>(first) + j;
        return bin >= 0 && bin < analysis.bin_count ? analysis.spectrum_buffer[bin] : 0.0;
    };
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        sum += power(j);
    const double m = 3.0 * sum / n;
    const double reference = wave.agc_reference;
    const double gain =
        reference == 0 || m == 0 ? 100.0 : std::pow(reference / m, fpar[fp::agcsp]) / reference;
    const double floor_ratio = fpar[fp::floor] > 1.0f ? fpar[fp::floor] : default_floor;
    const double log_floor = std::log(floor_ratio);
    const double contrast = fpar[fp::contrast];
    const double darkness = fpar[fp::darkness];

    for (int j = 0; j < n; ++j) {
        const double g = power(j) * gain;
        const double h = g > 0 ? std::log(g) / log_floor + 1.0 : -1.0;
        const double v = 255.0 * tone_curve((h - 0.3) * 1.5 * contrast + darkness);
        unsigned char level = 0;  // NaN and negative values are white
        if (v > 255.0)
            level = 255;
        else if (v >= 0.0)
            level = static_cast<unsigned char>(v);
        spectrograph.grey_column[j] = level;
    }
}

void draw_date_stamp(int mode)
{
    text_direction(0, 1);
    text_weight(fpar[fp::lablwt]);
    text_size(fpar[fp::labsiz]);
    text_box(0);
    if (mode > 1) {
        text_align(1, 3);
        plot_text(0.1, 0.1, interp.given_path.c_str());
    }
    text_align(3, 3);
    plot_text(10.4, 0.1, interp.date_text.c_str());
}

bool panel_accepted()
{
    if (setup.panel_offset < 0) {
        std::fprintf(run_settings.message_stream, "ERROR(%s): x=%.1f and xllc=%.1f\n",
                     interp.sdf_path.c_str(), page_x, fpar[fp::xllc]);
        engine_note_refused();
        return false;
    }
    if (analysis.window_width <= 0) {
        std::fprintf(run_settings.message_stream, "invalid window width %d\n", analysis.window_width);
        engine_note_refused();
        return false;
    }
    return true;
}

namespace {

// The spectrogram's part of a column: a frame's spectrum every frame_step
// columns, as a strip as wide as the columns it stands for, and its band
// levels.
void fft_column(int c, double)
{
    const int columns = setup.column_count;
    const int frame_step = setup.frame_step > 0 ? setup.frame_step : 1;
    if (c % frame_step != 0)
        return;
    if (bpar[bp::prspec] != 0) {
        frame_spectrum();
        map_to_grey();
        const int width = frame_step < columns - c ? frame_step : columns - c;
        plot_image(spectrograph.grey_column, shown_bin_count(), setup.spec_bottom, setup.spec_height, width);
    }
    if (bpar[bp::wrfile] != 0)
        write_band_line();
}

void open_band_file()
{
    if (bpar[bp::wrfile] != 0)
        write_band_header();
}

}  // namespace

bool fft_spectrograph()
{
    return sweep_panel({write_summary, open_band_file, fft_column, energy_column});
}
