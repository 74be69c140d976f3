// The spectral numbers of a recording, computed by the analysis alone over
// plain layout numbers with no page, against what a whole plot job's
// spectral state held after drawing its panel: the set-up's widths, step and
// geometry, every frame's spectrum (through the largest bin power), the last
// frame's spectrum and its grey levels through the device's tone curve.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../engine/engine_test_support.h"
#include "analysis.h"
#include "convert.h"
#include "engine.h"
#include "recording.h"

namespace {

constexpr int rate = 16000;

struct device_case {
    const char* device;
    tone_curve_coefficients tone;  // as the device's initialisation sets it
};

// The frames of one panel as the sweep moves them: a spectrum and its grey
// levels every frame_step columns, the frame moved on by each column's time.
void sweep_frames(spectral_state& sp)
{
    const setup_results_t& setup = sp.setup;
    const int w = sp.kernel.window_width;
    const float fs = sp.rec->sample_rate;
    const int frame_step = setup.frame_step > 0 ? setup.frame_step : 1;
    prime_frame(sp, w);
    double acc = 0.0, used = 0.0;
    for (int c = 0; c < setup.column_count; ++c) {
        if (c % frame_step == 0) {
            frame_spectrum(sp);
            map_to_grey(sp);
        }
        acc += setup.column_seconds;
        const int step = trunc_to_int((acc - used) * fs + 0.5);
        advance_frame(sp, step, w);
        used += step * static_cast<double>(setup.sample_seconds);
    }
}

class SpectralNumbers : public EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        write_wav("a.wav", sweep_signal(1.0, rate, [](double t) { return 300.0 + 3000.0 * t; }), rate);
    }
};

TEST_F(SpectralNumbers, TheAnalysisAloneComputesWhatThePageDrawsFrom)
{
    const device_case cases[] = {
        {"-Pps", {}},
        {"-Plj", {0.732f, 0.178f, 0.09f}},
        {"-Plj3", {0.739f, -0.973f, 1.233f}},
    };
    for (const device_case& c : cases) {
        SCOPED_TRACE(c.device);
        const EngineRun job = run_words({c.device, "-q", "-o", "page.out", "a.wav"});
        ASSERT_EQ(job.status, 0) << job.messages;
        const spectral_state& drawn = eng.sp;

        // The page's layout as plain numbers; the state has no page.
        const page_layout layout{.dx = eng.pg.begin_xdpi,
                                 .dy = eng.pg.begin_ydpi,
                                 .xdots = eng.pg.device.xdots,
                                 .ydots = eng.pg.device.ydots,
                                 .xdpi = eng.pg.device.xdpi,
                                 .ydpi = eng.pg.device.ydpi,
                                 .tone = c.tone};
        run_state run;
        run.settings.debug_level = 0;
        run.settings.quiet = true;
        run.params = eng.run.params;
        recording rec{run};
        rec.path = "a.wav";
        guess_file_type(run, "a.wav", 1, rec.kind);
        ASSERT_TRUE(open_sdf(rec));
        spectral_state sp{run, rec};
        ASSERT_FALSE(analysis_setup(sp, layout).has_value());
        scan_waveform(sp);

        const setup_results_t& a = sp.setup;
        const setup_results_t& b = drawn.setup;
        EXPECT_EQ(sp.kernel.window_width, drawn.kernel.window_width);
        EXPECT_EQ(sp.kernel.fft_width, drawn.kernel.fft_width);
        EXPECT_EQ(sp.kernel.bin_count, drawn.kernel.bin_count);
        EXPECT_EQ(sp.kernel.window_factor, drawn.kernel.window_factor);
        EXPECT_EQ(a.frame_step, b.frame_step);
        EXPECT_EQ(a.column_count, b.column_count);
        EXPECT_EQ(a.column_seconds, b.column_seconds);
        EXPECT_EQ(a.first_bin, b.first_bin);
        EXPECT_EQ(a.shown_bins, b.shown_bins);
        EXPECT_EQ(a.panel_left, b.panel_left);
        EXPECT_EQ(a.spec_bottom, b.spec_bottom);
        EXPECT_EQ(a.spec_height, b.spec_height);
        EXPECT_EQ(sp.wave.agc_reference, drawn.wave.agc_reference);

        sweep_frames(sp);
        EXPECT_GT(drawn.kernel.max_bin_power, 0.0);
        EXPECT_EQ(sp.kernel.max_bin_power, drawn.kernel.max_bin_power) << "every frame's spectrum";
        EXPECT_EQ(sp.spectrograph.sample_position, drawn.spectrograph.sample_position);
        const int bins = sp.kernel.bin_count;
        EXPECT_EQ(std::vector<float>(sp.kernel.spectrum_buffer.get(), sp.kernel.spectrum_buffer.get() + bins),
                  std::vector<float>(drawn.kernel.spectrum_buffer.get(),
                                     drawn.kernel.spectrum_buffer.get() + bins));
        const int shown = shown_bin_count(sp) + 1;
        const std::vector<unsigned char> grey(sp.spectrograph.grey_column,
                                              sp.spectrograph.grey_column + shown);
        EXPECT_EQ(grey, std::vector<unsigned char>(drawn.spectrograph.grey_column,
                                                   drawn.spectrograph.grey_column + shown));
        int inked = 0;
        for (unsigned char g : grey)
            inked += g > 0;
        EXPECT_GT(inked, 0) << "the last frame has levels to compare";
        close_sdf(rec);
    }
}

}  // namespace
