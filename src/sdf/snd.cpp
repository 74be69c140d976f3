// SND (AU) files: a header of six 32-bit words, big-endian (".snd") or
// little-endian ("dns."), then the samples. The probe takes the header's
// values; the reader checks them against the file.
#include <algorithm>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"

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

int snd_header_test(std::FILE* f)
{
    std::uint8_t h[28] = {};
    const std::size_t k = read_at(f, 0, h, sizeof h);
    if (k < 24) return 0;
    int swap;
    if (same(h, "dns.", 4)) {
        swap = 0;
    } else if (same(h, ".snd", 4)) {
        reverse_words32(h, 6);
        swap = 1;
    } else {
        return 0;
    }
    const int type = snd_sample_type(le32s(h, k, 12));
    if (type == sample_none) return 0;
    const std::int32_t channels = le32s(h, k, 20);
    if (channels > max_channels) return 0;

    sdf_state_t& s = sdf_state;
    s.byte_swap = swap;
    s.sample_type = type;
    s.channels = channels > 1 ? channels : 1;
    s.data_offset = le32(h, k, 4);
    // Floating-point data is full scale at 1.0, as for WAV files.
    s.float_scale = (type == sample_float32 || type == sample_float64) ? 32767.0 : 1.0;
    s.clip_values = s.float_scale != 1.0;
    s.header_bytes = 0;
    s.trailer_bytes = 0;
    set_block_geometry();
    const std::int32_t data_size = le32s(h, k, 8);
    // An unknown size (-1) and other negative sizes give no samples.
    s.sample_count = data_size > 0 ? data_size / s.frame_bytes : 0;
    s.sample_rate = static_cast<float>(le32s(h, k, 16));
    return 1;
}

int snd_probe(const char* path)
{
    file_handle f(std::fopen(path, "rb"));
    if (!f) return -1;
    return snd_header_test(f.get()) ? kind_snd : -1;
}

int read_snd()
{
    file_handle f(std::fopen(interp.sdf_path.c_str(), "rb"));
    if (!f) return 0;
    // The header is taken again so that the reader never depends on what was
    // probed last.
    if (!snd_header_test(f.get())) return 0;
    sdf_state_t& s = sdf_state;
    const std::int64_t size = file_size(f.get());
    if (size < 0 || s.frame_bytes <= 0 || s.data_offset > size || !seek_to(f.get(), s.data_offset)) {
        std::fputs("SND seeking for data location failed\n", run_settings.message_stream);
        return 0;
    }
    const std::int64_t present = (size - s.data_offset) / s.frame_bytes;
    if (present < s.sample_count) s.sample_count = static_cast<int>(present);
    s.sample_rate = choose_sample_rate(s.sample_rate);
    s.cached_block = -1;
    s.descriptor = std::move(f);
    return 1;
}
