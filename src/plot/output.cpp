// Output helpers for the device drivers. Bytes go to the descriptor of the
// output file through a buffer of our own rather than the stream's, so a
// driver that rewinds the file (to rewrite a header) always sees its own
// bytes in place; the buffer is drained before every flush, rewind and close.
// The first failed write, flush, seek or close is remembered and reported once
// when the file is closed, so a full disk never passes for a finished page.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base.h"
#include "plot.h"

namespace {

constexpr std::size_t drain_size = 1 << 16;

struct pending_output {
    std::FILE* file = nullptr;  // the file the held bytes belong to
    std::string bytes;
};
pending_output pending;

struct output_state_t {
    std::string path;            // as named with -o; empty for a file opened elsewhere
    int error = 0;               // errno of the first failure, 0 while all is well
    bool named = false;          // opened by its path, not adopted (standard output)
    replacement_file replacing;  // the file opened by its path
};
output_state_t output_state;

// Paths named with -o, in order, until the run opens them.
std::vector<std::string> requested;

void remember_error(int code)
{
    if (output_state.error == 0)
        output_state.error = code != 0 ? code : EIO;
}

// Writes the held bytes to their file; a short write is continued, and a
// failure is remembered.
void drain()
{
    if (pending.file != nullptr && !pending.bytes.empty()) {
        const int fd = fileno(pending.file);
        const char* p = pending.bytes.data();
        std::size_t count = pending.bytes.size();
        while (count > 0) {
            const ssize_t written = ::write(fd, p, count);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                remember_error(written < 0 ? errno : ENOSPC);
                break;
            }
            p += written;
            count -= static_cast<std::size_t>(written);
        }
    }
    pending.bytes.clear();
}

}  // namespace

void write_bytes(const void* bytes, std::size_t count)
{
    std::FILE* file = run_settings.output_file;
    if (file == nullptr)
        return;
    if (pending.file != file) {
        drain();
        pending.file = file;
    }
    pending.bytes.append(static_cast<const char*>(bytes), count);
    if (pending.bytes.size() >= drain_size)
        drain();
}

void write_text(const char* text)
{
    write_bytes(text, std::strlen(text));
}

void flush_output()
{
    drain();
    if (run_settings.output_file != nullptr && std::fflush(run_settings.output_file) != 0)
        remember_error(errno);
}

bool rewind_output()
{
    std::FILE* file = run_settings.output_file;
    if (file == nullptr)
        return false;
    flush_output();
    if (::lseek(fileno(file), 0, SEEK_SET) < 0) {
        remember_error(errno);
        return false;
    }
    return true;
}

std::string header_text(const std::string& text)
{
    std::string safe = text;
    for (char& c : safe) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return safe;
}

bool open_output(const char* path)
{
    close_output();
    replacement_file file;
    if (!open_replacement(path, "wb", file)) {
        if (engine_status() == 0) {
            std::fprintf(run_settings.message_stream, "can't open output file %s\n", path);
            engine_fail(exit_fatal);
        }
        return false;
    }
    run_settings.output_file = file.file;
    output_state = {path, 0, true, file};
    return true;
}

void adopt_output(std::FILE* file, const char* name)
{
    close_output();
    run_settings.output_file = file;
    output_state = {name, 0, false, {}};
}

const std::string& output_path()
{
    return output_state.path;
}

void request_output(const char* path)
{
    requested.emplace_back(path);
}

const std::vector<std::string>& requested_outputs()
{
    return requested;
}

bool open_requested_outputs()
{
    std::vector<std::string> paths;
    paths.swap(requested);
    for (const std::string& path : paths)
        if (!open_output(path.c_str()))
            return false;
    return true;
}

void forget_requested_outputs()
{
    requested.clear();
}

bool output_is_named()
{
    return run_settings.output_file != nullptr && output_state.named;
}

bool output_is_seekable()
{
    return run_settings.output_file != nullptr && ::lseek(fileno(run_settings.output_file), 0, SEEK_CUR) >= 0;
}

bool output_can_number_pages()
{
    return output_is_named() && !output_state.replacing.temporary.empty();
}

namespace {

void close_output_file(bool keep)
{
    flush_output();
    pending.file = nullptr;
    if (run_settings.output_file != nullptr) {
        int error = 0;
        if (output_state.named) {
            output_state.replacing.file = run_settings.output_file;
            error = close_replacement(output_state.replacing, keep && output_state.error == 0);
        } else if (std::fclose(run_settings.output_file) != 0) {
            error = errno;
        }
        if (error != 0)
            remember_error(error);
        run_settings.output_file = nullptr;
        if (output_state.error != 0) {
            std::fprintf(run_settings.message_stream, "error writing output file %s: %s\n",
                         output_state.path.c_str(), std::strerror(output_state.error));
            engine_fail(exit_fatal);
        }
    }
    output_state = {};
}

}  // namespace

void close_output()
{
    close_output_file(true);
}

void abandon_output()
{
    close_output_file(false);
}
