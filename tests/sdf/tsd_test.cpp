// Time-step data files built from their layout.
#include "sdf_test_support.h"

namespace {

// Builds time-step files in memory from a layout of header fields and records, and checks
// detection, opening and reading by step. tsd_layout describes a valid little-endian file, and a
// test changes the fields it is about. tsd_file turns the layout into bytes, and Tsd::open_file
// writes them and calls open_tsd directly, without detection. Since records is independent of
// steps, a header can claim more steps than the file holds.
struct tsd_layout {
    bool big = false;
    int data_offset = 984;
    int zero_word = 0;
    int ifrmt = 1;
    const char* stimulus = "speech.wav";
    float interval = 0.0001f;
    float map[3] = {0.1654f, 2.1f, 0.88f};
    int samples_per_step = 10;
    int steps = 3;
    int values = 4;
    int records = 3;  // records actually written
};

// Record r holds the values 100 r, 100 r + 1, ...
bytes tsd_file(const tsd_layout& l)
{
    bytes b(984, 0);
    const std::uint8_t le[] = {0x00, 0x64, 0x73, 0x74};
    const std::uint8_t be[] = {0x74, 0x73, 0x64, 0x00};
    std::memcpy(b.data(), l.big ? be : le, 4);
    set16(b, 4, static_cast<unsigned>(l.data_offset), l.big);
    set16(b, 10, static_cast<unsigned>(l.zero_word), l.big);
    set16(b, 12, static_cast<unsigned>(l.ifrmt), l.big);
    // The name is capped at the 80 bytes of its field, so a longer one fills it with no zero at
    // the end and stops right before the interval at byte 96.
    std::memcpy(&b[16], l.stimulus, std::min<std::size_t>(std::strlen(l.stimulus), 80));
    auto set_float = [&](std::size_t off, float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        set32(b, off, u, l.big);
    };
    set_float(96, l.interval);
    for (int i = 0; i < 3; ++i)
        set_float(108 + 4 * i, l.map[i]);
    set32(b, 140, static_cast<std::uint32_t>(l.samples_per_step), l.big);
    set32(b, 148, static_cast<std::uint32_t>(l.steps), l.big);
    set16(b, 154, static_cast<unsigned>(l.values), l.big);
    // Moves the first record to data_offset; beyond 984 the gap is zeros. The max keeps a negative
    // offset from turning into a huge size.
    b.resize(static_cast<std::size_t>(std::max(l.data_offset, 0)), 0);
    for (int r = 0; r < l.records; ++r)
        for (int v = 0; v < l.values; ++v)
            put_float(b, static_cast<float>(100 * r + v), l.big);
    return b;
}

class Tsd : public SdfTest {
  protected:
    open_result open_file(const tsd_layout& l)
    {
        rec.path = write("t.tsd", tsd_file(l));
        return open_tsd(rec);
    }
};

TEST_F(Tsd, BothByteOrdersReadTheSameRecords)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        tsd_layout l;
        l.big = big;
        EXPECT_EQ(detect(write("d.tsd", tsd_file(l))), 2);
        EXPECT_EQ(rec.kind, kind_tsd);
        ASSERT_TRUE(open_file(l).opened);
        EXPECT_EQ(rec.tsd.tsd_big_endian, big ? 1 : 0);
        EXPECT_EQ(rec.tsd.values_per_step, 4);
        EXPECT_EQ(rec.tsd.record_bytes, 16);
        EXPECT_EQ(rec.tsd.step_count, 3);
        // 10 samples per step at 0.0001 s each.
        EXPECT_FLOAT_EQ(rec.tsd.step_seconds, 0.001f);
        EXPECT_EQ(rec.tsd.header.stimulus_path, "speech.wav");
        EXPECT_FLOAT_EQ(rec.tsd.header.map_constants[1], 2.1f);
        const float* r = read_step(rec, 2);
        ASSERT_NE(r, nullptr);
        // Record 2 is 200, 201, 202, 203 in the file. read_step keeps the leading value in
        // first_value and leaves 0 in its place, while the last one is returned as stored.
        EXPECT_EQ(rec.tsd.first_value, 200.0f);
        EXPECT_EQ(r[0], 0.0f);
        EXPECT_EQ(r[3], 203.0f);
        close_tsd(rec);
    }
}

TEST_F(Tsd, RepeatedAndOutOfRangeStepsReturnTheLastRecord)
{
    tsd_layout l;
    ASSERT_TRUE(open_file(l).opened);
    const float* none = read_step(rec, -1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[1], 0.0f);  // nothing read yet: zeros
    ASSERT_NE(read_step(rec, 1), nullptr);
    EXPECT_EQ(rec.tsd.first_value, 100.0f);
    // The file changes under us; the same index is not read again.
    rec.tsd.tsd_descriptor.reset(std::fopen(write("other", bytes(2000, 0)).c_str(), "rb"));
    // The file behind the descriptor now holds zeros, so a value of 101 can come from nowhere but
    // the record kept in memory.
    const float* again = read_step(rec, 1);
    EXPECT_EQ(again[1], 101.0f);
    EXPECT_EQ(rec.tsd.first_value, 100.0f);
    // 3 is one past the last of three steps; it returns what was read last, as a negative index
    // does.
    EXPECT_EQ(read_step(rec, 3)[1], 101.0f);
    EXPECT_EQ(read_step(rec, -5)[1], 101.0f);
}

TEST_F(Tsd, StepCountIsClippedToTheRecordsInTheFile)
{
    tsd_layout l;
    l.steps = 1000;
    l.values = 32;
    l.records = 100;
    ASSERT_TRUE(open_file(l).opened);
    // A record is 32 * 4 = 128 bytes and 100 of them were written, so the 1000 steps claimed come
    // down to 100.
    EXPECT_EQ(rec.tsd.step_count, 100);
    EXPECT_EQ(read_step(rec, 99)[31], 9931.0f);
}

TEST_F(Tsd, HeaderRejections)
{
    struct {
        const char* what;
        tsd_layout layout;
        const char* message;
    } cases[] = {
        {"word 10 not zero",
         [] {
             tsd_layout l;
             l.zero_word = 3;
             return l;
         }(),
         "ERROR:  not a time-step file"},
        {"ifrmt 2",
         [] {
             tsd_layout l;
             l.ifrmt = 2;
             return l;
         }(),
         "ERROR:  unsupported format: ifrmt=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The detection writes the complaint and goes on to the other types.
        const std::string before = messages();
        detect(write("r.tsd", tsd_file(c.layout)));
        EXPECT_NE(rec.kind, kind_tsd);
        // Messages pile up across the cases, so the length before the call marks where this case's
        // complaint starts.
        EXPECT_EQ(messages().substr(before.size()), c.message);
        // An open returns it, followed by the line of the failed open.
        const std::string detected = messages();
        expect_unreadable(open_file(c.layout),
                          std::string(c.message) + "ERROR :  can't open " + path("t.tsd") + "\n", true);
        EXPECT_FALSE(rec.tsd.tsd_descriptor);
        // The open hands its complaint back in the result and adds nothing to the messages.
        EXPECT_EQ(messages(), detected);
    }
}

TEST_F(Tsd, FieldsOutsideTheFileFailTheOpen)
{
    tsd_layout no_values;
    no_values.values = 0;
    tsd_layout negative_values;
    negative_values.values = -4;
    tsd_layout far_offset;
    far_offset.records = 0;
    tsd_layout negative_offset;
    negative_offset.data_offset = -8;
    const std::string cannot_open = "ERROR :  can't open " + path("t.tsd") + "\n";
    for (const tsd_layout& l : {no_values, negative_values, negative_offset}) {
        expect_unreadable(open_file(l), cannot_open, true);
        EXPECT_FALSE(rec.tsd.tsd_descriptor);
    }
    bytes b = tsd_file(far_offset);
    // Patched after the build, which would have padded the file up to the offset. The file stays
    // at 984 bytes and 30000 points past its end.
    set16(b, 4, 30000);
    rec.path = write("far.tsd", b);
    expect_unreadable(open_tsd(rec), "ERROR :  can't open " + path("far.tsd") + "\n", true);
    EXPECT_EQ(messages(), "");
    // A stimulus path that fills its 80 bytes is taken whole, and no further.
    tsd_layout long_path;
    // The layout holds a bare pointer, so this string has to live until the file is built.
    const std::string p(90, 'p');
    long_path.stimulus = p.c_str();
    ASSERT_TRUE(open_file(long_path).opened);
    EXPECT_EQ(rec.tsd.header.stimulus_path, std::string(80, 'p'));
}

TEST_F(Tsd, MissingOrEmptyFileIsNoTimeStepFile)
{
    EXPECT_FALSE(is_tsd_file(run, path("missing").c_str()));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(is_tsd_file(run, write("empty", {}).c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    rec.path = path("missing");
    expect_unreadable(open_tsd(rec), "ERROR :  can't open " + path("missing") + "\n", true);
    EXPECT_EQ(messages(), "");
}

}  // namespace
