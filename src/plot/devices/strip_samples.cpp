// Sampling an image strip along its height through the shared positions.
#include "strip_samples.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plot.h"

namespace {

// The tap at fraction t of the strip's height, read through the positions:
// between positions k - 1 and k the strip runs from level k - 1 towards level
// k, so each level stands at its own position. Above the last position the
// strip shows its top level.
image_tap image_tap_at(double t, int n, const float* positions)
{
    double tt = t;
    if (positions != nullptr && n > 0) {
        const float* end = positions + n + 1;
        const float* above = std::upper_bound(positions + 1, end, t);
        if (above == end)
            return {n, n, 0.0, 1.0};
        const int k = static_cast<int>(above - positions);
        const double span = positions[k] - positions[k - 1];
        double within = span > 0 ? (t - positions[k - 1]) / span : 0.0;
        within = within < 0 ? 0 : (within > 1 ? 1 : within);
        tt = (k - 1 + within) / n;
    }
    double u = (n - 0.5) * tt;
    u = u > 0 ? (u < n ? u : n) : 0;
    const int j = static_cast<int>(u);
    return {j, j + 1 > n ? n : j + 1, u - j, 1 - (u - j)};
}

// Position i of a strip of span + 1 samples as a fraction of its height; 0
// for a strip of one sample.
double fraction(double i, double span)
{
    return span > 0 ? i / span : 0.0;
}

}  // namespace

int strip_sample_count(const page_state& pg, int h, int n)
{
    const int q = h / pg.device.ydpi;
    int m = static_cast<int>(100.0 * q + 0.5);
    if (m < n)
        m = n;
    if (m > h / 2)
        m = h;
    return m;
}

const std::vector<image_tap>& strip_taps(strip_tap_cache& cache, int m, int n, const float* positions)
{
    if (cache.m == m && cache.n == n && cache.positions.same(positions, n))
        return cache.taps;
    cache.m = m;
    cache.n = n;
    cache.positions.keep(positions, n);
    const double span = m > 1 ? m - 1 : 0.0;
    cache.taps.resize(3 * static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        image_tap* t = &cache.taps[3 * static_cast<std::size_t>(i)];
        t[0] = image_tap_at(fraction(i + 0.5, span), n, positions);
        t[1] = image_tap_at(fraction(i, span), n, positions);
        t[2] = image_tap_at(fraction(i + 1, span), n, positions);
    }
    return cache.taps;
}

double tap_value(const image_tap& tap, const unsigned char* levels)
{
    return levels[tap.j] * (1 - tap.f) + levels[tap.j1] * tap.f;
}

int strip_sample_level(const std::vector<image_tap>& taps, int i, const unsigned char* levels)
{
    const image_tap* t = &taps[3 * static_cast<std::size_t>(i)];
    const double mean = (tap_value(t[0], levels) + tap_value(t[1], levels) + tap_value(t[2], levels)) / 3;
    const double v = mean + 0.5;
    return static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v);
}

namespace {

// A tap's value from the levels as doubles: the same products and sum as
// tap_value.
double tap_value(const image_tap& tap, const double* values)
{
    return values[tap.j] * tap.one_less + values[tap.j1] * tap.f;
}

}  // namespace

void strip_sample_levels(strip_tap_cache& cache, const unsigned char* levels, int* out)
{
    const int m = cache.m;
    if (m <= 0 || cache.n < 0)
        return;
    // Each level is read by several taps: converted once.
    std::vector<double>& values = cache.level_values;
    values.resize(static_cast<std::size_t>(cache.n) + 1);
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = levels[k];
    const double* v = values.data();
    const image_tap* taps = cache.taps.data();
    // Sample i + 1's lower end is the tap at fraction(i + 1), as sample i's
    // upper end: the same tap, so the same value.
    double lower = tap_value(taps[1], v);
    int i = 0;
#if defined(__SSE2__)
    // Two samples at a time through the divider, with the same sums, the
    // same clamp (a level is never NaN) and the same truncation.
    const __m128d three = _mm_set1_pd(3.0), half = _mm_set1_pd(0.5), top = _mm_set1_pd(255.0);
    for (; i + 2 <= m; i += 2) {
        const image_tap* t = taps + 3 * static_cast<std::size_t>(i);
        const double upper = tap_value(t[2], v), next_upper = tap_value(t[5], v);
        const double sum = tap_value(t[0], v) + lower + upper;
        const double next_sum = tap_value(t[3], v) + upper + next_upper;
        const __m128d level = _mm_add_pd(_mm_div_pd(_mm_set_pd(next_sum, sum), three), half);
        const __m128d clamped = _mm_min_pd(_mm_max_pd(level, _mm_setzero_pd()), top);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_cvttpd_epi32(clamped));
        lower = next_upper;
    }
#endif
    for (; i < m; ++i) {
        const image_tap* t = taps + 3 * static_cast<std::size_t>(i);
        const double upper = tap_value(t[2], v);
        const double mean = (tap_value(t[0], v) + lower + upper) / 3;
        const double level = mean + 0.5;
        out[i] = static_cast<int>(level < 0 ? 0 : level > 255 ? 255 : level);
        lower = upper;
    }
}
