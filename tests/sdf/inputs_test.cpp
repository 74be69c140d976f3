// The console program on recordings: what it says about those it cannot or
// will not read (one line and status 2, whatever the file is, and nothing
// that blocks), which channel it reads, and the page of a codec file.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "sdf_test_support.h"

namespace {

struct run_result {
    std::string output;  // standard error and standard output
    int status = -1;     // exit status; 124 when the time limit stopped it
};

// Runs the console program in dir, stopped after 20 seconds, so that a file
// that blocks the reading fails the test instead of hanging it.
run_result run_mirano(const std::string& dir, const std::string& arguments)
{
    const std::string command = "cd '" + dir + "' && env -u MIRANO timeout 20 " + MIRANO_BINARY + " " +
                                arguments + " 2>&1 </dev/null";
    run_result r;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        for (int c; (c = std::fgetc(p)) != EOF;)
            r.output += static_cast<char>(c);
        const int w = pclose(p);
        r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    }
    return r;
}

// The lines of the output that are neither type detection nor the time-step
// test's mark for a file that is none.
std::vector<std::string> message_lines(const std::string& output)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(at, end - at);
        if (line != "???" && line.rfind("guess_file_type:", 0) != 0)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

struct refusal_case {
    const char* what;
    const char* arguments;  // after -q -o page.png, in the scratch directory
    const char* line;       // the one message line
};

class RefusedInput : public SdfTest, public ::testing::WithParamInterface<refusal_case> {
  protected:
    // The files the cases name: a FIFO, an empty file, a directory, a
    // parameter file for each in a file line, a time-step file whose
    // stimulus is the FIFO, a MAT file without a recording and an MP3 file
    // too long to decode into memory.
    void SetUp() override
    {
        SdfTest::SetUp();
        ASSERT_EQ(mkfifo(path("fifo.wav").c_str(), 0600), 0);
        write("empty.wav", {});
        ASSERT_EQ(mkdir(path("sub").c_str(), 0700), 0);
        write_text("fifo-line.mrp", "file fifo.wav\n");
        write_text("empty-line.mrp", "file empty.wav\n");
        write_text("sub-line.mrp", "file sub\n");
        write("speech.wav", fixture_bytes("wav-s16.wav"));
        const std::string tool = std::string("cd '") + path("") + "' && " + MIRANO_TIME_STEPS +
                                 " --stimulus=fifo.wav speech.wav steps.tsd";
        ASSERT_EQ(std::system(tool.c_str()), 0);
        write("none.mat", fixture_bytes("mat-none.mat"));
        // 1200 copies of 56448 samples: past the 2^26 samples that an MP3
        // file may decode into memory.
        const bytes second = fixture_bytes("mp3-silence.mp3");
        ASSERT_EQ(second.size(), 4704u);
        bytes long_mp3;
        for (int i = 0; i < 1200; ++i)
            long_mp3.insert(long_mp3.end(), second.begin(), second.end());
        write("long.mp3", long_mp3);
    }
};

TEST_P(RefusedInput, GetsOneLineAndStatusTwo)
{
    const refusal_case& c = GetParam();
    const run_result r = run_mirano(path(""), std::string("-q -o page.png ") + c.arguments);
    EXPECT_EQ(r.status, 2) << r.output;
    const std::vector<std::string> lines = message_lines(r.output);
    ASSERT_FALSE(lines.empty()) << r.output;
    EXPECT_EQ(lines.back(), c.line) << r.output;
    int errors = 0;
    for (const std::string& l : lines)
        errors += l.find("can't") != std::string::npos || l.find("invalid") != std::string::npos;
    EXPECT_EQ(errors, 1) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedInput,
    ::testing::Values(
        refusal_case{"FIFO", "fifo.wav", "can't read fifo.wav: not a regular file"},
        refusal_case{"device", "/dev/zero", "can't read /dev/zero: not a regular file"},
        refusal_case{"FIFO in a file line", "fifo-line.mrp", "can't read fifo.wav: not a regular file"},
        refusal_case{"directory in a file line", "sub-line.mrp", "can't read sub: not a regular file"},
        refusal_case{"FIFO as a stimulus", "steps.tsd", "can't read fifo.wav: not a regular file"},
        refusal_case{"empty file", "empty.wav", "can't read empty.wav: empty file"},
        refusal_case{"empty file in a file line", "empty-line.mrp", "can't read empty.wav: empty file"},
        refusal_case{
            "MP3 past the memory bound", "long.mp3",
            "can't read long.mp3: more than 67108864 samples to decode into memory; convert it to FLAC or "
            "WAV to plot it"},
        refusal_case{"MAT file without a recording", "none.mat",
                     "can't read none.mat: MAT file without a vector or a matrix of up to 8 channels of real "
                     "numbers"}),
    [](const auto& info) { return case_name(info.param.what); });

// The codec library prints notes on damaged SDS packets on standard output;
// a page written there holds the page alone.
TEST_F(SdfTest, APageOnStandardOutputHoldsNothingTheCodecLibraryPrints)
{
    bytes damaged = fixture_bytes("sds-s16.sds");
    ASSERT_GT(damaged.size(), 0x95u);
    damaged[0x95] = 0;  // the second data packet's header
    write("damaged.sds", damaged);
    const std::string command = "cd '" + path("") + "' && env -u MIRANO timeout 20 " + MIRANO_BINARY +
                                " --quiet -Pps damaged.sds 2>/dev/null </dev/null";
    std::string page;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        for (int c; (c = std::fgetc(p)) != EOF;)
            page += static_cast<char>(c);
        pclose(p);
    }
    EXPECT_EQ(page.rfind("%!PS-Adobe", 0), 0u) << page.substr(0, 80);
    EXPECT_EQ(page.find("Error"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() >= 6 ? page.size() - 6 : 0), "%%EOF\n");
}

TEST_F(SdfTest, AVerboseRunSaysWhichChannelOfARecordingItReads)
{
    const struct {
        const char* file;
        int channels;
    } cases[] = {{"wav-s16-stereo.wav", 2}, {"au-s16-stereo.au", 2},    {"flac-s16-stereo.flac", 2},
                 {"mat-s16-stereo.mat", 2}, {"mat-s16-columns.mat", 2}, {"aiff-s24-stereo.aiff", 2},
                 {"wav-s16.wav", 1},        {"flac-s16.flac", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const run_result verbose = run_mirano(path(""), "-o page.png " + fixture(c.file));
        EXPECT_EQ(verbose.status, 0) << verbose.output;
        const std::size_t at = verbose.output.find("channel 1 of ");
        if (c.channels == 1) {
            EXPECT_EQ(at, std::string::npos) << verbose.output;
        } else {
            EXPECT_NE(verbose.output.find("\nchannel 1 of 2\n"), std::string::npos) << verbose.output;
            EXPECT_EQ(verbose.output.find("channel 1 of ", at + 1), std::string::npos) << verbose.output;
        }
        const run_result quiet = run_mirano(path(""), "-q -o page.png " + fixture(c.file));
        EXPECT_EQ(quiet.output.find("channel 1 of "), std::string::npos) << quiet.output;
    }
}

// An EPS file without the comments that name its recording and its time.
std::string page_without_title(const std::string& path)
{
    std::string page, line;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "";
    for (int c; (c = std::fgetc(f)) != EOF;) {
        line += static_cast<char>(c);
        if (c != '\n')
            continue;
        if (line.rfind("%%Title", 0) != 0 && line.rfind("%%CreationDate", 0) != 0)
            page += line;
        line.clear();
    }
    std::fclose(f);
    return page + line;
}

TEST_F(SdfTest, AFlacRecordingDrawsThePageOfTheWavItHolds)
{
    const std::string dir = path("");
    const std::string wav = run_mirano(dir, "-q -Pps -o wav.eps " + fixture("wav-s16.wav")).output;
    const std::string flac = run_mirano(dir, "-q -Pps -o flac.eps " + fixture("flac-s16.flac")).output;
    EXPECT_NE(wav.find("WAV file: " + fixture("wav-s16.wav")), std::string::npos) << wav;
    EXPECT_NE(flac.find("SNDFILE file: " + fixture("flac-s16.flac")), std::string::npos) << flac;
    const std::string page = page_without_title(path("wav.eps"));
    ASSERT_GT(page.size(), 1000u);
    EXPECT_TRUE(page_without_title(path("flac.eps")) == page) << "the FLAC page differs";
}

}  // namespace
