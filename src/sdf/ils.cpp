// ILS files and their token-file variant: a 512-byte header of 16-bit words,
// then 16-bit samples; a token file adds a directory that cuts the samples
// into tokens of equal length.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"

using namespace sdf_bytes;

namespace {

constexpr std::uint16_t ils_magic = 0x8300;  // -32000, little-endian file
constexpr std::uint16_t ils_magic_reversed = 0x0083;
constexpr std::uint16_t token_marker = 11111;
constexpr std::uint16_t token_marker_reversed = 26411;

std::uint16_t word(const std::uint8_t (&h)[512], int n)
{
    return le16(h, 512, 2 * n);
}

// Reads the four directory words of a token file whose header is in h.
void read_directory(recording& rec, std::FILE* f, std::uint8_t (&h)[512], bool reversed)
{
    token_directory& directory = rec.directory;
    if (reversed)
        swap_words16(h, 256);
    const int b = static_cast<std::int16_t>(word(h, 5));
    if (b < 0)
        return;  // the directory would lie inside or before the header
    std::uint8_t d[8] = {};
    const std::size_t k = read_at(f, 512 * static_cast<std::int64_t>(b) + 512, d, sizeof d);
    if (k == 0)
        return;
    if (reversed)
        swap_words16(d, 4);
    directory.layout = static_cast<std::int16_t>(le16(d, 8, 0));
    directory.length = static_cast<std::int16_t>(le16(d, 8, 2));
    directory.number = clip_int(rec.run->params.fpar[fp::token]);
}

}  // namespace

int read_ils_header(recording& rec, std::FILE* f, std::uint8_t (&header)[512])
{
    for (auto& b : header)
        b = 0;
    std::size_t k = read_at(f, 0, header, sizeof header);
    if (k == 0)
        return 0;
    rec.directory = {};
    const std::uint16_t w63 = word(header, 63);
    if (k >= 128 && (w63 == token_marker || w63 == token_marker_reversed)) {
        read_directory(rec, f, header, w63 == token_marker_reversed);
        // The caller wants the header in file byte order.
        for (auto& b : header)
            b = 0;
        k = read_at(f, 0, header, sizeof header);
    }
    return static_cast<int>(k / 2);
}

int ils_probe(const probe_input& in)
{
    // 64 words at least: words 62 and 63 are in the header.
    if (in.size < 128)
        return -1;
    // A WAV file holds samples at bytes 124..127 that may look like the
    // ILS words: its own header decides.
    if (wav_probe(in) >= 0)
        return -1;
    const std::uint16_t w62 = le16(in.head, in.size, 124);
    const std::uint16_t w63 = le16(in.head, in.size, 126);
    if (w62 != ils_magic && w62 != ils_magic_reversed)
        return -1;
    return w63 == token_marker || w63 == token_marker_reversed ? kind_tok : kind_ils;
}

open_result read_ils(recording& rec)
{
    stdio_handle f(std::fopen(rec.path.c_str(), "rb"));
    if (!f)
        return open_silent_failure();
    std::uint8_t h[512] = {};
    if (read_ils_header(rec, f.get(), h) < 64)
        return open_silent_failure();
    const token_directory& directory = rec.directory;
    const std::int64_t size = file_size(f.get());
    if (size < 0)
        return open_silent_failure();

    // The token marker of this file decides the layout, whatever was probed.
    const std::uint16_t w63 = word(h, 63);
    const bool token_file = w63 == token_marker || w63 == token_marker_reversed;
    bool reversed;
    std::int64_t header = 512;
    if (token_file) {
        reversed = word(h, 63) == token_marker_reversed;
        // Tokens count from 1 and must start inside the file.
        header += (static_cast<std::int64_t>(directory.number) - 1) * directory.length * 2;
        if (header < 512 || header > size)
            return open_silent_failure();
    } else {
        const std::uint16_t w62 = word(h, 62);
        if (w62 != ils_magic && w62 != ils_magic_reversed)
            return open_silent_failure();
        reversed = w62 == ils_magic_reversed;
    }
    if (reversed)
        swap_words16(h, 256);

    const int e = static_cast<std::int16_t>(word(h, 60));
    const int m = static_cast<std::int16_t>(word(h, 61));
    recording& s = rec;
    s.sample_rate = choose_sample_rate(rec, std::trunc(std::pow(10.0, e) * m));
    s.header_bytes = static_cast<int>(header);
    s.trailer_bytes = 0;
    // Never more samples than the file holds.
    const std::int64_t present = (size - header) / 2;
    std::int64_t count = directory.layout > 0 ? directory.length : present;
    if (count > present)
        count = present;
    s.sample_count = count < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(count, INT32_MAX));
    set_int16_layout(rec, header, reversed ? 1 : 0);
    s.descriptor = std::move(f);
    return open_done();
}
