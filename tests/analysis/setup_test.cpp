// analysis_setup: geometry, ranges, sizes, bins, frame step, grid step, and
// the two errors that end a job.
#include <cmath>
#include <limits>

#include "panel_fixture.h"
#include "device_list.h"
#include "devices.h"

namespace {

using analysis_test::close_flags;
using analysis_test::PanelFixture;
using analysis_test::succeeded;

class SetupTest : public PanelFixture {
  protected:
    // A recording of the given length in seconds at fs, on a 100-dpi device.
    void recording_of(double seconds, float fs, int dpi = 100)
    {
        use_recording(std::vector<int>(static_cast<size_t>(seconds * fs), 0), fs);
        open_plot(dpi, dpi);
    }
};

TEST_F(SetupTest, GeometryInDots)
{
    recording_of(2.0, 10000, 100);
    sp.page_x = 0.5;
    ASSERT_TRUE(succeeded(panel_setup(ps)));
    EXPECT_EQ(sp.setup.dx, 100);
    EXPECT_EQ(sp.setup.panel_left, 125);
    EXPECT_EQ(sp.setup.panel_offset, 75);
    EXPECT_EQ(sp.setup.spec_bottom, 100);
    EXPECT_EQ(sp.setup.spec_height, 450);
    EXPECT_EQ(sp.setup.wave_bottom, 625);
    EXPECT_EQ(sp.setup.wave_height, 100);
    EXPECT_EQ(sp.setup.energy_bottom, 575);
    EXPECT_EQ(sp.setup.energy_height, 25);
    EXPECT_EQ(sp.setup.column_count, 850);
}

TEST_F(SetupTest, DifferentResolutionsAlongXAndY)
{
    use_recording(std::vector<int>(20000, 0), 10000);
    open_plot(300, 150);
    fpar[fp::ticsiz] = 0.1f;
    ASSERT_TRUE(succeeded(panel_setup(ps)));
    EXPECT_EQ(sp.setup.dx, 300);
    EXPECT_EQ(sp.setup.dy, 150);
    EXPECT_EQ(sp.setup.panel_left, 375);
    EXPECT_EQ(sp.setup.spec_height, 675);
    EXPECT_EQ(sp.setup.column_count, 2550);
    EXPECT_EQ(sp.setup.tick_y, 15);
    EXPECT_EQ(sp.setup.tick_x, 30);
    EXPECT_EQ(sp.setup.tick_y_3q, 11);   // 11.25
    EXPECT_EQ(sp.setup.tick_x_3q, 23);   // 22.5
    EXPECT_EQ(sp.setup.tick_y_half, 8);  // 7.5
    EXPECT_EQ(sp.setup.tick_x_half, 15);

    fpar[fp::xllc] = 107.0f;  // beyond 32000 dots, within ten pages
    ASSERT_TRUE(succeeded(panel_setup(ps)));
    EXPECT_EQ(sp.setup.panel_left, 32000);
    EXPECT_EQ(sp.setup.panel_offset, 32000);
}

// With no plot open, the set-up opens one on the engine's device and records
// its resolution.
TEST_F(SetupTest, OpensThePlotAndUsesItsResolution)
{
    use_recording(std::vector<int>(20000, 0), 10000);
    ASSERT_FALSE(pg.plot_is_open);
    run.settings.device_kind = device_postscript;
    pg.device_init = device_init_of(device_postscript);
    ASSERT_TRUE(succeeded(panel_setup(ps)));
    EXPECT_TRUE(pg.plot_is_open);
    EXPECT_EQ(sp.setup.dx, 300);
    EXPECT_EQ(sp.setup.panel_left, 375);
}

TEST_F(SetupTest, FrequencyRange)
{
    struct freq_case {
        float fmin, fmax;
        int nflim;
        float foct, fs;
        float low, high, span;
    };
    const freq_case cases[] = {
        {3000, 3000, 1, 0, 10000, 0, 5000, 0},                // equal limits: the whole range
        {5000, 1000, 1, 0, 20000, 1000, 5000, 0},             // exchanged
        {0, 8000, 1, 0, 10000, 0, 5000, 0},                   // nflim caps at Nyquist
        {0, 8000, 0, 0, 10000, 0, 8000, 0},                   // without it the range stands
        {-100, 4000, 1, 0, 10000, 0, 4000, 0},                // fmin below 0
        {100, -5, 1, 0, 10000, 0, 100, 0},                    // fmax < 0 with nflim: 0, then exchanged
        {0, 8000, 1, 3, 16000, 1000, 8000, std::log(8.0f)},   // foct from the top
        {500, 4000, 1, 1, 16000, 500, 4000, std::log(8.0f)},  // both given: their span
        {0, -100, 0, 2, 10000, 0, 0, 0},                      // no ratio: stays linear
    };
    for (const freq_case& c : cases) {
        recording_of(1.0, c.fs);
        fpar[fp::fmin] = c.fmin;
        fpar[fp::fmax] = c.fmax;
        bpar[bp::nflim] = static_cast<std::int8_t>(c.nflim);
        fpar[fp::foct] = c.foct;
        ASSERT_TRUE(succeeded(panel_setup(ps)));
        EXPECT_FLOAT_EQ(sp.setup.f_low, c.low) << c.fmin << " " << c.fmax;
        EXPECT_FLOAT_EQ(sp.setup.f_high, c.high) << c.fmin << " " << c.fmax;
        EXPECT_FLOAT_EQ(sp.setup.octave_span, c.span) << c.fmin << " " << c.fmax;
        EXPECT_EQ(sp.setup.grid_spacing, 1000.0f);
    }
}

TEST_F(SetupTest, TimeRangeAndPrintRate)
{
    struct time_case {
        double seconds;
        float tmin, tmax, tpage;
        int newpage;
        float start, stop, end, page, rate;
        int decade;
        double unit;
    };
    const time_case cases[] = {
        {2, 0, 0, 0, 1, 0, 2, 2, 0, 4.25f, 0, 0.1},
        {2, -1, 0, 0, 1, 0, 2, 2, 0, 4.25f, 0, 0.1},
        {2, 0.5f, 1, 0, 1, 0.5f, 1, 1, 0, 17, 1, 0.01},
        {2, 0, 5, 0, 1, 0, 5, 5, 0, 1.7f, 0, 0.1},          // tmax past the end stands
        {2.5, 0, 0, 1, 1, 0, 1, 2.5f, 1, 8.5f, 0, 0.1},     // pages of 1 s
        {2.5, 0, 0, 1, 0, 0, 2.5f, 2.5f, 0, 3.4f, 0, 0.1},  // newpage 0: one page
        {170, 0, 0, 0, 1, 0, 170, 170, 0, 0.05f, -1, 1.0},
    };
    for (const time_case& c : cases) {
        recording_of(c.seconds, 10000);
        fpar[fp::tmin] = c.tmin;
        fpar[fp::tmax] = c.tmax;
        fpar[fp::tpage] = c.tpage;
        bpar[bp::newpage] = static_cast<std::int8_t>(c.newpage);
        ASSERT_TRUE(succeeded(panel_setup(ps))) << c.seconds << " " << c.tmin << " " << c.tmax;
        EXPECT_FLOAT_EQ(sp.setup.t_start, c.start);
        EXPECT_FLOAT_EQ(sp.setup.t_stop, c.stop);
        EXPECT_FLOAT_EQ(sp.setup.t_end, c.end);
        EXPECT_FLOAT_EQ(sp.setup.t_page, c.page);
        EXPECT_FLOAT_EQ(sp.setup.print_rate, c.rate);
        EXPECT_EQ(sp.setup.time_decade, c.decade);
        EXPECT_NEAR(sp.setup.time_unit, c.unit, 1e-12);
    }
}

TEST_F(SetupTest, InvalidTimeRangeRefusesTheJob)
{
    struct bad_case {
        double seconds;
        float fs, tmin, tmax;
    };
    const bad_case cases[] = {
        {1.5, 10000, 2, 0},  // tmin past the end: start = stop = 1.5
        {1, 10000, 0.5f, 0.5f},
        {1, 0, 0, 0},  // no rate, no duration
        {1, 10000, 0, std::numeric_limits<float>::infinity()},
        {1, 10000, 0, std::numeric_limits<float>::quiet_NaN()},  // NaN tmax: the duration
    };
    std::string refusals;
    for (const bad_case& c : cases) {
        recording_of(c.seconds, c.fs);
        fpar[fp::tmin] = c.tmin;
        fpar[fp::tmax] = c.tmax;
        close_flags.clear();
        const outcome refused = panel_setup(ps);
        if (std::isnan(c.tmax)) {
            EXPECT_TRUE(succeeded(refused));
            continue;
        }
        ASSERT_TRUE(refused.has_value()) << c.tmin << " " << c.tmax;
        EXPECT_EQ(refused->kind, failure_kind::refused);
        refusals += refused->message;
        EXPECT_TRUE(close_flags.empty());  // the job driver decides what follows
    }
    EXPECT_EQ(refusals, "invalid time range\ninvalid time range\ninvalid time range\n"
                        "invalid time range\n");
}

TEST_F(SetupTest, WindowFftAndRewrittenParameters)
{
    recording_of(2.0, 10000);
    ASSERT_TRUE(succeeded(panel_setup(ps)));
    EXPECT_EQ(sp.kernel.window_width, 75);
    EXPECT_EQ(sp.kernel.fft_width, 256);
    EXPECT_EQ(sp.kernel.bin_count, 129);
    EXPECT_EQ(sp.kernel.window_factor, 3.0f);
    EXPECT_EQ(sp.kernel.window_table[37], 1.0f);
    EXPECT_EQ(fpar[fp::eeps], 200.0f);  // 47 per inch: kept

    recording_of(8.5, 10000);  // 1 in/s: 200 per inch is too many
    bpar[bp::nlpc] = 50;
    ASSERT_TRUE(succeeded(panel_setup(ps)));
    EXPECT_FLOAT_EQ(fpar[fp::eeps], 10.0f);
    EXPECT_EQ(bpar[bp::nlpc], 40);
    bpar[bp::nlpc] = -3;
    fpar[fp::eeps] = 0.5f;
    ASSERT_TRUE(succeeded(panel_setup(ps)));
    EXPECT_EQ(bpar[bp::nlpc], 0);
    EXPECT_FLOAT_EQ(fpar[fp::eeps], 10.0f);
}

TEST_F(SetupTest, WindowWiderThanTheFftRefusesTheJob)
{
    recording_of(2.0, 10000);
    bpar[bp::mfft] = 8;
    fpar[fp::windwidth] = 0.03f;  // 300 samples
    const outcome refused = panel_setup(ps);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind, failure_kind::refused);
    EXPECT_EQ(refused->message, "window width is greater than FFT width\n");
    EXPECT_TRUE(close_flags.empty());
}

// Each refusal of the set-up comes back as the one failure, its line whole;
// the layer neither writes it nor records a status, which is the engine's.
TEST_F(SetupTest, RefusalsAreReturnedNotWritten)
{
    struct refusal_case {
        const char* name;
        int fpar_index;
        float value;
        int mfft;
        const char* message;
    };
    const refusal_case cases[] = {
        {"time range", fp::tmin, 5, 0, "invalid time range\n"},
        {"window", fp::windwidth, 0.03f, 8, "window width is greater than FFT width\n"},
        {"panel", fp::ylen, 1000, 0, "invalid ylen=1000: beyond ten times the page\n"},
        {"page time", fp::tpage, 1e-30f, 0, "invalid tpage=1e-30: shorter than one column of the panel\n"},
    };
    for (const refusal_case& c : cases) {
        reset_parameters(run.params);
        recording_of(2.0, 10000);
        fpar[c.fpar_index] = c.value;
        bpar[bp::mfft] = static_cast<std::int8_t>(c.mfft);
        const outcome refused = panel_setup(ps);
        ASSERT_TRUE(refused.has_value()) << c.name;
        EXPECT_EQ(refused->kind, failure_kind::refused) << c.name;
        EXPECT_EQ(refused->message, c.message) << c.name;
        EXPECT_EQ(messages(), "") << c.name;
        EXPECT_EQ(engine_exit_status(run), exit_ok) << c.name;
    }
}

TEST_F(SetupTest, ShownBins)
{
    struct bin_case {
        float fmin, fmax;
        int nflim;
        int first, shown;
        float high;
    };
    const bin_case cases[] = {
        {0, 8000, 1, 0, 128, 5000},     // df = 10000 / 256
        {1000, 3000, 1, 26, 51, 3000},  // 25.6 and 51.2 rounded
        {0, 8000, 0, 0, 205, 8000},     // above Nyquist: the zero bins
        {0, 100000, 0, 0, 256, 10000},  // past the N bins: cut, range narrowed
    };
    for (const bin_case& c : cases) {
        recording_of(2.0, 10000);
        fpar[fp::fmin] = c.fmin;
        fpar[fp::fmax] = c.fmax;
        bpar[bp::nflim] = static_cast<std::int8_t>(c.nflim);
        ASSERT_TRUE(succeeded(panel_setup(ps)));
        EXPECT_EQ(sp.setup.first_bin, c.first) << c.fmin << " " << c.fmax;
        EXPECT_EQ(sp.setup.shown_bins, c.shown) << c.fmin << " " << c.fmax;
        EXPECT_FLOAT_EQ(sp.setup.f_high, c.high);
        EXPECT_LE(sp.setup.first_bin + sp.setup.shown_bins, sp.kernel.fft_width);
    }
}

TEST_F(SetupTest, FrameStepAndColumnTime)
{
    struct step_case {
        int dpi, ftpw, ftpi, want;
    };
    const step_case cases[] = {
        {100, 64, 64, 2},   // q = 1506 > 75 div 2: the ftpi spacing
        {100, 0, 64, 2},    // ftpw 0: ftpi alone
        {100, 1, 64, 3},    // q = 23.5 samples: 75 / 23.5
        {100, 2, 16, 6},    // S = 108 div 16 = 6; q = 47 > 75 div 6
        {100, 64, 0, 100},  // ftpi 0: one frame per inch
        {20, 64, 64, 1},    // S would be 0: one column
    };
    for (const step_case& c : cases) {
        recording_of(2.0, 10000, c.dpi);
        bpar[bp::ftpw] = static_cast<std::int8_t>(c.ftpw);
        bpar[bp::ftpi] = static_cast<std::int8_t>(c.ftpi);
        ASSERT_TRUE(succeeded(panel_setup(ps)));
        EXPECT_EQ(sp.setup.frame_step, c.want) << c.dpi << " " << c.ftpw << " " << c.ftpi;
        EXPECT_FLOAT_EQ(sp.setup.column_seconds, 1.0f / (c.dpi * 4.25f));
        EXPECT_FLOAT_EQ(sp.setup.sample_seconds, 1e-4f);
    }
}

TEST_F(SetupTest, GridTimeStep)
{
    struct grid_case {
        double seconds;  // over xlen 8.5 inches
        double want;
    };
    const grid_case cases[] = {
        {2, 0.00625},  // 0.235 s per inch: 0.1 halved to below 0.0118
        {34, 0.1},     // 4 s per inch
        // On the boundaries the single-precision column time decides: 2 s
        // and 0.01 s per inch come out just below, so U is halved once more.
        {17, 0.05},
        {0.085, 0.00025},
    };
    for (const grid_case& c : cases) {
        recording_of(c.seconds, 10000);
        ASSERT_TRUE(succeeded(panel_setup(ps)));
        EXPECT_NEAR(sp.setup.grid_time_step, c.want, 1e-9) << c.seconds;
    }
}

TEST_F(SetupTest, DebugLines)
{
    recording_of(2.0, 10000);
    run.settings.debug_level = 1;
    ASSERT_TRUE(succeeded(panel_setup(ps)));
    EXPECT_EQ(messages(), "tom=0, t_ti=0.100\nfftskp=2\n");
    run.settings.debug_level = 0;
}

}  // namespace
