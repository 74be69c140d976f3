// The waveform scan (format rules, scale, offsets, AGC reference) and the
// stimulus scan of time-step records.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>

#include "analysis_fixture.h"

namespace {

using analysis_test::AnalysisFixture;

// Expected values in these tests are worked out by hand or by a plain loop, then compared with
// what scan_waveform leaves in sp.wave and rec.
class ScanTest : public AnalysisFixture {
  protected:
    // Scans the whole of samples recorded at 10 samples per second.
    void scan(const std::vector<int>& samples)
    {
        use_recording(samples, 10.0f);
        sp.setup.t_start = 0.0f;
        // At 10 samples per second, n samples last n / 10 seconds, so 200 samples give t_end = 20
        // and the range takes in the whole recording.
        sp.setup.t_end = static_cast<float>(samples.size()) / 10.0f;
        scan_waveform(sp);
    }
};

// Steps of 0.37 radian give about 17 samples a period, so 200 samples run through nearly 12
// periods. The extremes come close to centre ± amplitude and the mean stays near centre, which is
// what the format cases rely on.
std::vector<int> sine(int n, double centre, double amplitude)
{
    std::vector<int> s(n);
    for (int i = 0; i < n; ++i)
        s[i] = static_cast<int>(std::lround(centre + amplitude * std::sin(0.37 * i)));
    return s;
}

TEST_F(ScanTest, SampleFormatAndScale)
{
    // The bits, sign and aswv fields are inputs, with bits 0 leaving the format to be found from
    // the data; those from want_bits on are the expected results.
    struct format_case {
        const char* what;
        std::vector<int> samples;
        int bits, sign, aswv;
        int want_bits;
        bool want_signed;
        float low, high, range;
        int nominal;
    };
    // With aswv 0 the range is that of the format, not of the data: 12 bits give -2048 .. 2048
    // signed or 0 .. 4096 unsigned, and nominal is 0 or the middle, 2048. A given width overrides
    // the data, so 10 bits stand for a sine of amplitude 10000, while 17 is ignored and the data
    // decide. A constant signal gets range 1, not 0.
    const format_case cases[] = {
        {"8-bit unsigned speech", sine(200, 128, 60), 0, 0, 0, 8, false, 0, 256, 256, 128},
        {"8-bit signed", sine(200, 0, 50), 0, 0, 0, 8, true, -128, 128, 256, 0},
        {"16-bit speech", sine(200, 0, 10000), 0, 0, 0, 16, true, -32768, 32768, 65536, 0},
        {"mean above 4096", sine(200, 5000, 10), 0, 0, 0, 16, true, -32768, 32768, 65536, 0},
        {"12-bit signed", sine(200, 0, 1000), 0, 0, 0, 12, true, -2048, 2048, 4096, 0},
        {"12-bit unsigned", sine(200, 2048, 1000), 0, 0, 0, 12, false, 0, 4096, 4096, 2048},
        {"bits and sign given", sine(200, 128, 60), 12, 1, 0, 12, true, -2048, 2048, 4096, 0},
        {"bits given unsigned", sine(200, 0, 10000), 10, 0, 0, 10, false, 0, 1024, 1024, 512},
        {"bits out of range", sine(200, 0, 10000), 17, 0, 0, 16, true, -32768, 32768, 65536, 0},
        {"aswv: the data's range", {-300, 50, 700, 20}, 0, 0, 1, 12, true, -300, 700, 1000, 0},
        {"aswv on a constant", std::vector<int>(50, 500), 0, 0, 1, 12, true, 500, 500, 1, 0},
    };
    for (const format_case& c : cases) {
        // All three parameters are set for each case because bpar keeps its values from one pass
        // of the loop to the next.
        bpar[bp::bits] = static_cast<std::int8_t>(c.bits);
        bpar[bp::sign] = static_cast<std::int8_t>(c.sign);
        bpar[bp::aswv] = static_cast<std::int8_t>(c.aswv);
        scan(c.samples);
        EXPECT_EQ(sp.wave.sample_bits, c.want_bits) << c.what;
        EXPECT_EQ(sp.wave.sample_signed, c.want_signed) << c.what;
        EXPECT_EQ(sp.wave.wave_low, c.low) << c.what;
        EXPECT_EQ(sp.wave.wave_high, c.high) << c.what;
        EXPECT_EQ(sp.wave.wave_range, c.range) << c.what;
        EXPECT_EQ(rec.dc_nominal, c.nominal) << c.what;
        EXPECT_EQ(sp.wave.last_wave_value, static_cast<float>(c.nominal)) << c.what;
    }
}

TEST_F(ScanTest, MeanVarianceAndAgcReference)
{
    sp.kernel.window_width = 75;
    // The deviations from 25 are 15, 5, 5 and 15; their squares add up to 500, and 500 / 4 is the
    // variance of 125.
    scan({10, 20, 30, 40});
    EXPECT_FLOAT_EQ(sp.wave.dc_measured, 25.0f);
    EXPECT_NEAR(sp.wave.agc_reference, 2 * 75 * 125.0, 1e-9);  // variance 125

    // Only the samples of t_start .. t_end count; t_end past the end is cut.
    use_recording({1000, 1000, 1000, 1000, 1000, 2, 4, 6, 8, 10}, 10.0f);
    // 0.5 s is sample 5, the first after the 1000s. A single 1000 let in would upset the mean of 6
    // and the variance, (16 + 4 + 0 + 4 + 16) / 5 = 8.
    sp.setup.t_start = 0.5f;
    sp.setup.t_end = 3.0f;
    scan_waveform(sp);
    EXPECT_FLOAT_EQ(sp.wave.dc_measured, 6.0f);
    EXPECT_NEAR(sp.wave.agc_reference, 2 * 75 * 8.0, 1e-9);
    EXPECT_EQ(sp.wave.sample_bits, 8);  // range 8, mean 6
    EXPECT_TRUE(sp.wave.sample_signed);
    EXPECT_EQ(sp.wave.wave_low, 2.0f);  // aswv is on by default: the data's range
    EXPECT_EQ(sp.wave.wave_high, 10.0f);
}

// A long recording is scanned in parts, a short read falls back to the scan
// in order: either way the mean and variance are those of the values taken
// one by one in order, to the last bit, with silence where the file ends
// early.
TEST_F(ScanTest, LongRecordingsGiveTheSumsOfTheValuesInOrder)
{
    struct long_case {
        const char* what;
        int count;  // samples the recording claims
        int held;   // samples its stretch read gives
    };
    // The second case claims 2098151 samples but holds 2097252, so the last 899 must count as
    // zeros.
    const long_case cases[] = {
        {"read whole", (1 << 21) * 3 + 12345, (1 << 21) * 3 + 12345},
        {"the file ends early", (1 << 21) + 999, (1 << 21) + 100},
    };
    sp.kernel.window_width = 64;
    for (const long_case& c : cases) {
        rec.memory_samples.assign(static_cast<std::size_t>(c.held), 0);
        // The fixed seed and the wrap-around of unsigned arithmetic give the same samples on every
        // run.
        std::uint32_t x = 12345;
        for (std::int16_t& v : rec.memory_samples) {
            x = x * 1103515245u + 12345u;
            // Fifteen bits less 12000 give -12000 .. 20767, which fits an int16_t.
            v = static_cast<std::int16_t>(static_cast<int>(x >> 16 & 0x7fff) - 12000);
        }
        rec.sample_rate = 1000.0f;
        rec.sample_count = c.count;
        rec.read_sample = memory_fetch;
        rec.read_run = memory_fetch_run;
        rec.dc_nominal = 0;
        sp.setup.t_start = 0.0f;
        sp.setup.t_end = static_cast<float>(c.count) / 1000.0f;
        double sum = 0.0, squares = 0.0;
        // The end is derived from the single-precision t_end handed to the scan, not from count
        // alone, so rounding in the seconds enters the reference too.
        const int last = std::min(c.count, static_cast<int>(sp.setup.t_end * 1000.0f));
        for (int i = 0; i < last; ++i) {
            const double v = i < c.held ? rec.memory_samples[static_cast<std::size_t>(i)] : 0;
            sum += v;
            // The squares stay below 2.8e15 in total, under 2^53, so both sums are exact in double
            // and can be compared for equality.
            squares += v * v;
        }
        // The mean is narrowed to float before it is squared for the variance below; keeping it in
        // double would change the last bits and break the exact comparison.
        const float mean = static_cast<float>(sum / last);
        scan_waveform(sp);
        EXPECT_EQ(sp.wave.dc_measured, mean) << c.what;
        EXPECT_EQ(sp.wave.agc_reference, 2.0 * 64 * (squares / last - mean * mean)) << c.what;
        EXPECT_EQ(sp.wave.wave_low, -12000.0f) << c.what;
        EXPECT_EQ(sp.wave.wave_high, 32767.0f - 12000.0f) << c.what;
    }
}

TEST_F(ScanTest, EmptyRangeAndNoFetch)
{
    sp.kernel.window_width = 75;
    bpar[bp::aswv] = 1;
    use_recording({700, 900, 1100}, 10.0f);
    sp.setup.t_start = 0.1f;
    sp.setup.t_end = 0.1f;  // nothing in range: extremes from the first sample
    scan_waveform(sp);
    // With no samples the mean and the reference are 0, not the result of a division by zero.
    EXPECT_EQ(sp.wave.dc_measured, 0.0f);
    EXPECT_EQ(sp.wave.agc_reference, 0.0);
    EXPECT_EQ(sp.wave.wave_low, 900.0f);
    EXPECT_EQ(sp.wave.wave_high, 900.0f);
    EXPECT_EQ(sp.wave.wave_range, 1.0f);

    // Without a read function the extremes are 0 too, although t_end now takes in samples.
    rec.read_sample = nullptr;
    sp.setup.t_end = 0.3f;
    scan_waveform(sp);
    EXPECT_EQ(sp.wave.wave_low, 0.0f);
    EXPECT_EQ(sp.wave.wave_high, 0.0f);
    EXPECT_EQ(sp.wave.dc_measured, 0.0f);
    EXPECT_EQ(sp.wave.sample_bits, 8);
}

TEST_F(ScanTest, DebugLine)
{
    run.settings.debug_level = 1;
    bpar[bp::aswv] = 0;
    scan(sine(200, 0, 10000));
    run.settings.debug_level = 0;
    char want[128];
    // The mean is printed from the scan's own result, since the rounded sine need not average
    // exactly 0.
    std::snprintf(want, sizeof want, "scnwav: wmn=-32768 wmx=32768 wrn=65536 wdc=%.1f ns=200\n",
                  sp.wave.dc_measured);
    EXPECT_EQ(messages(), want);
}

// Time-step records written to a temporary file behind the recording.
class StimulusTest : public AnalysisFixture {
  protected:
    // Every record must be as long as steps[0], which sets the record size, and steps must not be
    // empty.
    void records(const std::vector<std::vector<float>>& steps, float step_seconds)
    {
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        for (const auto& r : steps)
            std::fwrite(r.data(), sizeof(float), r.size(), f);
        // The same stream is read afterwards, and C requires a flush between writing and reading.
        std::fflush(f);
        rec.tsd.tsd_descriptor.reset(f);
        // The records are written in the machine's own order.
        rec.tsd.tsd_big_endian = std::endian::native == std::endian::big ? 1 : 0;
        rec.tsd.tsd_data_offset = 0;
        rec.tsd.values_per_step = static_cast<int>(steps[0].size());
        rec.tsd.record_bytes = 4 * rec.tsd.values_per_step;
        rec.tsd.step_count = static_cast<int>(steps.size());
        rec.tsd.step_seconds = step_seconds;
        rec.tsd.step_buffer.assign(rec.tsd.values_per_step, 0.0f);
        // No step has index -1, so a second call in one test cannot take the buffer for a step of
        // the new file.
        rec.tsd.buffered_step = -1;
        sp.setup.t_start = 0.0f;
        sp.setup.t_end = step_seconds * static_cast<float>(steps.size());
        sp.setup.energy_bottom = 575;
        sp.setup.energy_height = 25;
    }
    void TearDown() override
    {
        close_tsd(rec);
        // The trace range accumulates over scans, so it is cleared here.
        sp.stimulus = {};
        AnalysisFixture::TearDown();
    }
};

TEST_F(StimulusTest, ChannelAndTraceRanges)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Value 0 is the stimulus; the last value of a record is not examined.
    records({{0.5f, 3.0f, -2.0f, 99.0f},
             {-0.25f, 1.0f, 4.0f, -99.0f},
             {inf, nan, 2e30f, 5.0f},
             {tiny, -tiny, -1.5f, 0.0f}},
            0.01f);
    scan_stimulus(sp);
    // Had the 2e30 been accepted, it would be the high instead of 4; the infinite stimulus is
    // likewise kept out of the trace range.
    EXPECT_EQ(sp.stimulus.channel_low, -2.0f);
    EXPECT_EQ(sp.stimulus.channel_high, 4.0f);
    EXPECT_EQ(sp.stimulus.trace_low, -0.25f);
    EXPECT_EQ(sp.stimulus.trace_high, 0.5f);
    EXPECT_EQ(sp.stimulus.trace_range, 0.75f);
    EXPECT_EQ(sp.stimulus.trace_baseline, 583);  // 575 + 25 * 0.25 / 0.75
    EXPECT_EQ(rec.tsd.first_value, 0.0f);        // the subnormal stimulus stored back as 0

    // The trace range only widens from scan to scan; the channels restart.
    records({{0.1f, 0.5f, 0.25f, 0.0f}}, 0.01f);
    scan_stimulus(sp);
    EXPECT_EQ(sp.stimulus.trace_low, -0.25f);
    EXPECT_EQ(sp.stimulus.trace_high, 0.5f);
    // The values are 0.5 and 0.25, yet the low is 0: the channel range starts from 0 and widens
    // from there.
    EXPECT_EQ(sp.stimulus.channel_low, 0.0f);
    EXPECT_EQ(sp.stimulus.channel_high, 0.5f);
}

TEST_F(StimulusTest, TimeRangeAndDebugLine)
{
    // The stimuli 9 and -9 lie in steps 0 and 3, so either step, if scanned, would show in the
    // trace range.
    records({{9.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {-9.0f, 4.0f, 0.0f}}, 0.5f);
    sp.setup.t_start = 0.5f;  // steps 1 and 2 only
    sp.setup.t_end = 1.5f;
    run.settings.debug_level = 1;
    scan_stimulus(sp);
    run.settings.debug_level = 0;
    EXPECT_EQ(sp.stimulus.channel_high, 3.0f);
    EXPECT_EQ(sp.stimulus.trace_range, 1.0f);  // nothing above or below 0
    EXPECT_EQ(sp.stimulus.trace_baseline, 575);
    // nstp is the 4 steps of the file, not the 2 scanned.
    EXPECT_EQ(messages(), "fscnwav: wmn=0 wmx=3 wrn=3 wdc=0.0 nstp=4\n");
}

}  // namespace
