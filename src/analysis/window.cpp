// The window-width and FFT-width rules and the window table.
#include <cmath>

#include "analysis.h"
#include "convert.h"
#include "parameters.h"

namespace {

constexpr double two_pi = 6.2831853071796;

void fill_rectangular(float* w, int width)
{
    for (int i = 0; i < width; ++i)
        w[i] = 1.0f;
}

// Both windows peak at sample width / 2; a width of 1 is the single value 1.
void fill_hamming(float* w, int width)
{
    // Width 1 would divide by zero in theta.
    if (width == 1) {
        w[0] = 1.0f;
        return;
    }
    int mid = width / 2;
    double theta = two_pi / (width - 1);
    for (int i = 0; i < width; ++i)
        w[i] = static_cast<float>(0.54 + 0.46 * std::cos(theta * (i - mid)));
}

void fill_blackman(float* w, int width)
{
    if (width == 1) {
        w[0] = 1.0f;
        return;
    }
    int mid = width / 2;
    double theta = two_pi / (width - 1);
    for (int i = 0; i < width; ++i) {
        float first = static_cast<float>(0.42 + 0.5 * std::cos(theta * (i - mid)));
        // The second harmonic pulls the ends down to about 0: width 5 gives 0, 0.34, 1, 0.34, 0.
        float second = static_cast<float>(0.08 * std::cos(theta * (2 * i - 2 * mid)));
        w[i] = first + second;
    }
}

}  // namespace

// The factor turns a bandwidth into a width in window_width_for; types other than 1 and 2 count as
// rectangular, as in build_window_table.
float window_factor_of(int type)
{
    if (type == 1)
        return 2.0f;
    if (type == 2)
        return 3.0f;
    return 1.0f;
}

int window_width_for(const spectral_state& sp, float fs)
{
    const auto& bpar = sp.run->params.bpar;
    const auto& fpar = sp.run->params.fpar;
    float factor = window_factor_of(bpar[bp::window]);
    float bandwidth = fpar[fp::bandwidth];
    float seconds = fpar[fp::windwidth];
    float h = 4096.0f;
    // A positive windwidth sets the length directly, but only when bandwidth is positive too;
    // otherwise 4096 stands. Type 1 at 16000 Hz and bandwidth 200 gives 2 * 16000 / 200 = 160
    // samples.
    if (bandwidth > 0.0f)
        h = seconds > 0.0f ? seconds * fs : factor * fs / bandwidth;
    if (!(h >= 0.0f))  // negative or NaN
        return 0;
    if (h > static_cast<float>(frame_capacity))
        return frame_capacity;
    return trunc_to_int(h);
}

int fft_width_for(const spectral_state& sp, int w)
{
    int n;
    int mfft = sp.run->params.bpar[bp::mfft];
    if (mfft > 0) {
        // Capping the exponent first keeps the shift within an int, however large mfft is.
        n = mfft >= 13 ? 8192 : 1 << mfft;
    } else {
        int pow2 = 1;
        while (pow2 < w && pow2 < frame_capacity)
            pow2 *= 2;
        // Twice the power of two that holds the window, so a window is zero-padded: w = 160 gives
        // 256, then 512. The result stays a power of two, which compute_bands requires.
        n = 2 * pow2;
    }
    if (n < 8)
        n = 8;
    if (n > 8192)
        n = 8192;
    return n;
}

float build_window_table(spectral_state& sp, int type, int w)
{
    frame_kernel& kernel = sp.kernel;
    // Stored before the table is checked, so the factor is set even when there is no table to
    // fill.
    kernel.window_factor = window_factor_of(type);
    if (w < 0)
        w = 0;
    if (w > frame_capacity)
        w = frame_capacity;
    float* table = kernel.window_table.get();
    if (table == nullptr)
        return kernel.window_factor;
    // Only the first w entries are written; those beyond keep their old values.
    if (type == 1)
        fill_hamming(table, w);
    else if (type == 2)
        fill_blackman(table, w);
    else
        fill_rectangular(table, w);
    return kernel.window_factor;
}
