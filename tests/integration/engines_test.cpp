// Engines share nothing: runs of two engines in one process, and of eight
// engines on eight threads at once, each on its own recording with its own
// parameters and device, give the very bytes and messages of the same runs
// made one by one on fresh engines, which are those of the console program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <latch>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../engine/engine_test_support.h"
#include "directory_names.h"
#include "recording.h"
#include "run_program.h"

namespace {

// One run: its words after the program name, "@" standing for the directory
// its output goes to.
struct job {
    const char* name;
    std::vector<std::string> words;
};

// Every device and both analyses, on different recordings and parameters.
// The last job reads a recording that is missing after one it plots: it
// ends with status 2 and keeps its page.
const std::vector<job> jobs = {
    {"speech-png", {"-o", "@/speech.png", "speech.wav"}},
    {"speech-eps", {"-Pps", "-o", "@/speech.eps", "fmax=5000", "bandwidth=300", "speech.wav"}},
    {"tone-emf", {"-Pemf", "-o", "@/tone.emf", "contrast=0.7", "tone.wav"}},
    {"sweep-pdf", {"-c", "cmap=2", "-Ppdf", "-o", "@/sweep.pdf", "foct=3", "fmin=125", "sweep.wav"}},
    {"cochlear-eps", {"-Pps", "-o", "@/cochlear.eps", "fmin=100", "fmax=7000", "speech.tsd"}},
    {"pages-png", {"-c", "cmap=1", "--size=640x480", "tpage=0.5", "-o", "@/pages.png", "sweep.wav"}},
    {"annotation-svg", {"-Psvg", "-o", "@/annotation.svg", "annotation.mrp", "speech.wav"}},
    {"lpc-laserjet", {"-Plj", "-o", "@/lpc.pcl", "nlpc=12", "wrfile=1", "--bands=@/bands.csv", "two.mrp"}},
};

std::vector<std::string> words_for(const job& j, const std::string& out)
{
    std::vector<std::string> words;
    for (std::string w : j.words) {
        const std::size_t at = w.find('@');
        if (at != std::string::npos)
            w.replace(at, 1, out);
        words.push_back(w);
    }
    return words;
}

// The creation dates that EPS and PDF files carry are the run's own: they
// are cut out, the rest of the file compares byte for byte.
std::string undated(std::string bytes)
{
    for (const char* tag : {"%%CreationDate: ", "/CreationDate ("}) {
        const char end = tag[0] == '%' ? '\n' : ')';
        for (std::size_t at = bytes.find(tag); at != std::string::npos; at = bytes.find(tag, at + 1)) {
            const std::size_t from = at + std::string(tag).size();
            bytes.erase(from, bytes.find(end, from) - from);
        }
    }
    return bytes;
}

// What a run left: its status, its messages with its output directory
// written as "@", and every file it wrote.
struct outcome {
    int status = -1;
    std::string messages;
    std::map<std::string, std::string> files;
};

std::string with_placeholder(std::string text, const std::string& out)
{
    for (std::size_t at = text.find(out + "/"); at != std::string::npos; at = text.find(out + "/", at + 1))
        text.replace(at, out.size(), "@");
    return text;
}

void collect_files(outcome& o, const std::string& out)
{
    for (const std::string& name : names_in(out)) {
        o.files[name] = undated(slurp(out + "/" + name));
    }
}

// Runs the job on eng with its messages on a stream of its own; the output
// goes to the directory out, made afresh.
outcome run_on(engine& eng, const job& j, const std::string& out)
{
    mkdir(out.c_str(), 0755);
    const std::vector<std::string> words = words_for(j, out);
    std::vector<const char*> argv{"mirano"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* messages = open_memstream(&text, &size);
    outcome o;
    o.status = run_engine_with_messages(eng, messages, static_cast<int>(argv.size()), argv.data());
    std::fclose(messages);
    o.messages = with_placeholder(std::string(text, size), out);
    std::free(text);
    collect_files(o, out);
    return o;
}

outcome run_alone(const job& j, const std::string& out)
{
    const auto eng = std::make_unique<engine>();
    return run_on(*eng, j, out);
}

// The console program on the same words. Its standard error holds the type
// detection's lines too, which an engine writes to the process's standard
// error rather than to its message stream: they are left out.
outcome run_console(const job& j, const std::string& cwd, const std::string& out)
{
    mkdir((cwd + "/" + out).c_str(), 0755);
    std::vector<std::string> args{MIRANO_BINARY};
    for (const std::string& w : words_for(j, out))
        args.push_back(w);
    const program_run run = run_program(args, cwd);
    outcome o;
    o.status = run.status;
    std::size_t from = 0;
    while (from < run.err.size()) {
        std::size_t end = run.err.find('\n', from);
        end = end == std::string::npos ? run.err.size() : end + 1;
        const std::string line = run.err.substr(from, end - from);
        if (line.rfind("guess_file_type: ", 0) != 0 && line != "???\n")
            o.messages += line;
        from = end;
    }
    o.messages = with_placeholder(o.messages, out);
    collect_files(o, cwd + "/" + out);
    return o;
}

void expect_same(const outcome& got, const outcome& want, const std::string& what)
{
    EXPECT_EQ(got.status, want.status) << what;
    EXPECT_EQ(got.messages, want.messages) << what;
    std::vector<std::string> got_names, want_names;
    for (const auto& [name, bytes] : got.files)
        got_names.push_back(name);
    for (const auto& [name, bytes] : want.files)
        want_names.push_back(name);
    ASSERT_EQ(got_names, want_names) << what;
    for (const auto& [name, bytes] : want.files)
        EXPECT_TRUE(got.files.at(name) == bytes) << what << ": " << name << " differs";
}

// The inputs in a scratch directory, which is the current directory of the
// whole process: the time-step file names its stimulus by a relative path.
class Engines : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        scratch = new ScratchDir;
        const std::string examples = std::string(MIRANO_SOURCE_DIR) + "/examples/";
        for (const char* name : {"speech.wav", "speech.tsd", "annotation.mrp"})
            scratch->write(name, slurp(examples + name));
        constexpr int rate = 16000;
        write_wav("tone.wav", sweep_signal(1.0, rate, [](double) { return 1200.0; }), rate);
        write_wav("sweep.wav", sweep_signal(1.5, 11025, [](double t) { return 200.0 + 3000.0 * t; }), 11025);
        scratch->write("two.mrp", "newpage=0\nxlen=4\nfile tone.wav\nxllc=6\nfile missing.wav\n");
        alone = new std::vector<outcome>;
        for (std::size_t i = 0; i < jobs.size(); ++i)
            alone->push_back(run_alone(jobs[i], "alone-" + std::to_string(i)));
    }
    static void TearDownTestSuite()
    {
        delete alone;
        delete scratch;
    }
    static ScratchDir* scratch;
    static std::vector<outcome>* alone;
};

ScratchDir* Engines::scratch = nullptr;
std::vector<outcome>* Engines::alone = nullptr;

TEST_F(Engines, EachJobAloneIsTheConsoleProgramsRun)
{
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const outcome& mine = (*alone)[i];
        EXPECT_EQ(mine.status, i + 1 == jobs.size() ? exit_incomplete : exit_ok)
            << jobs[i].name << mine.messages;
        ASSERT_FALSE(mine.files.empty()) << jobs[i].name;
        for (const auto& [name, bytes] : mine.files)
            EXPECT_GT(bytes.size(), 1000u) << jobs[i].name << ": " << name;
        expect_same(run_console(jobs[i], scratch->path(), "console-" + std::to_string(i)), mine,
                    jobs[i].name);
    }
    EXPECT_EQ((*alone)[5].files.size(), 3u) << "three pages of half a second";
    EXPECT_EQ((*alone)[7].files.size(), 2u) << "the page and the band file";
}

// Two engines alive at once, each running one job after another, in turn:
// nothing of one engine's runs reaches the other, nor its own next run.
TEST_F(Engines, TwoEnginesInOneProcessRunInTurn)
{
    engine first, second;
    // The jobs without option counters (-c), which an engine keeps from run
    // to run: one engine takes them forwards, the other backwards.
    std::vector<std::size_t> plain;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].words[0] != "-c")
            plain.push_back(i);
    for (std::size_t k = 0; k < plain.size(); ++k) {
        const std::size_t a = plain[k], b = plain[plain.size() - 1 - k];
        expect_same(run_on(first, jobs[a], "first-" + std::to_string(k)), (*alone)[a],
                    std::string("first engine, ") + jobs[a].name);
        expect_same(run_on(second, jobs[b], "second-" + std::to_string(k)), (*alone)[b],
                    std::string("second engine, ") + jobs[b].name);
    }
}

// -c counts in the engine that read it and stays there for its next runs;
// the other engine still draws in grey.
TEST_F(Engines, OptionCountersStayWithTheirEngine)
{
    engine coloured, grey;
    const job colour_job{"colour", {"-c", "-o", "@/speech.png", "speech.wav"}};
    const outcome colour_alone = run_alone(colour_job, "colour-alone");
    ASSERT_NE(colour_alone.files.at("speech.png"), (*alone)[0].files.at("speech.png"));
    expect_same(run_on(coloured, colour_job, "colour-1"), colour_alone, "the -c run");
    expect_same(run_on(grey, jobs[0], "grey-1"), (*alone)[0], "the other engine");
    expect_same(run_on(coloured, jobs[0], "colour-2"), colour_alone, "the next run of the -c engine");
    EXPECT_EQ(coloured.run.settings.use_color, 1);
    EXPECT_EQ(grey.run.settings.use_color, 0);
}

// Eight engines on eight threads, started together, each running its job
// twice: every run gives what the job gives alone.
TEST_F(Engines, EightEnginesOnEightThreads)
{
    constexpr int rounds = 2;
    std::vector<std::vector<outcome>> results(jobs.size(), std::vector<outcome>(rounds));
    std::latch start(static_cast<std::ptrdiff_t>(jobs.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        threads.emplace_back([i, &start, &results] {
            const auto eng = std::make_unique<engine>();
            start.arrive_and_wait();
            for (int r = 0; r < rounds; ++r)
                results[i][r] =
                    run_on(*eng, jobs[i], "thread-" + std::to_string(i) + "-" + std::to_string(r));
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < jobs.size(); ++i)
        for (int r = 0; r < rounds; ++r)
            expect_same(results[i][r], (*alone)[i],
                        std::string(jobs[i].name) + " on its thread, round " + std::to_string(r + 1));
}

}  // namespace
