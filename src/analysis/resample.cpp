// Windowed-sinc resampling and the placement of analysis frames.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <numbers>

#include "convert.h"
#include "frame_parts.h"
#include "voice_tracks.h"

namespace {

// Zero crossings of the interpolating sinc on each side, at the lower rate.
constexpr double sinc_half_width = 24.0;

// The Hann-windowed sinc that low-passes at the lower Nyquist frequency.
struct sinc_kernel {
    double cutoff;  // cycles per input sample
    double half;    // half width in input samples
    double sinc_angle, hann_angle;
    double sinc_c, sinc_s, hann_c, hann_s;

    explicit sinc_kernel(double ratio)
        : cutoff(0.5 * std::min(1.0, ratio)), half(sinc_half_width / (2.0 * cutoff)),
          sinc_angle(2.0 * std::numbers::pi * cutoff), hann_angle(std::numbers::pi / half),
          sinc_c(std::cos(sinc_angle)), sinc_s(std::sin(sinc_angle)), hann_c(std::cos(hann_angle)),
          hann_s(std::sin(hann_angle))
    {}

    // The weights of input samples lo .. lo + count - 1 for an output at
    // centre (in input samples). The sinc's sine and the window's cosine
    // advance by fixed angles from sample to sample: rotations, not calls.
    void weights(double centre, int lo, int count, double* w) const
    {
        const double d0 = lo - centre;
        double ss = std::sin(sinc_angle * d0), sc = std::cos(sinc_angle * d0);
        double hs = std::sin(hann_angle * d0), hc = std::cos(hann_angle * d0);
        for (int i = 0; i < count; ++i) {
            const double d = d0 + i;
            const double sinc = std::fabs(d) < 1e-9 ? 1.0 : ss / (sinc_angle * d);
            w[i] = 2.0 * cutoff * sinc * (0.5 + 0.5 * hc);
            const double ss_next = ss * sinc_c + sc * sinc_s;
            sc = sc * sinc_c - ss * sinc_s;
            ss = ss_next;
            const double hs_next = hs * hann_c + hc * hann_s;
            hc = hc * hann_c - hs * hann_s;
            hs = hs_next;
        }
    }
};

// The weights of each output phase when the rates are whole numbers whose
// ratio has at most max_phases outputs per period; empty otherwise.
struct phase_table {
    static constexpr long long max_phases = 4096;
    struct phase {
        long long lo = 0;  // first input sample of the phase's output in period 0
        int count = 0;
    };
    int period = 0;   // outputs per period
    int advance = 0;  // inputs per period
    std::size_t stride = 0;
    std::vector<phase> phases;
    std::vector<double> weights;

    phase_table(const sinc_kernel& kernel, double from_rate, double to_rate)
    {
        if (from_rate != std::floor(from_rate) || to_rate != std::floor(to_rate) || from_rate > 1e7 ||
            to_rate > 1e7)
            return;
        const long long from = static_cast<long long>(from_rate), to = static_cast<long long>(to_rate);
        const long long g = std::gcd(from, to);
        if (to / g > max_phases)
            return;
        period = static_cast<int>(to / g);
        advance = static_cast<int>(from / g);
        stride = static_cast<std::size_t>(2.0 * kernel.half) + 3;
        phases.resize(static_cast<std::size_t>(period));
        weights.assign(stride * phases.size(), 0.0);
        for (int p = 0; p < period; ++p) {
            const double centre = (p + 0.5) * from_rate / to_rate - 0.5;
            const long long lo = static_cast<long long>(std::ceil(centre - kernel.half));
            const long long hi = static_cast<long long>(std::floor(centre + kernel.half));
            const int count =
                static_cast<int>(std::min<long long>(hi - lo + 1, static_cast<long long>(stride)));
            phases[p] = {lo, count};
            kernel.weights(centre, static_cast<int>(lo), count, weights.data() + stride * p);
        }
    }
};

}  // namespace

std::vector<double> samples_as_pascal(const std::int16_t* samples, std::size_t count)
{
    std::vector<double> x(count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = samples[i] / 32768.0;
    return x;
}

namespace {

// sum a[i] b[i] over n terms, in four running parts so that no addition
// waits for the one before.
double dot(const double* a, const double* b, int n)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

// Outputs begin .. end - 1 of the resampling of x[0 .. n_in - 1] by ratio.
void resample_range(const double* x, int n_in, double ratio, const sinc_kernel& kernel,
                    const phase_table& table, long begin, long end, double* y, double* w, int w_size)
{
    for (long jl = begin; jl < end; ++jl) {
        const int j = static_cast<int>(jl);
        if (!table.phases.empty()) {
            const int p = j % table.period, k = j / table.period;
            const long long lo = table.phases[p].lo + static_cast<long long>(k) * table.advance;
            const int count = table.phases[p].count;
            if (lo >= 0 && lo + count <= n_in) {
                y[j] = dot(x + lo, table.weights.data() + static_cast<std::size_t>(p) * table.stride, count);
                continue;
            }
        }
        const double centre = (j + 0.5) / ratio - 0.5;  // position in input samples
        const int lo = std::max(0, static_cast<int>(std::ceil(centre - kernel.half)));
        const int hi = std::min(n_in - 1, static_cast<int>(std::floor(centre + kernel.half)));
        const int count = std::min(hi - lo + 1, w_size);
        kernel.weights(centre, lo, count, w);
        y[j] = dot(x + lo, w, count);
    }
}

// Outputs a thread takes at least.
constexpr long outputs_per_part = 1L << 14;

}  // namespace

std::vector<double> resample(const std::vector<double>& x, double from_rate, double to_rate, int threads)
{
    if (!(from_rate > 0.0) || !(to_rate > 0.0) || x.empty())
        return {};
    if (from_rate == to_rate)
        return x;
    const double ratio = to_rate / from_rate;
    const int n_out = trunc_to_int(std::min(std::round(static_cast<double>(x.size()) * ratio), 1e9));
    const int n_in = static_cast<int>(std::min(x.size(), std::size_t{1} << 30));
    const sinc_kernel kernel(ratio);
    std::vector<double> y(static_cast<std::size_t>(std::max(n_out, 0)));
    // Rates in a ratio of small whole numbers repeat the kernel's phases:
    // then each phase's weights are worked out once.
    const phase_table table(kernel, from_rate, to_rate);
    const int parts = frame_parts(n_out, outputs_per_part, threads);
    const int w_size = static_cast<int>(2.0 * kernel.half) + 3;
    std::vector<double> w(static_cast<std::size_t>(w_size) * static_cast<std::size_t>(parts));
    over_frame_parts(n_out, parts, [&](int p, long begin, long end) {
        resample_range(x.data(), n_in, ratio, kernel, table, begin, end, y.data(),
                       w.data() + static_cast<std::size_t>(p) * w_size, w_size);
        return true;
    });
    return y;
}

frame_grid centred_frames(double duration, double window_duration, double step)
{
    frame_grid grid;
    if (!(duration >= window_duration) || !(step > 0.0))
        return grid;
    grid.count = trunc_to_int(std::floor((duration - window_duration) / step)) + 1;
    grid.step = step;
    grid.first = 0.5 * duration - 0.5 * (grid.count - 1) * step;
    return grid;
}
