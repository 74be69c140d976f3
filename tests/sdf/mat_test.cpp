// MAT level-4 files from SciPy, and built ones for the byte order, the
// search for the recording and the bounds of the header fields.
#include <cmath>

#include "sdf_test_support.h"

namespace {

// Reads the fixture's matrix values as the file holds them.
double f64(int i)
{
    return fixture_signal(i) / 65536.0;
}
double f32(int i)
{
    return static_cast<float>(fixture_signal(i) / 65536.0);
}
double s16(int i)
{
    return fixture_signal(i);
}
double s32(int i)
{
    return fixture_signal(i) * 1000.0;
}
double u16(int i)
{
    return fixture_signal(i) + 32768.0;
}

struct scipy_case {
    const char* file;
    int sample_type;
    double (*value)(int);
    bool scaled;  // scaled by 32767 / peak
};

class MatProducer : public SdfTest, public ::testing::WithParamInterface<scipy_case> {};

TEST_P(MatProducer, ReadsTheSignalAtTheRateBeforeIt)
{
    const scipy_case& c = GetParam();
    ASSERT_EQ(open(fixture(c.file)), 1);
    EXPECT_EQ(interp.file_kind, kind_mat);
    EXPECT_EQ(sdf_state.sample_type, c.sample_type);
    EXPECT_EQ(sdf_state.sample_count, fixture_samples);
    EXPECT_EQ(sdf_state.sample_rate, 8000.0f);
    EXPECT_EQ(messages(), "    rate = 8000\n    signal\n");
    double peak = 0;
    for (int i = 0; i < fixture_samples; ++i)
        peak = std::fmax(peak, std::fabs(c.value(i)));
    const double scale = c.scaled ? 32767.0 / peak : 1.0;
    EXPECT_EQ(sdf_state.float_scale, scale);
    int top = 0;
    for (int i = 0; i < fixture_samples; ++i) {
        ASSERT_EQ(read_sample(i), static_cast<int>(std::trunc(c.value(i) * scale))) << i;
        top = std::max(top, std::abs(read_sample(i)));
    }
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
    bytes b;
    for (int v : {type, rows, columns, imaginary, static_cast<int>(std::strlen(name)) + 1})
        put32(b, static_cast<std::uint32_t>(v), big);
    put_text(b, name);
    b.push_back(0);
    return cat(b, data);
}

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

TEST_F(SdfTest, MatBigEndianFile)
{
    const bytes f = cat(matrix(1000, 1, 1, 0, "rate", doubles({11025}, true), true),
                        matrix(1000, 4, 1, 0, "x", doubles({0.5, -1.0, 0.25, 0}, true), true));
    ASSERT_EQ(open(write("be.mat", f)), 1);
    EXPECT_EQ(interp.file_kind, kind_mat);
    EXPECT_EQ(sdf_state.byte_swap, 1);
    EXPECT_EQ(sdf_state.sample_rate, 11025);
    EXPECT_EQ(read_sample(0), 16383);
    EXPECT_EQ(read_sample(1), -32767);
    EXPECT_EQ(read_sample(2), 8191);
}

TEST_F(SdfTest, MatSearchListsEveryMatrixUpToTheRecording)
{
    const bytes f = cat(cat(cat(matrix(0, 1, 1, 0, "fmax", doubles({4000})),
                                matrix(0, 2, 2, 1, "complex", doubles({1, 2, 3, 4, 5, 6, 7, 8}))),
                            matrix(1, 1, 3, 0, "text", bytes(24, 'a'))),  // not numeric
                        matrix(20, 3, 1, 0, "counts", int32s({7, -8, 9})));
    ASSERT_EQ(open(write("search.mat", f)), 1);
    EXPECT_EQ(messages(), "    fmax = 4000\n    complex*\n    text\n    counts\n");
    EXPECT_EQ(sdf_state.sample_rate, 8000);  // twice fmax
    EXPECT_EQ(sdf_state.sample_type, sample_int32);
    EXPECT_EQ(sdf_state.float_scale, 1.0);  // the values fit: kept as they are
    EXPECT_EQ(read_sample(0), 7);
    EXPECT_EQ(read_sample(1), -8);
    EXPECT_EQ(read_sample(2), 9);
}

TEST_F(SdfTest, MatRateAfterTheRecordingDoesNotCount)
{
    const bytes f =
        cat(matrix(0, 1, 2, 0, "x", doubles({0.1, 0.2})), matrix(0, 1, 1, 0, "rate", doubles({16000})));
    answer("5000\n");
    ASSERT_EQ(open(write("late.mat", f)), 1);
    EXPECT_EQ(sdf_state.sample_rate, 5000);
    fpar[fp::rate] = 22050;
    ASSERT_EQ(open(write("late.mat", f)), 1);
    EXPECT_EQ(sdf_state.sample_rate, 22050);
}

TEST_F(SdfTest, MatHeaderTest)
{
    struct {
        const char* what;
        bytes file;
        bool mat;
    } cases[] = {
        {"scalar", matrix(0, 1, 1, 0, "rate", doubles({1})), true},
        {"column", matrix(10, 3, 1, 0, "x", bytes(12, 0)), true},
        {"2 by 2", matrix(0, 2, 2, 0, "x", doubles({1, 2, 3, 4})), false},
        {"imaginary", matrix(0, 1, 2, 1, "x", doubles({1, 2, 3, 4})), false},
        {"text matrix", matrix(1, 1, 2, 0, "x", doubles({1, 2})), false},
        {"precision 5", matrix(50, 1, 2, 0, "x", bytes(2, 0)), false},
        {"VAX format", matrix(2000, 1, 2, 0, "x", doubles({1, 2})), false},
    };
    for (const auto& c : cases) {
        detect(write("h.mat", c.file));
        EXPECT_EQ(interp.file_kind == kind_mat, c.mat) << c.what;
    }
}

TEST_F(SdfTest, MatReaderFailsOnFieldsOutsideTheFile)
{
    bytes long_name = matrix(0, 1, 1, 0, "rate", doubles({1}));
    set32(long_name, 16, 100000);
    bytes huge = cat(matrix(0, 1, 1, 0, "a", doubles({1})), matrix(0, 0x7FFFFFFF, 0x7FFFFFFF, 1, "b", {}));
    bytes negative = cat(matrix(0, 1, 1, 0, "a", doubles({1})), matrix(0, -4, 1, 0, "b", doubles({1})));
    bytes precision = cat(matrix(0, 1, 1, 0, "a", doubles({1})), matrix(50, 1, 4, 0, "b", bytes(4, 0)));
    bytes no_recording = matrix(0, 1, 1, 0, "a", doubles({1}));
    bytes cut = matrix(0, 1, 1000, 0, "x", doubles({0.5, 0.25}));
    const bytes failing[] = {long_name, huge, negative, precision, no_recording};
    int n = 0;
    for (const bytes& f : failing) {
        interp.sdf_path = write("bad" + std::to_string(n++) + ".mat", f);
        interp.file_kind = kind_mat;
        EXPECT_EQ(open_sdf(), 0) << n;
        EXPECT_FALSE(sdf_state.descriptor) << n;
    }
    // A matrix larger than the file counts only the values present.
    fpar[fp::rate] = 8000;
    ASSERT_EQ(open(write("cut.mat", cut)), 1);
    EXPECT_EQ(sdf_state.sample_count, 2);
    EXPECT_EQ(read_sample(0), 32767);
}

}  // namespace
