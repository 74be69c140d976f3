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
#include "plot.h"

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

// Puts the process-wide state back to its start-up state: every subsystem
// through the engine's own reset, and the run settings that a run keeps.
inline void reset_run_state()
{
    close_output();
    engine_reset();
    run_settings = run_settings_t{};
    arg_count = 0;
    unsetenv("MIRANO");
}

// A test that runs in a scratch directory from the start-up run state.
class EngineTest : public testing::Test {
  protected:
    void SetUp() override { reset_run_state(); }
    void TearDown() override { reset_run_state(); }
    ScratchDir dir;
};

struct EngineRun {
    int status;
    std::string messages;  // standard error
    std::string output;    // standard output
};

// Runs the engine on the words (element 0 is added) and captures stderr and
// stdout.
inline EngineRun run_words(const std::vector<std::string>& words)
{
    std::vector<const char*> argv{"mirano"};
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = run_engine(static_cast<int>(argv.size()), argv.data());
    std::string output = testing::internal::GetCapturedStdout();
    return {status, testing::internal::GetCapturedStderr(), std::move(output)};
}
