// Frame spectra: the windowed FFT power spectrum and the all-pole spectrum of
// the current analysis frame, and the dB conversion of a power.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "analysis.h"
#include "sdf.h"
#include "parameters.h"

namespace {

// Window and FFT widths as the buffers can hold them.
struct frame_sizes {
    int w;
    int n;
    int bins;
};

bool sizes_usable(frame_sizes& s)
{
    if (analysis.frame_buffer == nullptr)
        return false;
    s.n = analysis.fft_width;
    if (s.n < 2 || s.n > frame_capacity || (s.n & (s.n - 1)) != 0)
        return false;
    s.w = std::clamp(analysis.window_width, 0, s.n);
    s.bins = s.n / 2 + 1;
    return true;
}

// First difference (high-frequency emphasis) or removal of the offset.
void prepare_frame(int w, float* out)
{
    const std::int32_t* s = analysis.frame_buffer;
    if (bpar[bp::hfemph] != 0) {
        if (w > 0)
            out[0] = static_cast<float>(s[0]);
        for (int i = 1; i < w; ++i)
            out[i] = static_cast<float>(s[i]) - static_cast<float>(s[i - 1]);
        return;
    }
    double d = bpar[bp::rmdc] != 0 ? wave.dc_measured : dc_nominal;
    for (int i = 0; i < w; ++i)
        out[i] = static_cast<float>(static_cast<double>(s[i]) - d);
}

// fft_real leaves X_{n/2} in out[1]; move it so that bin k is out[2k], out[2k+1].
void repack(float* out, int n)
{
    out[n] = out[1];
    out[1] = 0.0f;
    out[n + 1] = 0.0f;
}

float to_float_power(double p)
{
    return p < FLT_MAX ? static_cast<float>(p) : FLT_MAX;
}

}  // namespace

void frame_power_spectrum()
{
    frame_sizes s;
    if (!sizes_usable(s))
        return;
    float* out = analysis.spectrum_buffer;
    const float* win = analysis.window_table;
    prepare_frame(s.w, out);
    for (int i = 0; i < s.w; ++i)
        out[i] = out[i] * win[i];
    std::fill(out + s.w, out + s.n, 0.0f);
    fft_real(out, s.n);
    repack(out, s.n);
    for (int k = 0; k < s.bins; ++k) {
        double re = out[2 * k], im = out[2 * k + 1];
        float p = to_float_power(re * re + im * im);
        out[k] = p;
        if (p > analysis.max_bin_power)
            analysis.max_bin_power = p;
    }
    std::fill(out + s.bins, out + s.n, 0.0f);
}

void frame_lpc_spectrum()
{
    frame_sizes s;
    if (!sizes_usable(s))
        return;
    float* out = analysis.spectrum_buffer;
    int p = std::clamp(static_cast<int>(bpar[bp::nlpc]), 1, max_lpc_order);
    prepare_frame(s.w, out);

    float a[max_lpc_order + 1], k[max_lpc_order + 1], r[max_lpc_order + 1];
    float err = 0.0f;
    double g = 0.0;
    int q = 0;
    if (levinson_durbin(s.w, out, p, a, &err, k, r) == 0) {
        g = err;
        q = std::min(p, s.n - 1);
    } else {
        a[0] = 1.0f;
    }
    std::copy(a, a + q + 1, out);
    std::fill(out + q + 1, out + s.n, 0.0f);
    fft_real(out, s.n);
    repack(out, s.n);
    for (int b = 0; b < s.bins; ++b) {
        double re = out[2 * b], im = out[2 * b + 1];
        double power = re * re + im * im;
        out[b] = to_float_power(power > 0.0 ? g / power : g);
    }
    std::fill(out + s.bins, out + s.n, 0.0f);
}

double power_db(double p)
{
    if (!(p >= 1e-40))
        return -400.0;
    return 10.0 * std::log10(p);
}
