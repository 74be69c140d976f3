// Runs the engine with its stderr caught in a temporary file, so that the
// window can show the first error of a run that failed.
#include "engine_run.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine.h"
#include "readout.h"

namespace {

// The last non-empty line of text[0, end).
std::string line_before(const std::string& text, std::size_t end)
{
    const std::size_t last = end == 0 ? std::string::npos : text.find_last_not_of("\r\n ", end - 1);
    if (last == std::string::npos)
        return {};
    std::size_t start = text.find_last_of('\n', last);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, last - start + 1);
}

// Copies the caught text to the real stderr and returns it.
std::string pass_on(std::FILE* caught, int real_stderr)
{
    std::string text;
    std::rewind(caught);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, caught)) > 0) {
        text.append(buffer, n);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(real_stderr, buffer + done, n - done);
            if (w <= 0)
                break;
            done += static_cast<std::size_t>(w);
        }
    }
    return text;
}

}  // namespace

engine_result run_vector(const std::vector<std::string>& words)
{
    close_readout_file();
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    engine_result result;
    std::FILE* caught = std::tmpfile();
    std::fflush(stderr);
    const int real_stderr = caught ? ::dup(STDERR_FILENO) : -1;
    if (real_stderr < 0 || ::dup2(::fileno(caught), STDERR_FILENO) < 0) {
        if (real_stderr >= 0)
            ::close(real_stderr);
        if (caught)
            std::fclose(caught);
        result.status = run_engine(argc, argv.data());
        return result;
    }
    result.status = run_engine(argc, argv.data());
    std::fflush(stderr);
    // stderr wrote to the caught file: the recorded position is an offset in
    // its text.
    const long error_end = engine_first_error_end();
    ::dup2(real_stderr, STDERR_FILENO);
    const std::string text = pass_on(caught, real_stderr);
    const bool marked = error_end > 0 && static_cast<std::size_t>(error_end) <= text.size();
    result.message = line_before(text, marked ? static_cast<std::size_t>(error_end) : text.size());
    ::close(real_stderr);
    std::fclose(caught);
    return result;
}
