// ILS and token files, and CSRE files, built from their layouts.
#include "sdf_test_support.h"

namespace {

// Builds ILS, token and CSRE files byte by byte and checks how they are detected, opened and read.
// ils_layout holds the values that the ILS cases vary and ils_file turns them into bytes;
// csre_file does the same for CSRE. A test sets its parameters in run, writes the bytes to a file,
// opens it through the fixture and then checks rec. Sample values rise with their index, so a
// value read back tells which position in the file it came from.
struct ils_layout {
    bool big = false;
    int exponent = 4;
    int mantissa = 1;
    bool token = false;
    int directory_block = 0;  // word 5
    int directory_count = 1;  // directory word 0
    int token_length = 0;     // directory word 1 (L)
    int samples = 300;
};

// An ILS file: the header, the samples 0, 1, 2, ... and, for a token file,
// the directory at byte 512 * B + 512 (the samples run through it).
bytes ils_file(const ils_layout& l)
{
    bytes b(512, 0);
    set16(b, 120, static_cast<unsigned>(l.exponent), l.big);
    set16(b, 122, static_cast<unsigned>(l.mantissa), l.big);
    set16(b, 124, 0x8300, l.big);
    if (l.token) {
        set16(b, 126, 11111, l.big);
        set16(b, 10, static_cast<unsigned>(l.directory_block), l.big);
    }
    b = cat(b, ramp16(l.samples, 0, l.big));
    // The directory goes in after the samples because it overwrites some of them: with block 0 it
    // lies at byte 512, on samples 0 and 1.
    if (l.token && l.directory_block >= 0) {
        const std::size_t at = 512u * static_cast<unsigned>(l.directory_block) + 512;
        if (b.size() < at + 8)
            b.resize(at + 8, 0);
        set16(b, at, static_cast<unsigned>(l.directory_count), l.big);
        set16(b, at + 2, static_cast<unsigned>(l.token_length), l.big);
    }
    return b;
}

TEST_F(SdfTest, IlsRateFromTheHeaderUnlessTheParameterIsSet)
{
    ASSERT_TRUE(open(write("a.ils", ils_file({}))).opened);
    EXPECT_EQ(rec.kind, kind_ils);
    EXPECT_EQ(rec.sample_rate, 10000);
    EXPECT_EQ(rec.sample_count, 300);
    EXPECT_EQ(rec.data_offset, 512);
    EXPECT_EQ(read_sample(rec, 299), 299);
    // The same header still says 10000, so 8000 can only come from the parameter.
    run.params.fpar[fp::rate] = 8000;
    ASSERT_TRUE(open(write("a.ils", ils_file({}))).opened);
    EXPECT_EQ(rec.sample_rate, 8000);
}

TEST_F(SdfTest, IlsBigEndianSwapsHeaderAndSamples)
{
    ils_layout l;
    l.big = true;
    l.exponent = 3;
    l.mantissa = 16;
    ASSERT_TRUE(open(write("b.ils", ils_file(l))).opened);
    EXPECT_EQ(rec.kind, kind_ils);
    EXPECT_EQ(rec.byte_swap, 1);
    EXPECT_EQ(rec.sample_rate, 16000);
    for (int i : {0, 1, 255, 256, 299})
        EXPECT_EQ(read_sample(rec, i), i);
}

TEST_F(SdfTest, IlsUnusableHeaderRateIsAskedFor)
{
    ils_layout l;
    l.exponent = 400;  // 10^400 does not fit
    answer("7000\n");
    ASSERT_TRUE(open(write("c.ils", ils_file(l))).opened);
    EXPECT_EQ(rec.sample_rate, 7000);
    l.exponent = 0;
    // The rate is mantissa * 10^exponent, here -5 * 10^0 = -5, which is no usable rate either.
    l.mantissa = -5;
    answer("6000\n");
    ASSERT_TRUE(open(write("d.ils", ils_file(l))).opened);
    EXPECT_EQ(rec.sample_rate, 6000);
}

// Token t starts at byte 512 + 2 * (t - 1) * length: token 3 of length 1000 gives 512 + 4000 =
// 4512. In rows with opens 0 the last two fields are not checked.
struct token_case {
    const char* what;
    bool big;
    int token;
    int length;
    int count;  // directory word 0
    int samples;
    int opens;
    int header_bytes;
    int sample_count;
};

TEST_F(SdfTest, TokenFiles)
{
    const token_case cases[] = {
        {"third token of 1000", false, 3, 1000, 1, 5000, 1, 4512, 1000},
        {"big-endian", true, 2, 100, 1, 400, 1, 712, 100},
        {"no token layout", false, 1, 100, 0, 400, 1, 512, 400},
        {"last token cut short", false, 4, 100, 1, 350, 1, 1112, 50},
        {"token beyond the file", false, 9, 100, 1, 400, 0, 0, 0},
        {"token 0", false, 0, 100, 1, 400, 0, 0, 0},
        {"negative length", false, 1, -5, 1, 400, 1, 512, 0},
    };
    for (const token_case& c : cases) {
        SCOPED_TRACE(c.what);
        ils_layout l;
        l.big = c.big;
        l.token = true;
        l.token_length = c.length;
        l.directory_count = c.count;
        l.samples = c.samples;
        run.params.fpar[fp::token] = static_cast<float>(c.token);
        const int ok = open(write("t.ils", ils_file(l))).opened ? 1 : 0;
        // Checked before the open result: a file whose token cannot be opened is still typed as a
        // token file.
        EXPECT_EQ(rec.kind, kind_tok);
        ASSERT_EQ(ok, c.opens);
        if (!ok)
            continue;
        EXPECT_EQ(rec.header_bytes, c.header_bytes);
        EXPECT_EQ(rec.sample_count, c.sample_count);
        if (c.sample_count > 0) {
            // Samples count up from 0 at byte 512, so header_bytes 712 means a first value of 100.
            // In the row without a layout, the directory count 0 lies on sample 0 and happens to
            // equal its value.
            const int first = (c.header_bytes - 512) / 2;
            EXPECT_EQ(read_sample(rec, 0), first);
            EXPECT_EQ(read_sample(rec, c.sample_count - 1), first + c.sample_count - 1);
        }
    }
}

TEST_F(SdfTest, TokenDirectoryOutsideTheFileMeansNoLayout)
{
    // For -3 ils_file writes no directory; for 40 it would lie at byte 20992, past the cut at
    // 1112. Both files open with all 300 samples instead of a token of 10.
    for (int block : {-3, 40}) {
        ils_layout l;
        l.token = true;
        l.directory_block = block;
        l.token_length = 10;
        bytes b = ils_file(l);
        if (block > 0)
            b.resize(512 + 600);  // cut off before the directory
        run.params.fpar[fp::token] = 1;
        ASSERT_TRUE(open(write("t.ils", b)).opened) << block;
        EXPECT_EQ(rec.sample_count, 300) << block;
    }
}

TEST_F(SdfTest, IlsHeaderShorterThan64WordsIsNotIls)
{
    // 126 bytes are 63 words, so the value at byte 124 still fits and only the last word is
    // lacking.
    bytes b(126, 0);
    set16(b, 124, 0x8300);
    detect(write("short", b));
    EXPECT_NE(rec.kind, kind_ils);
    // With the kind forced, detection no longer decides, and open_sdf itself has to fail.
    rec.kind = kind_ils;
    EXPECT_FALSE(open_sdf(rec).opened);
}

// A CSRE file with the given count and rate (kHz) over n samples.
bytes csre_file(std::int32_t count, float khz, int n, const char* magic = "CSRE40")
{
    bytes b(516, 0);
    // The magic is copied without a terminator into zeroed bytes; beyond 8 characters the count
    // would overwrite it.
    std::memcpy(b.data(), magic, std::strlen(magic));
    set32(b, 8, static_cast<std::uint32_t>(count));
    bytes r;
    put_float(r, khz);
    std::memcpy(&b[24], r.data(), 4);
    return cat(b, ramp16(n, -50));
}

// Unlike ILS, the rate parameter of 8000 does not override the header's 10 kHz.
TEST_F(SdfTest, CsreKeepsItsHeaderRateAndClipsItsCount)
{
    run.params.fpar[fp::rate] = 8000;
    ASSERT_TRUE(open(write("a.csre", csre_file(100, 10.0f, 100))).opened);
    EXPECT_EQ(rec.kind, kind_csre);
    EXPECT_EQ(rec.sample_rate, 10000);
    EXPECT_EQ(rec.sample_count, 100);
    EXPECT_EQ(rec.data_offset, 516);
    EXPECT_EQ(read_sample(rec, 0), -50);
    EXPECT_EQ(read_sample(rec, 99), 49);
    ASSERT_TRUE(open(write("b.csre", csre_file(1000000, 10.0f, 100))).opened);
    EXPECT_EQ(rec.sample_count, 100);
    // A negative count opens as an empty recording rather than failing.
    ASSERT_TRUE(open(write("c.csre", csre_file(-4, 10.0f, 100))).opened);
    EXPECT_EQ(rec.sample_count, 0);
    EXPECT_EQ(messages(), "");
}

TEST_F(SdfTest, CsreNeedsTheExactMagicAndAWholeHeader)
{
    detect(write("a", csre_file(10, 10.0f, 0, "CSRE41")));
    EXPECT_NE(rec.kind, kind_csre);
    // This one starts with the right six characters, so comparing only those would accept it.
    detect(write("b", csre_file(10, 10.0f, 0, "CSRE400")));
    EXPECT_NE(rec.kind, kind_csre);
    bytes b = csre_file(10, 10.0f, 0);
    b.resize(515);
    detect(write("c", b));
    EXPECT_NE(rec.kind, kind_csre);
}

}  // namespace
