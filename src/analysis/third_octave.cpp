// Third-octave band levels of the analysis frame: 15 bands from 200 Hz to
// 5000 Hz, summed from FFT bin powers between fixed edges.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "analysis_failures.h"
#include "base.h"
#include "failure.h"
#include "parameters.h"
#include "sdf.h"

namespace {

// Exactly one third of an octave: 1000 * 2^((2k - 15) / 6) Hz to whole hertz.
constexpr double equal_edges[band_count + 1] = {177,  223,  281,  354,  445,  561,  707,  891,
                                                1122, 1414, 1782, 2245, 2828, 3564, 4490, 5657};
// The customary rounded edges of the nominal bands 200 .. 5000 Hz.
constexpr double ansi_edges[band_count + 1] = {180,  224,  280,  355,  450,  560,  710,  900,
                                               1120, 1400, 1800, 2240, 2800, 3550, 4500, 5600};
constexpr double ansi_centres[band_count] = {200,  250,  315,  400,  500,  630,  800, 1000,
                                             1250, 1600, 2000, 2500, 3150, 4000, 5000};

const double* band_edges(const spectral_state& sp)
{
    return sp.run->params.bpar[bp::toba] != 0 ? ansi_edges : equal_edges;
}

// FFT power of bin k of the repacked transform in out.
float bin_power(const float* out, int k, int n)
{
    const double re = k == n / 2 ? out[1] : out[2 * k];
    const double im = k == n / 2 ? 0.0 : out[2 * k + 1];
    return static_cast<float>(std::min(re * re + im * im, static_cast<double>(FLT_MAX)));
}

}  // namespace

bool ansi_bands(const spectral_state& sp)
{
    return sp.run->params.bpar[bp::toba] != 0;
}

double band_centre(const spectral_state& sp, int k)
{
    return ansi_bands(sp) ? ansi_centres[k] : 1000.0 * std::pow(2.0, (k - 7) / 3.0);
}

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
