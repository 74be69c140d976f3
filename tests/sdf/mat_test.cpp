// MAT level-4 files from SciPy, and built ones for the byte order, the
// search for the recording and the bounds of the header fields.
#include <cmath>

#include "sdf_test_support.h"

namespace {

// Reads the fixture's matrix values as the file holds them.
double f64(int i)
{
    // The signal spans -25600 to 25600, so these values peak at 0.390625 and must be scaled up to
    // be usable as 16-bit samples.
    return fixture_signal(i) / 65536.0;
}
double f32(int i)
{
    // The signal is a multiple of 256, so each quotient is a whole number over 256 and the cast to
    // float loses nothing.
    return static_cast<float>(fixture_signal(i) / 65536.0);
}
double s16(int i)
{
    return fixture_signal(i);
}
double s32(int i)
{
    // Reaches 25600000, far outside 16 bits, which forces scaling.
    return fixture_signal(i) * 1000.0;
}
double u16(int i)
{
    // Shifted to 7168 through 58368. The reader is expected to scale by the peak of 58368 without
    // taking the shift out again.
    return fixture_signal(i) + 32768.0;
}

struct scipy_case {
    const char* file;
    int sample_type;
    // Gives the value stored at an index, before any scaling; the test derives both the peak and
    // the expected samples from it.
    double (*value)(int);
    bool scaled;  // scaled by 32767 / peak
};

class MatProducer : public SdfTest, public ::testing::WithParamInterface<scipy_case> {};

TEST_P(MatProducer, ReadsTheSignalAtTheRateBeforeIt)
{
    const scipy_case& c = GetParam();
    ASSERT_TRUE(open(fixture(c.file)).opened);
    EXPECT_EQ(rec.kind, kind_mat);
    EXPECT_EQ(rec.sample_type, c.sample_type);
    EXPECT_EQ(rec.sample_count, fixture_samples);
    EXPECT_EQ(rec.sample_rate, 8000.0f);
    // The listing shows the order in the file: the rate comes first, with its value, and the
    // signal follows by name only.
    EXPECT_EQ(messages(), "    rate = 8000\n    signal\n");
    double peak = 0;
    for (int i = 0; i < fixture_samples; ++i)
        peak = std::fmax(peak, std::fabs(c.value(i)));
    // Compared with float_scale for exact equality, so it has to be computed as this same division
    // in double. For the float64 file it is 32767 / 0.390625, about 83883.5.
    const double scale = c.scaled ? 32767.0 / peak : 1.0;
    EXPECT_EQ(rec.float_scale, scale);
    int top = 0;
    for (int i = 0; i < fixture_samples; ++i) {
        ASSERT_EQ(read_sample(rec, i), static_cast<int>(std::trunc(c.value(i) * scale))) << i;
        top = std::max(top, std::abs(read_sample(rec, i)));
    }
    // Shows that the loudest sample really reaches full scale. Scaled values may end at 32766,
    // because peak * scale can round to just under 32767 before truncation; unscaled ones peak at
    // 25600.
    EXPECT_GE(top, c.scaled ? 32766 : 25600);
}

INSTANTIATE_TEST_SUITE_P(Files, MatProducer,
                         ::testing::Values(scipy_case{"mat-f64.mat", sample_float64, f64, true},
                                           scipy_case{"mat-f32.mat", sample_float32, f32, true},
                                           scipy_case{"mat-s16.mat", sample_int16, s16, false},
                                           scipy_case{"mat-s32.mat", sample_int32, s32, true},
                                           scipy_case{"mat-u16.mat", sample_uint16, u16, true}));

// One matrix: header, name, then the given data bytes.
bytes matrix(int type, int rows, int columns, int imaginary, const char* name, const bytes& data,
             bool big = false)
{
    // Five 32-bit fields make a 20-byte header: type at offset 0, rows at 4, columns at 8, the
    // imaginary flag at 12 and the name length at 16, with the name from 20. Tests below patch
    // bytes at these offsets. The data size is not checked against rows and columns, so mismatched
    // matrices can be built on purpose.
    bytes b;
    for (int v : {type, rows, columns, imaginary, static_cast<int>(std::strlen(name)) + 1})
        put32(b, static_cast<std::uint32_t>(v), big);
    put_text(b, name);
    // The terminating zero is part of the name length written above.
    b.push_back(0);
    return cat(b, data);
}

// The flag must match the one given to matrix(), which applies it to the header fields only and
// appends the data unchanged.
bytes doubles(std::initializer_list<double> v, bool big = false)
{
    bytes b;
    for (double d : v)
        put_double(b, d, big);
    return b;
}

bytes int32s(std::initializer_list<int> v)
{
    bytes b;
    for (int d : v)
        put32(b, static_cast<std::uint32_t>(d));
    return b;
}

// Recordings of more than one channel: the first channel is read.
struct channels_case {
    const char* file;
    const char* producer;
    int channels;  // interleaved in the file
    const char* listing;
    double scale;  // the values are the signal times this
};

class MatChannels : public SdfTest, public ::testing::WithParamInterface<channels_case> {};

TEST_P(MatChannels, ReadsTheFirstChannel)
{
    const channels_case& c = GetParam();
    SCOPED_TRACE(c.producer);
    ASSERT_TRUE(open(fixture(c.file)).opened);
    EXPECT_EQ(rec.kind, kind_mat);
    EXPECT_EQ(messages(), c.listing);
    // The N by 2 file expects 1 here: matrices are stored column by column, so its first channel
    // lies in one unbroken run.
    EXPECT_EQ(rec.channels, c.channels);
    EXPECT_EQ(rec.sample_count, fixture_samples);
    EXPECT_EQ(rec.sample_rate, 8000.0f);
    // Runs from the last sample to the first, so each one has to be found by its index and not by
    // reading forward.
    for (int i = fixture_samples - 1; i >= 0; --i)
        ASSERT_EQ(read_sample(rec, i), static_cast<int>(std::trunc(fixture_signal(i) * c.scale))) << i;
}

INSTANTIATE_TEST_SUITE_P(Files, MatChannels,
                         ::testing::Values(channels_case{"mat-s16-stereo.mat", "sox, 2 by N", 2,
                                                         "    samplerate = 8000\n    wavedata\n", 1.0},
                                           // The peak of both channels, 0.78125, becomes 32767.
                                           channels_case{"mat-f64-stereo.mat", "libsndfile, 2 by N doubles",
                                                         2, "    samplerate = 8000\n    wavedata\n",
                                                         32767.0 / 25600.0},
                                           channels_case{"mat-s16-columns.mat", "SciPy, N by 2", 1,
                                                         "    fs = 8000\n    x\n", 1.0}),
                         [](const auto& info) { return case_name(info.param.file); });

TEST_F(SdfTest, MatMatricesOfUpToEightChannelsAndEveryRateName)
{
    // Element (r, c) of a rows x columns matrix is value c * rows + r.
    auto ramp = [](int n) {
        // Each value equals its position in the data, so a sample read back tells which element it
        // came from. In the 8 by 50 case, sample 2 must be 16.
        bytes b;
        for (int i = 0; i < n; ++i)
            put16(b, static_cast<unsigned>(i));
        return b;
    };
    struct {
        const char* rate_name;
        int rows, columns;
        int first, step;  // the first channel: first, first + step, ...
    } cases[] = {
        {"srate", 8, 50, 0, 8},  // C by N: interleaved
        {"Fs", 50, 8, 0, 1},     // N by C: the first column
        {"rate", 3, 3, 0, 3},    // square: rows are channels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate_name);
        const bytes f = cat(matrix(0, 1, 1, 0, c.rate_name, doubles({11025})),
                            matrix(30, c.rows, c.columns, 0, "x", ramp(c.rows * c.columns)));
        ASSERT_TRUE(open(write("m.mat", f)).opened);
        EXPECT_EQ(rec.sample_rate, 11025);
        // The longer side is time and the shorter one channels. A wrong count stops the test
        // before the loop relies on it.
        ASSERT_EQ(rec.sample_count, std::max(c.rows, c.columns));
        for (int i = 0; i < rec.sample_count; ++i)
            ASSERT_EQ(read_sample(rec, i), c.first + i * c.step) << i;
        // The next round rewrites m.mat in place, so the file is released first.
        close_sdf(rec);
    }
    // Nine channels are no recording: the search goes on to the vector.
    const bytes nine = cat(matrix(30, 9, 20, 0, "wide", ramp(180)), matrix(30, 1, 4, 0, "v", ramp(4)));
    run.params.fpar[fp::rate] = 8000;
    ASSERT_TRUE(open(write("nine.mat", nine)).opened);
    EXPECT_EQ(rec.sample_count, 4);
    EXPECT_EQ(read_sample(rec, 3), 3);
}

TEST_F(SdfTest, MatFileWithoutARecordingSaysSoInOneLine)
{
    // SciPy's text, complex, sparse, uint8 and 20 by 20 matrices.
    const std::string p = fixture("mat-none.mat");
    // Detection goes by the matrix layout alone, so the file is typed as MAT here and refused only
    // when open_sdf finds no recording in it.
    EXPECT_EQ(detect(p), 1);
    EXPECT_EQ(rec.kind, kind_mat);
    run.params.fpar[fp::rate] = 8000;
    expect_unreadable(open_sdf(rec),
                      "can't read " + p +
                          ": MAT file without a vector or a matrix of up to 8 channels of real numbers\n",
                      true);
    EXPECT_FALSE(rec.descriptor);
    // The listing is written as the matrices are met; the refusal is returned.
    EXPECT_EQ(messages(), "    note\n    z*\n    sp\n    b\n    m\n");
    // The next open starts afresh.
    const open_result next = open(fixture("mat-s16.mat"));
    ASSERT_TRUE(next.opened);
    EXPECT_FALSE(next.failure);
    EXPECT_FALSE(next.says_all);
}

TEST_F(SdfTest, MatBigEndianFile)
{
    // Byte order is set in three places that must agree: the type of 1000, the header flag and the
    // data flag.
    const bytes f = cat(matrix(1000, 1, 1, 0, "rate", doubles({11025}, true), true),
                        matrix(1000, 4, 1, 0, "x", doubles({0.5, -1.0, 0.25, 0}, true), true));
    ASSERT_TRUE(open(write("be.mat", f)).opened);
    EXPECT_EQ(rec.kind, kind_mat);
    EXPECT_EQ(rec.byte_swap, 1);
    EXPECT_EQ(rec.sample_rate, 11025);
    // The peak is 1.0, so the scale is 32767: 0.5 gives 16383.5 and 0.25 gives 8191.75, both cut
    // towards zero.
    EXPECT_EQ(read_sample(rec, 0), 16383);
    EXPECT_EQ(read_sample(rec, 1), -32767);
    EXPECT_EQ(read_sample(rec, 2), 8191);
}

TEST_F(SdfTest, MatSearchListsEveryMatrixUpToTheRecording)
{
    // The complex matrix holds four real and four imaginary doubles. The search has to step over
    // all 64 bytes, and over the 24 of the text, to land on the next header.
    const bytes f = cat(cat(cat(matrix(0, 1, 1, 0, "fmax", doubles({4000})),
                                matrix(0, 2, 2, 1, "complex", doubles({1, 2, 3, 4, 5, 6, 7, 8}))),
                            matrix(1, 1, 3, 0, "text", bytes(24, 'a'))),  // not numeric
                        matrix(20, 3, 1, 0, "counts", int32s({7, -8, 9})));
    ASSERT_TRUE(open(write("search.mat", f)).opened);
    EXPECT_EQ(messages(), "    fmax = 4000\n    complex*\n    text\n    counts\n");
    EXPECT_EQ(rec.sample_rate, 8000);  // twice fmax
    EXPECT_EQ(rec.sample_type, sample_int32);
    EXPECT_EQ(rec.float_scale, 1.0);  // the values fit: kept as they are
    EXPECT_EQ(read_sample(rec, 0), 7);
    EXPECT_EQ(read_sample(rec, 1), -8);
    EXPECT_EQ(read_sample(rec, 2), 9);
}

TEST_F(SdfTest, MatRateAfterTheRecordingDoesNotCount)
{
    const bytes f =
        cat(matrix(0, 1, 2, 0, "x", doubles({0.1, 0.2})), matrix(0, 1, 1, 0, "rate", doubles({16000})));
    // The search ends at x, before the rate matrix is met, so the rate comes from this answer, and
    // in the second open from the parameter. The 16000 must not show up in either.
    answer("5000\n");
    ASSERT_TRUE(open(write("late.mat", f)).opened);
    EXPECT_EQ(rec.sample_rate, 5000);
    run.params.fpar[fp::rate] = 22050;
    ASSERT_TRUE(open(write("late.mat", f)).opened);
    EXPECT_EQ(rec.sample_rate, 22050);
}

TEST_F(SdfTest, MatHeaderTest)
{
    bytes unterminated = matrix(0, 1, 2, 0, "x", doubles({1, 2}));
    // Offset 21 is the byte after the 20-byte header and the one-letter name, so this overwrites
    // the terminating zero.
    unterminated[21] = 'y';
    bytes long_name = matrix(0, 1, 2, 0, "x", doubles({1, 2}));
    // Offset 16 holds the name length; the whole file has only 38 bytes.
    set32(long_name, 16, 5000);
    struct {
        const char* what;
        bytes file;
        bool mat;
    } cases[] = {
        {"scalar", matrix(0, 1, 1, 0, "rate", doubles({1})), true},
        {"column", matrix(10, 3, 1, 0, "x", bytes(12, 0)), true},
        // Every matrix of the layout: found as MAT whether it holds a
        // recording or not.
        {"2 by 2", matrix(0, 2, 2, 0, "x", doubles({1, 2, 3, 4})), true},
        {"imaginary", matrix(0, 1, 2, 1, "x", doubles({1, 2, 3, 4})), true},
        {"text matrix", matrix(1, 1, 2, 0, "x", doubles({1, 2})), true},
        {"sparse", matrix(2, 1, 3, 0, "x", doubles({1, 1, 1})), true},
        {"uint8", matrix(50, 1, 2, 0, "x", bytes(2, 0)), true},
        {"big-endian", matrix(1000, 1, 2, 0, "x", doubles({1, 2}, true), true), true},
        {"precision 6", matrix(60, 1, 2, 0, "x", bytes(2, 0)), false},
        {"type digit 3", matrix(3, 1, 2, 0, "x", doubles({1, 2})), false},
        {"imaginary flag 2", matrix(0, 1, 2, 2, "x", doubles({1, 2})), false},
        {"VAX format", matrix(2000, 1, 2, 0, "x", doubles({1, 2})), false},
        {"name without its zero", unterminated, false},
        {"name of control bytes", matrix(0, 1, 2, 0, "\x01\x02", doubles({1, 2})), false},
        {"name past the head", long_name, false},
    };
    // Only the typing is tested and nothing is opened. A row marked false may be typed as anything
    // other than MAT.
    for (const auto& c : cases) {
        detect(write("h.mat", c.file));
        EXPECT_EQ(rec.kind == kind_mat, c.mat) << c.what;
    }
}

TEST_F(SdfTest, MatReaderFailsOnFieldsOutsideTheFile)
{
    bytes long_name = matrix(0, 1, 1, 0, "rate", doubles({1}));
    set32(long_name, 16, 100000);
    // A valid scalar comes first, so the reader is already stepping through matrices when it meets
    // the bad header. The size claimed here, nearly 2^62 elements of 8 bytes, doubled for the
    // imaginary part, does not fit in 64 bits.
    bytes huge = cat(matrix(0, 1, 1, 0, "a", doubles({1})), matrix(0, 0x7FFFFFFF, 0x7FFFFFFF, 1, "b", {}));
    bytes negative = cat(matrix(0, 1, 1, 0, "a", doubles({1})), matrix(0, -4, 1, 0, "b", doubles({1})));
    bytes precision = cat(matrix(0, 1, 1, 0, "a", doubles({1})), matrix(50, 1, 4, 0, "b", bytes(4, 0)));
    bytes no_recording = matrix(0, 1, 1, 0, "a", doubles({1}));
    // Claims 1000 columns but carries two doubles.
    bytes cut = matrix(0, 1, 1000, 0, "x", doubles({0.5, 0.25}));
    const bytes failing[] = {long_name, huge, negative, precision, no_recording};
    int n = 0;
    for (const bytes& f : failing) {
        // The counter is raised here, so a failure that prints 1 belongs to bad0.mat.
        rec.path = write("bad" + std::to_string(n++) + ".mat", f);
        // Setting the kind by hand sends every file to the MAT reader, including any that
        // detection would turn away.
        rec.kind = kind_mat;
        EXPECT_FALSE(open_sdf(rec).opened) << n;
        EXPECT_FALSE(rec.descriptor) << n;
    }
    // A matrix larger than the file counts only the values present.
    run.params.fpar[fp::rate] = 8000;
    ASSERT_TRUE(open(write("cut.mat", cut)).opened);
    EXPECT_EQ(rec.sample_count, 2);
    // The peak comes from the two values present: 32767 / 0.5 = 65534, and 0.5 times that is
    // 32767.
    EXPECT_EQ(read_sample(rec, 0), 32767);
}

}  // namespace
