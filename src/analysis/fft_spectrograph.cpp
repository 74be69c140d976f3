// The FFT speech spectrograph: one page panel of grey-level frame spectra,
// swept column by column with the waveform and energy bars, ticks and grid.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "analysis.h"
#include "analysis_failures.h"
#include "base.h"
#include "convert.h"
#include "failure.h"
#include "plot.h"
#include "sdf.h"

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
void read_into_frame(spectral_state& sp, int at, int count)
{
    std::int32_t* frame = sp.kernel.frame_buffer.get() + at;
    recording& s = *sp.rec;
    int& position = sp.spectrograph.sample_position;
    for (int i = 0; i < count;) {
        const int p = position;
        if (p >= s.cache_first && p < s.cache_end) {
            const int n = std::min(count - i, s.cache_end - p);
            const std::int16_t* cached = s.block_buffer + (p - s.cache_first);
            for (int k = 0; k < n; ++k)
                frame[i + k] = cached[k];
            i += n;
            position = clamp_position(std::int64_t{p} + n);
            continue;
        }
        frame[i++] = read_sample(s, p);
        position = clamp_position(std::int64_t{p} + 1);
    }
}

void write_summary(spectral_state& sp, int w, float fs)
{
    std::FILE* out = sp.run->settings.message_stream;
    const int count = sp.rec->sample_count;
    std::fprintf(out, "FFT speech spectrograph           ");
    std::fprintf(out, "speech filename: %s \n", sp.rec->path.c_str());
    std::fprintf(out, "sampling rate = %12.3f kHz        ", fs / 1000.0);
    std::fprintf(out, "ADC = %d bits (%ssigned)\n", sp.wave.sample_bits, sp.wave.sample_signed ? "" : "un");
    std::fprintf(out, "print rate    = %12.3f in/sec\n", sp.setup.print_rate);
    std::fprintf(out, "file length   = %8d samples", count);
    std::fprintf(out, " = %8.3f sec\n", static_cast<float>(count) / fs);
    std::fprintf(out, "window width  = %8d samples", w);
    std::fprintf(out, " = %8.3f msec\n", w / fs * 1000.0);
    std::fprintf(out, "FFT width     = %8d samples", sp.kernel.fft_width);
    std::fprintf(out, " = %8.3f msec\n", sp.kernel.fft_width / fs * 1000.0);
    std::fprintf(out, "frequency range from %.0f to %.0f Hz\n", sp.setup.f_low, sp.setup.f_high);
}

// The frame spectrum of the current frame into spectrum_buffer.
void frame_spectrum(spectral_state& sp)
{
    if (sp.run->params.bpar[bp::nlpc] > 0)
        frame_lpc_spectrum(sp);
    else
        frame_power_spectrum(sp);
}

}  // namespace

void prime_frame(spectral_state& sp, int w)
{
    const recording& rec = *sp.rec;
    const int n = shown_bin_count(sp);
    std::memset(sp.spectrograph.grey_column, 0, static_cast<std::size_t>(n) + 1);
    const float d =
        sp.run->params.bpar[bp::rmdc] != 0 ? sp.wave.dc_measured : static_cast<float>(rec.dc_nominal);
    const std::int32_t fill = trunc_to_int(d);
    for (int i = 0; i < w; ++i)
        sp.kernel.frame_buffer[i] = fill;

    const float start = rec.sample_rate * sp.setup.t_start;
    std::int64_t s = trunc_to_int(start);
    if (s < 0)
        s = 0;
    if (s > rec.sample_count)
        s = rec.sample_count;
    sp.spectrograph.sample_position = clamp_position(s - w / 2);
    if (rec.read_sample != nullptr)
        read_into_frame(sp, 0, w);
    reset_axis_state(sp);
}

int advance_frame(spectral_state& sp, int step, int w)
{
    if (w <= 0 || sp.rec->read_sample == nullptr || step < 1)
        return 0;
    if (step > w) {
        // Samples skipped over are never looked at: move past them.
        sp.spectrograph.sample_position =
            clamp_position(sp.spectrograph.sample_position + std::int64_t{step} - w);
        read_into_frame(sp, 0, w);
    } else {
        std::int32_t* frame = sp.kernel.frame_buffer.get();
        std::memmove(frame, frame + step, static_cast<std::size_t>(w - step) * sizeof(std::int32_t));
        read_into_frame(sp, w - step, step);
    }
    return -1;
}

int shown_bin_count(const spectral_state& sp)
{
    int n = sp.setup.shown_bins;
    if (n > grey_column_capacity - 1)
        n = grey_column_capacity - 1;
    return n < 0 ? 0 : n;
}

void map_to_grey(spectral_state& sp)
{
    const auto& fpar = sp.run->params.fpar;
    const int n = shown_bin_count(sp);
    if (n == 0)
        return;
    // Bins above the spectrum (a range beyond half the sample rate) are empty.
    const int first = sp.setup.first_bin;
    const frame_kernel& kernel = sp.kernel;
    auto power = [first, &kernel](int j) -> double {
        const long bin = static_cast<long>(first) + j;
        return bin >= 0 && bin < kernel.bin_count ? kernel.spectrum_buffer[bin] : 0.0;
    };
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        sum += power(j);
    const double m = 3.0 * sum / n;
    const double reference = sp.wave.agc_reference;
    const double gain =
        reference == 0 || m == 0 ? 100.0 : std::pow(reference / m, fpar[fp::agcsp]) / reference;
    const double floor_ratio = fpar[fp::floor] > 1.0f ? fpar[fp::floor] : default_floor;
    const double log_floor = std::log(floor_ratio);
    const double contrast = fpar[fp::contrast];
    const double darkness = fpar[fp::darkness];

    for (int j = 0; j < n; ++j) {
        const double g = power(j) * gain;
        const double h = g > 0 ? std::log(g) / log_floor + 1.0 : -1.0;
        const double v = 255.0 * tone_curve(*sp.pg, (h - 0.3) * 1.5 * contrast + darkness);
        unsigned char level = 0;  // NaN and negative values are white
        if (v > 255.0)
            level = 255;
        else if (v >= 0.0)
            level = static_cast<unsigned char>(v);
        sp.spectrograph.grey_column[j] = level;
    }
}

void draw_date_stamp(spectral_state& sp, int mode)
{
    const auto& fpar = sp.run->params.fpar;
    page_state& pg = *sp.pg;
    text_direction(pg, 0, 1);
    text_weight(pg, fpar[fp::lablwt]);
    text_size(pg, fpar[fp::labsiz]);
    text_box(pg, 0);
    if (mode > 1) {
        text_align(pg, 1, 3);
        plot_text(pg, 0.1, 0.1, sp.given_path.c_str());
    }
    text_align(pg, 3, 3);
    plot_text(pg, 10.4, 0.1, sp.pg->date_text.c_str());
}

outcome panel_accepted(spectral_state& sp)
{
    if (sp.setup.panel_offset < 0)
        return analysis_fail(analysis_failure::panel_left_of_page, sp.rec->path.c_str(), sp.page_x,
                             static_cast<double>(sp.run->params.fpar[fp::xllc]));
    if (sp.kernel.window_width <= 0)
        return analysis_fail(analysis_failure::no_window, sp.kernel.window_width);
    return {};
}

namespace {

// The spectrogram's part of a column: a frame's spectrum every frame_step
// columns, as a strip as wide as the columns it stands for, and its band
// levels.
void fft_column(spectral_state& sp, int c, double)
{
    const auto& bpar = sp.run->params.bpar;
    const int columns = sp.setup.column_count;
    const int frame_step = sp.setup.frame_step > 0 ? sp.setup.frame_step : 1;
    if (c % frame_step != 0)
        return;
    if (bpar[bp::prspec] != 0) {
        frame_spectrum(sp);
        map_to_grey(sp);
        const int width = frame_step < columns - c ? frame_step : columns - c;
        plot_image(*sp.pg, sp.spectrograph.grey_column, shown_bin_count(sp), sp.setup.spec_bottom,
                   sp.setup.spec_height, width);
    }
    if (bpar[bp::wrfile] != 0)
        write_band_line(sp);
}

void band_header(spectral_state& sp)
{
    if (sp.run->params.bpar[bp::wrfile] != 0)
        write_band_header(sp);
}

}  // namespace

outcome fft_spectrograph(spectral_state& sp)
{
    return sweep_panel(sp, {write_summary, band_header, fft_column, energy_column});
}
