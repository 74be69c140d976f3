// The block cache and fetch, silence and wrap-around outside the recording,
// words of either byte order, mu-law decoding and the sample-rate prompt.
#include <algorithm>
#include <bit>
#include <iterator>
#include <numeric>
#include <random>

#include <unistd.h>

#include "bytes.h"
#include "sdf_test_support.h"

namespace {

// Opens a headerless file of n 16-bit samples valued first, first + 1, ...,
// big-endian when big.
class Fetch : public SdfTest {
  protected:
    void open_ramp(int n, int first = 1000, bool big = false)
    {
        run.params.fpar[fp::rate] = 8000;
        run.params.bpar[bp::swap] = big ? 1 : 0;
        run.settings.no_header = 1;
        ASSERT_TRUE(open(write("ramp.raw", ramp16(n, first, big))).opened);
        run.settings.no_header = 0;
    }
};

TEST(MuLaw, KnownBytesAndSymmetry)
{
    EXPECT_EQ(mulaw_decode(0x7F), 0);
    EXPECT_EQ(mulaw_decode(0xFF), 0);
    EXPECT_EQ(mulaw_decode(0x00), -32124);
    EXPECT_EQ(mulaw_decode(0x80), 32124);
    EXPECT_EQ(mulaw_decode(0xF0), 120);  // segment 0, mantissa 15
    EXPECT_EQ(mulaw_decode(0xEF), 132);  // segment 1, mantissa 0
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(mulaw_decode(static_cast<std::uint8_t>(b)),
                  -mulaw_decode(static_cast<std::uint8_t>(b ^ 0x80)));
        // Within one half, larger bytes are smaller magnitudes.
        if ((b & 0x7F) != 0x7F) {
            EXPECT_GT(mulaw_decode(static_cast<std::uint8_t>(b | 0x80)),
                      mulaw_decode(static_cast<std::uint8_t>((b | 0x80) + 1)));
        }
    }
}

// Words read straight from a file reach the order of the machine they are
// read on: for this machine and for one of the other order, 16-, 32- and
// 64-bit words of either file order end up as that machine holds the same
// values. The fetch and the time-step reader take this machine's side of it.
TEST(ByteOrder, FileWordsReachTheOrderOfEitherMachine)
{
    // The low `width` bytes of v, most significant first when big.
    const auto encode = [](std::uint64_t v, int width, bool big) {
        bytes b;
        for (int i = 0; i < width; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> 8 * (big ? width - 1 - i : i)));
        return b;
    };
    const std::uint64_t values[] = {0x0102030405060708, 0xF0E1D2C3B4A59687, 0x00FF7F8081FE0110};
    for (int width : {2, 4, 8}) {
        for (bool file_big : {false, true}) {
            for (std::endian host : {std::endian::little, std::endian::big}) {
                bytes words, want;
                for (std::uint64_t v : values) {
                    words = cat(words, encode(v, width, file_big));
                    want = cat(want, encode(v, width, host == std::endian::big));
                }
                sdf_bytes::file_words_to_host(words.data(), std::size(values), width, file_big, host);
                EXPECT_EQ(words, want) << width << " " << file_big << " " << (host == std::endian::big);
            }
        }
    }
    // On this machine that is the value itself.
    for (bool file_big : {false, true}) {
        bytes words = encode(0x8001, 2, file_big);
        sdf_bytes::file_words_to_host(words.data(), 1, 2, file_big);
        std::int16_t w;
        std::memcpy(&w, words.data(), 2);
        EXPECT_EQ(w, -32767) << file_big;
    }
}

TEST_F(Fetch, SequentialAndRandomAccessAgreeAcrossBlocksAndTheShortLastBlock)
{
    open_ramp(600);  // blocks of 256: 256, 256 and a short block of 88
    ASSERT_EQ(rec.sample_count, 600);
    ASSERT_EQ(rec.block_length, 256);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(read_sample(rec, i), 1000 + i) << i;
    std::vector<int> order(600);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order)
        ASSERT_EQ(read_sample(rec, i), 1000 + i) << i;
}

TEST_F(Fetch, OutsideTheRecordingIsDcNominalOrWrapsWhenPeriodic)
{
    open_ramp(600);
    rec.dc_nominal = 128;
    struct {
        int periodic;
        int index;
        int value;
    } cases[] = {
        {0, -1, 128},
        {0, 600, 128},
        {0, -100000, 128},
        {1, -1, 1000 + 599},
        {1, 600, 1000},
        {1, 601, 1001},
        {1, -601, 1000 + 599},
        {1, 1200 + 5, 1005},
        {1, INT32_MIN, 1000 + (INT32_MIN % 600 + 600)},
        {1, INT32_MAX, 1000 + INT32_MAX % 600},
    };
    for (const auto& c : cases) {
        run.params.bpar[bp::periodic] = static_cast<std::int8_t>(c.periodic);
        EXPECT_EQ(read_sample(rec, c.index), c.value) << c.periodic << " " << c.index;
    }
}

TEST_F(Fetch, PositionsPastTheEndOfTheFileReadAsSilence)
{
    open_ramp(600);
    // The file loses its last 10 samples after the open.
    ASSERT_EQ(::truncate(rec.path.c_str(), 2 * 590), 0);
    rec.descriptor.reset(std::fopen(rec.path.c_str(), "rb"));
    rec.dc_nominal = -3;
    ASSERT_EQ(rec.sample_count, 600);
    EXPECT_EQ(read_sample(rec, 589), 1589);
    for (int i = 590; i < 600; ++i)
        EXPECT_EQ(read_sample(rec, i), -3) << i;
    EXPECT_EQ(read_sample(rec, 588), 1588);
    // Silence follows rec.dc_nominal even after its block was cached.
    rec.dc_nominal = 128;
    EXPECT_EQ(read_sample(rec, 595), 128);
}

TEST_F(Fetch, AFailedReadDoesNotLeaveAStaleBlockBehind)
{
    open_ramp(600);
    EXPECT_EQ(read_sample(rec, 5), 1005);  // block 0 cached
    // The file shrinks under us: block 1 cannot be read any more.
    rec.descriptor.reset(std::fopen(write("short.raw", ramp16(100, 1000)).c_str(), "rb"));
    EXPECT_EQ(read_sample(rec, 300), 0);
    EXPECT_EQ(read_sample(rec, 5), 1005);
}

TEST_F(Fetch, EmptyRecordingWithPeriodicReadsSilence)
{
    open_ramp(0 + 1);
    rec.sample_count = 0;
    run.params.bpar[bp::periodic] = 1;
    rec.dc_nominal = 9;
    EXPECT_EQ(read_sample(rec, 0), 9);
    EXPECT_EQ(read_sample(rec, -1), 9);
}

TEST_F(Fetch, ReadBlockCountsWholeSamples)
{
    bytes b = ramp16(300);
    b.push_back(0x55);  // half a sample at the end
    run.settings.no_header = 1;
    run.params.fpar[fp::rate] = 8000;
    ASSERT_TRUE(open(write("odd.raw", b)).opened);
    EXPECT_EQ(read_block(rec, 0), 256);
    EXPECT_EQ(rec.cached_block, 0);
    EXPECT_EQ(read_block(rec, 1), 44);
    EXPECT_EQ(rec.cached_block, 1);
    EXPECT_EQ(read_block(rec, 5), 0);
    EXPECT_EQ(rec.cached_block, 1);
}

TEST_F(SdfTest, RatePromptReadsOneLine)
{
    struct {
        const char* input;
        float first;
        float second;
    } cases[] = {
        {"16000\n11025\n", 16000, 11025},
        {"not a number\n8000\n", 0, 8000},
        {"", 0, 0},
        {"22050", 22050, 0},
        {"1e999\n-0\n", 0, 0},
        // A line longer than 79 characters: the rest of it is dropped.
        {"44100                                                                                 9\n12000\n",
         44100, 12000},
    };
    for (const auto& c : cases) {
        answer(c.input);
        EXPECT_EQ(ask_sample_rate(rec), c.first) << c.input;
        EXPECT_EQ(ask_sample_rate(rec), c.second) << c.input;
    }
    EXPECT_EQ(messages().substr(0, 16), "samples/second: ");
    rec.sample_rate_input = nullptr;
    EXPECT_EQ(ask_sample_rate(rec), 0.0f);
}

TEST_F(SdfTest, RateRuleParameterThenHeaderThenPrompt)
{
    answer("11025\n");
    run.params.fpar[fp::rate] = 8000;
    EXPECT_EQ(choose_sample_rate(rec, 16000), 8000);
    run.params.fpar[fp::rate] = 0;
    EXPECT_EQ(choose_sample_rate(rec, 16000), 16000);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(choose_sample_rate(rec, 0), 11025);
    EXPECT_EQ(messages(), "samples/second: ");
    // Header rates that cannot stand as a float rate are asked for too.
    answer("");
    EXPECT_EQ(choose_sample_rate(rec, 1e300), 0);
    EXPECT_EQ(choose_sample_rate(rec, std::nan("")), 0);
}

TEST_F(SdfTest, CloseReleasesTheFileAndTheMemorySamples)
{
    ASSERT_TRUE(open(write_text("list.txt", "; rate=8000\n1\n2\n3\n")).opened);
    EXPECT_EQ(rec.memory_samples.size(), 3u);
    close_sdf(rec);
    EXPECT_TRUE(rec.memory_samples.empty());
    EXPECT_EQ(rec.kind, kind_lst);
    ASSERT_TRUE(open(fixture("wav-s16.wav")).opened);
    EXPECT_TRUE(rec.descriptor);
    close_sdf(rec);
    EXPECT_FALSE(rec.descriptor);
}

}  // namespace

// The stretch read against read_sample and the values written, in either
// byte order, over windows that start and end inside blocks, span reads of
// more than one buffer, and run past the end of a file shorter than its
// header says.
TEST_F(Fetch, StretchReadGivesWhatReadSampleGives)
{
    struct window {
        int first, n;
    };
    const window windows[] = {{0, 1},       {0, 256},       {1, 255},    {255, 2},
                              {100, 40000}, {39999, 60001}, {0, 100010}, {99990, 20}};
    std::vector<std::int16_t> out(100010);
    for (bool big : {true, false}) {
        close_sdf(rec);
        open_ramp(100010, -20000, big);
        // The file loses its last ten samples after the open.
        ASSERT_EQ(::truncate(rec.path.c_str(), 2 * 100000), 0);
        rec.descriptor.reset(std::fopen(rec.path.c_str(), "rb"));
        ASSERT_EQ(rec.sample_count, 100010);
        rec.dc_nominal = 77;
        for (const window& w : windows) {
            const int got = read_sample_run(rec, w.first, w.n, out.data());
            EXPECT_EQ(got, std::clamp(100000 - w.first, 0, w.n)) << big << " " << w.first << " " << w.n;
            for (int i = 0; i < got; ++i) {
                ASSERT_EQ(out[i], static_cast<std::int16_t>(-20000 + w.first + i)) << big << " " << w.first;
                ASSERT_EQ(out[i], read_sample(rec, w.first + i)) << big << " " << w.first << " " << i;
            }
            for (int i = got; i < w.n; ++i)
                ASSERT_EQ(read_sample(rec, w.first + i), 77) << big << " " << w.first << " " << i;
        }
    }
    // Requests that leave the recording give nothing; the cache stays.
    EXPECT_EQ(read_sample(rec, 5), -19995);
    const int cached = rec.cached_block;
    for (const window& w : {window{-1, 5}, window{100000, 11}, window{0, 0}, window{5, -1}})
        EXPECT_EQ(read_sample_run(rec, w.first, w.n, out.data()), 0) << w.first << " " << w.n;
    EXPECT_EQ(rec.cached_block, cached);
}

TEST_F(Fetch, StretchReadOfEveryFixtureOfOurReadersMatchesReadSample)
{
    const char* names[] = {"au-f32.au",    "au-f64.au",        "au-mulaw.au",        "au-s16-stereo.au",
                           "au-s16.au",    "au-s8.au",         "mat-f32.mat",        "mat-f64.mat",
                           "mat-s16.mat",  "mat-s32.mat",      "mat-u16.mat",        "wav-f32.wav",
                           "wav-f64.wav",  "wav-s16-list.wav", "wav-s16-stereo.wav", "wav-s16.wav",
                           "wav-s24.wav",  "wav-s32.wav",      "wav-u8.wav",         "wav-alaw.wav",
                           "wav-ulaw.wav", "wav-s16-rf64.wav", "wav-s16-rifx.wav",   "wav-s24-rifx.wav"};
    for (const char* name : names) {
        ASSERT_TRUE(open(fixture(name)).opened) << name;
        ASSERT_NE(rec.kind, kind_sndfile) << name;  // decoded files have no stretch read
        const int n = rec.sample_count;
        ASSERT_GT(n, 3) << name;
        std::vector<std::int16_t> out(static_cast<std::size_t>(n));
        for (int first : {0, 3}) {
            ASSERT_EQ(read_sample_run(rec, first, n - first, out.data()), n - first) << name;
            for (int i = 0; i < n - first; ++i)
                ASSERT_EQ(out[i], read_sample(rec, first + i)) << name << " " << i;
        }
        close_sdf(rec);
    }
}

TEST_F(SdfTest, StretchReadOfAListFileCopiesItsValues)
{
    ASSERT_TRUE(open(write_text("list.lst", "; rate=8000\n5\n-7\n32767\n-32768\n")).opened);
    ASSERT_EQ(rec.sample_count, 4);
    std::int16_t out[4] = {};
    EXPECT_EQ(read_sample_run(rec, 1, 3, out), 3);
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], -32768);
    EXPECT_EQ(read_sample_run(rec, 2, 3, out), 0);
}
