// Where the console program's page goes: PNG files of the screen device,
// --size, and the file devices on standard output or refused on a terminal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../plot/plot_fixture.h"
#include "../plot/png_check.h"
#include "directory_names.h"
#include "recording.h"
#include "run_program.h"

namespace {

bool exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The lines of a text that contain a piece.
std::vector<std::string> lines_with(const std::string& text, const std::string& piece)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.find(piece) != std::string::npos)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

class PngOutput : public testing::Test {
  protected:
    void SetUp() override
    {
        dir = make_temp_dir();
        std::system(("mkdir -p " + dir + "/rec").c_str());
        write_wav(dir + "/rec/tone.wav", sweep_signal(2.0, 8000, [](double) { return 1000.0; }), 8000);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    program_run mirano(std::vector<std::string> args)
    {
        args.insert(args.begin(), MIRANO_BINARY);
        return run_program(args, dir);
    }
    // The file is a sound PNG of that size, by our chunk walk and by pngcheck.
    void expect_png(const std::string& name, int width, int height)
    {
        SCOPED_TRACE(name);
        const std::string bytes = read_file(dir + "/" + name);
        EXPECT_EQ(png_chunk_problem(bytes), "");
        EXPECT_EQ(pngcheck_problem(dir + "/" + name), "");
        png_picture picture;
        ASSERT_TRUE(decode_png(bytes, picture));
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
    }
    std::string dir;
};

TEST_F(PngOutput, WithoutOutputFileTheScreenPageIsNamedAfterWordZero)
{
    write_file(dir + "/tone.png", "an older file of that name");
    const program_run run = mirano({"rec/tone.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "") << "nothing but a page goes to standard output";
    EXPECT_EQ(lines_with(run.err, "written"),
              std::vector<std::string>{"page 1 written to tone.png (1050 by 800 pixels)"});
    expect_png("tone.png", 1050, 800);
    EXPECT_FALSE(exists(dir + "/rec/tone.png")) << "the current directory, not the recording's";
}

TEST_F(PngOutput, EachPageOfAJobIsAFileOfItsOwn)
{
    // tpage=1 over 2 s gives two pages; the end of the run adds no blank one.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> files;
    } cases[] = {
        {{"tpage=1", "rec/tone.wav"}, {"tone.png", "tone-2.png"}},
        {{"-o", "out.png", "tpage=1", "rec/tone.wav"}, {"out.png", "out-2.png"}},
        {{"-o", "one.png", "rec/tone.wav"}, {"one.png"}},
        {{"-o", "open.png", "newpage=0", "rec/tone.wav"}, {"open.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files[0]);
        const program_run run = mirano(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            expected.push_back("page " + std::to_string(i + 1) + " written to " + c.files[i] +
                               " (1050 by 800 pixels)");
            expect_png(c.files[i], 1050, 800);
        }
        EXPECT_EQ(lines_with(run.err, "written"), expected);
        EXPECT_FALSE(exists(dir + "/" + page_file_name(c.files[0], static_cast<int>(c.files.size()) + 1)));
    }
}

TEST_F(PngOutput, AnOutputFileWithNothingDrawnStillHoldsAPage)
{
    write_file(dir + "/empty.mrp", "; a parameter file that plots nothing\nplot 1 1 2 2\n");
    const program_run run = mirano({"-o", "a.png", "empty.mrp"});
    EXPECT_EQ(run.status, 0) << run.err;
    expect_png("a.png", 1050, 800);
    // Without -o a plot that drew nothing leaves no file behind.
    write_file(dir + "/miss.mrp", "file rec/missing.wav\n");
    const program_run missing = mirano({"miss.mrp"});
    EXPECT_EQ(missing.status, 2) << missing.err;
    EXPECT_FALSE(exists(dir + "/miss.png"));
    // Nor does it with -o: a run that read nothing and drew nothing leaves
    // the file of that name as it was.
    const program_run named = mirano({"-o", "miss.png", "miss.mrp"});
    EXPECT_EQ(named.status, 2) << named.err;
    EXPECT_FALSE(exists(dir + "/miss.png"));
    write_file(dir + "/miss.png", "an older file");
    EXPECT_EQ(mirano({"-o", "miss.png", "miss.mrp"}).status, 2);
    EXPECT_EQ(read_file(dir + "/miss.png"), "an older file");
}

TEST_F(PngOutput, SizeSetsThePageInPixels)
{
    const program_run run = mirano({"--size=2100x1600", "-o", "big.png", "rec/tone.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    expect_png("big.png", 2100, 1600);
    EXPECT_NE(run.err.find("page 1 written to big.png (2100 by 1600 pixels)"), std::string::npos);

    for (const char* bad : {"abc", "15x100", "100x15", "10001x100", "100x", "x100", "100x100x", "-100x100",
                            "100 x100", "0100000x100"}) {
        const program_run refused = mirano({std::string("--size=") + bad, "rec/tone.wav"});
        SCOPED_TRACE(bad);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err,
                  std::string("--size=") + bad + ": give WIDTHxHEIGHT in pixels, each from 16 to 10000\n");
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(exists(dir + "/tone.png"));
    }
}

TEST_F(PngOutput, ColourPagesCarryTheColourPalette)
{
    for (const bool colour : {false, true}) {
        std::vector<std::string> args = {"-o", "c.png", "rec/tone.wav"};
        if (colour)
            args.insert(args.begin(), "-c");
        const program_run run = mirano(args);
        EXPECT_EQ(run.status, 0) << run.err;
        png_picture picture;
        ASSERT_TRUE(decode_png(read_file(dir + "/c.png"), picture));
        ASSERT_EQ(picture.palette.size(), 256u);
        using rgb = std::array<unsigned char, 3>;
        EXPECT_EQ(picture.palette[0], (rgb{255, 255, 255}));
        EXPECT_EQ(picture.palette[255], (rgb{0, 0, 0}));
        EXPECT_EQ(picture.palette[1], colour ? (rgb{0, 2, 253}) : (rgb{255, 255, 255}));
        EXPECT_EQ(picture.palette[254], colour ? (rgb{254, 1, 0}) : (rgb{0, 0, 0}));
        // The tone's strip uses entries between the two ends.
        int between = 0;
        for (unsigned char e : picture.entries)
            between += e > 1 && e < 254;
        EXPECT_GT(between, 1000);
    }
}

TEST_F(PngOutput, FileDevicesWriteToStandardOutputWhenItIsNoTerminal)
{
    const program_run ps = mirano({"-Pps", "rec/tone.wav"});
    EXPECT_EQ(ps.status, 0) << ps.err;
    EXPECT_EQ(ps.out.rfind("%!PS-Adobe-2.0 EPSF-2.0\n", 0), 0u);
    EXPECT_NE(ps.out.find("showpage"), std::string::npos);
    EXPECT_EQ(ps.err.find("%!PS"), std::string::npos) << "messages stay on standard error";
    EXPECT_NE(ps.err.find("FFT width"), std::string::npos);
    for (const char* device : {"-Plj", "-Pip"}) {
        const program_run run = mirano({device, "rec/tone.wav"});
        EXPECT_EQ(run.status, 0) << device << run.err;
    }
    EXPECT_FALSE(exists(dir + "/tone.png"));
}

TEST_F(PngOutput, FileDevicesRefuseATerminalAndEmfNeedsAFile)
{
    const struct {
        const char* device;
        bool terminal;
        const char* line;
    } cases[] = {
        {"-Pps", true, "PostScript output is not for a terminal: use -o FILE, or redirect standard output"},
        {"-Plj", true, "LaserJet output is not for a terminal: use -o FILE, or redirect standard output"},
        {"-Pip", true, "impress output is not for a terminal: use -o FILE, or redirect standard output"},
        {"-Pemf", false, "EMF output needs a file it can rewind: use -o FILE"},
        {"-Pemf2", true, "EMF output needs a file it can rewind: use -o FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        const std::vector<std::string> args = {MIRANO_BINARY, c.device, "rec/tone.wav"};
        const program_run run = c.terminal ? run_on_terminal(args, dir) : run_program(args, dir);
        EXPECT_EQ(run.status, 2);
        const std::string shown = c.terminal ? run.out : run.err;
        EXPECT_EQ(shown, c.terminal ? std::string(c.line) + "\r\n" : std::string(c.line) + "\n");
        EXPECT_EQ(run.out.find("%!PS"), std::string::npos);
    }
    const program_run emf = mirano({"-Pemf", "-o", "page.emf", "rec/tone.wav"});
    EXPECT_EQ(emf.status, 0) << emf.err;
}

}  // namespace

namespace {

TEST_F(PngOutput, AFailedRunLeavesTheFileItWouldHaveReplaced)
{
    write_file(dir + "/refused.mrp", "tmin=100\nfile rec/tone.wav\n");
    const struct {
        std::vector<std::string> args;
        const char* file;
    } cases[] = {
        {{"-Pps", "-o", "old.eps", "rec/missing.wav"}, "old.eps"},
        {{"-Pps", "-o", "old.eps", "refused.mrp"}, "old.eps"},
        {{"-Ppdf", "-o", "old.pdf", "refused.mrp"}, "old.pdf"},
        {{"-Psvg", "-o", "old.svg", "rec/missing.wav"}, "old.svg"},
        {{"-Pemf", "-o", "old.emf", "refused.mrp"}, "old.emf"},
        {{"-o", "old.png", "rec/missing.wav"}, "old.png"},
        {{"--bands=old.csv", "wrfile=1", "refused.mrp"}, "old.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + c.file);
        const std::string path = dir + "/" + c.file;
        std::remove(path.c_str());
        const std::vector<std::string> before = names_in(dir);
        EXPECT_NE(mirano(c.args).status, 0);
        EXPECT_EQ(names_in(dir), before) << "no file of 0 or 6 bytes, and no temporary one";
        write_file(path, "an older file");
        EXPECT_NE(mirano(c.args).status, 0);
        EXPECT_EQ(read_file(path), "an older file");
    }
}

TEST_F(PngOutput, OutputFilesReplaceTheirTargetsWhole)
{
    // A page name that is a symbolic link is replaced, never written through.
    write_file(dir + "/target.txt", "the link's target");
    ASSERT_EQ(symlink("target.txt", (dir + "/out-2.png").c_str()), 0);
    ASSERT_EQ(symlink("target.txt", (dir + "/sym.png").c_str()), 0);
    const program_run pages = mirano({"-o", "out.png", "tpage=1", "rec/tone.wav"});
    EXPECT_EQ(pages.status, 0) << pages.err;
    const program_run named = mirano({"-o", "sym.png", "rec/tone.wav"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(read_file(dir + "/target.txt"), "the link's target");
    for (const char* name : {"out.png", "out-2.png", "sym.png"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(lstat((dir + "/" + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // The permissions a new file gets (the test's umask is 022 or
        // tighter), not the temporary's 0600.
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        expect_png(name, 1050, 800);
    }
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"out-2.png", "out.png", "rec", "sym.png", "target.txt"}));
    // A run ended by a signal removes its temporary; the old file stays.
    write_file(dir + "/old.eps", "an older file");
    const std::string killed =
        "cd " + dir + " && { " + MIRANO_BINARY +
        " -q -Pps -o old.eps tpage=0.002 rec/tone.wav 2>/dev/null & pid=$!; "
        "for i in $(seq 1000); do ls -a | grep -q '^[.]old[.]eps[.]' && break; sleep 0.01; "
        "done; kill -TERM $pid; wait $pid; }";
    EXPECT_NE(std::system(killed.c_str()), 0);
    EXPECT_EQ(read_file(dir + "/old.eps"), "an older file");
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"old.eps", "out-2.png", "out.png", "rec", "sym.png", "target.txt"}));
    // A pipe is written as it is.
    const program_run piped = mirano({"-Pps", "-o", "/dev/stdout", "rec/tone.wav"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.rfind("%!PS-Adobe", 0), 0u);
}

}  // namespace
