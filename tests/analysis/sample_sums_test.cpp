// The waveform scan's sums against the plain loop they replace: every
// instruction path, lengths around the vector widths and the flushes of the
// 32-bit lanes, the extreme values, and totals at the edge of exact doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "cpu_features.h"
#include "sample_sums.h"

namespace {

struct plain_sums {
    int low, high;
    double sum = 0, squares = 0;
};

// The loop the scan used to run, in floating point, value by value.
plain_sums plain(const std::vector<std::int16_t>& v, int first_value)
{
    plain_sums p{first_value, first_value};
    for (int x : v) {
        if (x < p.low)
            p.low = x;
        else if (x > p.high)
            p.high = x;
        p.sum += x;
        p.squares += static_cast<double>(x) * x;
    }
    return p;
}

std::vector<std::int16_t> signal(int n, int kind)
{
    std::mt19937 random(static_cast<unsigned>(n * 7 + kind));
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<std::int16_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case 0: v[i] = static_cast<std::int16_t>(any(random)); break;
        case 1: v[i] = -32768; break;  // the pair whose squares reach 2^31
        case 2: v[i] = i % 2 != 0 ? 32767 : -32768; break;
        default: v[i] = static_cast<std::int16_t>(i % 5 - 2); break;
        }
    }
    return v;
}

TEST(SampleSums, EveryPathMatchesThePlainLoop)
{
    const int lengths[] = {0, 1, 7, 8, 9, 15, 16, 17, 33, 1000, 131071, 131072, 131073, 300001};
    // The plain loop, then each vector path this processor has.
    const cpu_features paths[] = {{}, {.sse2 = true}, {.sse2 = true, .avx2 = true}};
    for (int kind = 0; kind < 4; ++kind)
        for (int n : lengths) {
            const std::vector<std::int16_t> v = signal(n, kind);
            // First values inside and outside the 16-bit range: silence of
            // unsigned 16-bit data is 32768.
            for (int first : {0, 32768, -5}) {
                const plain_sums want = plain(v, first);
                for (const cpu_features& path : paths) {
                    if (cpu_supported_within(path) != path)
                        continue;  // not on this processor
                    sample_sums got;
                    got.low = got.high = first;
                    add_sample_sums(path, v.data(), n, got);
                    const int p = path.sse2 + path.avx2;
                    EXPECT_EQ(got.low, want.low) << kind << " " << n << " " << p;
                    EXPECT_EQ(got.high, want.high) << kind << " " << n << " " << p;
                    EXPECT_EQ(static_cast<double>(got.sum), want.sum) << kind << " " << n << " " << p;
                    EXPECT_EQ(add_squares_in_order(0.0, got.squares, v.data(), n), want.squares)
                        << kind << " " << n << " " << p;
                }
            }
        }
}

TEST(SampleSums, SquaresAddInOrderPastTheExactIntegers)
{
    // Totals below, at and above 2^53, with stretches that cross it: the
    // result is the one of adding value by value.
    const double two53 = 9007199254740992.0;
    const std::vector<std::int16_t> loud = signal(5000, 1);
    const std::vector<std::int16_t> mixed = signal(5000, 0);
    for (const std::vector<std::int16_t>* v : {&loud, &mixed})
        for (double total :
             {0.0, two53 - 1e12, two53 - 5000.0 * 1073741824.0, two53 - 1, two53, two53 + 2, 3 * two53}) {
            sample_sums s;
            s.low = s.high = 0;
            add_sample_sums(v->data(), static_cast<int>(v->size()), s);
            double want = total;
            for (int x : *v)
                want += static_cast<double>(x) * x;
            EXPECT_EQ(add_squares_in_order(total, s.squares, v->data(), static_cast<int>(v->size())), want)
                << total;
        }
}

}  // namespace
