// The console program: exit statuses and what it prints, run as a process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../text_count.h"
#include "../engine/engine_test_support.h"
#include "recording.h"
#include "run_program.h"

namespace {

const std::string usage_first_line =
    "MIRANO version " MIRANO_VERSION "                          November 2023";

struct Outcome {
    int status;
    std::string messages;
};

// Runs mirano with the arguments (a shell word list) in the current directory.
Outcome run_mirano(const std::string& arguments, const std::string& environment = "")
{
    const std::string command =
        "env -u MIRANO " + environment + " " + MIRANO_BINARY + " " + arguments + " 2>&1 </dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The recordings and parameter files the cases name.
void write_inputs(const ScratchDir& dir)
{
    constexpr int rate = 16000;
    write_wav("tone.wav", sweep_signal(0.5, rate, [](double) { return 1000.0; }), rate);
    dir.write("cut.wav", file_text("tone.wav").substr(0, 30));  // the header breaks off
    dir.write("p.mrp", "fmax=4000\n");
    dir.write("good.mrp", "file tone.wav\n");
    dir.write("norec.mrp", "file nothere.wav\n");
    dir.write("norec-range.mrp", "tmin=0\ntmax=0.5\nfile nothere.wav\n");
    dir.write("cut.mrp", "file cut.wav\n");
    dir.write("second-missing.mrp", "file tone.wav\nfile nothere.wav\n");
    dir.write("time.mrp", "tmin=0.4\ntmax=0.2\nfile tone.wav\n");
    dir.write("window.mrp", "windwidth=0.00001\nfile tone.wav\n");
    dir.write("fft.mrp", "mfft=3\nwindwidth=0.01\nfile tone.wav\n");
    dir.write("offset.mrp", "xllc=-3\nfile tone.wav\n");
    dir.write("warn.mrp", "file tone.wav\n%3\n2.5 7.7 \"arg %4\"\n");
    dir.write("noext", "fmax=4000\n");  // exists as named, so it is run as named
}

// 0 after a sound run, the usage text, --help and --version (warnings too);
// 1 for a fatal condition; 2 when a parameter file or recording named in the
// run could not be opened or read, a plot was refused by the set-up, or a
// long option was unknown. The messages keep their usual texts, and the run
// still writes every page it can.
TEST(Console, ExitStatuses)
{
    ScratchDir dir;
    write_inputs(dir);
    const struct {
        const char* arguments;
        int status;
        const char* message;  // the first line, or with pages a line among the messages
        int pages;            // pages in out.eps; -1: nothing is run
    } cases[] = {
        {"", 0, usage_first_line.c_str(), -1},
        {"-q fmax=1", 0, usage_first_line.c_str(), -1},
        {"--help", 0, usage_first_line.c_str(), -1},
        {"--version", 0, "mirano " MIRANO_VERSION, -1},
        {"-o /nonexistent/dir/x.eps p.mrp", 1, "can't open output file /nonexistent/dir/x.eps", -1},
        {"p.mrp", 0, "guess_file_type: fn=p.mrp ft=0", -1},
        {"-q -Pps -o out.eps good.mrp", 0, "MRP file: good.mrp", 1},
        {"-q -Pps -o out.eps tone.wav", 0, "WAV file: tone.wav", 1},
        {"-q -Pps -o out.eps warn.mrp", 0, "WARNING: don't have arg #4",
         2},                                                             // the text takes a page of its own
        {"-z -Pps -o out.eps -- good.mrp", 0, "MRP file: good.mrp", 1},  // "-" and "--" are ignored
        {"missing.mrp", 2, "can't open file missing.mrp", -1},
        {"-Pps -o out.eps missing.wav", 2, "can't open file missing.wav", 0},
        {"-q -Pps -o out.eps noext", 0, "MRP file: noext", 0},
        {"-q -Pps -o out.eps norec.mrp", 2, "invalid time range", 0},
        {"-q -Pps -o out.eps norec-range.mrp", 2, "MRP file: norec-range.mrp", 1},
        {"-q -Pps -o out.eps cut.mrp", 2, "invalid time range", 0},
        {"-q -Pps -o out.eps second-missing.mrp", 2, "guess_file_type: fn=nothere.wav ft=1", 1},
        {"-q -Pps -o out.eps time.mrp", 2, "invalid time range", 0},
        {"-q -Pps -o out.eps window.mrp", 2, "invalid window width 0", 0},
        {"-q -Pps -o out.eps fft.mrp", 2, "window width is greater than FFT width", 0},
        {"-q -Pps -o out.eps offset.mrp", 2, "ERROR(tone.wav): x=0.0 and xllc=-3.0", 0},
        {"--xyz", 2, "unknown option --xyz; see --help", -1},
        {"-Pps -o out.eps --xyz=3 good.mrp", 2, "unknown option --xyz; see --help", 0},
        {"--help=all", 2, "option --help takes no value; see --help", -1},
    };
    for (const auto& c : cases) {
        std::remove("out.eps");
        const Outcome outcome = run_mirano(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.messages;
        if (c.pages < 0) {
            EXPECT_EQ(outcome.messages.substr(0, outcome.messages.find('\n')), c.message) << c.arguments;
        } else {
            EXPECT_NE(outcome.messages.find(std::string(c.message) + "\n"), std::string::npos)
                << c.arguments << "\n"
                << outcome.messages;
            EXPECT_EQ(count_of(file_text("out.eps"), "\n%%Page: "), c.pages) << c.arguments;
        }
    }
}

// The usage text, then one line for each extension and each device.
TEST(Console, HelpListsTheExtensionsAfterTheUsageText)
{
    ScratchDir dir;
    const Outcome usage = run_mirano("");
    const Outcome help = run_mirano("--help");
    EXPECT_EQ(help.status, 0);
    ASSERT_EQ(help.messages.rfind(usage.messages, 0), 0u) << help.messages;
    const std::string extensions =
        "\n"
        "extensions:\n"
        "   --help               print this text\n"
        "   --version            print the version\n"
        "   --size=WxH           the screen page (PNG) in pixels, 16 to 10000 a side; default 1050x800\n"
        "   --bands=FILE         write the third-octave band lines (wrfile=1) to FILE as CSV\n"
        "   --crop               trim the PDF, SVG, PNG and EPS page to the drawn area and a margin of 0.1 "
        "in\n"
        "   --quiet              say only errors and warnings on standard error\n"
        "   --figsize=WxH[unit]  the figure devices' page (and the cropped figure) at this size: in "
        "(default), cm, mm or pt\n"
        "   --dpi=N              the dots per inch of the -Ppng figure, 10 to 1200; default 300\n"
        "   --font=FAMILY        the figure devices' font (fontconfig); default DejaVu Sans; stroke: the "
        "stroke font\n"
        "   --time-label=TEXT    the time axis title in place of \"time, sec\"\n"
        "   --freq-label=TEXT    the frequency axis title in place of \"frequency, kHz\"\n"
        "   --tracks=FILE        write the pitch, formant and intensity tracks to FILE as CSV, a row per "
        "pitch frame\n"
        "   --textgrid=FILE      draw the tiers of the TextGrid FILE beneath the spectrogram, on its time "
        "axis\n"
        "\n"
        "devices:\n";
    EXPECT_EQ(help.messages.substr(usage.messages.size(), extensions.size()), extensions);
    EXPECT_EQ(count_of(help.messages, "\n   -P"), 20 + 2) << "every -P name, after the usage text's two";
}

// --help and --version answer and stop: no file word is run.
TEST(Console, HelpAndVersionStopTheRun)
{
    ScratchDir dir;
    dir.write("p.mrp", "; no plot\n");
    for (const char* option : {"--help", "--version"}) {
        const Outcome outcome = run_mirano(std::string("p.mrp ") + option);
        EXPECT_EQ(outcome.status, 0) << option;
        EXPECT_EQ(outcome.messages.find("MRP file"), std::string::npos) << option << outcome.messages;
    }
    EXPECT_EQ(run_mirano("--version").messages, "mirano " MIRANO_VERSION "\n");
}

// What was asked for (--help, --version) goes to standard output, so that it
// can be paged; what a wrong command line gets stays on standard error.
TEST(Console, AnswersGoToStandardOutputAndComplaintsToStandardError)
{
    ScratchDir dir;
    const struct {
        std::vector<std::string> words;
        const char* out;  // the first line of standard output ("": none)
        const char* err;  // the first line of standard error ("": none)
    } cases[] = {
        {{"--help"}, usage_first_line.c_str(), ""},
        {{"--version"}, "mirano " MIRANO_VERSION, ""},
        {{}, "", usage_first_line.c_str()},
        {{"--xyz"}, "", "unknown option --xyz; see --help"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{MIRANO_BINARY};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const program_run run = run_program(args, dir.path());
        const std::string what = c.words.empty() ? "(no word)" : c.words[0];
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), c.out) << what;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err) << what;
    }
}

// --quiet leaves errors and warnings alone on standard error: no type
// detection, no "KIND file:" line, no MAT listing, no summary, no "page N
// written to", no echo of MIRANO. -q keeps its meaning: summaries only.
TEST(Console, QuietSaysOnlyErrorsAndWarnings)
{
    ScratchDir dir;
    write_inputs(dir);
    const std::string mat = MIRANO_SOURCE_DIR "/tests/fixtures/sdf/mat-f64.mat";
    const struct {
        std::string arguments;
        std::string environment;
        int status;
        std::string messages;  // all of standard error
    } cases[] = {
        {"--quiet tone.wav", "", 0, ""},
        {"--quiet -o out.png tpage=0.2 good.mrp", "", 0, ""},
        {"--quiet -Psvg -o out.svg tpage=0.2 tone.wav", "", 0, ""},
        {"--quiet -Pemf -o out.emf tpage=0.2 tone.wav", "", 0, ""},
        {"--quiet -Pps -o out.eps " + mat, "", 0, ""},
        {"--quiet -Pps -o out.eps tone.wav", "MIRANO=-c", 0, ""},
        {"-Pps -o out.eps tone.wav", "MIRANO=--quiet", 0, ""},
        {"--quiet -Pps -o out.eps warn.mrp", "", 0,
         "WARNING: don't have arg #3\nWARNING: don't have arg #4\n"},
        {"--quiet -Pps -o out.eps missing.wav", "", 2, "can't open file missing.wav\n"},
        {"--quiet -Pps -o out.eps time.mrp", "", 2, "invalid time range\n"},
        {"--quiet=1 tone.wav", "", 2, "option --quiet takes no value; see --help\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run_mirano(c.arguments, c.environment);
        EXPECT_EQ(outcome.status, c.status) << c.arguments;
        EXPECT_EQ(outcome.messages, c.messages) << c.arguments;
    }
    const std::string loud = run_mirano("-q -o out.png tone.wav").messages;
    EXPECT_NE(loud.find("WAV file: tone.wav\n"), std::string::npos) << loud;
    EXPECT_NE(loud.find("page 1 written to out.png"), std::string::npos) << loud;
    EXPECT_EQ(loud.find("FFT speech spectrograph"), std::string::npos) << loud;
}

// Without -P, the output's extension chooses the device, so that the file
// holds what its name says.
TEST(Console, OutputNameChoosesTheFormat)
{
    ScratchDir dir;
    write_inputs(dir);
    const struct {
        const char* name;
        std::size_t at;
        std::string magic;
    } cases[] = {
        {"fig.pdf", 0, "%PDF-"},
        {"fig.svg", 0, "<?xml"},
        {"fig.eps", 0, "%!PS-Adobe"},
        {"fig.PS", 0, "%!PS-Adobe"},
        {"fig.emf", 40, std::string(" EMF")},
        {"fig.png", 1, "PNG"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run_mirano(std::string("--quiet -o ") + c.name + " tone.wav");
        EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.messages;
        EXPECT_EQ(file_text(c.name).substr(c.at, c.magic.size()), c.magic) << c.name;
    }
}

// A run loads the drawing library only for a figure device and the codec
// library only for a recording of its formats, so that the other runs do not
// pay for them and the dozens of libraries they bring. The loader's own
// account (LD_DEBUG=files) names every library the run opened.
TEST(Console, LoadsTheDrawingAndCodecLibrariesOnlyWhenARunNeedsThem)
{
    ScratchDir dir;
    write_inputs(dir);
    const std::string flac = MIRANO_SOURCE_DIR "/tests/fixtures/sdf/flac-s16.flac";
    const struct {
        std::string arguments;
        bool cairo, sndfile;
    } cases[] = {
        {"-Pps -o page.eps tone.wav", false, false}, {"-o page.png tone.wav", false, false},
        {"-Plj3 -o page.lj tone.wav", false, false}, {"-Ppdf -o page.pdf tone.wav", true, false},
        {"-Psvg -o page.svg tone.wav", true, false}, {"-Pps -o flac.eps " + flac, false, true},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run_mirano("--quiet " + c.arguments, "LD_DEBUG=files");
        EXPECT_EQ(outcome.status, 0) << c.arguments << "\n" << outcome.messages;
        const bool cairo = outcome.messages.find("file=libcairo.so.2 ") != std::string::npos;
        const bool sndfile = outcome.messages.find("file=libsndfile.so.1 ") != std::string::npos;
        EXPECT_EQ(cairo, c.cairo) << c.arguments;
        EXPECT_EQ(sndfile, c.sndfile) << c.arguments;
    }
}

TEST(Console, EnvironmentIsEchoed)
{
    ScratchDir dir;
    dir.write("p.mrp", "; no plot\n");
    const Outcome outcome = run_mirano("p.mrp", "MIRANO='-q -Pps'");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.messages.rfind("MIRANO=-q -Pps\n", 0), 0u) << outcome.messages;
}

TEST(Console, UnknownLongOptionInTheEnvironment)
{
    ScratchDir dir;
    dir.write("p.mrp", "; no plot\n");
    const Outcome outcome = run_mirano("p.mrp", "MIRANO='-q --colour'");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.messages, "MIRANO=-q --colour\nunknown option --colour; see --help\n");
}

}  // namespace
