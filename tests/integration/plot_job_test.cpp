// Plot jobs run in-process: pages, panels sharing a page, plot records, the
// date stamp, the frequency axis state and the messages of the spectrograph.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../text_count.h"
#include "../engine/engine_test_support.h"
#include "../plot/plot_fixture.h"
#include "analysis.h"
#include "engine.h"
#include "recording.h"

namespace {

constexpr int rate = 16000;

class PlotJob : public EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        write_wav("a.wav", sweep_signal(1.0, rate, [](double) { return 1000.0; }), rate);
        write_wav("long.wav", sweep_signal(2.5, rate, [](double) { return 1500.0; }), rate);
    }
    // Runs the words with EPS output to page.eps and returns the file's text.
    std::string run_eps(std::vector<std::string> words)
    {
        words.insert(words.begin(), {"-Pps", "-o", "page.eps"});
        last = run_words(words);
        return read_file("page.eps");
    }
    EngineRun last{};
    const std::vector<plot_record>& plot_records = eng.plot_records;
    const freq_axis_t& freq_axis = eng.sp.freq_axis;
    const setup_results_t& setup = eng.sp.setup;
    const float* freq_positions = eng.sp.freq_positions;
    const interpreter_state_t& interp = eng.interp;
};

TEST_F(PlotJob, SummaryLines)
{
    run_eps({"a.wav"});
    const char* expected = "FFT speech spectrograph           speech filename: a.wav \n"
                           "sampling rate =       16.000 kHz        ADC = 16 bits (signed)\n"
                           "print rate    =        8.500 in/sec\n"
                           "file length   =    16000 samples =    1.000 sec\n"
                           "window width  =      120 samples =    7.500 msec\n"
                           "FFT width     =      256 samples =   16.000 msec\n"
                           "frequency range from 0 to 8000 Hz\n";
    EXPECT_NE(last.messages.find(expected), std::string::npos) << last.messages;
    run_eps({"-q", "a.wav"});
    EXPECT_EQ(last.messages.find("FFT speech spectrograph"), std::string::npos);
}

TEST_F(PlotJob, PagesOfAPagedRange)
{
    // 2.5 s at one second a page: three pages, the last half as wide.
    const std::string eps = run_eps({"tpage=1", "long.wav"});
    EXPECT_EQ(count_of(eps, "showpage"), 3);
    EXPECT_TRUE(plot_records.empty()) << "a later page discards the records";
    // One image strip every 5 columns: 2550 columns on a full page, 1275 on
    // the last.
    std::vector<int> strips;
    std::size_t from = 0;
    for (std::size_t end = eps.find("showpage", from); end != std::string::npos;
         from = end + 1, end = eps.find("showpage", from))
        strips.push_back(count_of(eps.substr(from, end - from), "] GS\n"));
    EXPECT_EQ(strips, (std::vector<int>{510, 510, 255}));
    grey_image last_page;
    EXPECT_TRUE(render_eps_page(eps, 3, last_page));
}

TEST_F(PlotJob, PanelsShareAPageWithoutNewpage)
{
    dir.write("two.mrp", "newpage=0\nxlen=4\nfile a.wav\nxllc=6\nfile a.wav\n");
    const std::string eps = run_eps({"two.mrp"});
    EXPECT_EQ(count_of(eps, "showpage"), 1) << "the end of the file ends the page";
    ASSERT_EQ(plot_records.size(), 2u);
    EXPECT_EQ(plot_records[0].spec_left, 375);
    EXPECT_EQ(plot_records[0].spec_right, 375 + 1200);
    EXPECT_EQ(plot_records[1].spec_left, 1800);
    EXPECT_EQ(plot_records[1].sdf_name, "a.wav");
    EXPECT_EQ(plot_records[1].fft_size, 256);
    EXPECT_EQ(plot_records[1].window_samples, 120);
    EXPECT_FLOAT_EQ(plot_records[1].t_stop, 1.0f);
    EXPECT_FLOAT_EQ(plot_records[1].f_high, 8000.0f);
    EXPECT_FLOAT_EQ(plot_records[1].sample_rate, 16000.0f);
    EXPECT_GT(plot_records[1].peak_power, 0.0f);
}

TEST_F(PlotJob, PanelLeftOfThePagePositionIsRefused)
{
    // Every job starts at page position 0, so only a panel left of the page
    // edge starts before it.
    run_eps({"xllc=-1", "a.wav"});
    EXPECT_NE(last.messages.find("ERROR(a.wav): x=0.0 and xllc=-1.0\n"), std::string::npos) << last.messages;
}

TEST_F(PlotJob, WindowOfNoSamplesIsRefused)
{
    run_eps({"bandwidth=1e9", "a.wav"});
    EXPECT_NE(last.messages.find("invalid window width 0\n"), std::string::npos) << last.messages;
}

TEST_F(PlotJob, SpectrogramOffKeepsThePanelsButDrawsNoStrips)
{
    const std::string with = run_eps({"a.wav"});
    const std::string without = run_eps({"prspec=0", "a.wav"});
    EXPECT_GT(count_of(with, "] GS\n"), 100);
    EXPECT_EQ(count_of(without, "] GS\n"), 0);
    EXPECT_GT(count_of(without, " R\n"), 1000) << "frames, ticks, waveform and energy bars remain";
}

TEST_F(PlotJob, DateStampOnTheFirstPanelOfAPage)
{
    // Lower right: the date; lower left: the file name (date=2 only).
    struct box {
        int xa, ya, xb, yb;
    };
    const box right{2850, 10, 3125, 50}, left{25, 10, 300, 50};
    auto ink = [](const grey_image& g, const box& b) { return g.ink(b.ya, b.xa, b.yb, b.xb); };
    const struct {
        const char* setting;
        bool date, name;
    } cases[] = {{"date=0", false, false}, {"date=1", true, false}, {"date=2", true, true}};
    for (const auto& c : cases) {
        grey_image g;
        ASSERT_TRUE(render_eps(run_eps({c.setting, "a.wav"}), g));
        EXPECT_EQ(ink(g, right) > 50, c.date) << c.setting;
        EXPECT_EQ(ink(g, left) > 50, c.name) << c.setting;
    }
}

TEST_F(PlotJob, FrequencyAxisState)
{
    const struct {
        std::vector<std::string> words;
        int kind, label_code;
        float low, high;
    } cases[] = {
        {{"a.wav"}, axis_linear, 0, 0.0f, 8000.0f},
        {{"foct=3", "a.wav"}, axis_octave, 0, 0.0f, 3000.0f},
        {{"foct=5", "fmin=250", "a.wav"}, axis_octave, 2, 0.0f, 5000.0f},
        {{"foct=2", "fmin=125", "fmax=500", "a.wav"}, axis_octave, 3, 0.0f, 2000.0f},
        {{"fpma=0.1654", "fpmb=2.1", "fpmc=0.88", "a.wav"}, axis_place, 3, 0.0f, 10000.0f},
        {{"fpma=0.1654", "a.wav"}, axis_linear, 0, 0.0f, 8000.0f},
    };
    for (const auto& c : cases) {
        run_eps(c.words);
        EXPECT_EQ(freq_axis.freq_axis_kind, c.kind) << c.words[0];
        EXPECT_EQ(freq_axis.freq_label_code, c.label_code) << c.words[0];
        EXPECT_FLOAT_EQ(freq_axis.axis_low, c.low) << c.words[0];
        EXPECT_NEAR(freq_axis.axis_high, c.high, 0.01) << c.words[0];
    }
    run_eps({"fpma=0.1654", "fpmb=2.1", "fpmc=0.88", "a.wav"});
    EXPECT_FLOAT_EQ(freq_axis.map_a, 165.4f);
    EXPECT_FLOAT_EQ(freq_axis.map_b, 0.021f);
    EXPECT_FLOAT_EQ(freq_axis.map_c, 0.88f);
}

TEST_F(PlotJob, RecordingThatCannotBeOpenedGetsAnEmptyPage)
{
    dir.write("missing.mrp", "tmax=1\nfile missing.wav\n");
    const std::string eps = run_eps({"missing.mrp"});
    EXPECT_EQ(count_of(eps, "showpage"), 1);
    EXPECT_FLOAT_EQ(plot_records.at(0).sample_rate, 16000.0f) << "twice fmax";
}

// A little-endian time-step data file of 4 channels (5 values a step)
// naming its stimulus recording, with frequency-to-place map a, b, c.
void write_time_step_file(const std::string& path, const char* stimulus, const float map[3], int values = 5)
{
    std::string b(984, '\0');
    auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    auto put_float = [&put32](std::size_t at, float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put32(at, u);
    };
    b.replace(0, 4, std::string("\x00\x64\x73\x74", 4));
    b[4] = static_cast<char>(984 & 0xff), b[5] = static_cast<char>(984 >> 8);
    b[12] = 1;  // format code
    b.replace(16, std::strlen(stimulus), stimulus);
    put_float(96, 0.0001f);  // seconds per model sample
    for (int i = 0; i < 3; ++i)
        put_float(108 + 4 * i, map[i]);
    put32(140, 10);  // samples per step
    put32(148, 50);  // steps
    b[154] = static_cast<char>(values);
    for (int step = 0; step < 50; ++step)
        for (int v = 0; v < values; ++v) {
            b.resize(b.size() + 4);
            put_float(b.size() - 4, static_cast<float>(step + v));
        }
    write_file(path, b);
}

TEST_F(PlotJob, TimeStepDataTakesItsPlaceAxisFromTheFile)
{
    const float map[3] = {2.0f, 0.021f, 0.88f};  // a is clamped to 1
    write_time_step_file("model.tsd", "a.wav", map);
    run_eps({"model.tsd"});
    EXPECT_EQ(interp.word0_type, type_time_step) << last.messages;
    ASSERT_EQ(plot_records.size(), 1u);
    EXPECT_EQ(plot_records[0].axis_kind, axis_place);
    EXPECT_EQ(freq_axis.freq_axis_kind, axis_place);
    EXPECT_EQ(freq_axis.freq_label_code, 3);
    EXPECT_FLOAT_EQ(freq_axis.map_a, 1000.0f);
    EXPECT_FLOAT_EQ(freq_axis.map_b, 0.00021f);
    EXPECT_FLOAT_EQ(freq_axis.map_c, 0.88f);
    EXPECT_FLOAT_EQ(freq_axis.axis_low, 0.0f);
    EXPECT_FLOAT_EQ(freq_axis.axis_high, 10000.0f);
    // Four channels over 10000 place units: channels 0 .. 4 shown.
    EXPECT_EQ(setup.first_bin, 0);
    EXPECT_EQ(setup.shown_bins, 5);
    EXPECT_NEAR(setup.f_low, 120.0f, 0.01);
    EXPECT_FLOAT_EQ(freq_positions[1], 0.2f);
    EXPECT_EQ(interp.sdf_path, "a.wav") << "the stimulus is plotted beside the model";
    EXPECT_EQ(eng.rec.path, "a.wav") << "the stimulus was the recording opened last";
    EXPECT_TRUE(eng.sp.time_step_file) << "the energy panel holds the wnr";
}

TEST_F(PlotJob, TimeStepDataThatCannotBeReadIsAnError)
{
    const float map[3] = {0.1654f, 0.021f, 0.88f};
    write_time_step_file("model.tsd", "nothere.wav", map);
    run_eps({"model.tsd"});
    EXPECT_NE(last.messages.find("ERROR : can't open stimulus file nothere.wav\n"), std::string::npos)
        << last.messages;
    // A header that types the file but holds no values per step.
    write_time_step_file("empty.tsd", "a.wav", map, 0);
    run_eps({"empty.tsd"});
    EXPECT_NE(last.messages.find("ERROR :  can't open empty.tsd\n"), std::string::npos) << last.messages;
    EXPECT_TRUE(plot_records.empty());
}

}  // namespace
