// Output helpers for the device drivers: writes go straight to the
// descriptor of the output file, so the drivers' bytes are never held back.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "engine.h"
#include "plot.h"

void write_bytes(const void* bytes, std::size_t count)
{
    std::FILE* file = run_settings.output_file;
    if (file == nullptr)
        return;
    const int fd = fileno(file);
    const auto* p = static_cast<const char*>(bytes);
    // Write errors are ignored; a short write is continued.
    while (count > 0) {
        const ssize_t written = ::write(fd, p, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        p += written;
        count -= static_cast<std::size_t>(written);
    }
}

void write_text(const char* text)
{
    write_bytes(text, std::strlen(text));
}

void flush_output()
{
    if (run_settings.output_file != nullptr)
        std::fflush(run_settings.output_file);
}

void rewind_output()
{
    std::FILE* file = run_settings.output_file;
    if (file == nullptr)
        return;
    std::fflush(file);
    ::lseek(fileno(file), 0, SEEK_SET);
}
