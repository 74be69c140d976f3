// Helpers shared by the engine tests: a scratch directory to run in, and a
// way to run the engine on a vector of words while capturing its messages.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine.h"

// Creates a fresh directory, makes it current, and removes it afterwards.
class ScratchDir {
  public:
    ScratchDir()
    {
        char pattern[] = "/tmp/mirano-test-XXXXXX";
        path_ = mkdtemp(pattern);
        char here[4096];
        previous_ = getcwd(here, sizeof here) ? here : "/";
        EXPECT_EQ(chdir(path_.c_str()), 0);
    }
    ~ScratchDir()
    {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        const std::string command = "rm -rf '" + path_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    const std::string& path() const { return path_; }

    void write(const std::string& name, const std::string& contents) const
    {
        std::ofstream(name, std::ios::binary) << contents;
    }

  private:
    std::string path_;
    std::string previous_;
};

// Puts an engine back to its start-up state: every subsystem through the
// engine's own reset, and the run settings that a run keeps.
inline void reset_run_state(engine& eng)
{
    close_output(eng.pg);
    engine_reset(eng);
    eng.run.settings = run_settings_t{};
    unsetenv("MIRANO");
}

struct EngineRun {
    int status;
    std::string messages;  // standard error
    std::string output;    // standard output
};

// Runs the engine on the words (element 0 is added) and captures stderr and
// stdout.
inline EngineRun run_words(engine& eng, const std::vector<std::string>& words)
{
    std::vector<const char*> argv{"mirano"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = run_engine(eng, static_cast<int>(argv.size()), argv.data());
    std::string output = testing::internal::GetCapturedStdout();
    return {status, testing::internal::GetCapturedStderr(), std::move(output)};
}

// A test that runs in a scratch directory with an engine of its own, from
// the start-up state.
class EngineTest : public testing::Test {
  protected:
    void SetUp() override { reset_run_state(eng); }
    void TearDown() override { reset_run_state(eng); }
    EngineRun run_words(const std::vector<std::string>& words) { return ::run_words(eng, words); }
    ScratchDir dir;
    engine eng;
};
