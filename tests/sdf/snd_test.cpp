// SND: AU files written by sox, and built headers for the byte orders, the
// sizes and the encodings that are not read.
#include <cmath>
#include <cstdlib>

#include "sdf_test_support.h"

namespace {

// Tests how SND/AU recordings are opened and read back through the shared SdfTest fixture. The
// parameterised test compares files written by sox with the fixture signal, using an
// expected-value function and a tolerance per file. The other tests build an image with snd_file,
// pass it through write and open or detect, then check the fields of rec and single samples. A
// further open in the same test fills rec again.
struct au_case {
    const char* file;
    int sample_type;
    int tolerance;  // mu-law is lossy
    int (*value)(int);
    int byte_swap = 1;  // 0: little-endian
};

int s16(int i)
{
    return fixture_signal(i);
}
// Samples of 8-bit files are expected in their own range, not scaled up to 16 bits. The division
// truncates towards zero, so -300 becomes -1.
int s8(int i)
{
    return fixture_signal(i) / 256;
}

class AuProducer : public SdfTest, public ::testing::WithParamInterface<au_case> {};

TEST_P(AuProducer, ReadsTheSignalInItsByteOrder)
{
    const au_case& c = GetParam();
    ASSERT_TRUE(open(fixture(c.file)).opened);
    EXPECT_EQ(rec.kind, kind_snd);
    EXPECT_EQ(rec.byte_swap, c.byte_swap);
    EXPECT_EQ(rec.sample_type, c.sample_type);
    EXPECT_EQ(rec.sample_count, fixture_samples);
    EXPECT_EQ(rec.sample_rate, 8000.0f);
    for (int i = 0; i < fixture_samples; ++i)
        ASSERT_LE(std::abs(read_sample(rec, i) - c.value(i)), c.tolerance) << i << " " << read_sample(rec, i);
}

INSTANTIATE_TEST_SUITE_P(Files, AuProducer,
                         ::testing::Values(au_case{"au-mulaw.au", sample_mulaw8, 512, s16},
                                           au_case{"au-s8.au", sample_int8, 0, s8},
                                           au_case{"au-s16.au", sample_int16, 0, s16},
                                           // Full scale at 1.0: 32767 / 32768 of the 16-bit value.
                                           au_case{"au-f32.au", sample_float32, 1, s16},
                                           au_case{"au-f64.au", sample_float64, 1, s16},
                                           au_case{"au-s16-stereo.au", sample_int16, 0, s16},
                                           // sox -L: the DEC magic word, little-endian.
                                           au_case{"au-s16-dec.au", sample_int16, 0, s16, 0},
                                           au_case{"au-s16-stereo-dec.au", sample_int16, 0, s16, 0}));

// An SND file: header words in the chosen byte order, then the data.
bytes snd_file(bool big, std::uint32_t offset, std::uint32_t size, std::uint32_t encoding, std::uint32_t rate,
               std::uint32_t channels, const bytes& data)
{
    bytes b(4);
    std::memcpy(b.data(), big ? ".snd" : "dns.", 4);
    for (std::uint32_t w : {offset, size, encoding, rate, channels})
        put32(b, w, big);
    // Puts the data at the declared offset: 32 leaves 8 zero bytes after the 24-byte header. An
    // offset below 24 would cut header words off, so callers pass 24 or more.
    b.resize(offset, 0);
    for (std::uint8_t x : data)
        b.push_back(x);
    return b;
}

TEST_F(SdfTest, SndByteOrderFromTheMagic)
{
    ASSERT_TRUE(open(write("le.snd", snd_file(false, 24, 20, 3, 8000, 1, ramp16(10, 300)))).opened);
    EXPECT_EQ(rec.byte_swap, 0);
    EXPECT_EQ(read_sample(rec, 3), 303);
    // With the data at byte 32, a reader that took 24 for granted would find zero padding at
    // sample 3 instead of 303, as 24 + 3 * 2 is 30.
    ASSERT_TRUE(open(write("be.snd", snd_file(true, 32, 20, 3, 8000, 1, ramp16(10, 300, true)))).opened);
    EXPECT_EQ(rec.byte_swap, 1);
    EXPECT_EQ(rec.data_offset, 32);
    EXPECT_EQ(read_sample(rec, 3), 303);
}

TEST_F(SdfTest, SndSizes)
{
    // The file holds 20 bytes, ten 16-bit samples. A declared 100000 is cut to those ten, 8 bytes
    // give 8 / 2 = 4, and 0xFFFFFFFF still opens but counts no samples.
    struct {
        const char* what;
        std::uint32_t size;
        int count;
    } cases[] = {
        {"unknown size", 0xFFFFFFFF, 0},
        {"size beyond the file", 100000, 10},
        {"size within the file", 8, 4},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(open(write("s.snd", snd_file(true, 24, c.size, 3, 8000, 1, ramp16(10, 0, true)))).opened)
            << c.what;
        EXPECT_EQ(rec.sample_count, c.count) << c.what;
    }
}

TEST_F(SdfTest, SndWideIntegersReadTheirUpper16Bits)
{
    bytes d24, d32;
    for (int v : {0x123456, -2, 0x7FFFFF}) {
        for (int shift : {16, 8, 0})
            d24.push_back(static_cast<std::uint8_t>(v >> shift));
        put32(d32, static_cast<std::uint32_t>(v) << 8, true);
    }
    ASSERT_TRUE(open(write("a.snd", snd_file(true, 24, 9, 4, 8000, 1, d24))).opened);
    EXPECT_EQ(rec.sample_type, sample_int24);
    EXPECT_EQ(read_sample(rec, 0), 0x1234);
    // -2 is FFFFFE in 24 bits, and its upper 16 bits are FFFF, hence -1; a division by 256 would
    // give 0.
    EXPECT_EQ(read_sample(rec, 1), -1);
    EXPECT_EQ(read_sample(rec, 2), 0x7FFF);
    ASSERT_TRUE(open(write("b.snd", snd_file(true, 24, 12, 5, 8000, 1, d32))).opened);
    EXPECT_EQ(rec.sample_type, sample_int32_high);
    EXPECT_EQ(read_sample(rec, 0), 0x1234);
    EXPECT_EQ(read_sample(rec, 1), -1);
}

TEST_F(SdfTest, SndEncodingsWithoutASampleTypeGoOnToTheNextProbes)
{
    // G.721 ADPCM (23) is one the codec library decodes; the others are
    // read as headerless data.
    const struct {
        std::uint32_t encoding;
        int kind;
    } cases[] = {{0, kind_noh}, {8, kind_noh}, {23, kind_sndfile}, {0xFFFFFFFF, kind_noh}};
    for (const auto& c : cases) {
        detect(write("e.snd", snd_file(true, 24, 20, c.encoding, 8000, 1, ramp16(10))));
        EXPECT_EQ(rec.kind, c.kind) << c.encoding;
    }
}

TEST_F(SdfTest, SndFloatIsScaledFromFullScaleAndClipped)
{
    bytes d;
    for (float f : {-0.9f, 0.2f, 0.99f, -1.0f, 1.0f, 123.7f})
        put_float(d, f, true);
    ASSERT_TRUE(open(write("f.snd", snd_file(true, 24, 24, 6, 8000, 1, d))).opened);
    // Scaled by 32767 and truncated towards zero: -0.9 gives -29490.3, read as -29490. 123.7 lies
    // past full scale and stops at 32767.
    const int expect[] = {-29490, 6553, 32439, -32767, 32767, 32767};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(read_sample(rec, i), expect[i]) << i;
}

TEST_F(SdfTest, SndDataOffsetOutsideTheFileFailsWithAMessage)
{
    bytes b = snd_file(true, 24, 20, 3, 8000, 1, ramp16(10));
    // The offset is patched in afterwards, since snd_file would otherwise grow its buffer to about
    // 2 GB to reach it.
    set32(b, 4, 0x7FFFFFF0, true);
    expect_unreadable(open(write("far.snd", b)), "SND seeking for data location failed\n", false);
    EXPECT_EQ(messages(), "");
    EXPECT_FALSE(rec.descriptor);
}

TEST_F(SdfTest, SndRateRule)
{
    // A header rate of 0 makes the open ask for the rate, so the reply has to be in place
    // beforehand.
    answer("9000\n");
    ASSERT_TRUE(open(write("r0.snd", snd_file(true, 24, 20, 3, 0, 1, ramp16(10)))).opened);
    EXPECT_EQ(rec.sample_rate, 9000);
    // A rate given as a parameter wins over the 8000 in the header.
    run.params.fpar[fp::rate] = 16000;
    ASSERT_TRUE(open(write("r1.snd", snd_file(true, 24, 20, 3, 8000, 1, ramp16(10)))).opened);
    EXPECT_EQ(rec.sample_rate, 16000);
}

}  // namespace
