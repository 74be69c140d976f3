// Output helpers for the device drivers. Bytes go to the descriptor of the
// output file through a buffer of our own rather than the stream's, so a
// driver that rewinds the file (to rewrite a header) always sees its own
// bytes in place; the buffer is drained before every flush, rewind and close.
// The first failed write, flush, seek or close is remembered and returned
// once when the file is closed, so a full disk never passes for a finished
// page.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base.h"
#include "plot_core.h"

namespace {

constexpr std::size_t drain_size = 1 << 16;

void remember_error(output_state_t& output, int code)
{
    if (output.error == 0)
        output.error = code != 0 ? code : EIO;
}

// Writes the held bytes to their file; a short write is continued, and a
// failure is remembered.
void drain(page_core& core)
{
    pending_output& pending = core.pending;
    if (pending.file != nullptr && !pending.bytes.empty()) {
        const int fd = fileno(pending.file);
        const char* p = pending.bytes.data();
        std::size_t count = pending.bytes.size();
        while (count > 0) {
            const ssize_t written = ::write(fd, p, count);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                remember_error(core.output, written < 0 ? errno : ENOSPC);
                break;
            }
            p += written;
            count -= static_cast<std::size_t>(written);
        }
    }
    pending.bytes.clear();
}

}  // namespace

void write_bytes(page_state& pg, const void* bytes, std::size_t count)
{
    std::FILE* file = pg.run->settings.output_file;
    if (file == nullptr)
        return;
    pending_output& pending = pg.core->pending;
    if (pending.file != file) {
        drain(*pg.core);
        pending.file = file;
    }
    pending.bytes.append(static_cast<const char*>(bytes), count);
    if (pending.bytes.size() >= drain_size)
        drain(*pg.core);
}

void write_text(page_state& pg, const char* text)
{
    write_bytes(pg, text, std::strlen(text));
}

void flush_output(page_state& pg)
{
    drain(*pg.core);
    std::FILE* file = pg.run->settings.output_file;
    if (file != nullptr && std::fflush(file) != 0)
        remember_error(pg.core->output, errno);
}

bool rewind_output(page_state& pg)
{
    std::FILE* file = pg.run->settings.output_file;
    if (file == nullptr)
        return false;
    flush_output(pg);
    if (::lseek(fileno(file), 0, SEEK_SET) < 0) {
        remember_error(pg.core->output, errno);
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

outcome open_output(page_state& pg, const char* path)
{
    outcome closed = close_output(pg);
    replacement_file file;
    replacement_opening opening = open_replacement(pg, path, "wb", file);
    if (!opening.opened) {
        // A file that cannot be created after a failure already met says
        // nothing more: the run ends with that one.
        const bool failed_before = closed || pg.fault || engine_status(*pg.run) != 0;
        if (!opening.refused && !failed_before)
            opening.refused = plot_fail(plot_failure::output_unopened, path);
        return in_turn(std::move(closed), std::move(opening.refused));
    }
    pg.run->settings.output_file = file.file;
    pg.core->output = {path, 0, true, file};
    return closed;
}

outcome adopt_output(page_state& pg, std::FILE* file, const char* name)
{
    outcome closed = close_output(pg);
    pg.run->settings.output_file = file;
    pg.core->output = {name, 0, false, {}};
    return closed;
}

outcome adopt_memory_output(page_state& pg)
{
    outcome closed = close_output(pg);
    replacement_file file;
    if (!open_memory_replacement(pg, "-", "wb", file))
        return in_turn(std::move(closed), plot_fail(plot_failure::output_unopened, "(standard output)"));
    pg.run->settings.output_file = file.file;
    pg.core->output = {"(standard output)", 0, false, file};
    return closed;
}

const std::string& output_path(const page_state& pg)
{
    return pg.core->output.path;
}

void request_output(page_state& pg, const char* path)
{
    pg.core->requested.emplace_back(path);
}

const std::vector<std::string>& requested_outputs(const page_state& pg)
{
    return pg.core->requested;
}

outcome open_requested_outputs(page_state& pg)
{
    std::vector<std::string> paths;
    paths.swap(pg.core->requested);
    for (const std::string& path : paths)
        if (outcome opened = open_output(pg, path.c_str()))
            return opened;
    return {};
}

void forget_requested_outputs(page_state& pg)
{
    pg.core->requested.clear();
}

bool output_is_named(const page_state& pg)
{
    return pg.run->settings.output_file != nullptr && pg.core->output.named;
}

bool output_is_seekable(const page_state& pg)
{
    std::FILE* file = pg.run->settings.output_file;
    return file != nullptr && ::lseek(fileno(file), 0, SEEK_CUR) >= 0;
}

bool output_can_number_pages(const page_state& pg)
{
    const replacement_file& replacing = pg.core->output.replacing;
    return output_is_named(pg) && (!replacing.temporary.empty() || replacing.memory != nullptr);
}

namespace {

outcome close_output_file(page_state& pg, bool keep)
{
    flush_output(pg);
    pg.core->pending.file = nullptr;
    output_state_t& output = pg.core->output;
    std::FILE*& file = pg.run->settings.output_file;
    outcome unwritten;
    if (file != nullptr) {
        int error = 0;
        if (output.named || output.replacing.memory != nullptr) {
            output.replacing.file = file;
            error = close_replacement(output.replacing, keep && output.error == 0);
        } else if (std::fclose(file) != 0) {
            error = errno;
        }
        if (error != 0)
            remember_error(output, error);
        file = nullptr;
        if (output.error != 0)
            unwritten =
                plot_fail(plot_failure::output_unwritten, output.path.c_str(), std::strerror(output.error));
    }
    output = {};
    return unwritten;
}

}  // namespace

outcome close_output(page_state& pg)
{
    return close_output_file(pg, true);
}

outcome abandon_output(page_state& pg)
{
    return close_output_file(pg, false);
}
