// SND (AU) files: a header of six 32-bit words, big-endian (".snd") or
// little-endian ("dns."), then the samples. The DEC magic word (".sd\0",
// "\0ds." in a little-endian file, as sox writes with -L) is read the same. The probe and the reader parse
// the same header; the reader also checks it against the file.
#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"
#include "sdf_failures.h"

using namespace sdf_bytes;

namespace {

// The sample type of an SND encoding; sample_none for encodings not read.
int snd_sample_type(std::int32_t encoding)
{
    switch (encoding) {
    case 1: return sample_mulaw8;
    case 2: return sample_int8;
    case 3: return sample_int16;
    case 4: return sample_int24;
    case 5: return sample_int32_high;
    case 6: return sample_float32;
    case 7: return sample_float64;
    default: return sample_none;
    }
}

}  // namespace

bool snd_header_test(const std::uint8_t* head, std::size_t size, snd_header& out)
{
    if (size < 24)
        return false;
    std::uint8_t h[24];
    std::memcpy(h, head, sizeof h);
    int swap;
    if (same(h, "dns.", 4) || same(h, "\0ds.", 4)) {
        swap = 0;
    } else if (same(h, ".snd", 4) || same(h, ".sd\0", 4)) {
        reverse_words32(h, 6);
        swap = 1;
    } else {
        return false;
    }
    const int type = snd_sample_type(le32s(h, sizeof h, 12));
    const std::int32_t channels = le32s(h, sizeof h, 20);
    if (type == sample_none || channels > max_channels)
        return false;
    out.byte_swap = swap;
    out.sample_type = type;
    out.data_offset = le32(h, sizeof h, 4);
    out.data_size = le32s(h, sizeof h, 8);
    out.rate = le32s(h, sizeof h, 16);
    out.channels = channels;
    return true;
}

int snd_probe(const probe_input& in)
{
    snd_header h;
    return snd_header_test(in.head, in.size, h) ? kind_snd : -1;
}

open_result read_snd(recording& rec)
{
    stdio_handle f(std::fopen(rec.path.c_str(), "rb"));
    if (!f)
        return open_silent_failure();
    std::uint8_t head[24];
    snd_header h;
    if (!snd_header_test(head, read_at(f.get(), 0, head, sizeof head), h))
        return open_silent_failure();
    const std::int64_t size = file_size(f.get());
    // The samples start after the 24 header bytes and inside the file.
    if (size < 0 || h.data_offset < 24 || h.data_offset > size || !seek_to(f.get(), h.data_offset)) {
        return open_failed(sdf_fail(sdf_failure::snd_no_data));
    }
    recording& s = rec;
    s.byte_swap = h.byte_swap;
    s.sample_type = h.sample_type;
    s.channels = h.channels > 1 ? h.channels : 1;
    s.data_offset = h.data_offset;
    // Floating-point data is full scale at 1.0, as for WAV files.
    s.float_scale = (h.sample_type == sample_float32 || h.sample_type == sample_float64) ? 32767.0 : 1.0;
    s.clip_values = s.float_scale != 1.0;
    s.header_bytes = 0;
    s.trailer_bytes = 0;
    set_block_geometry(rec);
    // An unknown size (-1) and other negative sizes give no samples; a size
    // beyond the file counts only the samples present.
    const std::int64_t claimed = h.data_size > 0 ? h.data_size / s.frame_bytes : 0;
    const std::int64_t present = (size - s.data_offset) / s.frame_bytes;
    s.sample_count = static_cast<int>(std::min(claimed, present));
    s.sample_rate = choose_sample_rate(rec, h.rate);
    s.cached_block = -1;
    s.descriptor = std::move(f);
    return open_done();
}
