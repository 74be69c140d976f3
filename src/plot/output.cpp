// Output helpers for the device drivers. Bytes go to the descriptor of the
// output file through a buffer of our own rather than the stream's, so a
// driver that rewinds the file (to rewrite a header) always sees its own
// bytes in place; the buffer is drained before every flush, rewind and close.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

// Writes the held bytes to their file. Write errors are ignored; a short
// write is continued.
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
            if (written <= 0)
                break;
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
    if (run_settings.output_file != nullptr)
        std::fflush(run_settings.output_file);
}

bool rewind_output()
{
    std::FILE* file = run_settings.output_file;
    if (file == nullptr)
        return false;
    flush_output();
    return ::lseek(fileno(file), 0, SEEK_SET) == 0;
}

void close_output()
{
    flush_output();
    pending.file = nullptr;
    if (run_settings.output_file != nullptr)
        std::fclose(run_settings.output_file);
    run_settings.output_file = nullptr;
    run_settings.output_path.clear();
}

bool reopen_output(const std::string& path)
{
    close_output();
    run_settings.output_file = std::fopen(path.c_str(), "wb");
    if (run_settings.output_file == nullptr) {
        std::fprintf(run_settings.message_stream, "can't open output file %s\n", path.c_str());
        engine_fail(exit_fatal);
        return false;
    }
    run_settings.output_path = path;
    return true;
}

std::string page_file_name(const std::string& path, int page)
{
    if (page <= 1)
        return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A name's leading full stop (".hidden") starts no extension.
    const bool has_extension = dot != std::string::npos && dot > name;
    const std::size_t at = has_extension ? dot : path.size();
    return path.substr(0, at) + "-" + std::to_string(page) + path.substr(at);
}
