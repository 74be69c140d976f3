// Frame preparation, the FFT power spectrum, the all-pole spectrum, the
// Levinson-Durbin recursion and power_db.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "analysis_fixture.h"

namespace {

// Sets up a frame of width w and FFT width n with the given window type.
class FrameTest : public analysis_test::AnalysisFixture {
  protected:
    void configure(int w, int n, int window_type)
    {
        sp.kernel.window_width = w;
        sp.kernel.fft_width = n;
        sp.kernel.bin_count = n / 2 + 1;
        bpar[bp::window] = static_cast<std::int8_t>(window_type);
        build_window_table(sp, window_type, w);
        for (int i = 0; i < spectrum_capacity; ++i)
            sp.kernel.spectrum_buffer[i] = 99.0f;  // stale contents
    }
    void fill(const std::vector<int>& samples)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            sp.kernel.frame_buffer[i] = samples[i];
    }
    float bin(int k) const { return sp.kernel.spectrum_buffer[k]; }
};

// |DFT|^2 in double of n values of which the first x.size() are given.
std::vector<double> power_reference(const std::vector<double>& x, int n)
{
    std::vector<double> p(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) {
        std::complex<double> sum = 0;
        for (size_t t = 0; t < x.size(); ++t)
            sum += x[t] * std::polar(1.0, -2.0 * M_PI * k * static_cast<double>(t) / n);
        p[k] = std::norm(sum);
    }
    return p;
}

std::vector<int> speech_like_frame(int w, unsigned seed, int offset)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 300.0);
    std::vector<int> s(w);
    for (int t = 0; t < w; ++t)
        s[t] = offset + static_cast<int>(3000 * std::sin(0.31 * t) + 1200 * std::sin(1.7 * t) + noise(rng));
    return s;
}

// Each way of preparing the frame, compared with the spectrum worked in
// double from the raw samples.
TEST_F(FrameTest, PowerSpectrumMatchesDirectComputation)
{
    struct prep_case {
        int hfemph, rmdc, nominal;
        float measured;
        int offset;  // added to the samples
    };
    const prep_case cases[] = {
        {0, 0, 0, 0, 0},              // signed: nothing removed
        {0, 0, 2048, 0, 2048},        // unsigned: the nominal zero removed
        {0, 1, 2048, 2101.5f, 2101},  // rmdc: the measured mean removed instead
        {1, 0, 2048, 0, 2048},        // first difference: no offset removed
    };
    const int w = 75, n = 256;
    for (const prep_case& c : cases) {
        configure(w, n, 2);
        bpar[bp::hfemph] = static_cast<std::int8_t>(c.hfemph);
        bpar[bp::rmdc] = static_cast<std::int8_t>(c.rmdc);
        rec.dc_nominal = c.nominal;
        sp.wave.dc_measured = c.measured;
        sp.kernel.max_bin_power = 0;
        std::vector<int> s = speech_like_frame(w, 3, c.offset);
        fill(s);
        std::vector<double> x(w);
        for (int t = 0; t < w; ++t) {
            double v =
                c.hfemph ? (t == 0 ? s[0] : s[t] - s[t - 1]) : s[t] - (c.rmdc ? c.measured : c.nominal);
            x[t] = v * sp.kernel.window_table[t];
        }
        std::vector<double> want = power_reference(x, n);
        frame_power_spectrum(sp);
        double peak = *std::max_element(want.begin(), want.end());
        for (int k = 0; k <= n / 2; ++k)
            ASSERT_NEAR(bin(k), want[k], 1e-5 * peak)
                << "case hfemph=" << c.hfemph << " rmdc=" << c.rmdc << " k=" << k;
        for (int k = n / 2 + 1; k < n + 2; ++k)
            ASSERT_EQ(bin(k), k < n ? 0.0f : bin(k)) << k;
        EXPECT_NEAR(sp.kernel.max_bin_power, peak, 1e-5 * peak);
    }
}

TEST_F(FrameTest, ConstantFrames)
{
    // At the subtracted offset: all zeros.
    configure(75, 256, 2);
    rec.dc_nominal = 128;
    fill(std::vector<int>(75, 128));
    bpar[bp::hfemph] = 0;
    frame_power_spectrum(sp);
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(bin(k), 0.0f) << k;
    EXPECT_EQ(sp.kernel.max_bin_power, 0.0);

    // First difference of a constant v: only the first value is left, so
    // every bin is (v * w[0])^2: 0.08 for Hamming, 0 for an odd Blackman.
    struct diff_case {
        int window;
        double want;
    };
    for (diff_case c : {diff_case{1, (500 * 0.08) * (500 * 0.08)}, diff_case{2, 0.0}}) {
        configure(75, 256, c.window);
        bpar[bp::hfemph] = 1;
        fill(std::vector<int>(75, 500));
        frame_power_spectrum(sp);
        for (int k = 0; k <= 128; ++k)
            ASSERT_NEAR(bin(k), c.want, 1e-3) << "window " << c.window << " bin " << k;
    }
}

TEST_F(FrameTest, MaxBinPowerIsOnlyRaised)
{
    configure(128, 128, 0);
    bpar[bp::hfemph] = 0;
    std::vector<int> s(128);
    for (int t = 0; t < 128; ++t)
        s[t] = static_cast<int>(std::lround(1000 * std::cos(2 * M_PI * 8 * t / 128)));
    fill(s);
    frame_power_spectrum(sp);
    EXPECT_NEAR(bin(8), 64000.0 * 64000.0, 1e-3 * 64000.0 * 64000.0);
    EXPECT_EQ(sp.kernel.max_bin_power, bin(8));

    sp.kernel.max_bin_power = 1e20;
    frame_power_spectrum(sp);
    EXPECT_EQ(sp.kernel.max_bin_power, 1e20);
}

// x[t] = -(a1 x[t-1] + ... ) + e[t] with the given predictor polynomial.
std::vector<float> all_pole_process(const std::vector<double>& a, int n, unsigned seed, double sigma)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> e(0.0, sigma);
    std::vector<double> y(n + 1000, 0.0);
    for (size_t t = 0; t < y.size(); ++t) {
        double v = e(rng);
        for (size_t j = 1; j < a.size() && j <= t; ++j)
            v -= a[j] * y[t - j];
        y[t] = v;
    }
    return std::vector<float>(y.begin() + 1000, y.end());  // past the start-up
}

std::vector<double> two_resonances(double r1, double f1, double r2, double f2)
{
    double p[3] = {1, -2 * r1 * std::cos(f1), r1 * r1};
    double q[3] = {1, -2 * r2 * std::cos(f2), r2 * r2};
    std::vector<double> a(5, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i + j] += p[i] * q[j];
    return a;
}

TEST(LevinsonDurbin, RecoversAllPoleCoefficients)
{
    struct ar_case {
        std::vector<double> a;
        double tolerance;  // about four standard errors of the estimate
    };
    const ar_case cases[] = {
        {{1.0, -1.3, 0.6}, 0.035},
        {two_resonances(0.9, 0.3 * M_PI, 0.8, 0.7 * M_PI), 0.05},
    };
    for (const ar_case& c : cases) {
        const int n = 8192, p = static_cast<int>(c.a.size()) - 1;
        const double sigma = 100.0;
        std::vector<float> x = all_pole_process(c.a, n, 1, sigma);
        float a[41], k[41], r[41], err = 0;
        ASSERT_EQ(levinson_durbin(n, x.data(), p, a, &err, k, r), 0);
        EXPECT_EQ(a[0], 1.0f);
        for (int i = 1; i <= p; ++i)
            EXPECT_NEAR(a[i], c.a[i], c.tolerance) << "order " << p << " a" << i;
        for (int i = 0; i < p; ++i)
            EXPECT_LT(std::fabs(k[i]), 1.0f);
        EXPECT_EQ(k[p - 1], a[p]);
        // Unnormalised autocorrelation: the error power is about n sigma^2.
        EXPECT_NEAR(err / (n * sigma * sigma), 1.0, 0.05);
    }
}

TEST(LevinsonDurbin, HandWorkedAndFailingCases)
{
    float a[41], k[41], r[41], err = 0;
    const float two[] = {1, 1};
    ASSERT_EQ(levinson_durbin(2, two, 1, a, &err, k, r), 0);
    EXPECT_FLOAT_EQ(a[1], -0.5f);
    EXPECT_FLOAT_EQ(err, 1.5f);

    const float three[] = {1, 2, 3};  // r = 14, 8, 3: Yule-Walker gives -2/3, 1/6
    ASSERT_EQ(levinson_durbin(3, three, 2, a, &err, k, r), 0);
    EXPECT_FLOAT_EQ(r[0], 14.0f);
    EXPECT_FLOAT_EQ(a[1], -2.0f / 3.0f);
    EXPECT_FLOAT_EQ(a[2], 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(err, 14.0f - 8.0f * 8.0f / 14.0f - (11.0f / 7.0f) * (1.0f / 6.0f));

    // Order beyond the frame: the lags past it are 0 and the recursion runs on.
    float big[41];
    std::fill(std::begin(big), std::end(big), -1.0f);
    int result = levinson_durbin(3, three, 6, a, &err, k, big);
    EXPECT_EQ(big[3], 0.0f);
    EXPECT_EQ(big[6], 0.0f);
    EXPECT_EQ(big[7], -1.0f);
    if (result == 0) {
        EXPECT_GT(err, 0.0f);
    }

    const float zeros[8] = {};
    EXPECT_EQ(levinson_durbin(8, zeros, 4, a, &err, k, r), 1);
    EXPECT_EQ(a[0], 1.0f);
    // A frame whose recursion blows up reports failure rather than a NaN power.
    const float huge[4] = {3e38f, -3e38f, 3e38f, -3e38f};
    EXPECT_EQ(levinson_durbin(4, huge, 2, a, &err, k, r), 1);
}

// The all-pole spectrum follows the envelope of the FFT power spectrum of
// the same frame: band averages agree within a few dB, peaks coincide.
TEST_F(FrameTest, LpcSpectrumFollowsThePowerSpectrum)
{
    const int w = 4096, n = 8192;
    std::vector<double> poly = two_resonances(0.95, 0.2 * M_PI, 0.9, 0.6 * M_PI);
    std::vector<float> x = all_pole_process(poly, w, 5, 200.0);
    configure(w, n, 0);
    bpar[bp::hfemph] = 0;
    std::vector<int> s(w);
    for (int t = 0; t < w; ++t)
        s[t] = static_cast<int>(std::lround(x[t]));
    fill(s);

    frame_power_spectrum(sp);
    std::vector<float> fft(sp.kernel.spectrum_buffer.get(), sp.kernel.spectrum_buffer.get() + n / 2 + 1);
    double peak_before = sp.kernel.max_bin_power;
    bpar[bp::nlpc] = 4;
    frame_lpc_spectrum(sp);
    std::vector<float> lpc(sp.kernel.spectrum_buffer.get(), sp.kernel.spectrum_buffer.get() + n / 2 + 1);
    EXPECT_EQ(sp.kernel.max_bin_power, peak_before);
    for (int k = n / 2 + 1; k < n; ++k)
        ASSERT_EQ(sp.kernel.spectrum_buffer[k], 0.0f);

    const int band = 128;
    double worst = 0;
    for (int b0 = 0; b0 + band <= n / 2; b0 += band) {
        double f = 0, l = 0;
        for (int k = b0; k < b0 + band; ++k)
            f += fft[k], l += lpc[k];
        worst = std::max(worst, std::fabs(10 * std::log10(f / l)));
    }
    EXPECT_LT(worst, 3.0);
    auto peak_bin = [](const std::vector<float>& v, int lo, int hi) {
        return static_cast<int>(std::max_element(v.begin() + lo, v.begin() + hi) - v.begin());
    };
    int resonance = static_cast<int>(0.2 * M_PI / (2 * M_PI) * n);  // bin of 0.2 pi
    EXPECT_NEAR(peak_bin(lpc, 0, n / 4), resonance, 40);
}

TEST_F(FrameTest, LpcOfASilentFrameIsZero)
{
    configure(200, 512, 2);
    bpar[bp::hfemph] = 0;
    bpar[bp::nlpc] = 12;
    fill(std::vector<int>(200, 0));
    frame_lpc_spectrum(sp);
    for (int k = 0; k < 512; ++k)
        ASSERT_EQ(bin(k), 0.0f) << k;
}

TEST(PowerDb, Values)
{
    struct db_case {
        double p, want;
    };
    const db_case cases[] = {
        {1, 0}, {100, 20}, {2, 3.0103}, {1e-40, -400}, {1e-41, -400}, {0, -400}, {-5, -400}, {NAN, -400},
    };
    for (const db_case& c : cases)
        EXPECT_NEAR(power_db(c.p), c.want, 1e-4) << c.p;
}

}  // namespace

namespace {

// A recording of 1000 samples whose fetch, like the block fetch, brings the
// 64-sample block of each index it is asked for into the block cache;
// outside the recording it gives 7.
int cached_value(int i)
{
    return i >= 0 && i < 1000 ? (i * 37) % 2001 - 1000 : 7;
}
int fetch_into_cache(recording& rec, int index)
{
    if (index < 0 || index >= 1000)
        return cached_value(index);
    rec.cache_first = index / 64 * 64;
    rec.cache_end = std::min(rec.cache_first + 64, 1000);
    for (int i = rec.cache_first; i < rec.cache_end; ++i)
        rec.block_buffer[i - rec.cache_first] = static_cast<std::int16_t>(cached_value(i));
    return cached_value(index);
}

// The frame always holds the last w samples read, whether they came from
// the cache in stretches or one by one: before the recording, across
// blocks, in steps shorter and longer than the frame, and past the end.
TEST(FrameReading, TheFrameHoldsTheLastSamplesReadThroughTheCache)
{
    run_state run;
    recording rec{run};
    spectral_state sp{run, rec};
    ASSERT_TRUE(analysis_test::succeeded(allocate_analysis_buffers(sp)));
    rec.sample_count = 1000;
    rec.read_sample = fetch_into_cache;
    for (int w : {1, 5, 64, 100, 257}) {
        rec.cache_first = rec.cache_end = 0;
        sp.spectrograph.sample_position = -150;
        ASSERT_EQ(advance_frame(sp, w + 3, w), -1);  // skips 3, fills the frame
        for (int step : {1, 2, 63, 64, 65, 7, 300, 1, 129, 400, 500}) {
            ASSERT_EQ(advance_frame(sp, step, w), -1);
            const int end = sp.spectrograph.sample_position;
            for (int j = 0; j < w; ++j)
                ASSERT_EQ(sp.kernel.frame_buffer[j], cached_value(end - w + j))
                    << "w " << w << ", step " << step << ", sample " << end - w + j;
        }
    }
}

}  // namespace
