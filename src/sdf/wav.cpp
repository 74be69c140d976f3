// RIFF WAVE files: the format chunk first, then any chunks up to the data
// chunk. Integer PCM of 8 to 32 bits and IEEE float, first channel only.
#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"

using namespace sdf_bytes;

namespace {

constexpr int tag_float = 3;
constexpr int tag_extensible = 0xFFFE;

struct wav_format {
    int tag = 0;
    int channels = 0;
    std::int32_t rate = 0;
    int bits = 0;
};

// Reads the format chunk of f_size bytes at the current position and moves
// past it (and its pad byte). False when it is too short or cut off.
bool read_format(std::FILE* f, std::uint32_t f_size, wav_format& w)
{
    if (f_size < 16) return false;
    std::uint8_t c[40] = {};
    const std::size_t want = std::min<std::uint32_t>(f_size, sizeof c);
    if (std::fread(c, 1, want, f) != want) return false;
    w.tag = le16(c, want, 0);
    w.channels = le16(c, want, 2);
    w.rate = le32s(c, want, 4);
    w.bits = le16(c, want, 14);
    // The extensible format names the real one in the first word of its
    // sub-format identifier.
    if (w.tag == tag_extensible && want >= 26) w.tag = le16(c, want, 24);
    const std::int64_t rest = static_cast<std::int64_t>(f_size) - static_cast<std::int64_t>(want) + (f_size & 1);
    return rest == 0 || fseeko(f, rest, SEEK_CUR) == 0;
}

// Moves to the data chunk, skipping any other chunk; returns its size, or -1
// when the file ends first.
std::int64_t find_data(std::FILE* f)
{
    std::uint8_t c[8];
    while (std::fread(c, 1, sizeof c, f) == sizeof c) {
        const std::uint32_t size = le32(c, sizeof c, 4);
        if (same(c, "data", 4)) return size;
        if (fseeko(f, static_cast<off_t>(size) + (size & 1), SEEK_CUR) != 0) return -1;
    }
    return -1;
}

// The sample type for the format; sample_none when it cannot be read.
int wav_sample_type(const wav_format& w)
{
    if (w.tag == tag_float) {
        if (w.bits == 32) return sample_float32;
        if (w.bits == 64) return sample_float64;
        return sample_none;
    }
    switch (w.bits) {
    case 16: return sample_int16;
    case 24: return sample_int24;
    case 32: return sample_int32_high;
    default: return sample_uint8;  // 8-bit PCM, and anything else as bytes
    }
}

}  // namespace

int wav_probe(const char* path)
{
    file_handle f(std::fopen(path, "rb"));
    if (!f) return -1;
    std::uint8_t h[12];
    if (std::fread(h, 1, sizeof h, f.get()) != sizeof h) return -1;
    if ((same(h, "RIFF", 4) && same(h + 8, "WAVE", 4)) ||
        (same(h, "FFIR", 4) && same(h + 8, "EVAW", 4)))
        return kind_wav;
    return -1;
}

int read_wav()
{
    file_handle f(std::fopen(interp.sdf_path.c_str(), "rb"));
    if (!f) return 0;
    const std::int64_t size = file_size(f.get());
    std::uint8_t h[20];
    if (size < 0 || std::fread(h, 1, sizeof h, f.get()) != sizeof h) return 0;
    if (!same(h, "RIFF", 4) || !same(h + 8, "WAVE", 4) || !same(h + 12, "fmt ", 4)) return 0;
    wav_format w;
    if (!read_format(f.get(), le32(h, sizeof h, 16), w)) return 0;
    const int type = wav_sample_type(w);
    if (type == sample_none) return 0;
    const std::int64_t data_size = find_data(f.get());
    if (data_size < 0) return 0;
    const off_t here = ftello(f.get());
    if (here < 0) return 0;

    sdf_state_t& s = sdf_state;
    s.data_offset = here;
    s.byte_swap = 0;
    s.sample_type = type;
    // Unrecognised sizes are read byte by byte as one stream.
    const bool framed = type != sample_uint8 || w.bits == 8;
    s.channels = framed ? std::max(1, w.channels) : 1;
    s.float_scale = (type == sample_float32 || type == sample_float64) ? 32767.0 : 1.0;
    s.clip_values = s.float_scale != 1.0;
    s.header_bytes = 0;
    s.trailer_bytes = 0;
    set_block_geometry();
    // A data size beyond the end of the file counts only the frames present.
    const std::int64_t bytes = std::min<std::int64_t>(data_size, size - here);
    const std::int64_t frames = bytes / s.frame_bytes;
    s.sample_count = static_cast<int>(std::min<std::int64_t>(frames, INT32_MAX));
    s.sample_rate = choose_sample_rate(w.rate);
    s.cached_block = -1;
    s.descriptor = std::move(f);
    return 1;
}
