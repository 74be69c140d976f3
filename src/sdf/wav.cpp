// WAV files and their relatives: RIFF (little-endian), RIFX (big-endian
// throughout) and RF64 or BW64 (sizes past 4 GB in a ds64 chunk). The chunks
// before the data chunk are walked for the format (and ds64) chunk. Integer
// PCM in containers of 1 to 8 bytes, IEEE float, A-law and mu-law; the first
// channel is read. Compressed formats go to the codec library's reader.
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"
#include "sdf_failures.h"

using namespace sdf_bytes;

namespace {

constexpr int tag_pcm = 1;
constexpr int tag_float = 3;
constexpr int tag_alaw = 6;
constexpr int tag_mulaw = 7;
constexpr int tag_extensible = 0xFFFE;
constexpr std::uint32_t size_in_ds64 = 0xFFFFFFFF;

// The container words a file may start with.
enum class riff_form { none, riff, rifx, rf64, reversed };

riff_form form_of(const std::uint8_t* h, std::size_t size)
{
    if (size < 12)
        return riff_form::none;
    if (same(h, "FFIR", 4) && same(h + 8, "EVAW", 4))
        return riff_form::reversed;
    if (!same(h + 8, "WAVE", 4))
        return riff_form::none;
    if (same(h, "RIFF", 4))
        return riff_form::riff;
    if (same(h, "RIFX", 4))
        return riff_form::rifx;
    if (same(h, "RF64", 4) || same(h, "BW64", 4))
        return riff_form::rf64;
    return riff_form::none;
}

struct wav_format {
    int tag = 0;
    int channels = 0;
    std::int32_t rate = 0;
    int block_align = 0;
    int bits = 0;
};

// Reads the numbers of the file's byte order.
struct numbers {
    bool big;
    std::uint64_t get(const std::uint8_t* b, std::size_t len, std::size_t off, int size) const
    {
        return big ? get_be(b, len, off, size) : get_le(b, len, off, size);
    }
    std::uint32_t u32(const std::uint8_t* b, std::size_t len, std::size_t off) const
    {
        return static_cast<std::uint32_t>(get(b, len, off, 4));
    }
    int u16(const std::uint8_t* b, std::size_t len, std::size_t off) const
    {
        return static_cast<int>(get(b, len, off, 2));
    }
};

// What the chunk walk found before the data chunk.
struct wav_layout {
    bool have_format = false;
    wav_format format;
    std::uint64_t ds64_data_size = 0;  // the data size of an RF64 file
    std::int64_t data_offset = -1;     // -1: no data chunk
    std::uint64_t data_size = 0;
};

wav_format parse_format(const std::uint8_t* c, std::size_t len, const numbers& n)
{
    wav_format w;
    w.tag = n.u16(c, len, 0);
    w.channels = n.u16(c, len, 2);
    w.rate = static_cast<std::int32_t>(n.u32(c, len, 4));
    w.block_align = n.u16(c, len, 12);
    w.bits = n.u16(c, len, 14);
    // The extensible format names the real one in the first word of its
    // sub-format identifier.
    if (w.tag == tag_extensible && len >= 26)
        w.tag = n.u16(c, len, 24);
    return w;
}

// Walks the chunks from byte 12 to the data chunk. Returns the reason it
// cannot read the file, or nullptr.
const char* walk_chunks(std::FILE* f, const numbers& n, wav_layout& l)
{
    if (!seek_to(f, 12))
        return "no format chunk";
    std::uint8_t c[8];
    while (std::fread(c, 1, sizeof c, f) == sizeof c) {
        const std::uint32_t size = n.u32(c, sizeof c, 4);
        if (same(c, "data", 4)) {
            const off_t here = ftello(f);
            if (here < 0)
                return "no data chunk";
            l.data_offset = here;
            l.data_size = size == size_in_ds64 && l.ds64_data_size > 0 ? l.ds64_data_size : size;
            return l.have_format ? nullptr : "no format chunk";
        }
        std::uint8_t body[40] = {};
        const std::size_t want = std::min<std::size_t>(size, sizeof body);
        const bool format = same(c, "fmt ", 4);
        const bool ds64 = same(c, "ds64", 4);
        if (format || ds64) {
            if (std::fread(body, 1, want, f) != want)
                break;
            if (format) {
                if (size < 16)
                    return "format chunk too short";
                l.format = parse_format(body, want, n);
                l.have_format = true;
            } else if (want >= 16) {
                l.ds64_data_size = get_le(body, want, 8, 8);
            }
        }
        const std::int64_t rest = static_cast<std::int64_t>(size) - (format || ds64 ? want : 0) + (size & 1);
        if (rest > 0 && fseeko(f, static_cast<off_t>(rest), SEEK_CUR) != 0)
            break;
    }
    return "no data chunk";
}

// Bytes that hold one sample of one channel: the block alignment shared out
// among the channels, or the bits rounded up to bytes when the alignment is
// missing or does not fit them. 0 when neither gives a size.
int container_bytes(const wav_format& w)
{
    const int channels = std::max(1, w.channels);
    const int from_bits = (w.bits + 7) / 8;
    if (w.block_align > 0 && w.block_align % channels == 0) {
        const int c = w.block_align / channels;
        if (c >= from_bits && c <= 8)
            return c;
    }
    return from_bits <= 8 ? from_bits : 0;
}

// The sample type of the format, or sample_none with the reason.
int wav_sample_type(const wav_format& w, const char*& why)
{
    const int bytes = container_bytes(w);
    if (w.tag == tag_float) {
        if (bytes == 4)
            return sample_float32;
        if (bytes == 8)
            return sample_float64;
        why = "floating-point samples of this size are not read";
        return sample_none;
    }
    if (w.tag == tag_alaw || w.tag == tag_mulaw) {
        if (bytes == 1)
            return w.tag == tag_alaw ? sample_alaw8 : sample_mulaw8;
        why = "G.711 samples must be single bytes";
        return sample_none;
    }
    if (w.tag != tag_pcm) {
        why = "a compressed format that the codec library cannot read either";
        return sample_none;
    }
    // WAV left-justifies the valid bits, so the upper 16 bits of a wider
    // container are the 16-bit value.
    static constexpr int integer_types[] = {sample_none,       sample_uint8,      sample_int16,
                                            sample_int24,      sample_int32_high, sample_int40_high,
                                            sample_int48_high, sample_int56_high, sample_int64_high};
    static_assert(std::size(integer_types) == 9);
    if (bytes < 1 || bytes > 8) {
        why = "the sample size is missing";
        return sample_none;
    }
    return integer_types[bytes];
}

// Why a file typed WAV cannot be read; the caller adds its own line.
open_result refuse(const recording& rec, const char* why)
{
    return open_failed(sdf_fail(sdf_failure::unreadable_wav, rec.path.c_str(), why));
}

}  // namespace

int wav_probe(const probe_input& in)
{
    return form_of(in.head, in.size) != riff_form::none ? kind_wav : -1;
}

open_result read_wav(recording& rec)
{
    stdio_handle f(std::fopen(rec.path.c_str(), "rb"));
    if (!f)
        return open_silent_failure();
    const std::int64_t size = file_size(f.get());
    std::uint8_t h[12];
    const std::size_t k = size < 0 ? 0 : std::fread(h, 1, sizeof h, f.get());
    const riff_form form = form_of(h, k);
    if (form == riff_form::none)
        return refuse(rec, "no RIFF header");
    if (form == riff_form::reversed)
        return refuse(rec, "byte-reversed RIFF words");
    const numbers n{form == riff_form::rifx};
    wav_layout l;
    if (const char* why = walk_chunks(f.get(), n, l))
        return refuse(rec, why);
    const char* why = "";
    const int type = wav_sample_type(l.format, why);
    if (type == sample_none) {
        // Compressed formats (ADPCM, GSM, ...) are the codec library's.
        const int tag = l.format.tag;
        const bool ours = tag == tag_pcm || tag == tag_float || tag == tag_alaw || tag == tag_mulaw;
        f.reset();
        if (!ours) {
            // The codec library's reader may have refused the file itself.
            open_result r = read_sndfile(rec);
            if (r.opened || r.says_all)
                return r;
        }
        return refuse(rec, why);
    }

    recording& s = rec;
    s.data_offset = l.data_offset;
    s.byte_swap = n.big ? 1 : 0;
    s.sample_type = type;
    s.channels = std::max(1, l.format.channels);
    s.float_scale = (type == sample_float32 || type == sample_float64) ? 32767.0 : 1.0;
    s.clip_values = s.float_scale != 1.0;
    s.header_bytes = 0;
    s.trailer_bytes = 0;
    set_block_geometry(rec);
    // A data size beyond the end of the file counts only the frames present.
    const std::int64_t rest = std::max<std::int64_t>(0, size - l.data_offset);
    const std::int64_t bytes =
        static_cast<std::int64_t>(std::min<std::uint64_t>(l.data_size, static_cast<std::uint64_t>(rest)));
    s.sample_count = static_cast<int>(std::min<std::int64_t>(bytes / s.frame_bytes, INT_MAX));
    s.sample_rate = choose_sample_rate(rec, l.format.rate);
    s.cached_block = -1;
    s.descriptor = std::move(f);
    return open_done();
}
