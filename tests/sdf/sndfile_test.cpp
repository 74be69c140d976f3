// Recordings that the codec library reads: files written by sox, flac,
// oggenc and lame, found by content with no hints and read back against the
// signal they hold; and the order of the probes around them.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include <sndfile.h>

#include "formats.h"
#include "sdf_test_support.h"

namespace {

// Lowers the bound of what is decoded into memory for one test.
class memory_bound_of {
  public:
    memory_bound_of(recording& rec, std::int64_t bound) : rec_(rec), saved_(rec.memory_bound)
    {
        rec.memory_bound = bound;
    }
    ~memory_bound_of() { rec_.memory_bound = saved_; }
    memory_bound_of(const memory_bound_of&) = delete;
    memory_bound_of& operator=(const memory_bound_of&) = delete;

  private:
    recording& rec_;
    std::int64_t saved_;
};

struct lossless_case {
    const char* file;
    const char* producer;
};

class Lossless : public SdfTest, public ::testing::WithParamInterface<lossless_case> {};

// Read whole into memory, and block by block as a recording longer than the
// memory bound is.
void read_in_any_order(recording& rec, const std::string& path)
{
    run_state& run = *rec.run;
    ASSERT_TRUE(open_sdf(rec).opened) << path;
    EXPECT_EQ(rec.kind, kind_sndfile);
    EXPECT_STREQ(file_kind_name(rec.kind), "SNDFILE");
    EXPECT_EQ(rec.sample_count, fixture_samples);
    EXPECT_EQ(rec.sample_rate, 8000.0f);
    EXPECT_EQ(rec.sample_type, sample_int16);
    for (int i = 0; i < fixture_samples; ++i)
        ASSERT_EQ(read_sample(rec, i), fixture_signal(i)) << i;
    for (int i = fixture_samples - 1; i >= 0; --i)
        ASSERT_EQ(read_sample(rec, i), fixture_signal(i)) << i;
    std::vector<int> order(fixture_samples);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (int i : order)
        ASSERT_EQ(read_sample(rec, i), fixture_signal(i)) << i;
    // Outside the recording: silence, or the other end when periodic.
    rec.dc_nominal = 5;
    EXPECT_EQ(read_sample(rec, fixture_samples), 5);
    run.params.bpar[bp::periodic] = 1;
    EXPECT_EQ(read_sample(rec, -1), fixture_signal(fixture_samples - 1));
    run.params.bpar[bp::periodic] = 0;
    rec.dc_nominal = 0;
    close_sdf(rec);
    EXPECT_FALSE(rec.decoder);
}

TEST_P(Lossless, ReadsTheSignalExactlyInAnyOrder)
{
    const lossless_case& c = GetParam();
    SCOPED_TRACE(c.producer);
    const std::string p = fixture(c.file);
    detect(p);
    read_in_any_order(rec, p);
    memory_bound_of small(rec, 100);
    read_in_any_order(rec, p);
}

INSTANTIATE_TEST_SUITE_P(Files, Lossless,
                         ::testing::Values(lossless_case{"flac-s16.flac", "flac"},
                                           lossless_case{"flac-s16-stereo.flac", "flac, stereo"},
                                           lossless_case{"aiff-s16.aiff", "sox AIFF"},
                                           lossless_case{"aifc-s16.aifc", "sox AIFC"},
                                           lossless_case{"aiff-s24-stereo.aiff", "sox AIFF, 24-bit stereo"},
                                           lossless_case{"w64-s16.w64", "sox W64"},
                                           lossless_case{"caf-s16.caf", "sox CAF"},
                                           lossless_case{"paf-s24.paf", "libsndfile PAF, 24-bit"},
                                           lossless_case{"sds-s16.sds", "libsndfile SDS"}),
                         [](const auto& info) { return case_name(info.param.file); });

// Floating-point data, full scale at 1.0, read as 16-bit values whole and
// window by window.
class FloatData : public SdfTest, public ::testing::WithParamInterface<lossless_case> {};

TEST_P(FloatData, IsScaledToSixteenBits)
{
    const lossless_case& c = GetParam();
    SCOPED_TRACE(c.producer);
    for (std::int64_t bound : {rec.memory_bound, std::int64_t{100}}) {
        memory_bound_of limit(rec, bound);
        ASSERT_TRUE(open(fixture(c.file)).opened);
        EXPECT_EQ(rec.kind, kind_sndfile);
        ASSERT_EQ(rec.sample_count, fixture_samples);
        for (int i = 0; i < fixture_samples; ++i)
            ASSERT_EQ(read_sample(rec, i), std::lrint(fixture_signal(i) * 32767.0 / 32768.0)) << i;
        close_sdf(rec);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FloatData,
                         ::testing::Values(lossless_case{"aiff-f32.aiff", "libsndfile AIFF"},
                                           lossless_case{"aifc-f32.aifc", "sox AIFC"},
                                           lossless_case{"caf-f32.caf", "sox CAF"},
                                           lossless_case{"w64-f32.w64", "sox W64"}),
                         [](const auto& info) { return case_name(info.param.file); });

// Lossy codecs decode to floats that may lie past full scale: those samples
// clip at the end of their own sign.
TEST_F(SdfTest, LossyOversClipInsteadOfWrapping)
{
    for (const char* name : {"ogg-overs.ogg", "opus-overs.opus"}) {
        SCOPED_TRACE(name);
        SF_INFO info = {};
        SNDFILE* in = sf_open(fixture(name).c_str(), SFM_READ, &info);
        ASSERT_NE(in, nullptr);
        std::vector<float> decoded(static_cast<std::size_t>(info.frames));
        ASSERT_EQ(sf_readf_float(in, decoded.data(), info.frames), info.frames);
        sf_close(in);
        ASSERT_TRUE(open(fixture(name)).opened);
        ASSERT_EQ(rec.sample_count, info.frames);
        int overs = 0;
        for (int i = 0; i < rec.sample_count; ++i) {
            const float x = decoded[static_cast<std::size_t>(i)];
            const long full_scale = std::lrint(x * 32767.0f);
            ASSERT_EQ(read_sample(rec, i), std::clamp(full_scale, -32768L, 32767L)) << i << " " << x;
            overs += std::fabs(x) > 1.0f;
        }
        EXPECT_GT(overs, 1000);
        close_sdf(rec);
    }
}

// The two tones the lossy fixtures hold.
double tones(int i)
{
    return std::trunc(12000 * std::sin(2 * M_PI * 440 * i / 8000.0) +
                      6000 * std::sin(2 * M_PI * 1250 * i / 8000.0));
}

struct lossy_case {
    const char* file;
    int kind;
    double min_snr_db;  // what the codec keeps at its setting
};

class Lossy : public SdfTest, public ::testing::WithParamInterface<lossy_case> {};

TEST_P(Lossy, ReadsTheTonesWithinTheCodecsLoss)
{
    const lossy_case& c = GetParam();
    ASSERT_TRUE(open(fixture(c.file)).opened);
    EXPECT_EQ(rec.kind, c.kind);
    EXPECT_EQ(rec.sample_rate, 8000.0f);
    const int n = rec.sample_count;
    ASSERT_GE(n, 8000);
    ASSERT_LE(n, 8000 + 2400);
    std::vector<double> got(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        got[static_cast<std::size_t>(i)] = read_sample(rec, i);
    // The decoder may delay the signal: take the best lag, then the ratio of
    // signal to error over the middle of the second.
    double best = -1e9;
    for (int lag = 0; lag <= 2400 && lag + 7000 <= n; ++lag) {
        double signal = 0, error = 0;
        for (int i = 1000; i < 7000; ++i) {
            const double e = got[static_cast<std::size_t>(i + lag)] - tones(i);
            signal += tones(i) * tones(i);
            error += e * e;
        }
        best = std::max(best, 10 * std::log10(signal / std::max(error, 1.0)));
    }
    EXPECT_GE(best, c.min_snr_db);
    // Random access agrees with the sequential reading.
    for (int i : {n - 1, 0, n / 2, 17, n - 300, 4000})
        EXPECT_EQ(read_sample(rec, i), got[static_cast<std::size_t>(i)]) << i;
}

INSTANTIATE_TEST_SUITE_P(Files, Lossy,
                         ::testing::Values(lossy_case{"ogg-tones.ogg", kind_sndfile, 20},
                                           lossy_case{"mp3-tones.mp3", kind_sndfile, 20},
                                           // Compressed WAV: typed WAV, decoded by the library.
                                           lossy_case{"wav-ima-tones.wav", kind_wav, 20},
                                           lossy_case{"wav-ms-tones.wav", kind_wav, 20},
                                           lossy_case{"wav-gsm-tones.wav", kind_wav, 3}),
                         [](const auto& info) { return case_name(info.param.file); });

TEST_F(SdfTest, OurOwnProbesKeepTheirFilesAndHeaderlessStaysLast)
{
    // The codec library would read these too; our own readers keep them.
    const struct {
        const char* file;
        int kind;
    } ours[] = {{"wav-s16.wav", kind_wav},
                {"wav-s16-rf64.wav", kind_wav},
                {"au-s16.au", kind_snd},
                {"mat-f64.mat", kind_mat}};
    for (const auto& c : ours) {
        detect(fixture(c.file));
        EXPECT_EQ(rec.kind, c.kind) << c.file;
    }
    // -nh takes a FLAC file as headerless data.
    run.settings.no_header = 1;
    EXPECT_EQ(detect(fixture("flac-s16.flac")), 7);
    EXPECT_EQ(rec.kind, kind_noh);
    run.settings.no_header = 0;
    // Data that only looks like the start of an MP3 frame, or of nothing the
    // library knows, stays headerless, and the decoder's notes stay off
    // standard error.
    bytes sync = {0xFF, 0xFB, 0x90, 0x64};
    sync.resize(4000, 0);
    for (const bytes& b : {sync, ramp16(2000, -1000), bytes(3000, 0xFF)}) {
        detect(write("raw", b));
        EXPECT_EQ(rec.kind, kind_noh);
        EXPECT_EQ(last_stderr_.find("Note"), std::string::npos) << last_stderr_;
    }
}

TEST_F(SdfTest, TheCodecProbeReadsPastTheHeadWhenItMust)
{
    // The flac tool leaves 8 KB of padding before the audio, so the head
    // alone does not hold the first frame; with the file, the probe finds it.
    const std::string p = fixture("flac-s16.flac");
    std::FILE* f = std::fopen(p.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::uint8_t buf[probe_head_bytes];
    probe_input in;
    ASSERT_TRUE(read_probe_input(f, buf, in));
    ASSERT_GT(in.file_size, static_cast<std::int64_t>(probe_head_bytes));
    EXPECT_EQ(probe_head(in), kind_sndfile);
    std::fclose(f);
}

TEST_F(SdfTest, ALongRecordingIsDecodedInPartsThatJoinExactly)
{
    // 1.5 million stereo frames written by the codec library's own FLAC
    // encoder: enough for several parts decoded at once.
    const int frames = 1500000;
    auto value = [](int i) { return (i * 13) % 20011 - 10005; };
    const std::string p = path("long.flac");
    SF_INFO info = {};
    info.samplerate = 16000;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(p.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr);
    std::vector<short> block(2 * 10000);
    for (int first = 0; first < frames; first += 10000) {
        for (int i = 0; i < 10000; ++i) {
            block[2 * i] = static_cast<short>(value(first + i));
            block[2 * i + 1] = static_cast<short>(-value(first + i));
        }
        ASSERT_EQ(sf_writef_short(out, block.data(), 10000), 10000);
    }
    sf_close(out);
    ASSERT_TRUE(open(p).opened);
    EXPECT_EQ(rec.kind, kind_sndfile);
    ASSERT_EQ(rec.sample_count, frames);
    EXPECT_EQ(rec.sample_rate, 16000.0f);
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ(read_sample(rec, i), value(i)) << i;
}

TEST_F(SdfTest, ACodecThatCannotSeekIsRefusedBeyondTheMemoryBound)
{
    memory_bound_of small(rec, 5000);
    for (const char* f : {"ogg-tones.ogg", "mp3-tones.mp3"}) {
        const std::string p = fixture(f);
        SCOPED_TRACE(f);
        const std::string before = messages();
        expect_unreadable(
            open(p),
            "can't read " + p +
                ": more than 5000 samples to decode into memory; convert it to FLAC or WAV to plot it\n",
            true);
        EXPECT_EQ(rec.kind, kind_sndfile);
        EXPECT_EQ(messages(), before);
        EXPECT_FALSE(rec.decoder);
        EXPECT_EQ(rec.sample_count, 0);
    }
}

TEST_F(SdfTest, ACodecHeaderClaimingMoreThanTheFileHoldsCountsWhatItHolds)
{
    // The FLAC stream information claims a million times the 600 samples
    // (36 bits from the low half of byte 21 on).
    bytes b = fixture_bytes("flac-s16.flac");
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(std::memcmp(b.data(), "fLaC", 4), 0);
    const std::uint64_t claimed = 600000000;
    b[21] = static_cast<std::uint8_t>((b[21] & 0xF0) | ((claimed >> 32) & 0x0F));
    for (int k = 0; k < 4; ++k)
        b[22 + k] = static_cast<std::uint8_t>(claimed >> (24 - 8 * k));
    ASSERT_TRUE(open(write("long.flac", b)).opened);
    EXPECT_EQ(rec.kind, kind_sndfile);
    EXPECT_EQ(rec.sample_count, fixture_samples);
    for (int i = 0; i < fixture_samples; ++i)
        ASSERT_EQ(read_sample(rec, i), fixture_signal(i)) << i;
}

TEST_F(SdfTest, ACodecFileCutShortReadsWhatItHolds)
{
    // A W64 file that lost its last 200 samples: what is left reads as the
    // signal.
    bytes whole = fixture_bytes("w64-s16.w64");
    ASSERT_FALSE(whole.empty());
    whole.resize(whole.size() - 400);  // 200 samples fewer
    ASSERT_TRUE(open(write("cut.w64", whole)).opened);
    EXPECT_EQ(rec.kind, kind_sndfile);
    ASSERT_GE(rec.sample_count, 400);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(read_sample(rec, i), fixture_signal(i)) << i;
    for (int i = 400; i < fixture_samples + 10; ++i)
        (void)read_sample(rec, i);
}

}  // namespace
