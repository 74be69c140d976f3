// The console program: exit statuses and what it prints, run as a process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../engine/engine_test_support.h"

namespace {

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

TEST(Console, ExitStatuses)
{
    ScratchDir dir;
    dir.write("p.mrp", "fmax=4000\n");
    const struct { const char* arguments; int status; const char* first_line; } cases[] = {
        {"", 0, "MIRANO version 2.54                          November 2023"},
        {"-q fmax=1", 0, "MIRANO version 2.54                          November 2023"},
        {"-o /nonexistent/dir/x.eps p.mrp", 1, "can't open output file /nonexistent/dir/x.eps"},
        {"p.mrp", 0, "guess_file_type: fn=p.mrp ft=0"},
        {"missing.mrp", 0, "can't open file missing.mrp"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run_mirano(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments;
        EXPECT_EQ(outcome.messages.substr(0, outcome.messages.find('\n')), c.first_line) << c.arguments;
    }
}

TEST(Console, EnvironmentIsEchoed)
{
    ScratchDir dir;
    dir.write("p.mrp", "");
    const Outcome outcome = run_mirano("p.mrp", "MIRANO='-q -Pps'");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.messages.rfind("MIRANO=-q -Pps\n", 0), 0u) << outcome.messages;
}

}  // namespace
