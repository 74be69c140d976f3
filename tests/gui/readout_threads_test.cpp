// The read-outs beside a run: they read the recording of the last run's plot
// with a recording and an analysis of their own, so an engine may plot
// another recording on another thread meanwhile (even the engine they took
// the run from) and every read-out stays what it is with nothing running.
// Built for the ThreadSanitizer run; no Qt here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "engine_test_support.h"
#include "readout.h"
#include "recording.h"
#include "sdf.h"

namespace {

int run(engine& eng, const std::vector<std::string>& words)
{
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    return run_engine(eng, static_cast<int>(argv.size()), argv.data());
}

// The sample value of path at index i, through a recording of its own.
int sample_of(const std::string& path, int i)
{
    run_state run;
    run.settings.quiet = true;
    recording rec{run};
    rec.path = path;
    guess_file_type(run, path.c_str(), 1, rec.kind);
    if (!open_sdf(rec).opened)
        return -1000000;
    const int v = read_sample(rec, i);
    close_sdf(rec);
    return v;
}

// The level in dB of a (t,f,v) read-out text; -1000 when it has none.
double level_of(const std::string& text)
{
    const std::size_t comma = text.rfind(", ");
    return text.rfind(" (t,f,v) = (", 0) == 0 && comma != std::string::npos
               ? std::strtod(text.c_str() + comma + 2, nullptr)
               : -1000.0;
}

struct page_point {
    const char* what;
    int x, y;
};

class ReadoutBesideARun : public testing::Test {
  protected:
    void SetUp() override
    {
        unsetenv("MIRANO");
        // A steady 1000 Hz tone for the read-outs, and a longer sweep at
        // another rate for the engine that plots meanwhile.
        write_wav(at("tone.wav"), sweep_signal(3.0, 8000, [](double) { return 1000.0; }), 8000);
        write_wav(at("sweep.wav"), sweep_signal(4.0, 16000, [](double t) { return 300 + 1500 * t; }), 16000);
        // The engine plots on a screen page in memory, as the window's does.
        shown.pg.screen_front.write_page_files = false;
        shown.rec.sample_rate_input = nullptr;
    }
    std::string at(const char* name) const { return dir.path() + "/" + name; }

    ScratchDir dir;
    engine shown;
};

TEST_F(ReadoutBesideARun, ReadOutsStayTheSameWhileAnEnginePlotsAnotherRecording)
{
    ASSERT_EQ(run(shown, {"wmirano", "--quiet", "-q", at("tone.wav")}), 0);
    ASSERT_EQ(shown.plot_records.size(), 1u);
    readout_state ro;
    take_run(ro, shown);
    ASSERT_TRUE(readout_ready(ro));
    const plot_record r = ro.records.at(0);
    ASSERT_GT(r.peak_power, 0.0f);
    const int mid_x = (r.spec_left + r.spec_right) / 2;
    const auto row_of = [&](double hz) {
        return r.spec_bottom +
               static_cast<int>((hz - r.f_low) / (r.f_high - r.f_low) * (r.spec_top - r.spec_bottom));
    };
    const page_point points[] = {
        {"at the tone", mid_x, row_of(1000)},
        {"far above the tone", mid_x, row_of(3000)},
        {"at the tone, early", r.spec_left + 7, row_of(1000)},
        {"waveform", mid_x, (r.wave_bottom + r.wave_top) / 2},
        {"waveform, late", r.spec_right - 3, (r.wave_bottom + r.wave_top) / 2},
        {"left of the plot", r.spec_left - 5, r.spec_bottom},
    };

    // With nothing else running: the tone reads near 0 dB, far from it
    // much lower, and the waveform reads the recording's samples.
    std::vector<std::string> expected;
    for (const page_point& p : points)
        expected.push_back(readout_text(ro, p.x, p.y));
    EXPECT_GT(level_of(expected[0]), -6.0) << expected[0];
    EXPECT_LT(level_of(expected[0]), 0.5) << expected[0];
    EXPECT_LT(level_of(expected[1]), -40.0) << expected[1];
    for (int i : {3, 4}) {
        const double t = r.t_start + (double{r.t_stop} - r.t_start) * (points[i].x - r.spec_left) /
                                         (r.spec_right - r.spec_left);
        const int sample = sample_of(at("tone.wav"), static_cast<int>(t * r.sample_rate + 0.5));
        EXPECT_EQ(expected[i], " (t,v) = (" + format_time(t) + ", " + std::to_string(sample) + ") ")
            << points[i].what;
    }
    EXPECT_EQ(expected[5].rfind(" (x,y) = (", 0), 0u) << expected[5];

    // The engine the read-outs took the run from plots the sweep, again and
    // again, on another thread; the read-outs reopen their file each time
    // round, so that the two open, read and analyse at once.
    std::atomic<bool> plotting{true};
    std::atomic<int> statuses{0};
    std::thread other([&] {
        for (int i = 0; i < 3; ++i)
            statuses += run(shown, {"wmirano", "--quiet", "-q", at("sweep.wav")});
        plotting = false;
    });
    int rounds = 0, differing = 0;
    std::string first_difference;
    do {
        close_readout_file(ro);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::string text = readout_text(ro, points[i].x, points[i].y);
            if (text != expected[i] && differing++ == 0)
                first_difference = std::string(points[i].what) + ": " + text + " instead of " + expected[i];
        }
        ++rounds;
    } while (plotting);
    other.join();
    EXPECT_EQ(statuses, 0);
    EXPECT_GE(rounds, 1);
    EXPECT_EQ(differing, 0) << first_difference;
    // The engine plotted the sweep; the read-outs still read the tone.
    ASSERT_EQ(shown.plot_records.size(), 1u);
    EXPECT_EQ(shown.plot_records[0].sdf_name, at("sweep.wav"));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(readout_text(ro, points[i].x, points[i].y), expected[i]) << points[i].what;
}

}  // namespace
