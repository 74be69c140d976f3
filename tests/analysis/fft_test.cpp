// fft_real: hand-worked transforms, the packed layout and sign, unsupported
// lengths, and accuracy against a double-precision transform.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "analysis.h"
#include "cpu_features.h"
#include "fft_paths.h"

namespace {

using cdouble = std::complex<double>;
constexpr float sentinel = -12345.0f;

// Double-precision forward DFT (radix-2, twiddles from exact angles).
std::vector<cdouble> reference_dft(const std::vector<float>& x)
{
    size_t n = x.size();
    std::vector<cdouble> a(n);
    for (size_t i = 0, j = 0; i < n; ++i) {
        a[j] = x[i];
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
    }
    for (size_t len = 2; len <= n; len *= 2) {
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                double angle = -2.0 * M_PI * static_cast<double>(k) / static_cast<double>(len);
                cdouble w(std::cos(angle), std::sin(angle));
                cdouble u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    return a;
}

// Bin k of a packed result.
cdouble packed_bin(const std::vector<float>& x, size_t k)
{
    size_t n = x.size();
    if (k == 0)
        return x[0];
    if (k == n / 2)
        return x[1];
    return {x[2 * k], x[2 * k + 1]};
}

// Runs fft_real on a copy with a sentinel past the end; checks the sentinel.
std::vector<float> transform(const std::vector<float>& in)
{
    std::vector<float> buf(in);
    buf.push_back(sentinel);
    fft_work work;
    int n = static_cast<int>(in.size());
    EXPECT_EQ(fft_real(work, buf.data(), n), 0);
    EXPECT_EQ(buf.back(), sentinel) << "write past the end, n=" << n;
    buf.pop_back();
    return buf;
}

TEST(FftReal, HandWorkedSmallTransforms)
{
    struct hand_case {
        std::vector<float> in;
        std::vector<float> out;
    };
    const hand_case cases[] = {
        {{3, 5}, {8, -2}},               // n = 2: sum and difference
        {{1, 0, 0, 0}, {1, 1, 1, 0}},    // impulse: every bin 1
        {{1, 1, 1, 1}, {4, 0, 0, 0}},    // DC
        {{1, -1, 1, -1}, {0, 4, 0, 0}},  // Nyquist goes to x[1]
        {{0, 1, 0, -1}, {0, 0, 0, -2}},  // sine at bin 1: Im X_1 = -n/2
        {{1, 0, -1, 0}, {0, 0, 2, 0}},   // cosine at bin 1
        {{0, 1, 0, 0, 0, 0, 0, 0},       // delayed impulse, n = 8
         {1, -1, float(M_SQRT1_2), -float(M_SQRT1_2), 0, -1, -float(M_SQRT1_2), -float(M_SQRT1_2)}},
    };
    for (const hand_case& c : cases) {
        std::vector<float> out = transform(c.in);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-6) << "n=" << c.in.size() << " i=" << i;
    }
}

// A pure tone at bin k gives n/2 at bin k (real for a cosine, -n/2 imaginary
// for a sine) and nothing elsewhere, at every supported length.
TEST(FftReal, ToneLandsInItsBinWithTheForwardSign)
{
    for (int log2n = 3; log2n <= 15; ++log2n) {
        size_t n = size_t{1} << log2n;
        size_t k = n / 8 + 1;
        std::vector<float> c(n), s(n);
        for (size_t t = 0; t < n; ++t) {
            double angle = 2.0 * M_PI * static_cast<double>(k * t % n) / static_cast<double>(n);
            c[t] = static_cast<float>(std::cos(angle));
            s[t] = static_cast<float>(std::sin(angle));
        }
        std::vector<float> fc = transform(c), fs = transform(s);
        double tol = 1e-6 * static_cast<double>(n);
        EXPECT_NEAR(packed_bin(fc, k).real(), n / 2.0, tol) << n;
        EXPECT_NEAR(packed_bin(fs, k).imag(), -(n / 2.0), tol) << n;
        double leak = 0.0;
        for (size_t b = 0; b <= n / 2; ++b)
            if (b != k)
                leak = std::max({leak, std::abs(packed_bin(fc, b)), std::abs(packed_bin(fs, b))});
        EXPECT_LT(leak, tol) << n;
    }
}

TEST(FftReal, UnsupportedLengthsLeaveTheDataUntouched)
{
    fft_work work;
    for (int n : {-4, 0, 1, 3, 6, 12, 100, 32769, 65536}) {
        std::vector<float> x(70000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>(i % 17);
        std::vector<float> before = x;
        EXPECT_EQ(fft_real(work, x.data(), n), 1) << n;
        EXPECT_EQ(x, before) << n;
    }
    EXPECT_EQ(fft_real(work, nullptr, 8), 1);
}

// Random data at every length from 2 to 32768. The L2 error of a radix-2/4
// FFT in single precision grows like eps * log2(n) relative to the L2 norm
// of the transform; the bound is one unit of rounding per stage.
TEST(FftReal, MatchesDoublePrecisionDftOnRandomInput)
{
    std::mt19937 rng(20240605);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int pass = 0; pass < 2; ++pass) {
        // Descending, then ascending: each length meets its tables both fresh
        // and after neighbouring lengths.
        for (int i = 1; i <= 15; ++i) {
            int log2n = pass == 0 ? 16 - i : i;
            size_t n = size_t{1} << log2n;
            std::vector<float> x(n);
            for (float& v : x)
                v = uniform(rng);
            std::vector<cdouble> want = reference_dft(x);
            std::vector<float> got = transform(x);
            double err2 = 0.0, norm2 = 0.0;
            for (size_t k = 0; k <= n / 2; ++k) {
                err2 += std::norm(packed_bin(got, k) - want[k]);
                norm2 += std::norm(want[k]);
            }
            double bound = FLT_EPSILON * log2n;
            EXPECT_LE(std::sqrt(err2 / norm2), bound) << "n=" << n;
            EXPECT_EQ(transform(x), got) << "repeat differs, n=" << n;
        }
    }
}

// The four- and eight-lane paths give the same bits, zeros' signs included,
// on random data, on data with runs of zeros and on an impulse, and the
// path chosen for this processor gives them too.
TEST(FftReal, EveryVectorPathGivesTheSameBits)
{
    const cpu_features eight_lanes = {.sse2 = true, .avx2 = true};
    const bool have_eight = cpu_supported_within(eight_lanes) == eight_lanes;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> any(-1.0f, 1.0f);
    for (int n = 32; n <= 32768; n *= 2)
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<float> input(static_cast<std::size_t>(n), 0.0f);
            for (int i = 0; i < n; ++i)
                input[i] = kind == 0   ? any(random)
                           : kind == 1 ? (i % 7 < 3 ? 0.0f : any(random))
                                       : (i == 1 ? 1.0f : 0.0f);
            std::vector<float> four = input, eight = input, chosen = input;
            fft_work work;
            ASSERT_EQ(fft_real(cpu_features{}, four.data(), n), 0);
            ASSERT_EQ(fft_real(work, chosen.data(), n), 0);
            EXPECT_EQ(std::memcmp(four.data(), chosen.data(), four.size() * sizeof(float)), 0)
                << n << " " << kind;
            if (!have_eight)
                continue;  // no AVX2 here
            ASSERT_EQ(fft_real(eight_lanes, eight.data(), n), 0);
            EXPECT_EQ(std::memcmp(four.data(), eight.data(), four.size() * sizeof(float)), 0)
                << n << " " << kind;
        }
}

}  // namespace
