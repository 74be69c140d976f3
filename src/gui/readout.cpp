// Cursor read-outs: time, frequency and level, time and sample value, or the
// page position, from the plot records of the last run.
#include "readout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "convert.h"
#include "engine.h"
#include "plot.h"
#include "sdf.h"

std::string readout_file;

namespace {

constexpr std::size_t status_width = 70;
constexpr std::size_t status_limit = 79;

std::string printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool usable_fft_width(int n)
{
    return n >= 8 && n <= frame_capacity && (n & (n - 1)) == 0;
}

// The frequency at fraction d of the spectrogram's height.
double frequency_at(const plot_record& r, double d)
{
    switch (r.axis_kind) {
    case axis_octave: return r.f_low * std::exp(r.octave_span * d);
    case axis_place: {
        const double p0 = std::log10(r.f_low / r.map_a + r.map_c) / r.map_b;
        const double p1 = std::log10(r.f_high / r.map_a + r.map_c) / r.map_b;
        return r.map_a * (std::pow(10.0, r.map_b * (p0 + (p1 - p0) * d)) - r.map_c);
    }
    default: return r.f_low + (r.f_high - r.f_low) * d;
    }
}

std::string spectrogram_text(const plot_record& r, const std::string& time, double t, int y)
{
    const double d = static_cast<double>(y - r.spec_bottom) / (r.spec_top - r.spec_bottom);
    const double f = frequency_at(r, d);
    char text[160];
    // Without a peak (a cochlear plot, whose grey levels are the time-step
    // file's channel values, not FFT powers) no level means anything.
    if (!(r.peak_power > 0)) {
        std::snprintf(text, sizeof text, " (t,f) = (%s, %s) ", time.c_str(), format_frequency(f).c_str());
        return text;
    }
    const double v = level_at(r.sdf_name, t, f, r.sample_rate, r.window_samples, r.fft_size);
    const double level = v < 1e-9 ? -999.0 : 20.0 * std::log10(v / std::max(1e-9, double{r.peak_power}));
    std::snprintf(text, sizeof text, " (t,f,v) = (%s, %s, %.1f dB) ", time.c_str(),
                  format_frequency(f).c_str(), level);
    return text;
}

}  // namespace

void close_readout_file()
{
    if (!readout_file.empty())
        close_sdf();
    readout_file.clear();
}

bool open_readout_file(const std::string& path)
{
    if (path == readout_file && !path.empty())
        return true;
    if (!readout_file.empty())
        close_sdf();
    readout_file.clear();
    interp.sdf_path = path;
    guess_file_type(path.c_str(), 1);
    if (open_sdf() == 0)
        return false;
    readout_file = path;
    return true;
}

int value_at(const std::string& path, double t, double rate)
{
    if (path.empty() || sdf_state.read_sample == nullptr)
        return 0;
    if (!open_readout_file(path))
        return 0;
    return read_sample(round_to_int(t * rate));
}

double level_at(const std::string& path, double t, double f, double rate, int W, int N)
{
    if (path.empty())
        return 0.0;
    if (path != readout_file) {
        analysis.window_width = std::clamp(W, 0, frame_capacity);
        analysis.fft_width = N;
    }
    if (!usable_fft_width(analysis.fft_width) || !allocate_analysis_buffers())
        return 0.0;
    if (!open_readout_file(path))
        return 0.0;

    const int s = std::clamp(round_to_int(t * rate), 0, sdf_state.sample_count);
    const double b = analysis.fft_width * f / rate;
    const int w = std::min(analysis.window_width, analysis.fft_width);
    const int first = s - w / 2;
    for (int i = 0; i < w; ++i)
        analysis.frame_buffer[i] = read_sample(first + i);
    frame_power_spectrum();

    // Bins 0 .. N/2 hold powers; a frequency beyond them reads the last one.
    const float* S = analysis.spectrum_buffer;
    const int last = analysis.fft_width / 2;
    if (!(b > 0.0))
        return S[0];
    if (b >= last)
        return S[last];
    const int j = trunc_to_int(b);
    return S[j] + (S[j + 1] - S[j]) * (b - j);
}

std::string format_time(double t)
{
    if (t < 0.00001)
        return printed("%4.2f us", t * 1000000);
    if (t < 0.0001)
        return printed("%4.1f us", t * 1000000);
    if (t < 0.001)
        return printed("%4.0f us", t * 1000000);
    if (t < 0.01)
        return printed("%4.2f ms", t * 1000);
    if (t < 0.1)
        return printed("%4.1f ms", t * 1000);
    if (t < 1)
        return printed("%4.0f ms", t * 1000);
    if (t < 10)
        return printed("%4.2f s", t);
    if (t < 100)
        return printed("%4.1f s", t);
    if (t < 1000000)
        return printed("%4.0f s", t);
    return "INF";
}

std::string format_frequency(double f)
{
    if (f > 1e12)
        return "INF";
    if (f > 1000000)
        return printed("%4.2f MHz", f / 1000000);
    if (f > 100000)
        return printed("%4.0f kHz", f / 1000);
    if (f > 10000)
        return printed("%4.1f kHz", f / 1000);
    if (f > 1000)
        return printed("%4.2f kHz", f / 1000);
    if (f > 100)
        return printed("%4.0f Hz", f);
    if (f > 10)
        return printed("%4.1f Hz", f);
    return printed("%4.2f Hz", f);
}

bool readout_ready()
{
    return plot_device.xdpi >= 1 && plot_device.ydpi >= 1;
}

const plot_record* record_at(int x)
{
    for (const plot_record& r : plot_records) {
        if (r.spec_right > r.spec_left && r.spec_top > r.spec_bottom && r.spec_left <= x && x <= r.spec_right)
            return &r;
    }
    return nullptr;
}

std::string readout_text(int x, int y)
{
    if (!readout_ready())
        return {};
    const plot_record* r = record_at(x);
    if (r == nullptr) {
        char text[96];
        std::snprintf(text, sizeof text, " (x,y) = (%3.2f in, %3.2f in)",
                      static_cast<double>(x) / plot_device.xdpi, static_cast<double>(y) / plot_device.ydpi);
        return text;
    }
    const double t =
        r->t_start + (double{r->t_stop} - r->t_start) * (x - r->spec_left) / (r->spec_right - r->spec_left);
    const std::string time = format_time(t);
    if (r->spec_bottom <= y && y <= r->spec_top)
        return spectrogram_text(*r, time, t, y);
    char text[128];
    if (r->wave_bottom <= y && y <= r->wave_top) {
        std::snprintf(text, sizeof text, " (t,v) = (%s, %d) ", time.c_str(),
                      value_at(r->sdf_name, t, r->sample_rate));
        return text;
    }
    std::snprintf(text, sizeof text, " t = %s ", time.c_str());
    return text;
}

std::string playback_text(const std::string& path)
{
    const std::string head = "sdf = ";
    const std::size_t room = status_limit - head.size() - 1;
    if (path.size() <= room)
        return head + path + " ";
    return head + "..." + path.substr(path.size() - (room - 3)) + " ";
}

std::string status_line(const std::string& text)
{
    std::string line = text;
    if (line.size() > status_limit)
        line = "..." + line.substr(line.size() - (status_limit - 3));
    if (line.size() < status_width)
        line.append(status_width - line.size(), ' ');
    return line;
}
