// Time-step data files: a 984-byte header naming the stimulus recording and
// the place-map constants, then records of n IEEE single values.
#include <algorithm>
#include <cstring>
#include <new>

#include "bytes.h"
#include "base.h"
#include "sdf.h"
#include "sdf_failures.h"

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

// What check_header found.
enum class header_check { good, not_tsd, not_time_step, bad_format };

// Checks the first size bytes of a file as a header and takes it into t.
// A head without the magic costs a "???" line on stderr (unless the run is
// quiet); the complaints of a header with the magic are the caller's.
header_check check_header(const run_state& run, const std::uint8_t* head, std::size_t size, tsd_header_t& t,
                          int& big_endian)
{
    std::memset(t.raw, 0, sizeof t.raw);
    if (size == 0)
        return header_check::not_tsd;
    std::memcpy(t.raw, head, std::min(size, sizeof t.raw));
    const std::uint32_t magic = le32(t.raw, sizeof t.raw, 0);
    if (magic == tsd_magic) {
        big_endian = 0;
    } else if (magic == tsd_magic_reversed) {
        big_endian = 1;
        swap_header(t.raw);
    } else {
        if (!run.settings.quiet)
            std::fputs("???\n", run.settings.mark_stream);
        return header_check::not_tsd;
    }
    if (le16(t.raw, sizeof t.raw, 10) != 0)
        return header_check::not_time_step;
    take_fields(t);
    return t.format_code != 1 ? header_check::bad_format : header_check::good;
}

// Reads the header bytes of f and checks them.
header_check check_file_header(const run_state& run, std::FILE* f, tsd_header_t& t, int& big_endian)
{
    std::uint8_t raw[tsd_header_bytes];
    const std::size_t k = f ? read_at(f, 0, raw, sizeof raw) : 0;
    return check_header(run, raw, k, t, big_endian);
}

// The type test's answer: a complaint about a header with the magic is
// written to the run's message stream, and the detection goes on.
bool accept_header(const run_state& run, header_check c, const tsd_header_t& t)
{
    std::FILE* const messages = run.settings.message_stream;
    if (c == header_check::not_time_step)
        std::fputs(MIRANO_TSD_NOT_TIME_STEP, messages);
    else if (c == header_check::bad_format)
        std::fprintf(messages, MIRANO_TSD_BAD_FORMAT, t.format_code);
    return c == header_check::good;
}

// The failure of an open that met the answer c (not good).
failure open_failure(const recording& rec, header_check c)
{
    const char* const path = rec.path.c_str();
    if (c == header_check::not_time_step)
        return sdf_fail(sdf_failure::tsd_not_time_step, path);
    if (c == header_check::bad_format)
        return sdf_fail(sdf_failure::tsd_bad_format, rec.tsd.header.format_code, path);
    return sdf_fail(sdf_failure::tsd_cannot_open, path);
}

}  // namespace

outcome read_tsd_header(recording& rec)
{
    time_step_file& s = rec.tsd;
    const header_check c = check_file_header(*rec.run, s.tsd_descriptor.get(), s.header, s.tsd_big_endian);
    if (c != header_check::good)
        return open_failure(rec, c);
    s.step_count = s.header.steps;
    s.values_per_step = s.header.values;
    s.record_bytes = 4 * s.header.values;
    return std::nullopt;
}

bool tsd_header_test(const run_state& run, const std::uint8_t* head, std::size_t size)
{
    tsd_header_t scratch;
    int big_endian = 0;
    return accept_header(run, check_header(run, head, size, scratch, big_endian), scratch);
}

bool is_tsd_file(const run_state& run, const char* path)
{
    stdio_handle f(special_file(path) ? nullptr : std::fopen(path, "rb"));
    if (!f)
        return false;
    tsd_header_t scratch;
    int big_endian = 0;
    return accept_header(run, check_file_header(run, f.get(), scratch, big_endian), scratch);
}

open_result open_tsd(recording& rec)
{
    time_step_file& s = rec.tsd;
    close_tsd(rec);
    const char* const path = rec.path.c_str();
    s.tsd_descriptor.reset(std::fopen(path, "rb"));
    if (!s.tsd_descriptor)
        return open_refused(sdf_fail(sdf_failure::tsd_cannot_open, path));
    const std::int64_t size = file_size(s.tsd_descriptor.get());
    if (outcome bad = read_tsd_header(rec)) {
        close_tsd(rec);
        return open_refused(std::move(*bad));
    }
    // Records need at least one value and must start inside the file.
    if (size < 0 || s.values_per_step < 1 || s.header.data_offset < 0 || s.header.data_offset > size) {
        close_tsd(rec);
        return open_refused(sdf_fail(sdf_failure::tsd_cannot_open, path));
    }
    s.tsd_data_offset = s.header.data_offset;
    s.step_seconds = static_cast<float>(s.header.samples_per_step) * s.header.sample_interval;
    try {
        s.step_buffer.assign(static_cast<std::size_t>(s.values_per_step), 0.0f);
    } catch (const std::bad_alloc&) {
        close_tsd(rec);
        return open_refused(sdf_fail(sdf_failure::tsd_no_buffer, path, path));
    }
    s.buffered_step = -1;
    const std::int64_t in_file = (size - s.tsd_data_offset) / s.record_bytes;
    if (s.step_count < 0)
        s.step_count = 0;
    if (in_file < s.step_count)
        s.step_count = static_cast<int>(in_file);
    return open_done();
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
