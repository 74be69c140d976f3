// The open recording: open and close by kind, the block cache and the two
// fetch operations.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"
#include "sdf_failures.h"

using namespace sdf_bytes;

namespace {

struct geometry {
    int bytes;
    int length;
};

// Bytes per sample and samples per block (mono) of each sample type.
geometry type_geometry(int type)
{
    switch (type) {
    case sample_int8:
    case sample_mulaw8:
    case sample_alaw8:
    case sample_uint8: return {1, 256};
    case sample_int16:
    case sample_uint16: return {2, 256};
    case sample_int24: return {3, 170};
    case sample_int32:
    case sample_int32_high:
    case sample_float32: return {4, 128};
    case sample_float64: return {8, 64};
    case sample_int40_high: return {5, 102};
    case sample_int48_high: return {6, 85};
    case sample_int56_high: return {7, 73};
    case sample_int64_high: return {8, 64};
    default: return {0, 0};
    }
}

// Converts the n samples at raw (one every frame_bytes bytes) into working
// values at out.
void convert_values(const recording& s, const std::uint8_t* raw, int n, std::int16_t* out)
{
    const int step = s.frame_bytes;
    const bool swap = s.byte_swap != 0;
    switch (s.sample_type) {
    case sample_int8:
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<std::int8_t>(raw[i * step]);
        break;
    case sample_mulaw8:
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<std::int16_t>(mulaw_decode(raw[i * step]));
        break;
    case sample_alaw8:
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<std::int16_t>(alaw_decode(raw[i * step]));
        break;
    case sample_uint8:
        for (int i = 0; i < n; ++i)
            out[i] = raw[i * step];
        break;
    case sample_int16:
        // Mono data is copied word for word and put into the machine's order.
        if (step == 2) {
            std::memcpy(out, raw, static_cast<std::size_t>(n) * 2);
            file_words_to_host(out, static_cast<std::size_t>(n), 2, swap);
            break;
        }
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* p = raw + i * step;
            out[i] = static_cast<std::int16_t>(swap ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
        }
        break;
    case sample_int24:
    case sample_int32_high:
    case sample_int40_high:
    case sample_int48_high:
    case sample_int56_high:
    case sample_int64_high: {
        // The two most significant bytes: first in a big-endian file, last
        // in a little-endian one.
        const int top = swap ? 0 : s.bytes_per_sample - 2;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* p = raw + i * step + top;
            out[i] = static_cast<std::int16_t>(swap ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
        }
        break;
    }
    default:
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* p = raw + i * step;
            const int size = s.bytes_per_sample;
            const std::uint64_t u = swap ? get_be(p, size, 0, size) : get_le(p, size, 0, size);
            double v = 0.0;
            if (s.sample_type == sample_float32) {
                float f;
                auto w = static_cast<std::uint32_t>(u);
                std::memcpy(&f, &w, 4);
                v = f;
            } else if (s.sample_type == sample_float64) {
                std::memcpy(&v, &u, 8);
            } else if (s.sample_type == sample_int32) {
                v = static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
            } else if (s.sample_type == sample_uint16) {
                v = static_cast<double>(u);
            }
            v *= s.float_scale;
            out[i] = s.clip_values ? clip16(v) : wrap16(v);
        }
        break;
    }
}

int silence(const recording& rec)
{
    return rec.dc_nominal;
}
// Notes block n as read with whole values, and the indexes it answers.
void note_block(recording& s, int n, int whole)
{
    s.cached_block = n;
    s.cached_valid = whole;
    const std::int64_t first = static_cast<std::int64_t>(n) * s.block_length;
    const std::int64_t end = std::min<std::int64_t>(first + whole, s.sample_count);
    if (end > first) {
        s.cache_first = static_cast<int>(first);
        s.cache_end = static_cast<int>(end);
    } else {
        s.cache_first = s.cache_end = 0;
    }
}

// Bytes a read for the block cache takes from the file: two blocks after a
// jump, twice as many as the last read (up to the most) when blocks follow
// on, so that reading in order takes many blocks a call and reading frames
// far apart (a long recording on one page) copies little more than a frame.
constexpr std::size_t window_least = std::size_t{1} << 10;
constexpr std::size_t window_most = std::size_t{1} << 16;

// Reads up to size bytes at offset off of the descriptor's file, without
// moving its position (stdio's reads and seeks stay as they were); returns
// the bytes read, fewer than size only at the end of the file or on an error.
std::size_t read_file_at(std::FILE* f, std::int64_t off, std::uint8_t* out, std::size_t size)
{
    if (off < 0)
        return 0;
    const int fd = fileno(f);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(off + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Points raw at the span bytes of the file at off and returns how many of
// them the file holds (what a read of them would give), through the window:
// a request the window does not answer fills it anew from off.
std::size_t bytes_from_window(recording& s, std::int64_t off, std::size_t span, const std::uint8_t*& raw)
{
    std::FILE* f = s.descriptor.get();
    auto answers = [&s, f, off, span] {
        const std::int64_t end = s.window_offset + static_cast<std::int64_t>(s.window_valid);
        return s.window_file == f && off >= s.window_offset &&
               (off + static_cast<std::int64_t>(span) <= end || (s.window_short && off <= end));
    };
    if (!answers()) {
        const bool follows_on = s.window_file == f && !s.window_short &&
                                off == s.window_offset + static_cast<std::int64_t>(s.window_valid);
        const std::size_t size = follows_on ? std::min(2 * s.window_valid, window_most) : window_least;
        s.window.resize(std::max(size, span));
        s.window_valid = read_file_at(f, off, s.window.data(), s.window.size());
        s.window_file = f;
        s.window_offset = off;
        s.window_short = s.window_valid < s.window.size();
        if (!answers())  // an offset that cannot be read
            return 0;
    }
    const std::size_t at = static_cast<std::size_t>(off - s.window_offset);
    raw = s.window.data() + at;
    return std::min(span, s.window_valid - at);
}

}  // namespace

void set_block_geometry(recording& s)
{
    const geometry g = type_geometry(s.sample_type);
    if (g.bytes == 0)
        return;
    s.channels = std::clamp(s.channels, 1, max_channels);
    s.bytes_per_sample = g.bytes;
    s.frame_bytes = g.bytes * s.channels;
    s.block_length = s.channels == 1 ? g.length : block_bytes / s.frame_bytes;
    if (s.block_length < 1)
        s.block_length = 1;
}

int read_block(recording& s, int n)
{
    if (s.block_length <= 0 || n < 0)
        return 0;
    if (s.decoder) {
        const int whole = decode_block(*s.decoder, n, s.block_buffer, s.block_length);
        if (whole > 0)
            note_block(s, n, whole);
        return whole;
    }
    if (!s.descriptor || s.bytes_per_sample <= 0)
        return 0;
    // Only the first channel of the block's last frame is needed.
    const std::int64_t span =
        static_cast<std::int64_t>(s.block_length - 1) * s.frame_bytes + s.bytes_per_sample;
    const std::int64_t off = s.data_offset + static_cast<std::int64_t>(n) * s.block_length * s.frame_bytes;
    const std::uint8_t* raw = nullptr;
    const std::size_t k = bytes_from_window(s, off, static_cast<std::size_t>(span), raw);
    if (k == 0)
        return 0;
    int whole = 0;
    if (k >= static_cast<std::size_t>(s.bytes_per_sample))
        whole = 1 + static_cast<int>((k - s.bytes_per_sample) / s.frame_bytes);
    convert_values(s, raw, whole, s.block_buffer);
    note_block(s, n, whole);
    return whole;
}

int block_fetch(recording& s, int index)
{
    if (index < 0 || index >= s.sample_count) {
        if (!s.run->params.bpar[bp::periodic] || s.sample_count <= 0)
            return silence(s);
        index %= s.sample_count;
        if (index < 0)
            index += s.sample_count;
    }
    if (s.block_length <= 0)
        return silence(s);
    const int b = index / s.block_length;
    if (b != s.cached_block) {
        const int m = read_block(s, b);
        for (int i = m; i < s.block_length; ++i)
            s.block_buffer[i] = static_cast<std::int16_t>(silence(s));
        // A failed read leaves silence in the buffer, which now stands for
        // this block, so that asking again costs no further read.
        if (m == 0)
            note_block(s, b, 0);
    }
    // Positions of the block that the file did not hold are silence, with
    // the dc_nominal of now.
    const int at = index % s.block_length;
    return at < s.cached_valid ? s.block_buffer[at] : silence(s);
}

// Samples a stretch read takes from the file at a time, at most: whole frames,
// the last one only as far as its first channel, in at most this many bytes.
constexpr int run_bytes = 1 << 16;

int block_fetch_run(recording& s, int first, int n, std::int16_t* out)
{
    // Files that a decoder reads have no stretch read: their samples come
    // block by block through read_sample.
    if (!s.descriptor || s.bytes_per_sample <= 0 || s.frame_bytes < s.bytes_per_sample || n <= 0 ||
        first < 0 || first > s.sample_count - n)
        return 0;
    // Mono 16-bit data is read straight into out and put into the machine's
    // order there.
    const bool direct = s.sample_type == sample_int16 && s.frame_bytes == 2;
    std::vector<std::uint8_t> buffer(direct ? 0 : run_bytes);
    const int per_read = 1 + (run_bytes - s.bytes_per_sample) / s.frame_bytes;
    std::FILE* f = s.descriptor.get();
    int done = 0;
    while (done < n) {
        const int k = std::min(n - done, per_read);
        const std::int64_t off = s.data_offset + static_cast<std::int64_t>(first + done) * s.frame_bytes;
        const std::size_t span = static_cast<std::size_t>(k - 1) * s.frame_bytes + s.bytes_per_sample;
        std::uint8_t* raw = direct ? reinterpret_cast<std::uint8_t*>(out + done) : buffer.data();
        const std::size_t got = read_file_at(f, off, raw, span);
        const int whole = got >= static_cast<std::size_t>(s.bytes_per_sample)
                              ? 1 + static_cast<int>((got - s.bytes_per_sample) / s.frame_bytes)
                              : 0;
        if (direct)
            file_words_to_host(out + done, static_cast<std::size_t>(whole), 2, s.byte_swap != 0);
        else
            convert_values(s, raw, whole, out + done);
        done += whole;
        if (whole < k)
            break;
    }
    return done;
}

int memory_fetch_run(recording& s, int first, int n, std::int16_t* out)
{
    if (n <= 0 || first < 0 || first > s.sample_count - n ||
        static_cast<std::size_t>(first) >= s.memory_samples.size())
        return 0;
    const std::size_t k = std::min(static_cast<std::size_t>(n), s.memory_samples.size() - first);
    std::copy_n(s.memory_samples.begin() + first, k, out);
    return static_cast<int>(k);
}

int memory_fetch(recording& s, int index)
{
    if (index < 0 || index >= s.sample_count || static_cast<std::size_t>(index) >= s.memory_samples.size())
        return silence(s);
    return s.memory_samples[static_cast<std::size_t>(index)];
}

void set_int16_layout(recording& s, std::int64_t offset, int swap)
{
    s.data_offset = offset;
    s.sample_type = sample_int16;
    s.channels = 1;
    s.byte_swap = swap;
    s.float_scale = 1.0;
    s.clip_values = 0;
    set_block_geometry(s);
    s.cached_block = -1;
}

open_result open_sdf(recording& rec)
{
    close_sdf(rec);
    if (const given_samples* given = given_for(*rec.run, rec.path))
        return read_given(rec, *given);
    const sdf_format* f = find_format(rec.kind);
    if (f && f->reader) {
        rec.read_sample = f->fetch;
        rec.read_run = f->run;
    }
    // A special or empty file is refused whatever its kind: a special file
    // is never typed by its content, so its kind says nothing.
    if (const char* why = unreadable_input(rec.path.c_str()))
        return refuse_recording(rec, why);
    if (!f || !f->reader)
        return open_silent_failure();
    open_result r = f->reader(rec);
    // A failed open leaves no file and no recording behind.
    if (!r.opened)
        close_sdf(rec);
    return r;
}

open_result refuse_recording(const recording& rec, const char* why)
{
    return open_refused(sdf_fail(sdf_failure::unreadable_recording, rec.path.c_str(), why));
}

void note_channel_read(const recording& s)
{
    const int channels = s.recorded_channels > 0 ? s.recorded_channels : s.channels;
    const run_settings_t& settings = s.run->settings;
    if (settings.verbose != 0 && channels > 1)
        std::fprintf(settings.message_stream, "channel 1 of %d\n", channels);
}

bool special_file(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

const char* unreadable_input(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return nullptr;
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    return st.st_size == 0 ? "empty file" : nullptr;
}

void close_sdf(recording& rec)
{
    auto* const fetch = rec.read_sample;
    static_cast<open_recording&>(rec) = open_recording{};
    rec.read_sample = fetch;
}

void reset_sdf_state(recording& rec)
{
    static_cast<open_recording&>(rec) = open_recording{};
    close_tsd(rec);
    rec.tsd = time_step_file{};
    rec.dc_nominal = 0;
    rec.directory = token_directory{};
}

int alaw_decode(std::uint8_t byte)
{
    const int a = byte ^ 0x55;
    const int segment = (a >> 4) & 7;
    int magnitude = (a & 0x0F) << 4;
    magnitude += segment == 0 ? 8 : 0x108;
    if (segment > 1)
        magnitude <<= segment - 1;
    return (a & 0x80) ? magnitude : -magnitude;
}

int mulaw_decode(std::uint8_t byte)
{
    const int u = ~byte & 0xFF;
    const int segment = (u >> 4) & 7;
    const int mantissa = u & 0x0F;
    const int magnitude = (mantissa << (segment + 3)) + 132 * ((1 << segment) - 1);
    return (u & 0x80) ? -magnitude : magnitude;
}
