// Whole spectrogram pages from the console program, rendered by Ghostscript
// and measured: where the ink of tones, sweeps, numbers, ticks and titles lies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../plot/plot_fixture.h"
#include "recording.h"

namespace {

// The default page at 300 dpi: the spectrogram panel's corners in dots.
constexpr int x0 = 375;     // xllc 1.25 in
constexpr int cols = 2550;  // xlen 8.5 in
constexpr int y0 = 300;     // yllc 1.0 in
constexpr int h = 1350;     // ylen 4.5 in
constexpr int rate = 16000;

struct page {
    grey_image image;
    std::string messages;
    int fft_width = 0;
};

// Runs mirano on the recording with the assignments and renders its page.
page plot_page(const std::string& dir, const std::string& wav, const std::string& assignments)
{
    page p;
    const std::string eps = dir + "/page.eps";
    const std::string command = std::string("cd ") + dir + " && env -u MIRANO " + MIRANO_BINARY +
                                " -Pps -o " + eps + " " + assignments + " " + wav + " > messages.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    p.messages = read_file(dir + "/messages.txt");
    const std::size_t at = p.messages.find("FFT width     =");
    if (at != std::string::npos)
        p.fft_width = std::atoi(p.messages.c_str() + at + 15);
    std::string log;
    EXPECT_TRUE(render_eps(read_file(eps), p.image, &log)) << log;
    return p;
}

// The ink in a box of landscape dots: how many pixels, and the centre of
// their bounding box.
struct ink_centre {
    int pixels = 0;
    double x = 0, y = 0;
};
ink_centre ink_in(const grey_image& image, int xa, int ya, int xb, int yb)
{
    ink_centre c;
    int x_lo = xb, x_hi = xa, y_lo = yb, y_hi = ya;
    for (int x = xa; x <= xb; ++x)
        for (int y = ya; y <= yb; ++y)
            if (image.inked(y, x)) {
                ++c.pixels;
                x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x);
                y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
            }
    c.x = 0.5 * (x_lo + x_hi);
    c.y = 0.5 * (y_lo + y_hi);
    return c;
}

class Spectrogram : public testing::Test {
  protected:
    void SetUp() override { dir = make_temp_dir(); }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string dir;
};

// One second of 1 kHz, one of 3 kHz, then a linear sweep from 500 Hz to 4 kHz.
double tone_plan(double t)
{
    return t < 1.0 ? 1000.0 : t < 2.0 ? 3000.0 : 500.0 + 3500.0 * (t - 2.0);
}

TEST_F(Spectrogram, DarkestRowFollowsTheToneAndTheSweep)
{
    write_wav(dir + "/tones.wav", sweep_signal(3.0, rate, tone_plan), rate);
    const page p = plot_page(dir, "tones.wav", "grid=0");
    ASSERT_GT(p.fft_width, 0) << p.messages;
    const double bin_hz = static_cast<double>(rate) / p.fft_width;
    const double seconds_per_column = 3.0 / cols;
    // A strip shows its frame over the next 5 columns; the sweep moves on meanwhile.
    const double sweep_lag_hz = 3500.0 * 5 * seconds_per_column;

    int checked = 0;
    for (int c = 20; c < cols - 20; c += 7) {
        const double t = c * seconds_per_column;
        if (std::fabs(t - 1.0) < 0.03 || std::fabs(t - 2.0) < 0.03)
            continue;  // the frame straddles a change
        const double expected = tone_plan(t);
        const double shown = darkest_dot(p.image, x0 + c, y0, h) / h * 8000.0;
        const double tolerance = bin_hz + (t > 2.0 ? sweep_lag_hz : 0.0);
        EXPECT_NEAR(shown, expected, tolerance) << "column " << c << " at " << t << " s";
        ++checked;
    }
    EXPECT_GT(checked, 300);

    // The change to 3 kHz shows at the column of 1.0 s, within half a window
    // and one frame step.
    int change = 0;
    for (int c = 700; c < 1000 && change == 0; ++c)
        if (darkest_dot(p.image, x0 + c, y0, h) / h * 8000.0 > 2000.0)
            change = c;
    EXPECT_NEAR(change, cols / 3, 10);
}

struct axis_case {
    const char* name;
    const char* assignments;
    // Frequency numbers: text value in kHz and its position 0..1 on the axis.
    std::vector<std::pair<double, double>> numbers;
    double tone;  // where the 2 kHz tone stands, 0..1
};

TEST_F(Spectrogram, FrequencyNumbersAndTicksStandAtTheirFrequencies)
{
    write_wav(dir + "/tone.wav", sweep_signal(1.0, rate, [](double) { return 2000.0; }), rate);
    // Place axis: p = log10(f / 165.4 + 0.88) / 0.00021 on 0..10000 units.
    auto place = [](double f) { return std::log10(f / 165.4 + 0.88) / 0.00021; };
    auto place_khz = [](double p) { return 165.4 * (std::pow(10.0, p * 0.00021) - 0.88) / 1000; };
    // With fmin and fmax the place axis runs between their places.
    const double lo = place(100), hi = place(8000);
    auto limited = [lo, hi](double p) { return (p - lo) / (hi - lo); };
    const axis_case cases[] = {
        {"linear", "", {{0, 0}, {1, 0.125}, {2, 0.25}, {4, 0.5}, {6, 0.75}, {8, 1}}, 0.25},
        {"octave", "foct=3", {{1, 0}, {2, 1.0 / 3}, {4, 2.0 / 3}, {8, 1}}, 1.0 / 3},
        {"place",
         "fpma=0.1654 fpmb=0.021 fpmc=0.88",
         {{place_khz(1000), 0.1}, {place_khz(4000), 0.4}, {place_khz(7000), 0.7}},
         place(2000) / 10000},
        {"place limited",
         "fpma=0.1654 fpmb=0.021 fpmc=0.88 fmin=100",
         {{place_khz(1000), limited(1000)}, {place_khz(5000), limited(5000)}},
         limited(place(2000))},
    };
    for (const axis_case& c : cases) {
        SCOPED_TRACE(c.name);
        const page p = plot_page(dir, "tone.wav", std::string("grid=0 ") + c.assignments);
        // Numbers end 0.12 in left of the panel, vertically centred on their row.
        const int right = x0 - 36;
        for (const auto& [khz, where] : c.numbers) {
            const double row = y0 + where * h;
            const ink_centre ink = ink_in(p.image, right - 90, static_cast<int>(row) - 14, right + 2,
                                          static_cast<int>(row) + 14);
            EXPECT_GT(ink.pixels, 20) << khz << " kHz";
            EXPECT_NEAR(ink.y, row, 4.0) << khz << " kHz";
        }
        // Major ticks (0.08 in) reach past the minor ones at each numbered row.
        for (const auto& [khz, where] : c.numbers) {
            const int row = y0 + static_cast<int>(where * h + 0.5);
            EXPECT_GT(ink_in(p.image, x0 - 20, row - 3, x0 - 16, row + 3).pixels, 0) << khz << " kHz tick";
        }
        // The 2 kHz tone stands where the axis says 2 kHz is.
        EXPECT_NEAR(darkest_dot(p.image, x0 + cols / 2, y0, h) / h, c.tone,
                    1.5 * rate / p.fft_width / 8000.0);
    }
}

TEST_F(Spectrogram, TimeNumbersStandAtTheColumnsOfTheirTimes)
{
    write_wav(dir + "/tone.wav", sweep_signal(2.0, rate, [](double) { return 1000.0; }), rate);
    const page p = plot_page(dir, "tone.wav", "");
    // 2 s over 8.5 in: numbers every 0.2 s with one decimal, top line at 0.88 in.
    for (int i = 0; i <= 10; ++i) {
        const double x = x0 + i * 0.2 * cols / 2.0;
        const ink_centre ink = ink_in(p.image, static_cast<int>(x) - 40, 225, static_cast<int>(x) + 40, 266);
        EXPECT_GT(ink.pixels, 20) << i * 0.2 << " s";
        EXPECT_NEAR(ink.x, x, 4.0) << i * 0.2 << " s";
    }
}

TEST_F(Spectrogram, AxisTitlesAppearWhenAsked)
{
    write_wav(dir + "/tone.wav", sweep_signal(1.0, rate, [](double) { return 1000.0; }), rate);
    // Boxes: the vertical frequency title left of the numbers, and the time
    // title centred under the time numbers.
    struct box {
        const char* flag;
        int xa, ya, xb, yb;
    };
    const box boxes[] = {
        {"flabel", 180, y0 + h / 2 - 250, 300, y0 + h / 2 + 250},
        {"tlabel", x0 + cols / 2 - 200, 150, x0 + cols / 2 + 200, 215},
    };
    const page shown = plot_page(dir, "tone.wav", "");
    const page hidden = plot_page(dir, "tone.wav", "flabel=0 tlabel=0");
    for (const box& b : boxes) {
        EXPECT_GT(ink_in(shown.image, b.xa, b.ya, b.xb, b.yb).pixels, 200) << b.flag;
        EXPECT_EQ(ink_in(hidden.image, b.xa, b.ya, b.xb, b.yb).pixels, 0) << b.flag;
    }
}

}  // namespace
