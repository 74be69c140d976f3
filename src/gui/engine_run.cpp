// Runs the engine with its messages caught in a temporary file, so that the
// window can show the first error of a run that failed.
#include "engine_run.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine.h"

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

// Copies the caught text to standard error and returns it.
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

engine_result run_vector(engine& eng, const std::vector<std::string>& words)
{
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    engine_result result;
    // The engine writes its messages to a file of the window's own; they are
    // passed on to standard error after the run, and nothing else written
    // there (Qt's own warnings) is caught.
    std::FILE* caught = std::tmpfile();
    if (caught == nullptr) {
        result.status = run_engine(eng, argc, argv.data());
        return result;
    }
    result.status = run_engine_with_messages(eng, caught, argc, argv.data());
    // The recorded position is an offset in the caught text.
    const long error_end = engine_first_error_end(eng.run);
    std::fflush(stderr);
    const std::string text = pass_on(caught, STDERR_FILENO);
    const bool marked = error_end > 0 && static_cast<std::size_t>(error_end) <= text.size();
    result.message = line_before(text, marked ? static_cast<std::size_t>(error_end) : text.size());
    std::fclose(caught);
    return result;
}
