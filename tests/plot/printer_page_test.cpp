// Whole pages on the raster printers against the PostScript page of the same
// plot: the PCL and impress streams of the console program, decoded, beside
// Ghostscript's rendering of the EPS at the same 300 dpi.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../integration/recording.h"
#include "engine.h"
#include "plot_fixture.h"
#include "printer_decode.h"

namespace {

// The default page at 300 dpi: the spectrogram panel in dots.
constexpr int x0 = 375, cols = 2550, y0 = 300, h = 1350;
constexpr int rate = 16000;

// One second of 1 kHz, one of 3 kHz, then a sweep from 500 Hz to 4 kHz.
double tone_plan(double t)
{
    return t < 1.0 ? 1000.0 : t < 2.0 ? 3000.0 : 500.0 + 3500.0 * (t - 2.0);
}

// Runs mirano in dir and returns what it wrote to out.
std::string run_mirano(const std::string& dir, const std::string& options, const std::string& out)
{
    const std::string command = "cd " + dir + " && env -u MIRANO " + MIRANO_BINARY + " -q " + options +
                                " -o " + out + " date=0 tones.wav > messages.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << read_file(dir + "/messages.txt");
    return read_file(dir + "/" + out);
}

// The LaserJet's 300-dpi tone curve, which the raster page shows on top of
// the darkness of the PostScript page.
double laserjet_curve(double x)
{
    return ((1.233f * x - 0.973f) * x + 0.739f) * x;
}
double identity(double x)
{
    return x;
}

struct comparison {
    double mean_grey_error = 0;     // mean over the cells of the spectrogram
    double cells_within = 0;        // fraction of cells within 0.08
    double ps_ink_matched = 0;      // PostScript ink with a raster dot near it
    double raster_ink_matched = 0;  // raster dots with PostScript ink near them
};

bool near_ink(const grey_image& eps, int x, int y, int reach)
{
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy) {
            const int r = x + dx, c = y + dy;
            if (r >= 0 && c >= 0 && r < eps.height && c < eps.width && eps.inked(c, r))
                return true;
        }
    return false;
}

bool near_dot(const decoded_page& page, int x, int y, int reach)
{
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy)
            if (page.at(x + dx, y + dy))
                return true;
    return false;
}

// Compares the raster page with the EPS rendering (landscape dot (X, Y) is
// the pixel at column Y, row X).
comparison compare(const decoded_page& page, const grey_image& eps, double (*curve)(double))
{
    comparison c;
    // Grey levels, over cells of 16 by 16 dots inside the panel's frame.
    constexpr int cell = 16;
    int cells = 0, within = 0;
    double error = 0;
    for (int x = x0 + 8; x + cell <= x0 + cols - 8; x += cell)
        for (int y = y0 + 8; y + cell <= y0 + h - 8; y += cell) {
            double dark = 0;
            for (int i = 0; i < cell; ++i)
                for (int j = 0; j < cell; ++j)
                    dark += 1.0 - eps.at(y + j, x + i) / 255.0;
            const double expected = curve(dark / (cell * cell));
            const double shown = page.ink(x, y, x + cell, y + cell) / static_cast<double>(cell * cell);
            error += std::fabs(shown - expected);
            within += std::fabs(shown - expected) <= 0.08;
            ++cells;
        }
    c.mean_grey_error = error / cells;
    c.cells_within = static_cast<double>(within) / cells;
    // Frames, ticks and text: black marks everywhere outside the panel.
    int ps_ink = 0, ps_matched = 0, dots = 0, dots_matched = 0;
    for (int x = 0; x < page.xdots; ++x)
        for (int y = 0; y < page.ydots; ++y) {
            if (x > x0 + 4 && x < x0 + cols - 4 && y > y0 + 4 && y < y0 + h - 4)
                continue;
            if (eps.inked(y, x)) {
                ++ps_ink;
                ps_matched += near_dot(page, x, y, 2);
            }
            if (page.at(x, y)) {
                ++dots;
                dots_matched += near_ink(eps, x, y, 2);
            }
        }
    c.ps_ink_matched = static_cast<double>(ps_matched) / ps_ink;
    c.raster_ink_matched = static_cast<double>(dots_matched) / dots;
    return c;
}

class PrinterPage : public testing::Test {
  protected:
    void SetUp() override
    {
        dir = make_temp_dir();
        // Tones over a floor of noise, so that the page has every grey.
        std::vector<std::int16_t> samples = sweep_signal(3.0, rate, tone_plan, 12000.0);
        unsigned noise = 12345;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            noise = noise * 1103515245u + 12345u;
            const double level = 3000.0 * (i / static_cast<double>(samples.size()));
            samples[i] =
                static_cast<std::int16_t>(samples[i] + level * ((noise >> 16 & 0x7FFF) / 16384.0 - 1.0));
        }
        write_wav(dir + "/tones.wav", samples, rate);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string dir;
};

// The raster page must show what the PostScript page shows:
// - grey: the dither spreads a level over neighbouring dots, so levels are
//   compared as means over cells of 16 by 16 dots, which resolve steps of
//   1/256. The PostScript image is sampled 100 times per inch along the
//   frequency axis while the raster interpolates every row, and the raster
//   shows a strip's second-highest level up to its top, so cells on the
//   steep edges of a tone differ by more than the dither. Within a cell the
//   diffusion keeps each row's count within a dot of its level, so the cell
//   means differ by about 0.006 from dither alone. We require a mean error
//   below 0.015 (measured 0.008 on LaserJet, 0.0065 on impress) and 98% of
//   the cells within 0.08; the LaserJet page without its tone curve gives
//   0.058, and a lost strip column or a band in the wrong columns more.
// - marks: rectangles are the same dots on both; text strokes differ in
//   their pens (a circle of dots against a PostScript line with round caps)
//   by a dot at their edges. So 99.5% of the ink of each page must lie
//   within 2 dots of ink on the other (measured above 99.9%).
TEST_F(PrinterPage, RasterPagesShowThePostScriptPage)
{
    grey_image eps;
    std::string log;
    ASSERT_TRUE(render_eps(run_mirano(dir, "-Pps", "page.eps"), eps, &log)) << log;
    ASSERT_EQ(eps.width, 2400);
    ASSERT_EQ(eps.height, 3150);

    struct row {
        const char* option;
        bool pcl;
        double (*curve)(double);
    };
    for (const row& r : {row{"-Plj3", true, laserjet_curve}, row{"-Pip", false, identity}}) {
        SCOPED_TRACE(r.option);
        const std::string out = run_mirano(dir, r.option, "page.out");
        const decoded_stream d = r.pcl ? decode_pcl(out, 3150, 2400) : decode_impress(out, 3150, 2400);
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.pages.size(), 1u);
        if (r.pcl) {
            EXPECT_EQ(d.resolution, 300);
        }
        const comparison c = compare(d.pages[0], eps, r.curve);
        EXPECT_LT(c.mean_grey_error, 0.015);
        EXPECT_GT(c.cells_within, 0.98);
        EXPECT_GT(c.ps_ink_matched, 0.995);
        EXPECT_GT(c.raster_ink_matched, 0.995);
    }
}

// Peak resident memory in kB of the console program run in dir with args.
long peak_memory_kb(const std::string& dir, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        std::vector<const char*> argv{MIRANO_BINARY};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stderr);
        execv(MIRANO_BINARY, const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return usage.ru_maxrss;
}

// The raster engine holds one band and the live overlays, never a page: a
// recording of ten minutes as twenty LaserJet pages needs the memory of one.
TEST_F(PrinterPage, TwentyPagesNeedTheMemoryOfOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
#endif
    constexpr int slow_rate = 8000;
    write_wav(dir + "/short.wav", sweep_signal(30.0, slow_rate, tone_plan), slow_rate);
    write_wav(dir + "/long.wav",
              sweep_signal(600.0, slow_rate, [](double t) { return tone_plan(std::fmod(t, 3.0)); }),
              slow_rate);
    const long one = peak_memory_kb(dir, {"-q", "-Plj3", "-o", "one.pcl", "short.wav"});
    const long twenty = peak_memory_kb(dir, {"-q", "-Plj3", "-o", "twenty.pcl", "tpage=30", "long.wav"});
    const decoded_stream d = decode_pcl(read_file(dir + "/twenty.pcl"), 3150, 2400);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.pages.size(), 20u);
    // The peak of one run varies by a few hundred kB from run to run (the
    // static program maps Cairo's libraries too); a held page is 945 kB, and
    // twenty of them would be 19 MB.
    EXPECT_LE(twenty, one + one / 20 + 512) << "one page " << one << " kB, twenty pages " << twenty << " kB";
}

// Without its creation date, which follows the clock.
std::string without_date(const std::string& eps)
{
    std::string kept;
    std::size_t at = 0;
    while (at < eps.size()) {
        std::size_t end = eps.find('\n', at);
        end = end == std::string::npos ? eps.size() : end + 1;
        if (eps.compare(at, 15, "%%CreationDate:") != 0)
            kept.append(eps, at, end - at);
        at = end;
    }
    return kept;
}

// A LaserJet run sets its tone curve; a PostScript run after it in the same
// process (as the window application prints and exports) must grey-map as
// if it were the first.
TEST_F(PrinterPage, PostScriptAfterALaserJetRunInTheSameProcessIsUnchanged)
{
    const std::string eps = dir + "/page.eps";
    const std::string pcl = dir + "/page.pcl";
    const std::string wav = dir + "/tones.wav";
    auto run = [&](const char* device, const std::string& out) {
        const char* argv[] = {"mirano", "-q", device, "-o", out.c_str(), "date=0", wav.c_str()};
        // run_engine reports on the process's standard error: silence it.
        std::fflush(stderr);
        const int saved = dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 2);
        const int status = run_engine(7, argv);
        std::fflush(stderr);
        dup2(saved, 2);
        ::close(null);
        ::close(saved);
        EXPECT_EQ(status, 0);
        return read_file(out);
    };
    const std::string first = without_date(run("-Pps", eps));
    ASSERT_GT(first.size(), 10000u);
    run("-Plj3", pcl);
    EXPECT_EQ(without_date(run("-Pps", eps)), first);
}

}  // namespace
