// Third-octave band levels of the analysis frame: 15 bands from 200 Hz to
// 5000 Hz, summed from FFT bin powers between fixed edges. The lines go to
// message_stream as text, or, with a band file open, to that file as CSV.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis.h"
#include "analysis_failures.h"
#include "base.h"
#include "failure.h"
#include "parameters.h"
#include "plot.h"
#include "plot_failures.h"
#include "sdf.h"

namespace {

constexpr int band_count = 15;

// Exactly one third of an octave: 1000 * 2^((2k - 15) / 6) Hz to whole hertz.
constexpr double equal_edges[band_count + 1] = {177,  223,  281,  354,  445,  561,  707,  891,
                                                1122, 1414, 1782, 2245, 2828, 3564, 4490, 5657};
// The customary rounded edges of the nominal bands 200 .. 5000 Hz.
constexpr double ansi_edges[band_count + 1] = {180,  224,  280,  355,  450,  560,  710,  900,
                                               1120, 1400, 1800, 2240, 2800, 3550, 4500, 5600};
constexpr double ansi_centres[band_count] = {200,  250,  315,  400,  500,  630,  800, 1000,
                                             1250, 1600, 2000, 2500, 3150, 4000, 5000};

bool ansi_bands(const spectral_state& sp)
{
    return sp.run->params.bpar[bp::toba] != 0;
}

const double* band_edges(const spectral_state& sp)
{
    return ansi_bands(sp) ? ansi_edges : equal_edges;
}

double band_centre(const spectral_state& sp, int k)
{
    return ansi_bands(sp) ? ansi_centres[k] : 1000.0 * std::pow(2.0, (k - 7) / 3.0);
}

// Writes to the band file, remembering the first failure.
void note_result(band_file_t& band_file, int result)
{
    if (result < 0 && band_file.error == 0)
        band_file.error = errno != 0 ? errno : EIO;
}
void csv_text(band_file_t& band_file, const char* text)
{
    note_result(band_file, std::fputs(text, band_file.file));
}
// A field: a comma unless it is the first, then the number to so many decimals.
void csv_number(band_file_t& band_file, double v, int decimals, bool first = false)
{
    note_result(band_file, std::fprintf(band_file.file, "%s%.*f", first ? "" : ",", decimals, v));
}

// The levels of one frame: the bands written, in order from band 0.
struct band_line {
    int i1 = 0, i2 = 0;  // the frame covers samples i1 .. i2 - 1
    int count = 0;
    double level[band_count] = {};
};

// FFT power of bin k of the repacked transform in out.
float bin_power(const float* out, int k, int n)
{
    const double re = k == n / 2 ? out[1] : out[2 * k];
    const double im = k == n / 2 ? 0.0 : out[2 * k + 1];
    return static_cast<float>(std::min(re * re + im * im, static_cast<double>(FLT_MAX)));
}

// Sums the bin powers of the current frame between the band edges.
void compute_bands(spectral_state& sp, band_line& line)
{
    const frame_kernel& kernel = sp.kernel;
    const int w_full = kernel.window_width;
    line.i2 = sp.spectrograph.sample_position;
    line.i1 = line.i2 - w_full;  // the position stays far inside the int range
    line.count = 0;
    const int n = kernel.fft_width;
    if (kernel.frame_buffer == nullptr || n < 2 || n > frame_capacity || (n & (n - 1)) != 0)
        return;
    const int w = std::clamp(w_full, 0, n);

    // The frame from the silence value, windowed, unemphasised, zero-padded.
    float* out = kernel.spectrum_buffer.get();
    const int nominal = sp.rec->dc_nominal;
    for (int i = 0; i < w; ++i)
        out[i] = static_cast<float>(static_cast<double>(kernel.frame_buffer[i]) - nominal) *
                 kernel.window_table[i];
    std::fill(out + w, out + n, 0.0f);
    fft_real(sp.fft, out, n);

    const double* edge = band_edges(sp);
    const float df = sp.rec->sample_rate / static_cast<float>(n);
    int b = 0;
    double e = 0.0;
    float f = df;
    for (int k = 1; k <= n / 2; ++k) {
        f = static_cast<float>(k) * df;
        const float p = bin_power(out, k, n);
        if (b < band_count && f >= edge[b]) {
            if (f < edge[b + 1]) {
                e += p;
            } else {
                // The bin that closes a band opens the next one.
                line.level[line.count++] = power_db(e);
                ++b;
                e = p;
            }
        }
    }
    if (f >= edge[0] && f < edge[band_count] && line.count < band_count)
        line.level[line.count++] = power_db(e);
}

void write_text_line(const spectral_state& sp, const band_line& line)
{
    std::FILE* out = sp.run->settings.message_stream;
    std::fprintf(out, "%7d %7d", line.i1, line.i2);
    for (int k = 0; k < line.count; ++k)
        std::fprintf(out, "%4.0f", line.level[k]);
    std::fputc('\n', out);
}

// One row: the time of the frame's centre in seconds, then the levels; bands
// above the highest bin are left empty so that every row has every column.
void write_csv_row(spectral_state& sp, const band_line& line)
{
    band_file_t& band_file = sp.band_file;
    const double fs = sp.rec->sample_rate;
    const double centre = 0.5 * (static_cast<double>(line.i1) + line.i2);
    csv_number(band_file, fs > 0 ? centre / fs : 0.0, 6, true);
    for (int k = 0; k < band_count; ++k) {
        if (k < line.count)
            csv_number(band_file, line.level[k], 2);
        else
            csv_text(band_file, ",");
    }
    csv_text(band_file, "\n");
}

}  // namespace

void request_band_file(spectral_state& sp, const char* path)
{
    sp.band_request = path;
}

const std::string& requested_band_file(const spectral_state& sp)
{
    return sp.band_request;
}

outcome open_band_file(spectral_state& sp, const char* path)
{
    if (outcome f = close_band_file(sp))
        return f;
    band_file_t& band_file = sp.band_file;
    replacement_file file;
    const replacement_opening opening = open_replacement(*sp.pg, path, "w", file);
    if (opening.refused)
        return opening.refused;
    if (!opening.opened)
        return plot_fail(plot_failure::output_unopened, path);
    band_file.file = file.file;
    band_file.replacing = file;
    band_file.path = path;
    return {};
}

outcome close_band_file(spectral_state& sp, bool keep)
{
    band_file_t& band_file = sp.band_file;
    sp.band_request.clear();
    if (band_file.file == nullptr)
        return {};
    errno = 0;
    const int closed = close_replacement(band_file.replacing, keep && band_file.error == 0);
    if (closed != 0 && band_file.error == 0)
        band_file.error = closed;
    const int error = band_file.error;
    const std::string path = band_file.path;
    band_file = band_file_t{};
    if (error != 0)
        return analysis_fail(analysis_failure::band_file_unwritten, path.c_str(), std::strerror(error));
    return {};
}

void write_band_header(spectral_state& sp)
{
    band_file_t& band_file = sp.band_file;
    if (band_file.file != nullptr) {
        // One header row per file, and again only when the edge set changes.
        const int set = ansi_bands(sp) ? 1 : 0;
        if (band_file.header_set == set)
            return;
        band_file.header_set = set;
        csv_text(band_file, "time_s");
        for (int k = 0; k < band_count; ++k)
            csv_number(band_file, band_centre(sp, k), 1);
        csv_text(band_file, "\n");
        return;
    }
    std::FILE* out = sp.run->settings.message_stream;
    const double fs = sp.rec->sample_rate;
    std::fprintf(out, ";%s third-octave bands, window-width=%.1f ms\n", ansi_bands(sp) ? "ANSI" : "EQUAL",
                 sp.kernel.window_width * 1000.0 / fs);
    std::fputs(";   I1      I2      250         500         1000        2000        4000    \n", out);
    std::fputs(";==========================================================================\n", out);
}

void write_band_line(spectral_state& sp)
{
    band_line line;
    compute_bands(sp, line);
    if (sp.band_file.file != nullptr)
        write_csv_row(sp, line);
    else
        write_text_line(sp, line);
}
