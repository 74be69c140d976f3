// WAV: files written by sox and libsndfile, and built headers for the chunk
// walk, the sizes and the rate.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "sdf_test_support.h"

namespace {

// Checks that WAV files open with the right layout and that read_sample returns the first channel
// as 16-bit values, or as unsigned bytes for 8-bit PCM. Fixture files are compared with small
// functions that give the expected value and tolerance. The remaining files are mostly assembled
// by wav_file and chunk, sometimes patched at fixed header positions, then go through write and
// open. wide_samples supplies integer data of many widths whose low bits must not show up in the
// result. Within a test rec is reused, so what one open leaves is replaced by the next.
int s16(int i)
{
    return fixture_signal(i);
}
// The signal with -32000 at byte 124, where an ILS header has its magic word.
int ils_word(int i)
{
    // The data starts at byte 44 and a sample takes 2 bytes, so sample 40 lies at 44 + 80 = 124.
    return i == 40 ? -32000 : fixture_signal(i);
}
// 8-bit WAV samples are unsigned with silence at 128: a signal of 512 is expected as 2 + 128 =
// 130.
int u8(int i)
{
    return fixture_signal(i) / 256 + 128;
}
int f32(int i)
{
    // Full scale 1.0 maps to 32767 and the fraction is dropped: 16384 is stored as 0.5, becomes
    // 16383.5 and is expected as 16383. The comparison is exact, so rounding in the reader instead
    // would fail.
    return static_cast<int>(
        std::trunc(static_cast<double>(static_cast<float>(fixture_signal(i) / 32768.0)) * 32767.0));
}
int f64(int i)
{
    return static_cast<int>(std::trunc(fixture_signal(i) / 32768.0 * 32767.0));
}

// G.711 keeps 8 bits of the 16: within 1/32 of the value, at least 16.
int g711_tolerance(int v)
{
    return std::max(16, std::abs(v) / 32);
}
int exact(int)
{
    return 0;
}

struct producer_case {
    const char* file;
    int sample_type;
    int (*value)(int);
    // A function and not a number, because the G.711 error grows with the value. Left out, it
    // demands equality.
    int (*tolerance)(int) = exact;
    int byte_swap = 0;
};

class WavProducer : public SdfTest, public ::testing::WithParamInterface<producer_case> {};

TEST_P(WavProducer, ReadsTheSignalAtTheHeaderRate)
{
    const producer_case& c = GetParam();
    ASSERT_TRUE(open(fixture(c.file)).opened);
    EXPECT_EQ(rec.kind, kind_wav);
    EXPECT_EQ(rec.sample_type, c.sample_type);
    EXPECT_EQ(rec.sample_count, fixture_samples);
    EXPECT_EQ(rec.sample_rate, 8000.0f);
    EXPECT_EQ(rec.cached_block, -1);
    EXPECT_EQ(rec.byte_swap, c.byte_swap);
    for (int i = 0; i < fixture_samples; ++i)
        ASSERT_LE(std::abs(read_sample(rec, i) - c.value(i)), c.tolerance(c.value(i)))
            << i << " " << read_sample(rec, i);
    // Backwards, so that every block is fetched again.
    for (int i = fixture_samples - 1; i >= 0; --i)
        ASSERT_LE(std::abs(read_sample(rec, i) - c.value(i)), c.tolerance(c.value(i))) << i;
}

INSTANTIATE_TEST_SUITE_P(Files, WavProducer,
                         ::testing::Values(producer_case{"wav-u8.wav", sample_uint8, u8},
                                           producer_case{"wav-s16.wav", sample_int16, s16},
                                           producer_case{"wav-s24.wav", sample_int24, s16},
                                           producer_case{"wav-s32.wav", sample_int32_high, s16},
                                           producer_case{"wav-f32.wav", sample_float32, f32},
                                           producer_case{"wav-f64.wav", sample_float64, f64},
                                           producer_case{"wav-s16-stereo.wav", sample_int16, s16},
                                           producer_case{"wav-s16-list.wav", sample_int16, s16},
                                           producer_case{"wav-s16-ils-word.wav", sample_int16, ils_word},
                                           producer_case{"wav-ulaw.wav", sample_mulaw8, s16, g711_tolerance},
                                           producer_case{"wav-alaw.wav", sample_alaw8, s16, g711_tolerance},
                                           producer_case{"wav-s16-rifx.wav", sample_int16, s16, exact, 1},
                                           producer_case{"wav-s24-rifx.wav", sample_int24, s16, exact, 1},
                                           producer_case{"wav-s16-rf64.wav", sample_int16, s16}),
                         [](const auto& info) { return case_name(info.param.file); });

// A WAV file: the format chunk of fmt_size bytes (16 given, the rest zeros),
// the extra chunks, then a data chunk declaring data_size bytes and holding
// the given data.
bytes wav_file(int bits, std::int32_t rate, const bytes& extra, const bytes& data, std::uint32_t data_size,
               std::uint32_t fmt_size = 16, int tag = 1, int channels = 1)
{
    bytes b;
    put_text(b, "RIFF");
    // The RIFF size stays 0, as do the byte rate and block alignment below, so the reader has to
    // do without them. Tests that need an alignment patch it in at byte 32.
    put32(b, 0);
    put_text(b, "WAVE");
    put_text(b, "fmt ");
    put32(b, fmt_size);
    put16(b, static_cast<unsigned>(tag));
    put16(b, static_cast<unsigned>(channels));
    put32(b, static_cast<std::uint32_t>(rate));
    put32(b, 0);
    put16(b, 0);
    put16(b, static_cast<unsigned>(bits));
    // fmt_size has to be 16 or more; below that this would take bytes away again. With an even
    // size and no extra chunks the data starts at 28 + fmt_size, 44 for the plain form.
    b.resize(b.size() + fmt_size - 16, 0);
    if (fmt_size & 1)
        b.push_back(0);
    b.insert(b.end(), extra.begin(), extra.end());
    put_text(b, "data");
    // Written as given and not taken from data, so a test can declare more, fewer or an unknown
    // number of bytes.
    put32(b, data_size);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

bytes chunk(const char* id, const bytes& body)
{
    bytes b;
    put_text(b, id);
    // The size leaves out the pad byte: a body of 7 declares 7 and takes 8 + 8 = 16 bytes in the
    // file. A walk that forgets the pad lands one byte early on the next chunk.
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);  // pad byte
    return b;
}

struct layout_case {
    const char* what;
    bytes file;
    int data_offset;
    int sample_count;
};

class WavLayout : public SdfTest, public ::testing::WithParamInterface<int> {};

std::vector<layout_case> layout_cases()
{
    // The samples count up from 50, which makes a wrong start visible in the first value. Expected
    // offsets are 44 plus the chunks in between: two fact chunks add 2 * 12 and give 68, while
    // bext with 9 bytes and its pad (18) plus JUNK (10) give 72. 199 bytes hold 99 whole samples.
    const bytes data = ramp16(100, 50);
    return {
        {"canonical", wav_file(16, 8000, {}, data, 200), 44, 100},
        {"format chunk of 18", wav_file(16, 8000, {}, data, 200, 18), 46, 100},
        {"fact chunk", wav_file(16, 8000, chunk("fact", bytes(4, 0)), data, 200), 56, 100},
        {"two fact chunks",
         wav_file(16, 8000, cat(chunk("fact", bytes(4, 0)), chunk("fact", bytes(4, 0))), data, 200), 68, 100},
        {"LIST chunk of odd size", wav_file(16, 8000, chunk("LIST", bytes(7, 'x')), data, 200), 60, 100},
        {"unknown chunks",
         wav_file(16, 8000, cat(chunk("bext", bytes(9, 1)), chunk("JUNK", bytes(2, 0))), data, 200), 72, 100},
        {"data size beyond the file", wav_file(16, 8000, {}, data, 100000), 44, 100},
        {"unknown data size", wav_file(16, 8000, {}, data, 0xFFFFFFFF), 44, 100},
        {"odd data size", wav_file(16, 8000, {}, data, 199), 44, 99},
    };
}

TEST_P(WavLayout, FindsTheDataChunk)
{
    // The case is copied because the vector is a temporary, and a reference into it would dangle
    // after this statement.
    const layout_case c = layout_cases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open(write("f.wav", c.file)).opened);
    EXPECT_EQ(rec.data_offset, c.data_offset);
    EXPECT_EQ(rec.sample_count, c.sample_count);
    EXPECT_EQ(read_sample(rec, 0), 50);
    EXPECT_EQ(read_sample(rec, c.sample_count - 1), 50 + c.sample_count - 1);
}

INSTANTIATE_TEST_SUITE_P(Headers, WavLayout, ::testing::Range(0, static_cast<int>(layout_cases().size())));

TEST_F(SdfTest, WavFilesThatCannotBeReadSaySo)
{
    const bytes data = ramp16(10);
    bytes reversed = wav_file(16, 8000, {}, data, 20);
    std::memcpy(reversed.data(), "FFIR", 4);
    std::memcpy(reversed.data() + 8, "EVAW", 4);
    bytes no_fmt = wav_file(16, 8000, {}, data, 20);
    // Byte 12 holds the id of the format chunk. Renamed with its size intact, it is passed over as
    // unknown and the data chunk is reached with no format seen.
    std::memcpy(no_fmt.data() + 12, "junk", 4);
    bytes no_data = wav_file(16, 8000, {}, data, 20);
    // Keeps the id at bytes 36 to 39 but drops its size word; 38 below cuts through the id itself.
    no_data.resize(40);
    bytes half_id = wav_file(16, 8000, {}, data, 20);
    half_id.resize(38);
    bytes short_fmt = wav_file(16, 8000, {}, data, 20);
    set32(short_fmt, 16, 8);
    bytes adpcm = wav_file(4, 8000, {}, data, 20, 16, 2);
    const struct {
        const char* what;
        bytes file;
        const char* reason;
    } cases[] = {
        {"byte-reversed words", reversed, "byte-reversed RIFF words"},
        {"no format chunk", no_fmt, "no format chunk"},
        {"cut off before the data chunk", no_data, "no data chunk"},
        {"cut off in a chunk id", half_id, "no data chunk"},
        {"format chunk of 8 bytes", short_fmt, "format chunk too short"},
        {"16-bit float", wav_file(16, 8000, {}, data, 20, 16, 3),
         "floating-point samples of this size are not read"},
        {"mu-law in 2 bytes", wav_file(16, 8000, {}, data, 20, 16, 7), "G.711 samples must be single bytes"},
        {"ADPCM without its coefficients", adpcm,
         "a compressed format that the codec library cannot read either"},
        {"no sample size", wav_file(0, 8000, {}, data, 20), "the sample size is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = write("bad.wav", c.file);
        // Detection settles on WAV even though the file cannot be read; the reason comes from the
        // open, which returns it and adds nothing to the messages.
        EXPECT_EQ(detect(p), 1);
        EXPECT_EQ(rec.kind, kind_wav);
        const std::string before = messages();
        expect_unreadable(open_sdf(rec), "can't read WAV file " + p + ": " + c.reason + "\n", false);
        EXPECT_FALSE(rec.descriptor);
        EXPECT_EQ(rec.sample_count, 0);
        EXPECT_EQ(messages(), before);
    }
}

TEST_F(SdfTest, WavRateRule)
{
    const bytes data = ramp16(10);
    run.params.fpar[fp::rate] = 8000;
    ASSERT_TRUE(open(write("a.wav", wav_file(16, 22050, {}, data, 20))).opened);
    EXPECT_EQ(rec.sample_rate, 8000);
    // Back to 0, or the parameter would override the header again and the question for the rate
    // would not be asked.
    run.params.fpar[fp::rate] = 0;
    answer("12345\n");
    ASSERT_TRUE(open(write("b.wav", wav_file(16, 0, {}, data, 20))).opened);
    EXPECT_EQ(rec.sample_rate, 12345);
    EXPECT_EQ(messages(), "samples/second: ");
}

TEST_F(SdfTest, WavFloatIsScaledAndClipped)
{
    bytes data;
    for (float f : {0.5f, -1.0f, 2.0f, -3.0f, std::nanf(""), INFINITY, 1e30f})
        put_float(data, f);
    ASSERT_TRUE(open(write("f.wav", wav_file(32, 8000, {}, data, 28, 16, 3))).opened);
    // 0.5 * 32767 is 16383.5, cut to 16383. Negative full scale gives -32767, yet -3.0 clips at
    // -32768, the end of the 16-bit range; not-a-number reads as 0.
    const int expect[] = {16383, -32767, 32767, -32768, 0, 32767, 32767};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(read_sample(rec, i), expect[i]) << i;
}

TEST_F(SdfTest, WavMultiChannelReadsTheFirstChannel)
{
    // Eight channels of 24 bits: 24-byte frames, channel 0 counts up.
    bytes data;
    for (int i = 0; i < 100; ++i)
        for (int ch = 0; ch < 8; ++ch) {
            // The sample number sits in the upper 16 bits: for i = 5 the bytes are 12 05 00, which
            // read as 5. The other channels hold -1, so a slip to a neighbour shows at once.
            const int v = ch == 0 ? i * 256 + 0x12 : -1;
            data.push_back(static_cast<std::uint8_t>(v));
            data.push_back(static_cast<std::uint8_t>(v >> 8));
            data.push_back(static_cast<std::uint8_t>(v >> 16));
        }
    ASSERT_TRUE(open(write("m.wav", wav_file(24, 8000, {}, data, 2400, 16, 1, 8))).opened);
    EXPECT_EQ(rec.sample_count, 100);
    EXPECT_LE(rec.block_length * rec.frame_bytes, block_bytes);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(read_sample(rec, i), i) << i;
}

}  // namespace

namespace {

// Integer PCM of bits valid bits in containers of the given bytes, left-
// justified as WAV stores them: sample i holds wide_top(i) in its upper 16
// bits and ones below them, which must not reach the value.
int wide_top(int i)
{
    // Values run from -30000 to 30000. 97 and 60001 share no factor, so none repeats within 60001
    // samples and a read at a wrong index cannot pass by chance.
    return (i * 97) % 60001 - 30000;
}

bytes wide_samples(int n, int container, int bits, int channels, bool big = false)
{
    bytes b;
    for (int i = 0; i < n; ++i)
        for (int ch = 0; ch < channels; ++ch) {
            const int top = ch == 0 ? wide_top(i) : -12345;
            // Widened with its sign first, then shifted as unsigned, which is defined for negative
            // values. In 3 bytes the shift is 8, in 2 bytes it is 0.
            std::uint64_t v = static_cast<std::uint64_t>(static_cast<std::int64_t>(top))
                              << (8 * container - 16);
            // Ones in the valid bits below the upper 16; zero padding below
            // the valid bits.
            const int low_valid = bits - 16;
            // For 20 bits in 3 bytes this sets 4 ones shifted by 24 - 20 = 4, a low byte of F0.
            // With 16 bits or fewer there is nothing below the top, and the 12-bit cases keep
            // their full 16-bit value.
            if (low_valid > 0)
                v |= ((std::uint64_t{1} << low_valid) - 1) << (8 * container - bits);
            for (int k = 0; k < container; ++k) {
                const int byte = big ? container - 1 - k : k;
                b.push_back(static_cast<std::uint8_t>(v >> (8 * byte)));
            }
        }
    return b;
}

struct depth_case {
    const char* what;
    int bits;
    int block_align;  // as written; 0: missing
    int channels;
    int container;  // bytes the reader must take per sample
};

class WavDepth : public SdfTest, public ::testing::WithParamInterface<depth_case> {};

TEST_P(WavDepth, ReadsTheUpper16BitsOfTheFirstChannel)
{
    const depth_case& c = GetParam();
    const int n = 700;
    const bytes data = wide_samples(n, c.container, c.bits, c.channels);
    bytes file = wav_file(c.bits, 8000, {}, data, static_cast<std::uint32_t>(data.size()), 16, 1, c.channels);
    set16(file, 32, static_cast<unsigned>(c.block_align));
    ASSERT_TRUE(open(write("d.wav", file)).opened);
    EXPECT_EQ(rec.bytes_per_sample, c.container);
    EXPECT_EQ(rec.sample_count, n);
    EXPECT_LE(rec.block_length * rec.frame_bytes, block_bytes + c.container * c.channels);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(read_sample(rec, i), wide_top(i)) << i;
    for (int i = n - 1; i >= 0; i -= 7)
        ASSERT_EQ(read_sample(rec, i), wide_top(i)) << i;
}

// The container is the alignment divided by the channels where that comes out even and holds the
// bits: 18 / 3 = 6. Otherwise it is the bits rounded up to bytes: 24 bits with an alignment of 2
// take 3, 16 bits in two channels with an alignment of 5 take 2.
INSTANTIATE_TEST_SUITE_P(
    Containers, WavDepth,
    ::testing::Values(depth_case{"12 bits in 2 bytes", 12, 2, 1, 2},
                      depth_case{"20 bits in 3 bytes", 20, 3, 1, 3},
                      depth_case{"20 bits in 4 bytes", 20, 4, 1, 4}, depth_case{"36 bits", 36, 5, 1, 5},
                      depth_case{"40 bits", 40, 5, 1, 5}, depth_case{"48 bits", 48, 6, 1, 6},
                      depth_case{"56 bits", 56, 7, 1, 7}, depth_case{"64 bits", 64, 8, 1, 8},
                      depth_case{"12 bits stereo", 12, 4, 2, 2}, depth_case{"20 bits stereo", 20, 6, 2, 3},
                      depth_case{"48 bits in three channels", 48, 18, 3, 6},
                      depth_case{"no alignment: from the bits", 20, 0, 2, 3},
                      depth_case{"alignment too small for the bits", 24, 2, 1, 3},
                      depth_case{"alignment not shared by the channels", 16, 5, 2, 2}),
    [](const auto& info) { return case_name(info.param.what); });

// Recordings many times longer than one read of the file, whose frames do
// not divide its length, so that blocks straddle the ends of what was read:
// any order of reading gives the values of the file.
TEST_F(SdfTest, WavBlocksInAnyOrderGiveTheFileAcrossItsReads)
{
    const depth_case cases[] = {{"48 bits in three channels", 48, 18, 3, 6},
                                {"alignment not shared by the channels", 16, 5, 2, 2}};
    const int n = 12000;
    for (const depth_case& c : cases) {
        const bytes data = wide_samples(n, c.container, c.bits, c.channels);
        bytes file =
            wav_file(c.bits, 8000, {}, data, static_cast<std::uint32_t>(data.size()), 16, 1, c.channels);
        set16(file, 32, static_cast<unsigned>(c.block_align));
        ASSERT_TRUE(open(write("long.wav", file)).opened) << c.what;
        ASSERT_EQ(rec.sample_count, n) << c.what;
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::vector<int> backwards(order.rbegin(), order.rend());
        std::vector<int> shuffled = order;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
        // The orders share one open recording, so each later one starts from whatever its
        // predecessor left cached.
        for (const std::vector<int>* indexes : {&order, &backwards, &shuffled})
            for (int i : *indexes)
                ASSERT_EQ(read_sample(rec, i), wide_top(i)) << c.what << " " << i;
        close_sdf(rec);
    }
}

TEST_F(SdfTest, WavEightBitsStayUnsignedBytes)
{
    bytes data;
    for (int i = 0; i < 300; ++i)
        data.push_back(static_cast<std::uint8_t>(i));
    bytes file = wav_file(8, 8000, {}, data, 300);
    set16(file, 32, 1);
    ASSERT_TRUE(open(write("u8.wav", file)).opened);
    EXPECT_EQ(rec.sample_type, sample_uint8);
    // The bytes wrap after 255, and 200 has to read as 200, not as -56.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(read_sample(rec, i), i & 0xFF) << i;
}

TEST_F(SdfTest, WavG711InThePlainAndTheExtensibleFormat)
{
    bytes data;
    for (int b = 0; b < 256; ++b)
        data.push_back(static_cast<std::uint8_t>(b));
    for (int tag : {6, 7}) {
        for (bool extensible : {false, true}) {
            // The extensible form has a 40-byte chunk and the tag 0xFFFE; the real encoding is in
            // the sub-format, 24 bytes into the chunk body that starts at byte 20.
            bytes file = wav_file(8, 8000, {}, data, 256, extensible ? 40 : 16, extensible ? 0xFFFE : tag);
            if (extensible)
                set16(file, 20 + 24, static_cast<unsigned>(tag));  // sub-format
            ASSERT_TRUE(open(write("g.wav", file)).opened) << tag << extensible;
            EXPECT_EQ(rec.sample_type, tag == 6 ? sample_alaw8 : sample_mulaw8);
            for (int b = 0; b < 256; ++b) {
                const auto byte = static_cast<std::uint8_t>(b);
                ASSERT_EQ(read_sample(rec, b), tag == 6 ? alaw_decode(byte) : mulaw_decode(byte)) << b;
            }
        }
    }
}

TEST(ALaw, KnownBytesAndSymmetry)
{
    // A-law bytes are stored with alternate bits inverted: 0xD5 ^ 0x55 is 0x80, positive with
    // segment and mantissa 0, the smallest step. 0xAA becomes 0xFF, segment 7 and mantissa 15, and
    // gives (15 * 16 + 264) << 6 = 32256.
    EXPECT_EQ(alaw_decode(0xD5), 8);
    EXPECT_EQ(alaw_decode(0x55), -8);
    EXPECT_EQ(alaw_decode(0xAA), 32256);
    EXPECT_EQ(alaw_decode(0x2A), -32256);
    EXPECT_EQ(alaw_decode(0xC5), 264);  // segment 1, mantissa 0
    // Flipping the top bit changes the sign and nothing else.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(alaw_decode(static_cast<std::uint8_t>(b)),
                  -alaw_decode(static_cast<std::uint8_t>(b ^ 0x80)));
}

// A file's bytes.
bytes file_bytes(const std::string& p)
{
    bytes b;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    // c is an int so that a 0xFF byte stays distinct from EOF. A file that cannot be opened gives
    // an empty result.
    for (int c; f && (c = std::fgetc(f)) != EOF;)
        b.push_back(static_cast<std::uint8_t>(c));
    if (f)
        std::fclose(f);
    return b;
}

TEST_F(SdfTest, WavSixtyFourBitForms)
{
    // BW64 is RF64 under another name; an RF64 data chunk whose 32-bit size
    // is real (not 0xFFFFFFFF) counts as it stands.
    bytes rf64 = file_bytes(fixture("wav-s16-rf64.wav"));
    ASSERT_EQ(std::memcmp(rf64.data(), "RF64", 4), 0);
    bytes bw64 = rf64;
    std::memcpy(bw64.data(), "BW64", 4);
    bytes sized = rf64;
    // Comes to 96; the next line makes sure of it before the size at byte 100 is overwritten.
    const std::size_t data_at = 12 + 8 + 28 + 8 + 40;  // ds64, fmt: "data" follows
    ASSERT_EQ(std::memcmp(&sized[data_at], "data", 4), 0);
    set32(sized, data_at + 4, 200);
    bytes huge = rf64;
    // Together the two words claim 0x7FFFFFFF0 bytes, about 34 GB, so the size does not fit in 32
    // bits and the count has to come from the file's real length.
    set32(huge, 12 + 8 + 8, 0xFFFFFFF0u);  // ds64 data size low word: beyond the file
    set32(huge, 12 + 8 + 12, 0x7);
    const struct {
        const char* what;
        bytes file;
        int count;
    } cases[] = {{"BW64", bw64, fixture_samples},
                 {"32-bit size", sized, 100},
                 {"ds64 size beyond the file", huge, fixture_samples}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open(write("w.wav", c.file)).opened);
        EXPECT_EQ(rec.kind, kind_wav);
        ASSERT_EQ(rec.sample_count, c.count);
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(read_sample(rec, i), fixture_signal(i)) << i;
    }
}

TEST_F(SdfTest, RifxBuiltFromItsLayoutIsBigEndianThroughout)
{
    // 20 bits in 3-byte containers, two channels, every number big-endian.
    const bytes data = wide_samples(300, 3, 20, 2, true);
    // Put together by hand, since wav_file writes little-endian numbers.
    bytes b;
    put_text(b, "RIFX");
    put32(b, 0, true);
    put_text(b, "WAVEfmt ");
    put32(b, 16, true);
    put16(b, 1, true);
    put16(b, 2, true);
    put32(b, 11025, true);
    put32(b, 11025 * 6, true);
    put16(b, 6, true);
    put16(b, 20, true);
    put_text(b, "data");
    put32(b, static_cast<std::uint32_t>(data.size()), true);
    b = cat(b, data);
    ASSERT_TRUE(open(write("x.wav", b)).opened);
    EXPECT_EQ(rec.kind, kind_wav);
    EXPECT_EQ(rec.sample_rate, 11025.0f);
    ASSERT_EQ(rec.sample_count, 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(read_sample(rec, i), wide_top(i)) << i;
}

}  // namespace
