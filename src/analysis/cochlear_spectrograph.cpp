// The cochlear spectrograph: one page panel of a time-step data file, the
// channel values of the time step under each column as grey levels on the
// place axis, beside the stimulus recording's waveform and the stimulus value
// of each step as a trace in the energy panel.
#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "base.h"
#include "convert.h"
#include "plot.h"
#include "sdf.h"

cochlear_state_t cochlear;

namespace {

constexpr double default_floor = 100.0;

// Subnormal as a single-precision value.
bool subnormal(float v)
{
    return std::fpclassify(v) == FP_SUBNORMAL;
}

void write_summary(int w, float fs)
{
    std::FILE* out = run_settings.message_stream;
    const float* abc = tsd_state.header.map_constants;
    std::fprintf(out, "Cochlear spectrograph           ");
    std::fprintf(out, "stimulus file: %s \n", interp.sdf_path.c_str());
    std::fprintf(out, "npts=%d, nstp=%d\n", tsd_state.values_per_step, tsd_state.step_count);
    std::fprintf(out, "frequency-to-place map:  a=%6.4f b=%6.4f c=%6.4f\n", abc[0], abc[1], abc[2]);
    std::fprintf(out, "sampling rate = %12.3f kHz        ", fs / 1000.0);
    std::fprintf(out, "ADC = %d bits (%ssigned)\n", wave.sample_bits, wave.sample_signed ? "" : "un");
    std::fprintf(out, "print rate    = %12.3f in/sec\n", setup.print_rate);
    std::fprintf(out, "window width  = %8d samples", w);
    std::fprintf(out, " = %8.3f msec\n", w / fs * 1000.0);
    std::fprintf(out, "FFT width     = %8d samples", analysis.fft_width);
    std::fprintf(out, " = %8.3f msec\n", analysis.fft_width / fs * 1000.0);
    std::fprintf(out, "frequency range from %.0f to %.0f Hz\n", setup.f_low, setup.f_high);
}

// The grey level of one channel value: lo and span from the stimulus scan,
// log_floor the natural logarithm of the floor ratio. A value that is not a
// finite number is white; a subnormal one or one beyond 1e10 counts as 0.
unsigned char channel_grey(float value, double lo, double span, double log_floor)
{
    if (!std::isfinite(value) || span == 0.0)
        return 0;
    const double v = subnormal(value) || std::fabs(value) > 1e10 ? 0.0 : value;
    double r = (v - lo) / span;
    if (r == 0.0)
        r = 1e-38;
    const double h = std::log(r) / log_floor + 1.0;
    const double g = 255.0 * tone_curve((h - 0.25) * 1.8 * fpar[fp::contrast] + fpar[fp::darkness]);
    if (g > 255.0)
        return 255;
    if (!(g >= 0.0))  // below 0, or not a number (a value below the scanned range)
        return 0;
    return static_cast<unsigned char>(g);
}

// Maps the record of one time step onto grey_column[0 .. n-1]: level j takes
// record value values_per_step - 2 - first_bin - j, so the record's values
// rise in reverse order of index from the bottom of the panel.
void map_record(const float* record, int n)
{
    unsigned char* grey = spectrograph.grey_column;
    const double floor_ratio = fpar[fp::floor] > 1.0f ? fpar[fp::floor] : default_floor;
    const double log_floor = std::log(floor_ratio);
    const double lo = stimulus.channel_low;
    const float span = stimulus.channel_high - stimulus.channel_low;
    const long values = tsd_state.values_per_step;
    for (int j = 0; j < n; ++j) {
        // Indexes below 1 (the stimulus value, and before the record) are white.
        const long index = values - 2 - static_cast<long>(setup.first_bin) - j;
        grey[j] = record != nullptr && index >= 1 && index < values
                      ? channel_grey(record[index], lo, span, log_floor)
                      : 0;
    }
}

}  // namespace

void cochlear_column(double x)
{
    const int n = shown_bin_count();
    unsigned char* grey = spectrograph.grey_column;
    // A time step that is not a number or lies outside the file is white.
    const double q = (static_cast<double>(setup.t_start) + x) / tsd_state.step_seconds;
    const bool inside = q >= 0.0 && q < static_cast<double>(tsd_state.step_count);
    if (!inside) {
        for (int j = 0; j <= n; ++j)
            grey[j] = 0;
    } else {
        const int s = trunc_to_int(q);
        if (s != cochlear.cached_step) {
            cochlear.cached_step = s;
            map_record(read_step(s), n);
        }
    }
    if (bpar[bp::prspec] != 0)
        plot_image(grey, n, setup.spec_bottom, setup.spec_height, 1);
}

void stimulus_trace_column(int c)
{
    if (c == 0) {
        cochlear.trace_row = 0;
        cochlear.trace_value = 0.0f;
    }
    float f = tsd_state.first_value;
    if (!std::isfinite(f))
        f = cochlear.trace_value;  // the trace holds its last finite value
    else if (subnormal(f) || std::fabs(f) > 1e30f)
        f = 0.0f;
    tsd_state.first_value = f;
    cochlear.trace_value = f;
    const int y =
        dots_trunc((f - stimulus.trace_low) * static_cast<float>(setup.energy_height) / stimulus.trace_range);
    const int row = cochlear.trace_row;
    const int x = setup.panel_left + c;
    if (y > row)
        plot_rect(x, setup.energy_bottom + row, 1, y - row + 1);
    else
        plot_rect(x, setup.energy_bottom + y, 1, row - y + 1);
    cochlear.trace_row = y;
}

bool cochlear_spectrograph()
{
    // The stimulus feeds the frame, for the waveform panel only.
    return sweep_panel({write_summary, nullptr, [](int, double used) { cochlear_column(used); },
                        [](int c, int) { stimulus_trace_column(c); }});
}
