// Two spectral states side by side, as two engines hold them: each reads its
// own recording and parameters, and its frames, spectra, grey levels and band
// lines come out the same whether the other works between its steps, at the
// same time on another thread, or not at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "analysis.h"
#include "panels.h"
#include "outcome_check.h"

namespace {

// A vector device that draws nothing.
void ignore_rect(page_state&, int, int, int, int) {}
constexpr device_ops quiet_ops{.dev_fill_rect = ignore_rect};

// What one analysis is given: its recording and the settings that make its
// frames, widths and spectra differ from the other's.
struct recipe {
    float fs;
    std::vector<std::int16_t> samples;
    int window;       // window type
    float windwidth;  // seconds, 0 for the bandwidth rule
    int nlpc;         // 0: FFT power spectra
    int hfemph;       // first difference
    int bits, sign;   // sample format, so that the silence values differ
    int step;         // samples the frame moves on by
};

// One engine's analysis states and what its frames gave.
struct analysis_run {
    run_state run;
    recording rec{run};
    page_state pg{run};
    spectral_state sp{run, rec};
    panel_state ps{sp, pg};
    std::FILE* messages = nullptr;
    int step = 1;
    std::vector<std::vector<float>> spectra;
    std::vector<std::vector<unsigned char>> greys;
    std::vector<int> positions;

    analysis_run() = default;
    analysis_run(const analysis_run&) = delete;
    ~analysis_run()
    {
        if (messages != nullptr)
            std::fclose(messages);
    }
    // The band lines written so far.
    std::string band_lines() const
    {
        std::fflush(messages);
        std::rewind(messages);
        std::string text;
        char buf[512];
        for (std::size_t k; (k = std::fread(buf, 1, sizeof buf, messages)) > 0;)
            text.append(buf, k);
        return text;
    }
};

// Set-up, scan and the first frame, as a spectrograph panel starts.
void start(analysis_run& a, const recipe& r)
{
    a.messages = std::tmpfile();
    ASSERT_NE(a.messages, nullptr);
    a.run.settings.message_stream = a.messages;
    auto& bpar = a.run.params.bpar;
    auto& fpar = a.run.params.fpar;
    bpar[bp::window] = static_cast<std::int8_t>(r.window);
    fpar[fp::windwidth] = r.windwidth;
    bpar[bp::nlpc] = static_cast<std::int8_t>(r.nlpc);
    bpar[bp::hfemph] = static_cast<std::int8_t>(r.hfemph);
    bpar[bp::bits] = static_cast<std::int8_t>(r.bits);
    bpar[bp::sign] = static_cast<std::int8_t>(r.sign);
    a.rec.memory_samples = r.samples;
    a.rec.sample_count = static_cast<int>(r.samples.size());
    a.rec.sample_rate = r.fs;
    a.rec.read_sample = memory_fetch;
    a.rec.read_run = memory_fetch_run;
    plot_device_t d{};
    d.xdpi = d.ydpi = 100;
    d.xdots = 1100;
    d.ydots = 800;
    d.bits_per_dot = 1;
    d.dot_size = 0.01;
    d.ops = &quiet_ops;
    plot_open_device(a.pg, d);
    a.pg.plot_is_open = true;
    a.pg.begin_xdpi = a.pg.begin_ydpi = 100;
    ASSERT_TRUE(analysis_test::succeeded(panel_setup(a.ps)));
    scan_waveform(a.sp);
    prime_frame(a.sp, a.sp.kernel.window_width);
    a.step = r.step;
}

// One frame: moved on, its spectrum, grey levels and band line.
void frame(analysis_run& a)
{
    spectral_state& sp = a.sp;
    advance_frame(sp, a.step, sp.kernel.window_width);
    if (a.run.params.bpar[bp::nlpc] > 0)
        frame_lpc_spectrum(sp);
    else
        frame_power_spectrum(sp);
    const float* spectrum = sp.kernel.spectrum_buffer.get();
    a.spectra.emplace_back(spectrum, spectrum + sp.kernel.bin_count);
    map_to_grey(sp);
    const unsigned char* grey = sp.spectrograph.grey_column;
    a.greys.emplace_back(grey, grey + shown_bin_count(sp) + 1);
    write_band_line(a.ps);
    a.positions.push_back(sp.spectrograph.sample_position);
}

std::vector<std::int16_t> signal(int n, double fs, double f0, double f1, int offset, unsigned seed)
{
    std::vector<std::int16_t> s(static_cast<std::size_t>(n));
    unsigned noise = seed;
    for (int t = 0; t < n; ++t) {
        noise = noise * 1103515245u + 12345u;
        const double f = f0 + (f1 - f0) * t / n;  // a glide from f0 to f1
        const double v = 1500 * std::sin(2 * M_PI * f * t / fs) + static_cast<int>(noise >> 22) - 512;
        s[t] = static_cast<std::int16_t>(offset + std::lround(v));
    }
    return s;
}

// Unsigned 12-bit samples at 10 kHz, Blackman windows of 75 samples in a
// 256-point FFT; signed 16-bit samples at 16 kHz, Hamming windows of 800
// samples in a 2048-point FFT, all-pole spectra of the first difference.
const recipe first{10000, signal(10000, 10000, 300, 3000, 2048, 1), 2, 0.0f, 0, 0, 12, 0, 23};
const recipe second{16000, signal(16000, 16000, 2500, 400, 0, 7), 1, 0.05f, 12, 1, 16, 1, 61};
constexpr int frames = 150;

void expect_same(const analysis_run& got, const analysis_run& alone, const char* which)
{
    SCOPED_TRACE(which);
    ASSERT_EQ(got.spectra.size(), alone.spectra.size());
    for (std::size_t i = 0; i < got.spectra.size(); ++i) {
        ASSERT_EQ(got.spectra[i], alone.spectra[i]) << "spectrum of frame " << i;
        ASSERT_EQ(got.greys[i], alone.greys[i]) << "grey levels of frame " << i;
    }
    EXPECT_EQ(got.positions, alone.positions);
    EXPECT_EQ(got.sp.kernel.max_bin_power, alone.sp.kernel.max_bin_power);
    EXPECT_EQ(got.rec.dc_nominal, alone.rec.dc_nominal);
    EXPECT_EQ(got.band_lines(), alone.band_lines());
}

class TwoStates : public ::testing::Test {
  protected:
    void SetUp() override
    {
        start(first_alone, first);
        start(second_alone, second);
        for (int i = 0; i < frames; ++i)
            frame(first_alone);
        for (int i = 0; i < frames; ++i)
            frame(second_alone);
        // The two differ in everything the comparison looks at.
        ASSERT_NE(first_alone.sp.kernel.fft_width, second_alone.sp.kernel.fft_width);
        ASSERT_NE(first_alone.rec.dc_nominal, second_alone.rec.dc_nominal);
        ASSERT_NE(first_alone.band_lines(), second_alone.band_lines());
    }
    analysis_run first_alone, second_alone;
};

TEST_F(TwoStates, InterleavedFramesGiveWhatEachGivesAlone)
{
    analysis_run a, b;
    start(a, first);
    start(b, second);
    for (int i = 0; i < frames; ++i) {
        frame(a);
        frame(b);
    }
    expect_same(a, first_alone, "first");
    expect_same(b, second_alone, "second");
}

TEST_F(TwoStates, FramesOnTwoThreadsGiveWhatEachGivesAlone)
{
    analysis_run a, b;
    start(a, first);
    start(b, second);
    std::latch both_ready(2);  // the threads start their frames together
    auto all_frames = [&both_ready](analysis_run* r) {
        both_ready.arrive_and_wait();
        for (int i = 0; i < frames; ++i)
            frame(*r);
    };
    std::thread one(all_frames, &a), other(all_frames, &b);
    one.join();
    other.join();
    expect_same(a, first_alone, "first");
    expect_same(b, second_alone, "second");
}

}  // namespace
