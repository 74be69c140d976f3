// The cochlear spectrograph's columns: grey levels from the records of a
// time-step file, the cached time step, steps past the end, the chosen
// levels for unusable settings and values, and the stimulus trace.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "panel_fixture.h"

namespace {

using analysis_test::PanelFixture;
using analysis_test::rect;
using analysis_test::rects;

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_value = std::numeric_limits<float>::infinity();

// A little-endian time-step file of the given records, steps of 10 samples
// of 0.1 ms (1 ms a step).
std::string write_time_steps(const std::vector<std::vector<float>>& records)
{
    std::string b(984, '\0');
    auto put = [&b](std::size_t at, std::uint32_t v, int size) {
        if (b.size() < at + size)
            b.resize(at + size);
        for (int i = 0; i < size; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    auto put_float = [&put](std::size_t at, float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put(at, u, 4);
    };
    const int values = static_cast<int>(records.at(0).size());
    b.replace(0, 4, std::string("\x00\x64\x73\x74", 4));
    put(4, 984, 2);
    put(12, 1, 2);
    b.replace(16, 8, "stim.wav");
    put_float(96, 0.0001f);
    put(140, 10, 4);
    put(148, static_cast<std::uint32_t>(records.size()), 4);
    put(154, static_cast<std::uint32_t>(values), 2);
    for (const auto& r : records)
        for (float v : r)
            put_float(b.size(), v);
    char pattern[] = "/tmp/mirano-cochlear-XXXXXX";
    const int fd = mkstemp(pattern);
    close(fd);
    std::ofstream(pattern, std::ios::binary) << b;
    return pattern;
}

struct strip {
    int x;
    std::vector<int> levels;
};
inline std::vector<strip> strips;

void log_image(page_state&, int x, int, int, int, int n, const unsigned char* levels, const float*)
{
    strips.push_back({x, std::vector<int>(levels, levels + n + 1)});
}

constexpr device_ops strip_ops{.dev_image = log_image, .dev_fill_rect = analysis_test::log_rect};

class Cochlear : public PanelFixture {
  protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        strips.clear();
        plot_device_t d{};
        d.xdpi = d.ydpi = 100;
        d.xdots = 1100;
        d.ydots = 800;
        d.bits_per_dot = 1;
        d.dot_size = 0.01;
        d.ops = &strip_ops;
        plot_open_device(pg, d);
        pg.plot_is_open = true;
        reset_analysis(sp);
        sp.setup.t_start = 0;
        sp.setup.spec_bottom = 300;
        sp.setup.spec_height = 400;
        sp.setup.panel_left = 10;
        sp.setup.energy_bottom = 100;
        sp.setup.energy_height = 50;
    }
    void TearDown() override
    {
        close_tsd(rec);
        if (!path_.empty())
            std::remove(path_.c_str());
        PanelFixture::TearDown();
    }
    // Opens the records and scans them: setup.t_end covers them all; every
    // channel is shown (first_bin 0, values_per_step levels).
    void open(const std::vector<std::vector<float>>& records)
    {
        path_ = write_time_steps(records);
        rec.path = path_;
        ASSERT_TRUE(open_tsd(rec).opened);
        sp.setup.t_end = static_cast<float>(records.size()) * 0.001f;
        scan_stimulus(sp);
        sp.setup.first_bin = 0;
        sp.setup.shown_bins = rec.tsd.values_per_step;
        std::memset(sp.spectrograph.grey_column, 0, sizeof sp.spectrograph.grey_column);
    }
    // The levels of grey_column after the column at x seconds.
    std::vector<int> column(double x)
    {
        cochlear_column(ps, x);
        const int n = sp.setup.shown_bins;
        return std::vector<int>(sp.spectrograph.grey_column, sp.spectrograph.grey_column + n + 1);
    }
    std::string path_;
};

TEST_F(Cochlear, LevelsRiseInReverseOrderOfIndex)
{
    // Channels 1 .. 5; channel 5, the highest index, is never shown nor
    // scanned, so its 1000 leaves the scale at 8.
    open({{0.5f, 0.8f, 0.0f, 0.08f, 8.0f, 1000.0f}});
    EXPECT_FLOAT_EQ(sp.stimulus.channel_high, 8.0f);
    // Level 0 takes channel 4 (at the top of the scale: black), level 1
    // channel 3 (1/floor of the scale: h = 0, 255 * 0.275), level 2 channel
    // 2 (0: white), level 3 channel 1 (1/10: h = 0.5); levels 4 and 5 fall on
    // the stimulus value and before the record: white. The top entry is white.
    EXPECT_EQ(column(0.0), (std::vector<int>{255, 70, 0, 184, 0, 0, 0}));
    ASSERT_EQ(strips.size(), 0u) << "strips reach the device as the sweep passes them";
    plot_end_page(pg);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].levels, (std::vector<int>{255, 70, 0, 184, 0, 0, 0}));
}

TEST_F(Cochlear, FirstShownChannelShiftsTheLevels)
{
    open({{0.0f, 1.0f, 2.0f, 4.0f, 8.0f, 0.0f}});
    sp.setup.first_bin = 1;
    sp.setup.shown_bins = 3;  // channels 3, 2, 1 from the bottom: 1/2, 1/4, 1/8 of the scale
    EXPECT_EQ(column(0.0), (std::vector<int>{255, 230, 195, 0}));
}

TEST_F(Cochlear, ChosenLevelsForUnusableSettingsAndValues)
{
    // On a scale of -1 .. 99, channel 4 (level 0) at 0 is 1/floor of the
    // scale (h = 0), channel 3 at 99 the top, channel 2 at -1 the bottom
    // (r = 0), channel 1 at 9 a tenth (h = 0.5 with floor 100).
    const struct {
        const char* what;
        float channel_4;
        float floor;
        float low, high;
        std::vector<int> levels;
    } cases[] = {
        {"plain", 0, 100, -1, 99, {70, 255, 0, 184, 0, 0, 0}},
        {"floor 1 is the default 100", 0, 1, -1, 99, {70, 255, 0, 184, 0, 0, 0}},
        {"floor 0 is the default 100", 0, 0, -1, 99, {70, 255, 0, 184, 0, 0, 0}},
        {"negative floor is the default 100", 0, -5, -1, 99, {70, 255, 0, 184, 0, 0, 0}},
        {"floor 10", 0, 10, -1, 99, {0, 255, 0, 70, 0, 0, 0}},
        {"not a number is white", nan_value, 100, -1, 99, {0, 255, 0, 184, 0, 0, 0}},
        {"infinity is white", -inf_value, 100, -1, 99, {0, 255, 0, 184, 0, 0, 0}},
        {"beyond 1e10 counts as 0", -2e10f, 100, -1, 99, {70, 255, 0, 184, 0, 0, 0}},
        {"below the scale is white", -50, 100, -1, 99, {0, 255, 0, 184, 0, 0, 0}},
        {"span 0 is white", 0, 100, 0, 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        close_tsd(rec);
        open({{0, 9, -1, 99, c.channel_4, 0}});
        sp.stimulus.channel_low = c.low;
        sp.stimulus.channel_high = c.high;
        fpar[fp::floor] = c.floor;
        EXPECT_EQ(column(0.0), c.levels) << c.what;
        sp.cochlear = cochlear_state_t{};
    }
}

TEST_F(Cochlear, RecordsAreMappedOnlyWhenTheStepChanges)
{
    open({{0, 1, 2, 4, 8, 0}, {0, 8, 4, 2, 1, 0}, {0, 8, 8, 8, 8, 0}});
    const std::vector<int> step0{255, 255, 230, 195, 0, 0, 0};
    EXPECT_EQ(column(0.0002), step0);
    EXPECT_EQ(sp.cochlear.cached_step, 0);
    // A column on the same step keeps the levels: whitening them, as a new
    // panel does, leaves the first columns of that panel white.
    std::memset(sp.spectrograph.grey_column, 0, sizeof sp.spectrograph.grey_column);
    EXPECT_EQ(column(0.0009), std::vector<int>(7, 0));
    EXPECT_EQ(column(0.0011), (std::vector<int>{195, 230, 255, 255, 0, 0, 0}));
    EXPECT_EQ(sp.cochlear.cached_step, 1);
    EXPECT_EQ(column(0.0), step0) << "back to step 0";
    // Past the last step: white, and the cached step stays.
    EXPECT_EQ(column(0.0031), std::vector<int>(7, 0));
    EXPECT_EQ(sp.cochlear.cached_step, 0);
    sp.setup.t_start = 0.002f;  // a later page: x counts from its start
    EXPECT_EQ(column(0.0005), (std::vector<int>{255, 255, 255, 255, 0, 0, 0}));
}

TEST_F(Cochlear, StimulusTraceJoinsItsValues)
{
    const float stimulus_values[] = {0.5f, -0.5f, 1.0f, nan_value, 2e30f, 1e-40f};
    std::vector<std::vector<float>> records;
    for (float v : stimulus_values)
        records.push_back({v, 1, 2, 0});
    open(records);
    // Unusable values count as 0 in the scan: -0.5 .. 1 over 50 rows.
    EXPECT_FLOAT_EQ(sp.stimulus.trace_low, -0.5f);
    EXPECT_FLOAT_EQ(sp.stimulus.trace_range, 1.5f);
    for (int c = 0; c < 6; ++c) {
        cochlear_column(ps, c * 0.001 + 0.0005);
        stimulus_trace_column(ps, c);
        plot_advance(pg, 1);
        if (c == 3) {
            EXPECT_FLOAT_EQ(rec.tsd.first_value, 1.0f) << "the trace holds its last finite value";
        }
    }
    EXPECT_FLOAT_EQ(rec.tsd.first_value, 0.0f);
    plot_end_page(pg);
    std::vector<rect> drawn = rects;
    std::sort(drawn.begin(), drawn.end(), [](const rect& a, const rect& b) { return a.x < b.x; });
    EXPECT_EQ(drawn, (std::vector<rect>{
                         {10, 100, 1, 34},  // from row 0 up to 0.5 (row 33)
                         {11, 100, 1, 34},  // down to -0.5 (row 0)
                         {12, 100, 1, 51},  // up to 1 (row 50)
                         {13, 150, 1, 1},   // not a number: held at 1
                         {14, 116, 1, 35},  // beyond 1e30: 0 (row 16)
                         {15, 116, 1, 1},   // subnormal: 0
                     }));
}

TEST_F(Cochlear, WithoutTheSpectrogramRecordsAreStillRead)
{
    open({{0.25f, 1, 2, 0}, {-0.5f, 1, 2, 0}});
    bpar[bp::prspec] = 0;
    column(0.0015);
    plot_end_page(pg);
    EXPECT_TRUE(strips.empty());
    EXPECT_EQ(sp.cochlear.cached_step, 1);
    EXPECT_FLOAT_EQ(rec.tsd.first_value, -0.5f) << "the stimulus trace reads it";
}

TEST_F(Cochlear, TimeStepsOfNoDurationAreWhite)
{
    open({{0, 1, 2, 0}});
    rec.tsd.step_seconds = 0;  // 0 / 0 and x / 0
    EXPECT_EQ(column(0.0), std::vector<int>(5, 0));
    EXPECT_EQ(column(0.001), std::vector<int>(5, 0));
    rec.tsd.step_seconds = -0.001f;
    EXPECT_EQ(column(0.0005), std::vector<int>(5, 0));
}

}  // namespace
