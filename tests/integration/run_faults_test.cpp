// Runs that once lost work, filled the disk or reported a failure as success,
// each run in-process through run_engine as the console program runs it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../text_count.h"
#include "../engine/engine_test_support.h"
#include "../plot/plot_fixture.h"
#include "device_list.h"
#include "devices.h"
#include "engine.h"
#include "directory_names.h"
#include "recording.h"

namespace {

constexpr int rate = 16000;

class RunFaults : public EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        write_wav("a.wav", sweep_signal(1.0, rate, [](double) { return 1000.0; }), rate);
        write_wav("quiet.wav",
                  sweep_signal(
                      1.0, rate, [](double) { return 1000.0; }, 100.0),
                  rate);
        write_wav("short.wav", sweep_signal(0.02, rate, [](double) { return 2000.0; }), rate);
    }
    std::string run_eps(std::vector<std::string> words)
    {
        words.insert(words.begin(), {"-Pps", "-o", "page.eps"});
        std::remove("page.eps");
        last = run_words(words);
        return read_file("page.eps");
    }
    EngineRun last{};
    const std::vector<plot_record>& plot_records = eng.plot_records;
};

TEST_F(RunFaults, AFailedWriteIsReportedAtCloseAsFatal)
{
    last = run_words({"-q", "-Pps", "-o", "/dev/full", "a.wav"});
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.messages.find("error writing output file /dev/full: No space left on device\n"),
              std::string::npos)
        << last.messages;
}

TEST_F(RunFaults, RunawayPanelsAndPageTimesAreRefusedWithOneLine)
{
    const struct {
        const char* setting;
        const char* message;
    } cases[] = {
        {"ylen=1e30", "invalid ylen=1e+30: beyond ten times the page\n"},
        {"ylen=1000", "invalid ylen=1000: beyond ten times the page\n"},
        {"xlen=1e10", "invalid xlen=1e+10: beyond ten times the page\n"},
        {"xllc=-1e6", "invalid xllc=-1e+06: beyond ten times the page\n"},
        {"elen=-1000", "invalid elen=-1000: beyond ten times the page\n"},
        {"tpage=1e-30", "invalid tpage=1e-30: shorter than one column of the panel\n"},
    };
    for (const auto& c : cases) {
        const std::string eps = run_eps({"-q", c.setting, "a.wav"});
        EXPECT_EQ(count_of(last.messages, c.message), 1) << c.setting << "\n" << last.messages;
        EXPECT_EQ(last.status, 2) << c.setting;
        EXPECT_EQ(count_of(last.messages, "Overlay limit"), 0) << c.setting;
        EXPECT_LT(eps.size(), 10000u) << c.setting << ": nothing is drawn";
        grey_image page;
        EXPECT_TRUE(render_eps(eps, page) || count_of(eps, "showpage") == 0) << c.setting;
    }
}

TEST_F(RunFaults, ShortPageTimesStayAsTheyWere)
{
    // 20 ms at 1 ms a page: twenty pages, as before.
    const std::string eps = run_eps({"-q", "tpage=0.001", "short.wav"});
    EXPECT_EQ(count_of(eps, "showpage"), 20);
    EXPECT_EQ(last.status, 0);
    EXPECT_EQ(last.messages.find("invalid"), std::string::npos) << last.messages;
}

TEST_F(RunFaults, TheOverlayLimitIsReportedOncePerPage)
{
    std::string lines;
    for (int i = 0; i < 600; ++i)
        lines += "plot 1 1 2 2\n";
    dir.write("many.mrp", lines + "file short.wav\n" + lines);
    run_eps({"-q", "many.mrp"});
    EXPECT_EQ(count_of(last.messages, "Overlay limit exceeded: 512\n"), 2) << last.messages.substr(0, 2000);
}

TEST_F(RunFaults, ControlCharactersInNamesStayOutOfTheHeader)
{
    const std::string wav = read_file("a.wav");
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"cr\rname.wav", "%%Title: cr?name.wav\n"},
        {"lf\nshowpage quit\n%%EOF.wav", "%%Title: lf?showpage quit?%%EOF.wav\n"},
        {"del\x7f.wav", "%%Title: del?.wav\n"},
    };
    for (const auto& c : cases) {
        dir.write(c.name, wav);
        const std::string eps = run_eps({"-q", c.name});
        EXPECT_NE(eps.find(c.title), std::string::npos) << eps.substr(0, 200);
        EXPECT_EQ(count_of(eps, "\n%%EOF"), 1);
        grey_image page;
        std::string log;
        EXPECT_TRUE(render_eps(eps, page, &log)) << log;
    }
}

TEST_F(RunFaults, ThePeakPowerBelongsToEachPlot)
{
    // A loud recording and then a quiet one, in one run and in two runs: the
    // quiet one's peak is its own, not the loud one's.
    dir.write("two.mrp", "newpage=0\nxlen=4\nfile a.wav\nxllc=6\nfile quiet.wav\n");
    run_eps({"-q", "two.mrp"});
    ASSERT_EQ(plot_records.size(), 2u);
    const float loud = plot_records[0].peak_power, quiet = plot_records[1].peak_power;
    EXPECT_GT(quiet, 0.0f);
    EXPECT_LT(quiet, loud / 1000.0f);
    run_eps({"-q", "quiet.wav"});
    ASSERT_EQ(plot_records.size(), 1u);
    EXPECT_FLOAT_EQ(plot_records[0].peak_power, quiet);
}

}  // namespace

namespace {

// The drawing of each page of an EPS file, without what belongs to the file
// rather than the page: the page comments, the placement lines and the
// sample string, which a file of several pages writes again on every page.
std::vector<std::string> page_bodies(const std::string& eps)
{
    std::vector<std::string> pages;
    std::size_t at = eps.find("%%Page: 1 1\n");
    if (at == std::string::npos)
        return pages;
    at += 12;
    for (std::size_t end = eps.find("showpage\n", at); end != std::string::npos;
         at = end + 9, end = eps.find("showpage\n", at)) {
        std::string body;
        const std::string page = eps.substr(at, end - at);
        std::size_t from = 0;
        while (from < page.size()) {
            std::size_t stop = page.find('\n', from);
            stop = stop == std::string::npos ? page.size() : stop + 1;
            const std::string line = page.substr(from, stop - from);
            const bool placement = line.rfind("18 774 translate", 0) == 0 ||
                                   line.find(" scale\n") != std::string::npos ||
                                   line == "0 setgray 1 setlinejoin 1 setlinecap\n" ||
                                   line.rfind("/gs_str ", 0) == 0 || line.rfind("%%Page: ", 0) == 0;
            if (!placement)
                body += line;
            from = stop;
        }
        pages.push_back(body);
    }
    return pages;
}

TEST_F(RunFaults, EveryJobDrawsTheSamePageAloneAsAfterOtherJobs)
{
    // Each job's settings stay in force for the later ones, as in any
    // parameter file; alone, a job runs with every assignment before it but
    // none of the other file lines. The set-up rewrites eeps and nlpc by
    // design, so every job sets them itself.
    const std::string rewritten = "eeps=200\n";
    const std::vector<std::string> jobs = {
        "nlpc=0\nfile a.wav\n",
        "bandwidth=45\nfmax=4000\nnlpc=0\nfile quiet.wav\n",
        "tmin=0.2\ntmax=0.8\nnlpc=12\nfile a.wav\n",
        "tmin=0\ntmax=0\nwindow=0\nprwave=0\nnlpc=0\ninvwav=1\nfile short.wav\n",
        "prwave=1\ngrid=0\nfile /nonexistent.wav\n",
        "tpage=0.5\nfile a.wav\n",
    };
    auto assignments = [](const std::string& job) { return job.substr(0, job.rfind("file ")); };
    auto file_line = [](const std::string& job) { return job.substr(job.rfind("file ")); };

    std::string all;
    for (const std::string& job : jobs)
        all += assignments(job) + rewritten + file_line(job);
    dir.write("jobs.mrp", all);
    const std::vector<std::string> together = page_bodies(run_eps({"-q", "jobs.mrp"}));

    std::string before;
    std::size_t page = 0;
    for (const std::string& job : jobs) {
        dir.write("jobs.mrp", before + assignments(job) + rewritten + file_line(job));
        const std::vector<std::string> alone = page_bodies(run_eps({"-q", "jobs.mrp"}));
        ASSERT_LE(page + alone.size(), together.size()) << job;
        for (std::size_t k = 0; k < alone.size(); ++k) {
            EXPECT_TRUE(alone[k] == together[page + k]) << "page " << k + 1 << " of job\n" << job;
        }
        page += alone.size();
        before += assignments(job);
    }
    EXPECT_EQ(page, together.size());
}

}  // namespace

namespace {

TEST_F(RunFaults, ARefusedJobLeavesTheOtherJobsOfTheRunDrawn)
{
    const struct {
        const char* name;
        const char* file;
        const char* message;
        int pages;
    } cases[] = {
        {"time range", "tmin=1000\nfile a.wav\ntmin=0\nfile a.wav\n", "invalid time range\n", 1},
        {"window", "mfft=8\nwindwidth=0.03\nfile a.wav\nmfft=0\nwindwidth=0\nfile a.wav\n",
         "window width is greater than FFT width\n", 1},
        {"panel", "xllc=-1\ntpage=0.5\nfile a.wav\nxllc=1.25\nfile a.wav\n",
         "ERROR(a.wav): x=0.0 and xllc=-1.0\n", 2},
        {"missing", "file a.wav\nfile missing.wav\nfile short.wav\n", "can't open file missing.wav\n", 2},
    };
    for (const auto& c : cases) {
        dir.write("jobs.mrp", c.file);
        const std::string eps = run_eps({"-q", "jobs.mrp"});
        EXPECT_EQ(count_of(last.messages, c.message), 1) << c.name << "\n" << last.messages;
        EXPECT_EQ(last.status, 2) << c.name;
        EXPECT_EQ(count_of(eps, "showpage\n"), c.pages) << c.name;
        EXPECT_EQ(count_of(eps, "%!PS-Adobe"), 1) << c.name;
        EXPECT_EQ(count_of(eps, "%%EOF"), 1) << c.name;
        grey_image page;
        std::string log;
        EXPECT_TRUE(render_eps_page(eps, c.pages, page, &log)) << c.name << log;
    }
}

TEST_F(RunFaults, AParameterFileNamedWithoutAFullStopIsRunAsNamed)
{
    dir.write("views", "fmax=4000\nfile short.wav\n");
    const std::string eps = run_eps({"-q", "views"});
    EXPECT_EQ(last.messages.find("can't open"), std::string::npos) << last.messages;
    EXPECT_EQ(count_of(eps, "showpage\n"), 1);
}

}  // namespace

namespace {

TEST_F(RunFaults, TheOutputFileIsNeverAFileTheRunReads)
{
    const std::string page = "fmax=4000\nfile short.wav\n";
    const struct {
        std::vector<std::string> words;
        const char* kept;  // the input that must stay as it was
        const char* message;
        int status;
    } cases[] = {
        {{"-o", "page.mrp", "page.mrp"}, "page.mrp", "output file page.mrp is the input file page.mrp\n", 1},
        {{"-o", "page.mrp", "page"}, "page.mrp", "output file page.mrp is the input file page.mrp\n", 1},
        {{"-o", "./template.mrp", "short.wav"},
         "template.mrp",
         "output file ./template.mrp is the input file template.mrp\n",
         1},
        {{"-o", "first.eps", "-o", "page.mrp", "page.mrp"},
         "page.mrp",
         "output file page.mrp is the input file page.mrp\n",
         1},
    };
    for (const auto& c : cases) {
        dir.write("page.mrp", page);
        dir.write("template.mrp", page);
        std::vector<std::string> words{"-q", "-Pps"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        last = run_words(words);
        EXPECT_EQ(last.status, c.status) << c.message;
        EXPECT_EQ(last.messages, c.message);
        EXPECT_EQ(read_file(c.kept), page) << c.message;
        EXPECT_FALSE(std::ifstream("first.eps").good()) << "nothing is truncated";
    }
    std::remove("template.mrp");

    // A recording named later that is the output file is unreadable.
    dir.write("loop.mrp", "file out.eps\nfile short.wav\n");
    last = run_words({"-q", "-Pps", "-o", "out.eps", "loop.mrp"});
    EXPECT_EQ(last.status, 2);
    EXPECT_NE(last.messages.find("can't open file out.eps\n"), std::string::npos) << last.messages;
    EXPECT_EQ(count_of(read_file("out.eps"), "showpage\n"), 1);
}

}  // namespace

namespace {

TEST_F(RunFaults, NoOutputReplacesAFileTheRunReads)
{
    // Two seconds: tpage=1 gives two pages.
    write_wav("made.wav", sweep_signal(2.0, 8000, [](double) { return 1000.0; }), 8000);
    const std::string rec = read_file("made.wav");
    const struct {
        std::vector<std::string> words;
        const char* message;
        std::vector<std::string> created;  // files the run may leave
    } cases[] = {
        {{"-o", "rec.wav", "one.mrp", "rec.wav"}, "output file rec.wav is the input file rec.wav\n", {}},
        {{"--bands=rec.wav", "wrfile=1", "one.mrp", "rec.wav"},
         "output file rec.wav is the input file rec.wav\n",
         {}},
        {{"-o", "victim.wav", "victim.mrp"}, "output file victim.wav is the input file victim.wav\n", {}},
        {{"tpage=1", "rec.png"}, "output file rec.png is the input file rec.png\n", {}},
        {{"-o", "out.png", "tpage=1", "out-2.png"},
         "output file out-2.png is the input file out-2.png\n",
         {"out.png"}},
        {{"-Psvg", "-o", "out.svg", "tpage=1", "out-2.svg"},
         "output file out-2.svg is the input file out-2.svg\n",
         {"out.svg"}},
        {{"-Pemf", "-o", "out.emf", "tpage=1", "out-2.emf"},
         "output file out-2.emf is the input file out-2.emf\n",
         {"out.emf"}},
        {{"-o", "link.wav", "one.mrp", "rec.wav"}, "output file link.wav is the input file rec.wav\n", {}},
        {{"-o", "rec.wav", "one.mrp", "link.wav"}, "output file rec.wav is the input file link.wav\n", {}},
        {{"-o", "./sub/../rec.wav", "one.mrp", "rec.wav"},
         "output file ./sub/../rec.wav is the input file rec.wav\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::system("rm -rf ./* ./.[!.]*");
        const std::vector<std::string> recordings = {"rec.wav",   "victim.wav", "rec.png",
                                                     "out-2.png", "out-2.svg",  "out-2.emf"};
        for (const std::string& name : recordings)
            dir.write(name, rec);
        dir.write("one.mrp", "file %1\n");
        dir.write("victim.mrp", "file victim.wav\n");
        ASSERT_EQ(symlink("rec.wav", "link.wav"), 0);
        ASSERT_EQ(mkdir("sub", 0755), 0);
        std::vector<std::string> before = names_in(".");
        std::vector<std::string> words{"-q"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        last = run_words(words);
        EXPECT_EQ(last.status, 1);
        EXPECT_EQ(count_of(last.messages, c.message), 1) << last.messages;
        EXPECT_EQ(count_of(last.messages, "can't open"), 0) << last.messages;
        for (const std::string& name : recordings)
            EXPECT_TRUE(read_file(name) == rec) << name << " is kept whole";
        before.insert(before.end(), c.created.begin(), c.created.end());
        std::sort(before.begin(), before.end());
        EXPECT_EQ(names_in("."), before) << "no other file, and no temporary one, is left";
    }
}

extern "C" void caller_handler(int) {}

// The handler of each ending signal, as sigaction reports it.
std::vector<void (*)(int)> ending_handlers()
{
    std::vector<void (*)(int)> handlers;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        sigaction(signal_number, nullptr, &now);
        handlers.push_back(now.sa_handler);
    }
    return handlers;
}

// A run stopped by a fatal condition while its page is open ignores SIGINT
// as it closes, and a run holding a temporary file handles the ending
// signals; the caller's dispositions come back when the run ends.
TEST_F(RunFaults, ARunLeavesTheSignalDispositionsAsItFoundThem)
{
    dir.write("victim.mrp", "file a.wav\nfile victim.wav\n");
    for (void (*interrupt)(int) : {SIG_DFL, caller_handler, SIG_IGN}) {
        struct sigaction given {
        }, before{};
        given.sa_handler = interrupt;
        sigemptyset(&given.sa_mask);
        ASSERT_EQ(sigaction(SIGINT, &given, &before), 0);
        const std::vector<void (*)(int)> handlers = ending_handlers();
        write_wav("victim.wav", sweep_signal(0.5, rate, [](double) { return 1000.0; }), rate);
        for (const char* device : {"-Pps", "-Pco"}) {
            SCOPED_TRACE(device);
            last = run_words({"-q", device, "-o", "victim.wav", "victim.mrp"});
            EXPECT_EQ(last.status, 1) << last.messages;
            EXPECT_EQ(count_of(last.messages, "output file victim.wav is the input file victim.wav\n"), 1)
                << last.messages;
            EXPECT_EQ(ending_handlers(), handlers);
        }
        sigaction(SIGINT, &before, nullptr);
    }
}

}  // namespace

namespace {

std::uint32_t header_byte_count(const std::string& emf)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(emf.at(48 + i));
    return v;
}

// The EMF device of the runs below, with a byte limit that stands for the
// format's 32-bit byte count, so that the page needs no gigabytes.
std::uint64_t emf_limit = emf_format_byte_limit;

void limited_emf_init(page_state& pg)
{
    emf_init_with_limit(pg, emf_limit);
}

device_init_fn with_limited_emf(int kind)
{
    return kind == device_emf ? limited_emf_init : device_init_of(kind);
}

TEST_F(RunFaults, AnEmfPastTheFormatsByteCountStopsTheRun)
{
    eng.choose_device = with_limited_emf;
    const std::vector<std::string> words = {"-q", "-Pemf", "-o", "page.emf", "a.wav"};
    last = run_words(words);
    ASSERT_EQ(last.status, 0) << last.messages;
    const std::string whole = read_file("page.emf");
    ASSERT_GT(whole.size(), 10000u);
    EXPECT_EQ(header_byte_count(whole), whole.size());

    const auto limit = static_cast<std::uint64_t>(whole.size());
    const struct {
        std::uint64_t limit;
        int status;
    } cases[] = {{limit, 0}, {limit - 1, 1}, {limit / 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        dir.write("page.emf", "an older file");
        emf_limit = c.limit;
        last = run_words(words);
        emf_limit = emf_format_byte_limit;
        EXPECT_EQ(last.status, c.status) << last.messages;
        const std::string line =
            "EMF page 1 stopped at the format's limit of " + std::to_string(c.limit) + " bytes\n";
        EXPECT_EQ(count_of(last.messages, line), c.status == 0 ? 0 : 1) << last.messages;
        EXPECT_TRUE(read_file("page.emf") == (c.status == 0 ? whole : std::string("an older file")));
    }
}

}  // namespace
