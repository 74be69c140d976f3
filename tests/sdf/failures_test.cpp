// The layer's failures: its table of texts, and opens that fail returning
// their message instead of writing it.
#include <sys/stat.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "../failure_tables.h"
#include "sdf_failures.h"
#include "sdf_test_support.h"

namespace {

TEST(SdfFailures, EveryRowIsOneMessageEndingInALineEndAndNoTwoAreEqual)
{
    // The enum and the table come from the same list, in the same order.
    EXPECT_EQ(static_cast<int>(sdf_failure::tsd_no_buffer),
              static_cast<int>(std::size(sdf_failure_texts)) - 1);
    // A time-step file's complaint runs on into the line that it cannot be opened.
    expect_whole_distinct_messages(sdf_failure_texts, false);
}

// Every way an open of a recording can fail, each returned and none written:
// without a word, with a line the caller completes, or with one that says all.
TEST_F(SdfTest, AFailedOpenReturnsItsMessageAndWritesNothing)
{
    const std::string dir = path("sub");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    // An SND header whose data would start far past the end of the file.
    bytes far_snd = {'.', 's', 'n', 'd'};
    for (std::uint32_t w : {0x7FFFFFF0u, 20u, 3u, 8000u, 1u})
        put32(far_snd, w, true);
    far_snd = cat(far_snd, ramp16(10, 0, true));
    const bytes riff_only = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const std::string empty = write("empty.wav", {});
    const std::string bare = write("bare.wav", riff_only);
    const struct {
        const char* what;
        std::string path;
        int kind;             // -1: as the detection types it
        std::string message;  // empty: none
        bool says_all;
    } cases[] = {
        {"missing file", path("missing.wav"), -1, "", false},
        {"kind without a reader", fixture("wav-s16.wav"), kind_sdf, "", false},
        {"directory", dir, kind_wav, "can't read " + dir + ": not a regular file\n", true},
        {"empty file", empty, kind_wav, "can't read " + empty + ": empty file\n", true},
        {"WAV without its chunks", bare, -1, "can't read WAV file " + bare + ": no data chunk\n", false},
        {"SND data past the end", write("far.snd", far_snd), -1, "SND seeking for data location failed\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        detect(c.path);
        if (c.kind >= 0)
            rec.kind = c.kind;
        const std::string before = messages();
        const open_result r = open_sdf(rec);
        EXPECT_FALSE(rec.descriptor);
        EXPECT_EQ(messages(), before);
        if (c.message.empty()) {
            EXPECT_FALSE(r.opened);
            EXPECT_FALSE(r.failure);
            EXPECT_FALSE(r.says_all);
        } else {
            expect_unreadable(r, c.message, c.says_all);
        }
    }
}

}  // namespace
