// Time-step data files: a 984-byte header naming the stimulus recording and
// the place-map constants, then records of n IEEE single values.
#include <algorithm>
#include <cstring>
#include <new>

#include "bytes.h"
#include "base.h"
#include "sdf.h"

using namespace sdf_bytes;

namespace {

constexpr std::uint32_t tsd_magic = 0x74736400;
constexpr std::uint32_t tsd_magic_reversed = 0x00647374;

// Puts the header of a big-endian file in little-endian order, as the fields
// are read.
void swap_header(std::uint8_t* h)
{
    swap_words16(h + 4, 6);
    reverse_words32(h + 96, 14);
    swap_words16(h + 152, 4);
}

// Takes the fields others read out of the header in host order.
void take_fields(tsd_header_t& t)
{
    const std::uint8_t* h = t.raw;
    constexpr std::size_t n = tsd_header_bytes;
    t.data_offset = static_cast<std::int16_t>(le16(h, n, 4));
    t.format_code = static_cast<std::int16_t>(le16(h, n, 12));
    // The path is zero-terminated within its 80 bytes, or fills them.
    const void* end = std::memchr(h + 16, 0, 80);
    const std::size_t len = end ? static_cast<const std::uint8_t*>(end) - (h + 16) : 80;
    t.stimulus_path.assign(reinterpret_cast<const char*>(h + 16), len);
    t.sample_interval = le_float(h, n, 96);
    for (int i = 0; i < 3; ++i)
        t.map_constants[i] = le_float(h, n, 108 + 4 * i);
    t.samples_per_step = le32s(h, n, 140);
    t.steps = le32s(h, n, 148);
    t.values = static_cast<std::int16_t>(le16(h, n, 154));
}

// Checks the first size bytes of a file as a header and takes it into t;
// the messages of a rejection are written here.
bool check_header(const run_state& run, const std::uint8_t* head, std::size_t size, tsd_header_t& t,
                  int& big_endian)
{
    std::memset(t.raw, 0, sizeof t.raw);
    if (size == 0)
        return false;
    std::memcpy(t.raw, head, std::min(size, sizeof t.raw));
    const std::uint32_t magic = le32(t.raw, sizeof t.raw, 0);
    if (magic == tsd_magic) {
        big_endian = 0;
    } else if (magic == tsd_magic_reversed) {
        big_endian = 1;
        swap_header(t.raw);
    } else {
        if (!run.settings.quiet)
            std::fputs("???\n", stderr);
        return false;
    }
    if (le16(t.raw, sizeof t.raw, 10) != 0) {
        std::fputs("ERROR:  not a time-step file", run.settings.message_stream);
        return false;
    }
    take_fields(t);
    if (t.format_code != 1) {
        std::fprintf(run.settings.message_stream, "ERROR:  unsupported format: ifrmt=%d", t.format_code);
        return false;
    }
    return true;
}

// Reads the header bytes of f and checks them.
bool check_file_header(const run_state& run, std::FILE* f, tsd_header_t& t, int& big_endian)
{
    std::uint8_t raw[tsd_header_bytes];
    const std::size_t k = f ? read_at(f, 0, raw, sizeof raw) : 0;
    return check_header(run, raw, k, t, big_endian);
}

}  // namespace

bool read_tsd_header(recording& rec)
{
    time_step_file& s = rec.tsd;
    if (!check_file_header(*rec.run, s.tsd_descriptor.get(), s.header, s.tsd_big_endian))
        return false;
    s.step_count = s.header.steps;
    s.values_per_step = s.header.values;
    s.record_bytes = 4 * s.header.values;
    return true;
}

bool tsd_header_test(const run_state& run, const std::uint8_t* head, std::size_t size)
{
    tsd_header_t scratch;
    int big_endian = 0;
    return check_header(run, head, size, scratch, big_endian);
}

bool is_tsd_file(const run_state& run, const char* path)
{
    stdio_handle f(special_file(path) ? nullptr : std::fopen(path, "rb"));
    if (!f)
        return false;
    tsd_header_t scratch;
    int big_endian = 0;
    return check_file_header(run, f.get(), scratch, big_endian);
}

int open_tsd(recording& rec)
{
    time_step_file& s = rec.tsd;
    close_tsd(rec);
    s.tsd_descriptor.reset(std::fopen(rec.run->interp.sdf_path.c_str(), "rb"));
    if (!s.tsd_descriptor)
        return 0;
    const std::int64_t size = file_size(s.tsd_descriptor.get());
    // Records need at least one value and must start inside the file.
    if (!read_tsd_header(rec) || size < 0 || s.values_per_step < 1 || s.header.data_offset < 0 ||
        s.header.data_offset > size) {
        close_tsd(rec);
        return 0;
    }
    s.tsd_data_offset = s.header.data_offset;
    s.step_seconds = static_cast<float>(s.header.samples_per_step) * s.header.sample_interval;
    try {
        s.step_buffer.assign(static_cast<std::size_t>(s.values_per_step), 0.0f);
    } catch (const std::bad_alloc&) {
        std::fprintf(rec.run->settings.message_stream, "ERROR:  can't allocate buffer for %s file\n",
                     rec.run->interp.sdf_path.c_str());
        close_tsd(rec);
        return 0;
    }
    s.buffered_step = -1;
    const std::int64_t in_file = (size - s.tsd_data_offset) / s.record_bytes;
    if (s.step_count < 0)
        s.step_count = 0;
    if (in_file < s.step_count)
        s.step_count = static_cast<int>(in_file);
    return 1;
}

void close_tsd(recording& rec)
{
    time_step_file& s = rec.tsd;
    s.tsd_descriptor.reset();
    s.step_buffer.clear();
    s.step_buffer.shrink_to_fit();
    s.buffered_step = -1;
}

const float* read_step(recording& rec, int i)
{
    time_step_file& s = rec.tsd;
    if (s.step_buffer.empty())
        return nullptr;
    if (i == s.buffered_step || i < 0 || i >= s.step_count)
        return s.step_buffer.data();
    const std::size_t bytes = s.step_buffer.size() * sizeof(float);
    const std::int64_t off = s.tsd_data_offset + static_cast<std::int64_t>(i) * s.record_bytes;
    const std::size_t k = read_at(s.tsd_descriptor.get(), off, s.step_buffer.data(), bytes);
    if (k == 0)
        return nullptr;
    // A record cut short reads zeros for the missing values.
    if (k < bytes)
        std::memset(reinterpret_cast<std::uint8_t*>(s.step_buffer.data()) + k, 0, bytes - k);
    file_words_to_host(s.step_buffer.data(), s.step_buffer.size(), 4, s.tsd_big_endian != 0);
    s.buffered_step = i;
    s.first_value = s.step_buffer[0];
    s.step_buffer[0] = 0.0f;
    return s.step_buffer.data();
}
