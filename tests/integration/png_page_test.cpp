// The speech page as PNG against the same page as EPS: the spectrogram shows
// the same frequencies, frames and lettering stand in the same places scaled
// to the screen's resolution, and memory does not grow with the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "../plot/plot_fixture.h"
#include "../plot/png_check.h"
#include "recording.h"
#include "run_program.h"

namespace {

constexpr int rate = 16000;

// A page as grey values by landscape dot, with the panel of the default
// layout (xllc 1.25, xlen 8.5, yllc 1, ylen 4.5 inches) at its resolution.
struct page_view {
    int dpi = 0;
    int fft_width = 0;
    grey_image eps;   // EPS rendered: dot (X, Y) is column Y, row X
    png_picture png;  // PNG: dot (X, Y) is column X, row H - 1 - Y
    bool is_png = false;

    int grey(int x, int y) const { return is_png ? png.grey(x, png.height - 1 - y) : eps.at(y, x); }
    bool inside(int x, int y) const
    {
        return is_png ? x >= 0 && y >= 0 && x < png.width && y < png.height
                      : x >= 0 && y >= 0 && y < eps.width && x < eps.height;
    }
    int x0() const { return dpi * 5 / 4; }
    int cols() const { return dpi * 17 / 2; }
    int y0() const { return dpi; }
    int h() const { return dpi * 9 / 2; }

    // The frequency (Hz, 8 kHz at the top) of the darkest run in panel column c.
    double darkest_hz(int c) const
    {
        int darkest = 256;
        for (int y = y0() + 2; y < y0() + h() - 2; ++y)
            darkest = std::min(darkest, grey(x0() + c, y));
        double sum = 0;
        int count = 0;
        for (int y = y0() + 2; y < y0() + h() - 2; ++y)
            if (grey(x0() + c, y) <= darkest + 8) {
                sum += y + 0.5;
                ++count;
            }
        return (sum / count - y0()) / h() * 8000.0;
    }

    // The centre of the ink's bounding box in a box of inches, in inches.
    struct ink {
        int pixels = 0;
        double x = 0, y = 0;
    };
    ink ink_in(double xa, double ya, double xb, double yb) const
    {
        ink found;
        int x_lo = 1 << 30, x_hi = -1, y_lo = 1 << 30, y_hi = -1;
        for (int x = static_cast<int>(xa * dpi); x <= static_cast<int>(xb * dpi); ++x)
            for (int y = static_cast<int>(ya * dpi); y <= static_cast<int>(yb * dpi); ++y)
                if (inside(x, y) && grey(x, y) < 128) {
                    ++found.pixels;
                    x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x);
                    y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
                }
        found.x = (0.5 * (x_lo + x_hi) + 0.5) / dpi;
        found.y = (0.5 * (y_lo + y_hi) + 0.5) / dpi;
        return found;
    }
};

class PngPage : public testing::Test {
  protected:
    void SetUp() override { dir = make_temp_dir(); }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    // The page of the recording as PNG (100 dpi) or as EPS (300 dpi).
    page_view plot(const std::string& wav, bool png)
    {
        page_view view;
        view.is_png = png;
        view.dpi = png ? 100 : 300;
        const std::string file = png ? "page.png" : "page.eps";
        std::vector<std::string> args = {MIRANO_BINARY, "-o", file, "grid=0", wav};
        if (!png)
            args.insert(args.begin() + 1, "-Pps");
        const program_run run = run_program(args, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::size_t at = run.err.find("FFT width     =");
        if (at != std::string::npos)
            view.fft_width = std::atoi(run.err.c_str() + at + 15);
        const std::string bytes = read_file(dir + "/" + file);
        if (png) {
            EXPECT_EQ(png_chunk_problem(bytes), "");
            EXPECT_TRUE(decode_png(bytes, view.png));
        } else {
            std::string log;
            EXPECT_TRUE(render_eps(bytes, view.eps, &log)) << log;
        }
        return view;
    }
    std::string dir;
};

// One second of 1 kHz, one of 3 kHz, then a linear sweep from 500 Hz to 4 kHz.
double tone_plan(double t)
{
    return t < 1.0 ? 1000.0 : t < 2.0 ? 3000.0 : 500.0 + 3500.0 * (t - 2.0);
}

TEST_F(PngPage, TheToneAndTheSweepShowAtTheFrequenciesOfTheEpsPage)
{
    write_wav(dir + "/tones.wav", sweep_signal(3.0, rate, tone_plan), rate);
    const page_view png = plot("tones.wav", true);
    const page_view eps = plot("tones.wav", false);
    ASSERT_GT(png.fft_width, 0);
    ASSERT_EQ(png.png.width, 1050);
    ASSERT_EQ(png.png.height, 800);
    const double bin_hz = static_cast<double>(rate) / png.fft_width;
    const double row_hz = 8000.0 / png.h();
    // A strip shows its frame over the next few columns while the sweep moves on.
    const double sweep_lag_hz = 3500.0 * 5 * 3.0 / png.cols();

    int checked = 0;
    for (int c = 7; c < png.cols() - 7; c += 3) {
        const double t = (c + 0.5) * 3.0 / png.cols();
        if (std::fabs(t - 1.0) < 0.04 || std::fabs(t - 2.0) < 0.04)
            continue;  // the frame straddles a change
        const double shown = png.darkest_hz(c);
        const double on_eps = eps.darkest_hz(static_cast<int>(t / 3.0 * eps.cols()));
        const double tolerance = bin_hz + row_hz + (t > 2.0 ? sweep_lag_hz : 0.0);
        EXPECT_NEAR(shown, tone_plan(t), tolerance) << "column " << c << " at " << t << " s";
        EXPECT_NEAR(shown, on_eps, tolerance) << "column " << c << " at " << t << " s";
        ++checked;
    }
    EXPECT_GT(checked, 250);
}

TEST_F(PngPage, FramesAndLetteringStandWhereTheEpsHasThem)
{
    write_wav(dir + "/tone.wav", sweep_signal(2.0, rate, [](double) { return 1000.0; }), rate);
    const page_view png = plot("tone.wav", true);
    const page_view eps = plot("tone.wav", false);
    struct box {
        const char* what;
        double xa, ya, xb, yb;  // inches
    };
    const box boxes[] = {
        {"frequency title", 0.6, 2.4, 1.0, 4.1}, {"frequency numbers", 0.83, 0.9, 1.13, 5.6},
        {"time title", 4.8, 0.5, 6.2, 0.72},     {"time numbers", 1.1, 0.75, 9.9, 0.89},
        {"bottom frame", 2.0, 0.97, 9.0, 1.03},  {"top frame", 2.0, 5.47, 9.0, 5.53},
        {"left frame", 1.23, 1.5, 1.27, 5.0},    {"right frame", 9.73, 1.5, 9.77, 5.0},
        {"waveform panel", 1.0, 5.6, 10.0, 7.9},
    };
    for (const box& b : boxes) {
        SCOPED_TRACE(b.what);
        const auto on_png = png.ink_in(b.xa, b.ya, b.xb, b.yb);
        const auto on_eps = eps.ink_in(b.xa, b.ya, b.xb, b.yb);
        EXPECT_GT(on_eps.pixels, 20);
        EXPECT_GT(on_png.pixels, 5);
        EXPECT_NEAR(on_png.x, on_eps.x, 0.025);
        EXPECT_NEAR(on_png.y, on_eps.y, 0.025);
    }
}

TEST_F(PngPage, MemoryIsThePageImageWhateverTheLengthOfTheRecording)
{
    write_wav(dir + "/short.wav", sweep_signal(2.0, rate, tone_plan), rate);
    write_wav(dir + "/long.wav", sweep_signal(120.0, rate, tone_plan), rate);
    long peak[2] = {};
    const char* names[2] = {"short.wav", "long.wav"};
    for (int i = 0; i < 2; ++i) {
        const program_run run = run_program({MIRANO_BINARY, "-q", "-o", "m.png", names[i]}, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        peak[i] = run.peak_kb;
    }
    EXPECT_LT(peak[1] - peak[0], 1024) << peak[0] << " kB for 2 s, " << peak[1] << " kB for 120 s";
}

}  // namespace
