// HACKING.md's skeleton recording format, through the test build of the
// format table that lists it: typed by its magic word with no hint, opened,
// read back sample by sample, its count held to the file, and plotted by a
// whole run like any shipped format.
#include <string>

#include "engine.h"
#include "formats.h"
#include "sdf_test_support.h"
#include "skeleton.h"

namespace {

bytes skeleton_file(std::uint32_t rate, std::uint32_t count, int samples)
{
    bytes b = {'S', 'K', 'E', 'L'};
    put32(b, rate);
    put32(b, count);
    for (int i = 0; i < samples; ++i)
        put16(b, static_cast<unsigned>(fixture_signal(i)) & 0xFFFF);
    return b;
}

class SkeletonFormat : public SdfTest {};

TEST_F(SkeletonFormat, IsTypedByItsMagicWordAndReadsBackEverySample)
{
    const std::string p = write("talk.dat", skeleton_file(8000, fixture_samples, fixture_samples));
    ASSERT_EQ(detect(p), type_sampled_data);
    EXPECT_EQ(rec.kind, kind_skeleton);
    ASSERT_TRUE(open_sdf(rec).opened);
    EXPECT_EQ(rec.sample_count, fixture_samples);
    EXPECT_FLOAT_EQ(rec.sample_rate, 8000.0f);
    for (int i = 0; i < fixture_samples; ++i)
        ASSERT_EQ(read_sample(rec, i), fixture_signal(i)) << i;
    for (int i = fixture_samples - 1; i >= 0; --i)
        ASSERT_EQ(read_sample(rec, i), fixture_signal(i)) << i;
}

TEST_F(SkeletonFormat, ACountBeyondTheFileIsHeldToTheSamplesItHolds)
{
    ASSERT_TRUE(open(write("short.dat", skeleton_file(8000, 1000000, 100))).opened);
    EXPECT_EQ(rec.sample_count, 100);
}

TEST_F(SkeletonFormat, AnotherMagicWordIsNotTheSkeleton)
{
    bytes b = skeleton_file(8000, 10, 10);
    b[3] = 'X';
    detect(write("other.dat", b));
    EXPECT_NE(rec.kind, kind_skeleton);
}

TEST_F(SkeletonFormat, AWholeRunPlotsIt)
{
    const std::string p = write("talk.dat", skeleton_file(8000, 4000, 4000));
    const std::string eps = path("talk.eps");
    const char* argv[] = {"mirano", "-q", "-Pps", "-o", eps.c_str(), p.c_str()};
    ::testing::internal::CaptureStderr();
    const int status = run_engine(6, argv);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << said;
    std::FILE* f = std::fopen(eps.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    EXPECT_GT(std::ftell(f), 10000) << said;
    std::fclose(f);
}

}  // namespace
