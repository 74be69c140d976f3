// ASCII lists and headerless files.
#include "sdf_test_support.h"

namespace {

// Writes small text lists and raw byte files, opens them as recordings, and checks the rate, the
// sample count and the samples that come out. Parameters and the prompt's answer are set first,
// because open() types the file and reads it in one go. The results are then taken from rec and
// read_sample. The headerless tests set no_header before opening, and the last one fills in
// rec.path and rec.kind itself and calls open_sdf directly.
struct lst_case {
    const char* what;
    const char* text;
    std::vector<int> samples;
    float rate;  // with the parameter rate 0 and the prompt answering 4000
};

TEST_F(SdfTest, AsciiLists)
{
    // Two lines of 301 and 201 characters. Cut into pieces, the second could yield its 5 as a
    // sample of its own; read whole, it gives 0. The string must outlive the table, which keeps
    // only its c_str().
    const std::string very_long = "7" + std::string(300, ' ') + "\n" + std::string(200, '-') + "5\n";
    const lst_case cases[] = {
        {"fractions", "0.5\n-1.0\n0.25\n", {16383, -32767, 8191}, 4000},
        {"integers", "5\n-3\n", {5, -3}, 4000},
        {"first column and comma", "0.001, 12\n1,\t-7\n", {12, -7}, 4000},
        {"comma without a number", "3, x\n4\n", {4}, 4000},
        {"other lines ignored", "; a comment\nvalue\n\n  \t+9\n", {9}, 4000},
        {"rate line before the last number", "1\n; rate=16000\n2\n", {1, 2}, 16000},
        {"rate line after the last number", "1\n2\n; rate=16000\n", {1, 2}, 4000},
        {"integers keep their low 16 bits", "70000\n-32769\n", {70000 - 65536, 32767}, 4000},
        {"zero fractions are not fractional", "0.0\n300\n", {0, 300}, 4000},
        {"slash starts a number line", "/5\n", {0}, 4000},
        {"long lines read whole", very_long.c_str(), {7, 0}, 4000},
        {"no line end at the end", "1\n2", {1, 2}, 4000},
        {"no numbers", "; nothing here\n", {}, 4000},
    };
    for (const lst_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh answer for every row, since an earlier open may have read the last one to its
        // end.
        answer("4000\n");
        ASSERT_TRUE(open(write_text("l.txt", c.text)).opened);
        EXPECT_EQ(rec.kind, kind_lst);
        EXPECT_FALSE(rec.descriptor);
        EXPECT_EQ(rec.sample_rate, c.rate);
        ASSERT_EQ(rec.sample_count, static_cast<int>(c.samples.size()));
        for (std::size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_EQ(read_sample(rec, static_cast<int>(i)), c.samples[i]) << i;
    }
}

TEST_F(SdfTest, AsciiListRateLineOverridesTheParameterAndNeverWraps)
{
    run.params.fpar[fp::rate] = 8000;
    ASSERT_TRUE(open(write_text("l.txt", "; rate=11025\n1\n2\n3\n")).opened);
    EXPECT_EQ(rec.sample_rate, 11025);
    run.params.bpar[bp::periodic] = 1;
    rec.dc_nominal = 77;
    // The samples are 1, 2, 3, so wrapping would give 3 at index -1 and 1 at index 3. The value 77
    // occurs nowhere in the list and can only come from dc_nominal.
    EXPECT_EQ(read_sample(rec, -1), 77);
    EXPECT_EQ(read_sample(rec, 3), 77);
    EXPECT_EQ(read_sample(rec, 2), 3);
}

struct noh_case {
    const char* what;
    int file_bytes;
    float head;
    float tail;
    int sample_count;
    int data_offset;
};

TEST_F(SdfTest, HeaderlessGeometry)
{
    // Head and tail count bytes, samples take two: (1000 - 100 - 50) / 2 = 425. An odd byte is
    // dropped, so 1001 bytes give 500, and a head of 3.9 becomes 3 and leaves 997 bytes, or 498
    // samples.
    const noh_case cases[] = {
        {"1001 bytes", 1001, 0, 0, 500, 0},
        {"negative head is 0", 1001, -10, 0, 500, 0},
        {"head and tail", 1000, 100, 50, 425, 100},
        {"fractional head truncates", 1000, 3.9f, 0, 498, 3},
        {"shorter than head and tail", 100, 60, 60, 0, 60},
        {"huge head", 1000, 1e30f, 0, 0, 1000},
        // Header and trailer lie inside the file: a negative or huge size
        // never counts samples that the file does not hold.
        {"negative tail is 0", 8192, 0, -2000000000, 4096, 0},
        {"tail -1e30", 8192, 0, -1e30f, 4096, 0},
        {"head -1e30", 8192, -1e30f, 0, 4096, 0},
        {"head and tail -1e30", 8192, -1e30f, -1e30f, 4096, 0},
        {"tail beyond the file", 8192, 0, 1e30f, 0, 0},
    };
    run.settings.no_header = 1;
    run.params.fpar[fp::rate] = 8000;
    for (const noh_case& c : cases) {
        SCOPED_TRACE(c.what);
        run.params.fpar[fp::head] = c.head;
        run.params.fpar[fp::tail] = c.tail;
        ASSERT_TRUE(open(write("h.raw", bytes(static_cast<std::size_t>(c.file_bytes), 1))).opened);
        EXPECT_EQ(rec.kind, kind_noh);
        EXPECT_EQ(rec.sample_count, c.sample_count);
        EXPECT_EQ(rec.data_offset, c.data_offset);
        EXPECT_EQ(rec.sample_type, sample_int16);
    }
}

TEST_F(SdfTest, HeaderlessByteOrderRateAndTinyFiles)
{
    run.settings.no_header = 1;
    // Skips the first word, 0x0102, so sample 0 is 0x0103.
    run.params.fpar[fp::head] = 2;
    run.params.bpar[bp::swap] = 1;
    answer("12000\n");
    ASSERT_TRUE(open(write("be.raw", ramp16(10, 0x0102, true))).opened);
    EXPECT_EQ(rec.sample_rate, 12000);
    EXPECT_EQ(read_sample(rec, 0), 0x0103);
    EXPECT_EQ(messages(), "samples/second: ");
    // Not even one 16-bit word: the reader fails.
    rec.path = write("one", bytes(1, 7));
    // Set by hand, so that the reader itself meets the short file without detection running first.
    rec.kind = kind_noh;
    EXPECT_FALSE(open_sdf(rec).opened);
    EXPECT_FALSE(rec.descriptor);
}

}  // namespace
