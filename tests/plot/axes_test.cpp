// Axes, ticks and grid dots registered for a panel, read back from a
// recording device as rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "analysis.h"
#include "panels.h"
#include "plot_fixture.h"

namespace {

struct rect {
    int x, y, w, h;
    bool operator==(const rect&) const = default;
};

// The rectangles the device received, in order.
std::vector<rect> rects(page_state& pg)
{
    std::vector<rect> out;
    for (const std::string& line : device_log(pg)) {
        rect r{};
        if (std::sscanf(line.c_str(), "rect %d %d %d %d", &r.x, &r.y, &r.w, &r.h) == 4)
            out.push_back(r);
    }
    return out;
}

bool has(const std::vector<rect>& all, const rect& r)
{
    for (const rect& a : all)
        if (a == r)
            return true;
    return false;
}

class Axes : public testing::Test {
  protected:
    void SetUp() override
    {
        reset_parameters(run.params);
        open_recording_device(pg);
        // The default page at 300 dpi over 3 s.
        sp.setup = setup_results_t{};
        sp.setup.dx = sp.setup.dy = 300;
        sp.setup.panel_offset = sp.setup.panel_left = 375;
        sp.setup.column_count = 2550;
        sp.setup.spec_bottom = 300, sp.setup.spec_height = 1350;
        sp.setup.energy_bottom = 1725, sp.setup.energy_height = 75;
        sp.setup.wave_bottom = 1875, sp.setup.wave_height = 300;
        sp.setup.tick_x = sp.setup.tick_y = 24;
        sp.setup.tick_x_3q = sp.setup.tick_y_3q = 18;
        sp.setup.tick_x_half = sp.setup.tick_y_half = 12;
        sp.setup.t_start = 0, sp.setup.t_stop = 3;
        sp.setup.print_rate = 8.5f / 3;
        sp.setup.time_decade = 0, sp.setup.time_unit = 0.1;
        sp.setup.column_seconds = 3.0f / 2550;
        sp.setup.grid_spacing = 1000, sp.setup.grid_time_step = 0.0125;
        sp.freq_axis = freq_axis_t{};
        sp.freq_axis.axis_low = 0, sp.freq_axis.axis_high = 8000;
        sp.setup.f_low = 0, sp.setup.f_high = 8000;
        sp.wave.wave_low = -32768, sp.wave.wave_range = 65536;
        rec.dc_nominal = 0;
        sp.time_step_file = false;
    }
    // Registers the fixed marks, ends the page and returns what was drawn.
    std::vector<rect> draw()
    {
        draw_axes(ps, 1);
        plot_end_page(pg);
        return rects(pg);
    }
    run_state run;
    recording rec{run};
    page_state pg{run};
    spectral_state sp{run, rec};
    panel_state ps{sp, pg};
    std::int8_t* bpar = run.params.bpar;
    float* fpar = run.params.fpar;
    captured_streams streams{pg};
};

TEST_F(Axes, LineWidthFollowsAxlnwd)
{
    // 0.01 in at 300 dpi less one dot is two dots more: 3-dot lines; below a
    // dot, 1-dot lines.
    const struct {
        float width;
        int dots;
    } cases[] = {{0.01f, 3}, {0.001f, 1}, {0.02f, 6}};
    for (const auto& c : cases) {
        SetUp();
        fpar[fp::axlnwd] = c.width;
        const std::vector<rect> r = draw();
        // The spectrogram's left edge: (X0 - L/2, Y0 - L/2, L, H + L).
        EXPECT_TRUE(has(r, {375 - c.dots / 2, 300 - c.dots / 2, c.dots, 1350 + c.dots})) << c.width;
    }
}

TEST_F(Axes, FrequencyTicksEveryTwoHundredHertzMajorEveryThousand)
{
    const std::vector<rect> r = draw();
    // R = 8000 over 4.5 in: e = 17, k = 2, ticks every 200 Hz.
    for (int hz = 0; hz <= 8000; hz += 200) {
        const int d = static_cast<int>(hz * 1350.0 / 8000 + 0.5);
        const int length = hz % 1000 == 0 ? 24 : 12;
        EXPECT_TRUE(has(r, {375 - length, 300 + d - 1, length, 3})) << hz << " Hz left";
        EXPECT_TRUE(has(r, {375 + 2550 - 1, 300 + d - 1, length, 3})) << hz << " Hz right";
    }
}

TEST_F(Axes, EnergyScaleInTenDecibelSteps)
{
    fpar[fp::emax] = 0, fpar[fp::emin] = -50;
    const std::vector<rect> r = draw();
    // Six ticks, 0 .. 50 dB below emax, long at 0, 20 and 40.
    for (int l = 0; l <= 5; ++l) {
        const int m = static_cast<int>(75 - 10.0 * l * 75 / 50 + 0.5);
        const int length = l % 2 == 0 ? 24 : 18;
        EXPECT_TRUE(has(r, {375 - length, 1725 + m - 1, length, 3})) << l;
    }
    EXPECT_FALSE(has(r, {375 - 18, 1725 + static_cast<int>(75 - 60.0 * 75 / 50 + 0.5) - 1, 18, 3}));
}

TEST_F(Axes, ZeroFrequencyRangeDrawsNoFrequencyScaleOrGrid)
{
    sp.freq_axis.axis_high = sp.freq_axis.axis_low = 500;
    const std::vector<rect> r = draw();
    EXPECT_FALSE(has(r, {374, 299, 3, 1353})) << "no left edge of the spectrogram";
    device_log(pg).clear();
    grid_dots(ps, 0);
    plot_end_page(pg);
    EXPECT_TRUE(rects(pg).empty());
}

TEST_F(Axes, NarrowLeftMarginGetsNoAxesAtAll)
{
    sp.setup.panel_offset = 20;  // less than a major tick
    draw_axes(ps, 1);
    EXPECT_EQ(plot_column(pg), 375) << "the sweep still reaches the panel";
    plot_end_page(pg);
    for (const std::string& line : device_log(pg))
        EXPECT_TRUE(line.rfind("rect", 0) != 0 && line.rfind("polyline", 0) != 0) << line;
}

TEST_F(Axes, TimeTicksMinorMediumAndMajor)
{
    // 2.833 in/s with u = 0.1 s: v = 3.5 units per inch, so the tick step is
    // 0.01 s and the multiplier 5.
    draw_axes(ps, 1);
    device_log(pg).clear();
    reset_axis_state(ps);
    for (int c = 0; c <= 400; ++c) {
        time_ticks(ps, c);
        plot_advance(pg, 1);
    }
    plot_end_page(pg);
    // mt = 5: ticks every 0.05 s, medium and major alternating.
    std::vector<rect> r = rects(pg);
    double tick_time = 0;
    for (int k = 1; k * 0.05 * 850 <= 400; ++k) {
        tick_time += 5 * (0.1 * 0.1);
        const int column = static_cast<int>(tick_time / static_cast<double>(sp.setup.column_seconds) + 0.5);
        const int length = k % 2 == 0 ? 24 : 18;
        EXPECT_TRUE(has(r, {375 - 1 + column, 300 - length, 3, length})) << k;
        EXPECT_TRUE(has(r, {375 - 1 + column, 300 + 1350, 3, length})) << k;
    }
}

// The time numbers as the device received them: the columns that the ink of
// each stands on, from the strokes in the number row, taken apart where the
// ink leaves a gap wider than gap dots.
struct ink_span {
    int left, right;
};
std::vector<ink_span> number_spans(page_state& pg, int row_bottom, int row_top, int gap)
{
    std::vector<ink_span> strokes;
    for (const std::string& line : device_log(pg)) {
        if (line.rfind("polyline ", 0) != 0)
            continue;
        const char* p = line.c_str() + 9;
        const int n = std::atoi(p);
        int left = 1 << 30, right = -(1 << 30), low = left, high = right;
        for (int i = 0; i < n; ++i) {
            p = std::strchr(p + 1, ' ');
            int x = 0, y = 0;
            std::sscanf(p, " %d,%d", &x, &y);
            left = std::min(left, x), right = std::max(right, x);
            low = std::min(low, y), high = std::max(high, y);
        }
        if (low >= row_bottom && high <= row_top)
            strokes.push_back({left, right});
    }
    std::sort(strokes.begin(), strokes.end(),
              [](const ink_span& a, const ink_span& b) { return a.left < b.left; });
    std::vector<ink_span> spans;
    for (const ink_span& s : strokes) {
        if (!spans.empty() && s.left - spans.back().right <= gap)
            spans.back().right = std::max(spans.back().right, s.right);
        else
            spans.push_back(s);
    }
    return spans;
}

// The time ticks drawn, below and above the panel.
std::vector<rect> time_ticks_drawn(page_state& pg)
{
    std::vector<rect> ticks;
    for (const rect& r : rects(pg))
        if (r.w == 3 && r.x > 375 && r.h <= 24 && (r.y + r.h == 300 || r.y == 1650))
            ticks.push_back(r);
    // The sweep hands objects over in the order of their overlay slots.
    std::sort(ticks.begin(), ticks.end(),
              [](const rect& a, const rect& b) { return std::tie(a.x, a.y, a.h) < std::tie(b.x, b.y, b.h); });
    return ticks;
}

// Sweeps the page's columns with its ticks and numbers.
void sweep_time_axis(panel_state& ps, int columns)
{
    for (int c = 0; c <= columns; ++c) {
        time_ticks(ps, c);
        plot_advance(*ps.pg, 1);
    }
    plot_end_page(*ps.pg);
}

TEST_F(Axes, TimeNumbersThatWouldRunTogetherAreLeftOut)
{
    // The numbers hang from their row, ticsiz and half a number below the
    // panel; the axis title lies a number lower.
    const double row = 300 * (fpar[fp::yllc] - (0.5 * fpar[fp::annsiz] + fpar[fp::ticsiz]));
    const int bottom = static_cast<int>(row - 1.5 * 300 * fpar[fp::annsiz]);
    const int top = static_cast<int>(row + 0.5 * 300 * fpar[fp::annsiz]);
    // The strokes of one number come closer than this; numbers kept a space
    // apart (20 font units) leave more between their ink.
    const int gap = static_cast<int>(16.0 / 21 * fpar[fp::annsiz] * 300);
    struct page_case {
        double seconds;
        std::size_t numbers;
    };
    // 3 s: a number every 0.2 s, all of them; 33 s: one every second would
    // run together, and every other one stays.
    const page_case pages[] = {{3, 16}, {33, 17}};
    for (const page_case& c : pages) {
        SCOPED_TRACE(c.seconds);
        device_log(pg).clear();
        sp.setup.t_stop = static_cast<float>(c.seconds);
        sp.setup.print_rate = static_cast<float>(8.5 / c.seconds);
        sp.setup.column_seconds = static_cast<float>(c.seconds / 2550);
        draw_axes(ps, 1);
        reset_axis_state(ps);
        sweep_time_axis(ps, 2550);
        const std::vector<ink_span> spans = number_spans(pg, bottom, top, gap);
        EXPECT_EQ(spans.size(), c.numbers);
        // The ticks all stay: the same as on the page without numbers.
        const std::vector<rect> with_numbers = time_ticks_drawn(pg);
        device_log(pg).clear();
        bpar[bp::tannot] = 0;
        draw_axes(ps, 1);
        reset_axis_state(ps);
        sweep_time_axis(ps, 2550);
        bpar[bp::tannot] = 1;
        const std::vector<rect> ticks = time_ticks_drawn(pg);
        EXPECT_GT(ticks.size(), static_cast<std::size_t>(10 * c.seconds));
        EXPECT_EQ(with_numbers, ticks);
    }
}

}  // namespace
