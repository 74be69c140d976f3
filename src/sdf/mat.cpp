// MAT level-4 files: a sequence of matrices, each a 20-byte header, a name
// and the data. The first real vector of more than one element is the
// recording; the scalars "rate" and "fmax" before it give its sample rate.
#include <algorithm>
#include <cstring>
#include <string>

#include "bytes.h"
#include "base.h"
#include "formats.h"
#include "sdf.h"

using namespace sdf_bytes;

namespace {

struct mat_header {
    std::int32_t type = 0;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t imaginary = 0;
    std::int32_t name_length = 0;
    bool reversed = false;
    int m() const { return type / 1000; }
    int o() const { return type / 100 % 10; }
    int p() const { return type / 10 % 10; }
    int t() const { return type % 10; }
};

// Puts the five header integers in order: a type code above 9999 or with a
// thousands digit means the header is byte-reversed.
mat_header order_header(std::uint8_t (&raw)[20])
{
    const std::uint32_t code = le32(raw, 20, 0);
    mat_header h;
    h.reversed = !(code <= 9999 && code / 1000 == 0);
    if (h.reversed)
        reverse_words32(raw, 5);
    h.type = le32s(raw, 20, 0);
    h.rows = le32s(raw, 20, 4);
    h.columns = le32s(raw, 20, 8);
    h.imaginary = le32s(raw, 20, 12);
    h.name_length = le32s(raw, 20, 16);
    return h;
}

// Sample type and element size of a precision digit; none above 4.
int precision_type(int p)
{
    switch (p) {
    case 0: return sample_float64;
    case 1: return sample_float32;
    case 2: return sample_int32;
    case 3: return sample_int16;
    case 4: return sample_uint16;
    default: return sample_none;
    }
}

int element_bytes(int p)
{
    static const int bytes[] = {8, 4, 4, 2, 2};
    return p >= 0 && p <= 4 ? bytes[p] : 0;
}

// The name of up to 255 characters, up to its terminating zero; moves to the
// end of the name.
std::string read_name(std::FILE* f, std::int64_t start, std::int32_t length)
{
    char buf[256] = {};
    const std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buf - 1);
    const std::size_t k = read_at(f, start, buf, want);
    buf[k] = '\0';
    seek_to(f, start + length);
    return std::string(buf, std::strlen(buf));
}

// Takes the matrix as the recording.
int take_recording(file_handle& f, std::int64_t p, std::int64_t n, std::int64_t size, double found_rate)
{
    sdf_state_t& s = sdf_state;
    s.sample_rate = choose_sample_rate(found_rate);
    const std::int64_t present = (size - p) / s.bytes_per_sample;
    s.sample_count = static_cast<int>(std::min({n, present, std::int64_t{INT32_MAX}}));
    s.data_offset = p;
    s.float_scale = peak_scale(f.get(), s.sample_type, p, s.sample_count, s.byte_swap);
    s.cached_block = -1;
    s.descriptor = std::move(f);
    return 1;
}

}  // namespace

double read_mat_value(std::FILE* f, int precision, int swap)
{
    const int size = element_bytes(precision);
    std::uint8_t b[8] = {};
    if (size == 0 || std::fread(b, 1, size, f) != static_cast<std::size_t>(size))
        return 0.0;
    const std::uint64_t u = swap ? get_be(b, size, 0, size) : get_le(b, size, 0, size);
    switch (precision) {
    case 0: {
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    case 1: {
        float v;
        auto w = static_cast<std::uint32_t>(u);
        std::memcpy(&v, &w, 4);
        return v;
    }
    case 2: return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
    case 3: return static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
    default: return static_cast<double>(u);
    }
}

bool mat_header_test(const std::uint8_t* head, std::size_t size)
{
    std::uint8_t raw[20];
    if (size < sizeof raw)
        return false;
    std::memcpy(raw, head, sizeof raw);
    const mat_header h = order_header(raw);
    return h.t() == 0 && (h.m() == 0 || h.m() == 1) && (h.o() == 0 || h.o() == 1) && h.p() >= 0 &&
           h.p() <= 4 && h.imaginary == 0 && (h.rows == 1 || h.columns == 1) && h.name_length > 0;
}

int mat_probe(const probe_input& in)
{
    return mat_header_test(in.head, in.size) ? kind_mat : -1;
}

int read_mat()
{
    file_handle f(std::fopen(interp.sdf_path.c_str(), "rb"));
    if (!f)
        return 0;
    const std::int64_t size = file_size(f.get());
    if (size < 0)
        return 0;
    sdf_state_t& s = sdf_state;
    s.channels = 1;
    s.float_scale = 1.0;
    s.clip_values = 0;
    s.header_bytes = 0;
    s.trailer_bytes = 0;
    double found_rate = 0.0;
    std::int64_t p = 0;
    for (;;) {
        std::uint8_t raw[20];
        if (read_at(f.get(), p, raw, sizeof raw) != sizeof raw)
            return 0;
        const mat_header h = order_header(raw);
        s.byte_swap = h.reversed ? 1 : 0;
        s.sample_type = precision_type(h.p());
        if (s.sample_type == sample_none || h.rows < 0 || h.columns < 0)
            return 0;
        set_block_geometry();
        // The name and the data must lie inside the file.
        if (h.name_length < 1 || h.name_length > size - p - 20)
            return 0;
        const std::string name = read_name(f.get(), p + 20, h.name_length);
        p += 20 + h.name_length;
        if (name == "fmax" || name == "rate") {
            const double v = read_mat_value(f.get(), h.p(), s.byte_swap);
            found_rate = name == "fmax" ? 2.0 * v : v;
            inform("    %s = %.0f\n", name.c_str(), v);
        } else {
            inform("    %s%s\n", name.c_str(), h.imaginary ? "*" : "");
        }
        const std::int64_t n = static_cast<std::int64_t>(h.rows) * h.columns;
        if (n > 1 && h.t() == 0 && h.imaginary == 0)
            return take_recording(f, p, n, size, found_rate);
        // Skip the real and the imaginary part; past the end, the search fails.
        if (n > size - p)
            return 0;
        const std::int64_t part = n * s.bytes_per_sample;
        if (part > size - p)
            return 0;
        p += part;
        if (h.imaginary) {
            if (part > size - p)
                return 0;
            p += part;
        }
    }
}
