// What the console program says about recordings it cannot or will not read:
// one line and status 2, whatever the file is, and nothing that blocks.
#include <sys/stat.h>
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

TEST_F(SdfTest, AMatFileWithoutARecordingIsOneLineAndStatusTwo)
{
    const std::string mat = fixture("mat-none.mat");
    const run_result r = run_mirano(path(""), "-q -o page.png " + mat);
    EXPECT_EQ(r.status, 2) << r.output;
    const std::vector<std::string> lines = message_lines(r.output);
    ASSERT_FALSE(lines.empty()) << r.output;
    EXPECT_EQ(lines.back(),
              "can't read " + mat +
                  ": MAT file without a vector or a matrix of up to 8 channels of real numbers");
    EXPECT_EQ(r.output.find("can't open file"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("invalid time range"), std::string::npos) << r.output;
}

}  // namespace
