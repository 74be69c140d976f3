// Type detection by content: parameter file, time-step data, or one of the
// sampled-data kinds found by the probes of the format table. The head of the
// file is read once and every test looks at those bytes.
#include <cstdint>

#include "base.h"
#include "bytes.h"
#include "formats.h"
#include "sdf.h"
#include "utf8.h"

using namespace sdf_bytes;

// Bytes 1..127 and well-formed UTF-8 characters. A character that starts in
// the first 512 bytes is checked whole with the bytes after them; one that
// the end of the bytes read cuts short there still counts, as the file may go
// on where the reading stopped.
bool text_head(const std::uint8_t* head, std::size_t size)
{
    const std::size_t n = size < block_bytes ? size : block_bytes;
    for (std::size_t i = 0; i < n;) {
        const utf8_char c = utf8_next(head + i, size - i);
        if (c.cut && size >= block_bytes)
            return true;
        if (!c.valid || c.code == 0)
            return false;
        i += c.bytes;
    }
    return true;
}

bool read_probe_input(std::FILE* f, std::uint8_t* buf, probe_input& in)
{
    in = probe_input{};
    const std::int64_t size = file_size(f);
    if (size < 0)
        return false;
    in.head = buf;
    in.size = std::fread(buf, 1, probe_head_bytes, f);
    in.file_size = size;
    in.file = f;
    return true;
}

int probe_head(const probe_input& in)
{
    for (int i = 0; i < sdf_format_count; ++i) {
        const sdf_format& f = sdf_formats[i];
        if (!f.probe)
            continue;
        const int kind = f.probe(in);
        if (kind >= 0)
            return kind;
    }
    return -1;
}

bool is_text_file(const char* path)
{
    stdio_handle f(special_file(path) ? nullptr : std::fopen(path, "rb"));
    if (!f)
        return false;
    // The last character that starts in the first block may end 3 bytes on.
    std::uint8_t buf[block_bytes + 3];
    const std::size_t k = std::fread(buf, 1, sizeof buf, f.get());
    return text_head(buf, k);
}

void probe_sampled_data(const char* path, int& kind)
{
    stdio_handle f(special_file(path) ? nullptr : std::fopen(path, "rb"));
    std::uint8_t buf[probe_head_bytes];
    probe_input in;
    if (!f || !read_probe_input(f.get(), buf, in))
        return;
    const int found = probe_head(in);
    if (found >= 0)
        kind = found;
}

int guess_file_type(const run_state& run, const char* path, int data_only, int& kind)
{
    int type;
    if (given_for(run, path) != nullptr) {
        // Samples given in memory: a recording, whatever lies on disk.
        kind = kind_sdf;
        type = type_sampled_data;
    } else if (run.settings.no_header) {
        kind = kind_noh;
        type = type_headerless;
    } else {
        stdio_handle f(special_file(path) ? nullptr : std::fopen(path, "rb"));
        std::uint8_t buf[probe_head_bytes];
        probe_input in;
        const bool readable = f && read_probe_input(f.get(), buf, in);
        if (readable && !data_only && text_head(in.head, in.size)) {
            kind = kind_mrp;
            type = type_parameter_file;
        } else if (readable && tsd_header_test(run, in.head, in.size)) {
            kind = kind_tsd;
            type = type_time_step;
        } else {
            const int found = readable ? probe_head(in) : -1;
            kind = found >= 0 ? found : kind_sdf;
            type = type_sampled_data;
        }
    }
    if (!run.settings.quiet)
        std::fprintf(run.settings.mark_stream, "guess_file_type: fn=%s ft=%d\n", path, type);
    return type;
}
