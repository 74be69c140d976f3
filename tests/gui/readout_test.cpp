// The read-out texts: number formats, the record under the pointer, the
// frequency scales, levels and sample values from a real recording.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <string>

#include "analysis.h"
#include "engine.h"
#include "engine_test_support.h"
#include "plot.h"
#include "readout.h"
#include "recording.h"
#include "sdf.h"

namespace {

struct format_case {
    double value;
    const char* text;
};

TEST(ReadoutFormat, TimesTakeTheFirstMatchingRow)
{
    const format_case cases[] = {
        {0.0125, "12.5 ms"}, {0.25, " 250 ms"}, {2.5, "2.50 s"},          {5e-6, "5.00 us"},
        {5e-5, "50.0 us"},   {5e-4, " 500 us"}, {0.005, "5.00 ms"},       {50.0, "50.0 s"},
        {500.0, " 500 s"},   {2e6, "INF"},      {-1.0, "-1000000.00 us"},
    };
    for (const format_case& c : cases)
        EXPECT_EQ(format_time(c.value), c.text) << c.value;
}

TEST(ReadoutFormat, FrequenciesTakeTheFirstMatchingRow)
{
    const format_case cases[] = {
        {150.0, " 150 Hz"},     {4000.0, "4.00 kHz"}, {20000.0, "20.0 kHz"},
        {200000.0, " 200 kHz"}, {2e6, "2.00 MHz"},    {2e12, "INF"},
        {50.0, "50.0 Hz"},      {5.0, "5.00 Hz"},     {1000.0, "1000 Hz"},
    };
    for (const format_case& c : cases)
        EXPECT_EQ(format_frequency(c.value), c.text) << c.value;
}

TEST(ReadoutStatus, PadsTo70AndShortensFromTheLeft)
{
    EXPECT_EQ(status_line(" t = 2.50 s "), " t = 2.50 s " + std::string(58, ' '));
    const std::string long_text(100, 'x');
    const std::string fitted = status_line("head" + long_text);
    EXPECT_EQ(fitted.size(), 79u);
    EXPECT_EQ(fitted.substr(0, 3), "...");

    const std::string path = "/a/very/long/folder/name/that/goes/on/and/on/for/ever/and/ever/recording.wav";
    const std::string played = playback_text("/root" + path);
    EXPECT_EQ(played.size(), 79u);
    EXPECT_EQ(played.substr(0, 9), "sdf = ...");
    EXPECT_EQ(played.substr(played.size() - 15), "/recording.wav ");
    EXPECT_EQ(playback_text("s.wav"), "sdf = s.wav ");
}

// A linear 0 .. 8000 Hz spectrogram of 256 dots over 0.0125 .. 2.5 s at
// columns 100 .. 500, its waveform panel below.
plot_record linear_record(const std::string& file)
{
    plot_record r;
    r.sdf_name = file;
    r.spec_left = 100;
    r.spec_right = 500;
    r.spec_bottom = 200;
    r.spec_top = 456;
    r.wave_bottom = 100;
    r.wave_top = 180;
    r.t_start = 0.0125f;
    r.t_stop = 2.5f;
    r.f_low = 0;
    r.f_high = 8000;
    r.fft_size = 256;
    r.window_samples = 256;
    r.sample_rate = 8000;
    r.peak_power = 1;
    return r;
}

// Read-outs of their own on a screen of 80 dots per inch, with no records.
class Readout : public testing::Test {
  protected:
    void SetUp() override
    {
        unsetenv("MIRANO");
        ro.xdpi = 80;
        ro.ydpi = 80;
    }
    void TearDown() override { close_readout_file(ro); }
    // A 3-second 1000 Hz tone at 8000 samples per second.
    std::string tone_file()
    {
        const std::string path = dir.path() + "/tone.wav";
        write_wav(path, sweep_signal(3.0, 8000, [](double) { return 1000.0; }), 8000);
        return path;
    }

    ScratchDir dir;
    readout_state ro;
};

TEST_F(Readout, NothingBeforeTheFirstPlot)
{
    ro.xdpi = ro.ydpi = 0;
    ro.records.push_back(linear_record("none.wav"));
    EXPECT_FALSE(readout_ready(ro));
    EXPECT_EQ(readout_text(ro, 300, 300), "");
}

TEST_F(Readout, OutsideEveryPlotGivesInches)
{
    ro.records.push_back(linear_record("none.wav"));
    EXPECT_EQ(readout_text(ro, 80, 40), " (x,y) = (1.00 in, 0.50 in)");
    EXPECT_EQ(readout_text(ro, 501, 300), " (x,y) = (6.26 in, 3.75 in)");
}

TEST_F(Readout, EdgesOfTheTimeAxisReadItsEnds)
{
    ro.records.push_back(linear_record("none.wav"));
    EXPECT_EQ(readout_text(ro, 100, 50), " t = 12.5 ms ");
    EXPECT_EQ(readout_text(ro, 500, 50), " t = 2.50 s ");
}

TEST_F(Readout, LinearScaleAndAFileThatCannotBeOpened)
{
    ro.records.push_back(linear_record("missing.wav"));
    EXPECT_EQ(readout_text(ro, 100, 328), " (t,f,v) = (12.5 ms, 4.00 kHz, -999.0 dB) ");
    // 150 Hz is 4.8 dots above the bottom; the format pads it with a blank.
    ro.records[0].f_high = 150.0f * 256 / 5;
    EXPECT_EQ(readout_text(ro, 100, 205), " (t,f,v) = (12.5 ms,  150 Hz, -999.0 dB) ");
    EXPECT_EQ(readout_text(ro, 100, 150), " (t,v) = (12.5 ms, 0) ");
}

TEST_F(Readout, OctaveAndPlaceScales)
{
    plot_record octave = linear_record("missing.wav");
    octave.axis_kind = axis_octave;
    octave.f_low = 100;
    octave.f_high = 6400;
    octave.octave_span = std::log(64.0f);
    ro.records.push_back(octave);
    // Half way up six octaves above 100 Hz: 800 Hz.
    EXPECT_EQ(readout_text(ro, 100, 328), " (t,f,v) = (12.5 ms,  800 Hz, -999.0 dB) ");

    plot_record place = octave;
    place.axis_kind = axis_place;
    place.map_a = 165.4f;
    place.map_b = 0.06f;
    place.map_c = 1.0f;
    ro.records[0] = place;
    const double p0 = std::log10(100 / 165.4 + 1) / 0.06, p1 = std::log10(6400 / 165.4 + 1) / 0.06;
    const double f = 165.4 * (std::pow(10.0, 0.06 * (p0 + p1) / 2) - 1);
    EXPECT_EQ(readout_text(ro, 100, 328), " (t,f,v) = (12.5 ms, " + format_frequency(f) + ", -999.0 dB) ");
}

TEST_F(Readout, TheFirstMatchingRecordIsTaken)
{
    plot_record first = linear_record("first.wav");
    first.spec_bottom = 500;
    first.spec_top = 600;
    first.wave_bottom = first.wave_top = 0;
    plot_record empty = linear_record("empty.wav");
    empty.spec_right = empty.spec_left;  // no time range: skipped
    ro.records = {empty, first, linear_record("second.wav")};
    // On the second plot's spectrogram, but the first plot spans the column.
    EXPECT_EQ(readout_text(ro, 100, 300), " t = 12.5 ms ");
    EXPECT_EQ(record_at(ro, 100)->sdf_name, "first.wav");
    EXPECT_EQ(record_at(ro, 99), nullptr);
}

TEST_F(Readout, LevelAtThePeakReadsZeroDecibels)
{
    const std::string file = tone_file();
    ASSERT_FALSE(allocate_analysis_buffers(ro.sp).has_value());
    build_window_table(ro.sp, 1, 256);
    plot_record r = linear_record(file);
    r.t_start = 0.0f;
    r.t_stop = 4.0f;
    ro.records.push_back(r);
    // 1000 Hz lies on bin 32 of 256 at 8000 samples per second: 32 dots up;
    // 1.0 s is column 200.
    const double peak = level_at(ro, file, 1.0, 1000.0, 8000, 256, 256);
    EXPECT_GT(peak, 1e6);
    ro.records[0].peak_power = static_cast<float>(peak);
    ASSERT_EQ(static_cast<double>(ro.records[0].peak_power), peak);
    EXPECT_EQ(readout_text(ro, 200, 232), " (t,f,v) = (1.00 s, 1000 Hz, 0.0 dB) ");
    // Far from the tone the level is well below the peak.
    EXPECT_LT(level_at(ro, file, 1.0, 3000.0, 8000, 256, 256), peak * 1e-3);
}

TEST_F(Readout, SampleValuesComeFromTheRecording)
{
    const std::string file = tone_file();
    ro.records.push_back(linear_record(file));
    const int expected[] = {0, 11314, 16000};  // 1000 Hz at 8 kHz: a sample every 45 degrees
    // The file read through a recording apart from the read-outs'.
    run_state run;
    recording rec{run};
    rec.path = file;
    guess_file_type(run, file.c_str(), 1, rec.kind);
    ASSERT_TRUE(open_sdf(rec).opened);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(read_sample(rec, 8000 + i), expected[i], 1);
    const int at_one_second = read_sample(rec, 8000);
    const int one_after = read_sample(rec, 8001);
    close_sdf(rec);
    EXPECT_EQ(value_at(ro, file, 1.0, 8000), at_one_second);
    EXPECT_EQ(ro.file, file);
    EXPECT_EQ(value_at(ro, file, 1.0 + 0.6 / 8000, 8000), one_after);
    // The read-outs' file is opened once and kept; closing forgets it.
    close_readout_file(ro);
    EXPECT_EQ(ro.file, "");
    EXPECT_EQ(value_at(ro, "", 1.0, 8000), 0);
}

}  // namespace
