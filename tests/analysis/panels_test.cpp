// The waveform and energy bars, as the device receives them.
#include <algorithm>

#include "panel_fixture.h"

namespace {

using analysis_test::PanelFixture;
using analysis_test::rect;
using analysis_test::rects;

class PanelTest : public PanelFixture {
  protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        open_plot(100, 100);
        sp.setup.panel_left = 10;
        sp.setup.wave_bottom = 600;
        sp.setup.wave_height = 100;
        sp.setup.energy_bottom = 500;
        sp.setup.energy_height = 25;
        sp.setup.column_seconds = 0.001f;
        sp.wave.wave_low = 0;
        sp.wave.wave_high = 1000;
        sp.wave.wave_range = 1000;
        sp.wave.last_wave_value = 0;
        sp.wave.sample_bits = 16;
    }
    void frame(const std::vector<int>& s) { std::copy(s.begin(), s.end(), sp.kernel.frame_buffer.get()); }
    // The bars drawn, in column order.
    std::vector<rect> drawn()
    {
        plot_end_page(pg);
        std::vector<rect> r = rects;
        std::sort(r.begin(), r.end(), [](const rect& a, const rect& b) { return a.x < b.x; });
        return r;
    }
};

TEST_F(PanelTest, WaveformBarsCoverTheMiddleOfTheFrame)
{
    // W = 8, step 4: samples 2 .. 5 of each frame; each bar starts from
    // the last sample of the one before.
    frame({900, 900, 200, 300, 400, 500, 900, 900});
    waveform_column(ps, 0, 8, 4);
    frame({900, 900, 450, 300, 350, 100, 900, 900});
    waveform_column(ps, 1, 8, 4);
    frame({900, 900, 900, 900, 900, 900, 900, 900});
    waveform_column(ps, 2, 8, 0);  // no samples: a 1-dot bar at the last value
    frame({100, 200, 300, 400, 500, 600, 700, 800});
    waveform_column(ps, 3, 8, 20);  // a step past the frame takes all of it
    EXPECT_EQ(drawn(), (std::vector<rect>{
                           {10, 600, 1, 51},  // 0 .. 500 (from the starting value 0)
                           {11, 610, 1, 41},  // 100 .. 500
                           {12, 610, 1, 1},   // at 100
                           {13, 610, 1, 71},  // 100 .. 800
                       }));
    EXPECT_EQ(sp.wave.last_wave_value, 800.0f);
}

TEST_F(PanelTest, InvertedWaveform)
{
    bpar[bp::invwav] = 1;
    for (int c = 0; c < 3; ++c) {  // a rising ramp
        frame({0, 100 + 200 * c, 200 + 200 * c, 0});
        waveform_column(ps, c, 4, 2);
    }
    // Bars measured down from the top: a falling trace.
    EXPECT_EQ(drawn(), (std::vector<rect>{{10, 680, 1, 21}, {11, 660, 1, 21}, {12, 640, 1, 21}}));
}

TEST_F(PanelTest, EnergyBarsFallDueEveryInterval)
{
    fpar[fp::eeps] = 200;  // every 5 ms: columns 0, 5, 10
    fpar[fp::emin] = -40;
    fpar[fp::emax] = 0;
    std::vector<int> full(16);
    for (int i = 0; i < 16; ++i)
        full[i] = i % 2 ? 32768 : -32768;  // full-scale square: 0 dB
    frame(full);
    for (int c = 0; c < 12; ++c)
        energy_column(ps, c, 16);
    std::vector<rect> r = drawn();
    ASSERT_EQ(r.size(), 12u);
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(r[c].x, 10 + c);
        EXPECT_EQ(r[c].y, 500);
        EXPECT_EQ(r[c].height, c % 5 == 0 ? 26 : 1) << c;
    }
}

TEST_F(PanelTest, EnergyLevels)
{
    struct level_case {
        const char* what;
        float emin, emax;
        int nominal, amplitude;
        int height;
    };
    const level_case cases[] = {
        {"full scale", -40, 0, 0, 32768, 26},
        {"half scale: -6 dB", -40, 0, 0, 16384, 22},
        {"silence", -40, 0, 0, 0, 1},
        {"below emin", -10, 0, 0, 100, 1},
        {"above emax is cut", -40, -20, 0, 32768, 26},
        {"from the nominal zero", -40, 0, 128, 0, 1},
        {"equal limits: baseline", -20, -20, 0, 32768, 1},
    };
    for (const level_case& c : cases) {
        rects.clear();
        fpar[fp::emin] = c.emin;
        fpar[fp::emax] = c.emax;
        rec.dc_nominal = c.nominal;
        std::vector<int> s(16);
        for (int i = 0; i < 16; ++i)
            s[i] = c.nominal + (i % 2 ? c.amplitude : -c.amplitude);
        frame(s);
        energy_column(ps, 0, 16);
        std::vector<rect> r = drawn();
        ASSERT_EQ(r.size(), 1u) << c.what;
        EXPECT_EQ(r[0].height, c.height) << c.what;
    }
}

TEST_F(PanelTest, EveryColumnWhenColumnsAreLongerThanTheInterval)
{
    fpar[fp::eeps] = 200;
    sp.setup.column_seconds = 0.01f;
    frame(std::vector<int>(16, 32767));
    for (int c = 0; c < 4; ++c)
        energy_column(ps, c, 16);
    for (const rect& r : drawn())
        EXPECT_GT(r.height, 1) << r.x;
}

}  // namespace
