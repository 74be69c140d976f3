// The window-width and FFT-width rules and the window table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis_fixture.h"

namespace {

using WindowTest = analysis_test::AnalysisFixture;

TEST_F(WindowTest, WindowWidthRule)
{
    struct width_case {
        int window;
        float bandwidth, windwidth, fs;
        int want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const width_case cases[] = {
        {2, 400, 0, 10000, 75},       // the defaults: 3 * 10000 / 400
        {1, 300, 0, 16000, 106},      // Hamming factor 2: 106.67 truncated
        {0, 100, 0, 8000, 80},        // rectangular factor 1
        {9, 100, 0, 8000, 80},        // unknown types count as rectangular
        {2, 400, 0.02f, 10000, 200},  // windwidth in seconds wins over bandwidth
        {2, 0, 0.02f, 10000, 4096},   // bandwidth 0: 4096 whatever windwidth says
        {2, -5, 0, 10000, 4096},
        {2, 400, 10, 44100, 8192},  // capped at the buffer
        {2, 1, 0, 1e30f, 8192},
        {2, 400, 0, -10000, 0},  // negative gives 0
        {2, 400, 0, nan, 0},     // so does a rate that is not a number
        {2, 400, 0, std::numeric_limits<float>::infinity(), 8192},
    };
    for (const width_case& c : cases) {
        bpar[bp::window] = static_cast<std::int8_t>(c.window);
        fpar[fp::bandwidth] = c.bandwidth;
        fpar[fp::windwidth] = c.windwidth;
        EXPECT_EQ(window_width_for(sp, c.fs), c.want)
            << "window=" << c.window << " bw=" << c.bandwidth << " ww=" << c.windwidth << " fs=" << c.fs;
    }
}

TEST_F(WindowTest, FftWidthRule)
{
    struct fft_case {
        int mfft, w, want;
    };
    const fft_case cases[] = {
        {0, 75, 256}, {0, 64, 128},    {0, 65, 256},    {0, 0, 8},       {0, 1, 8},     {0, 4, 8},
        {0, 5, 16},   {0, 4096, 8192}, {0, 4097, 8192}, {0, 8192, 8192}, {-3, 75, 256}, {2, 75, 8},
        {3, 9000, 8}, {8, 300, 256},   {12, 0, 4096},   {13, 0, 8192},   {20, 0, 8192}, {127, 0, 8192},
    };
    for (const fft_case& c : cases) {
        bpar[bp::mfft] = static_cast<std::int8_t>(c.mfft);
        EXPECT_EQ(fft_width_for(sp, c.w), c.want) << "mfft=" << c.mfft << " w=" << c.w;
    }
}

TEST_F(WindowTest, WindowFactors)
{
    const int types[] = {0, 1, 2, 3, -1, 100};
    const float factors[] = {1, 2, 3, 1, 1, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(window_factor_of(types[i]), factors[i]);
        EXPECT_EQ(build_window_table(sp, types[i], 8), factors[i]);
        EXPECT_EQ(sp.kernel.window_factor, factors[i]);
    }
}

TEST_F(WindowTest, TablesOfKnownValues)
{
    struct table_case {
        int type, w;
        std::vector<float> want;
    };
    const table_case cases[] = {
        {2, 5, {0.0f, 0.34f, 1.0f, 0.34f, 0.0f}},    // Blackman
        {1, 5, {0.08f, 0.54f, 1.0f, 0.54f, 0.08f}},  // Hamming
        {1, 4, {0.31f, 0.31f, 1.0f, 0.31f}},         // even: peak at w/2, one half-sample off
        {2, 1, {1.0f}},                              // width 1 is the single value 1
        {1, 1, {1.0f}},
        {0, 3, {1.0f, 1.0f, 1.0f}},
        {5, 3, {1.0f, 1.0f, 1.0f}},  // other types: rectangular
    };
    for (const table_case& c : cases) {
        const int w = static_cast<int>(c.want.size());
        float* table = sp.kernel.window_table.get();
        for (int i = 0; i < frame_capacity; ++i)
            table[i] = -7.0f;
        build_window_table(sp, c.type, w);
        for (int i = 0; i < w; ++i)
            EXPECT_NEAR(table[i], c.want[i], 1e-6) << "type " << c.type << " w " << w << " i " << i;
        EXPECT_EQ(table[w], -7.0f) << "written past the width";
    }
}

// Odd widths give symmetric windows, even ones mirror about w/2; the
// Blackman terms are rounded to float separately and added in float.
TEST_F(WindowTest, SymmetryAndBlackmanRounding)
{
    for (int w : {75, 76, 301, 1024}) {
        build_window_table(sp, 2, w);
        const float* t = sp.kernel.window_table.get();
        EXPECT_EQ(t[w / 2], 1.0f);
        for (int i = 1; i < w / 2; ++i) {
            int mirror = w % 2 ? w - 1 - i : w - i;
            EXPECT_EQ(t[i], t[mirror]) << w << " " << i;
        }
        double theta = 6.2831853071796 / (w - 1);
        for (int i = 0; i < w; ++i) {
            float first = static_cast<float>(0.42 + 0.5 * std::cos(theta * (i - w / 2)));
            float second = static_cast<float>(0.08 * std::cos(theta * (2 * i - 2 * (w / 2))));
            ASSERT_EQ(t[i], first + second) << w << " " << i;
        }
    }
}

TEST_F(WindowTest, WidthIsClampedToTheTable)
{
    sp.kernel.window_table[0] = -7.0f;
    build_window_table(sp, 1, -3);
    EXPECT_EQ(sp.kernel.window_table[0], -7.0f);
    build_window_table(sp, 0, 100000);
    EXPECT_EQ(sp.kernel.window_table[frame_capacity - 1], 1.0f);
}

}  // namespace
