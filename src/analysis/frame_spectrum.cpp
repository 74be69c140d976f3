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

bool sizes_usable(const frame_kernel& kernel, frame_sizes& s)
{
    if (kernel.frame_buffer == nullptr)
        return false;
    s.n = kernel.fft_width;
    if (s.n < 2 || s.n > frame_capacity || (s.n & (s.n - 1)) != 0)
        return false;
    s.w = std::clamp(kernel.window_width, 0, s.n);
    s.bins = s.n / 2 + 1;
    return true;
}

// First difference (high-frequency emphasis) or removal of the offset.
void prepare_frame(const spectral_state& sp, int w, float* out)
{
    const auto& bpar = sp.run->params.bpar;
    const std::int32_t* s = sp.kernel.frame_buffer.get();
    if (bpar[bp::hfemph] != 0) {
        if (w > 0)
            out[0] = static_cast<float>(s[0]);
        for (int i = 1; i < w; ++i)
            out[i] = static_cast<float>(s[i]) - static_cast<float>(s[i - 1]);
        return;
    }
    double d = bpar[bp::rmdc] != 0 ? sp.wave.dc_measured : sp.rec->dc_nominal;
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

void frame_power_spectrum(spectral_state& sp)
{
    frame_kernel& kernel = sp.kernel;
    frame_sizes s;
    if (!sizes_usable(kernel, s))
        return;
    float* out = kernel.spectrum_buffer.get();
    const float* win = kernel.window_table.get();
    prepare_frame(sp, s.w, out);
    for (int i = 0; i < s.w; ++i)
        out[i] = out[i] * win[i];
    std::fill(out + s.w, out + s.n, 0.0f);
    fft_real(sp.fft, out, s.n);
    repack(out, s.n);
    for (int k = 0; k < s.bins; ++k) {
        double re = out[2 * k], im = out[2 * k + 1];
        float p = to_float_power(re * re + im * im);
        out[k] = p;
        if (p > kernel.max_bin_power)
            kernel.max_bin_power = p;
    }
    std::fill(out + s.bins, out + s.n, 0.0f);
}

void frame_lpc_spectrum(spectral_state& sp)
{
    frame_kernel& kernel = sp.kernel;
    frame_sizes s;
    if (!sizes_usable(kernel, s))
        return;
    float* out = kernel.spectrum_buffer.get();
    int p = std::clamp(static_cast<int>(sp.run->params.bpar[bp::nlpc]), 1, max_lpc_order);
    prepare_frame(sp, s.w, out);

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
    fft_real(sp.fft, out, s.n);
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
