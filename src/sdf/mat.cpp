// MAT level-4 files: a sequence of matrices, each a 20-byte header, a name
// and the data. The first real numeric vector of more than one element, or
// matrix of up to 8 channels (C by N or N by C, as sox and libsndfile write
// stereo), is the recording: its first channel is read. The scalars named
// for a rate ("rate", "samplerate", "fs", "Fs", "srate") or "fmax" before it
// give its sample rate.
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

// Bytes of an element of precision p: 8-byte doubles to 1-byte uint8 (a
// precision with no sample type, skipped by the search).
int element_bytes(int p)
{
    static const int bytes[] = {8, 4, 4, 2, 2, 1};
    return p >= 0 && p <= 5 ? bytes[p] : 0;
}

// The most channels a matrix read as a recording may have.
constexpr std::int32_t most_matrix_channels = 8;

bool rate_name(const std::string& name)
{
    return name == "rate" || name == "samplerate" || name == "fs" || name == "Fs" || name == "srate";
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

// Takes the matrix at p as the recording: a vector, or the first channel
// of a C by N matrix (interleaved, stored by columns) or of an N by C one
// (its first column). Float and wide integer data are scaled by the peak of
// the whole matrix.
open_result take_recording(recording& rec, stdio_handle& f, std::int64_t p, const mat_header& h,
                           std::int64_t size, double found_rate)
{
    recording& s = rec;
    const std::int64_t n = static_cast<std::int64_t>(h.rows) * h.columns;
    const bool vector = h.rows == 1 || h.columns == 1;
    s.channels = !vector && h.rows <= h.columns ? h.rows : 1;
    s.recorded_channels = vector ? 1 : std::min(h.rows, h.columns);
    set_block_geometry(rec);
    const std::int64_t frames = vector ? n : std::max(h.rows, h.columns);
    s.sample_rate = choose_sample_rate(rec, found_rate);
    const std::int64_t present = (size - p) / s.frame_bytes;
    s.sample_count = static_cast<int>(std::min({frames, present, std::int64_t{INT32_MAX}}));
    s.data_offset = p;
    const std::int64_t values = std::min<std::int64_t>(n, (size - p) / s.bytes_per_sample);
    s.float_scale = peak_scale(f.get(), s.sample_type, p, values, s.byte_swap);
    s.cached_block = -1;
    s.descriptor = std::move(f);
    return open_done();
}

// A matrix that holds a recording: real numbers, more than one, in at most
// most_matrix_channels rows or columns.
bool usable(const mat_header& h)
{
    const std::int64_t n = static_cast<std::int64_t>(h.rows) * h.columns;
    return h.t() == 0 && h.imaginary == 0 && precision_type(h.p()) != sample_none && n > 1 &&
           std::min(h.rows, h.columns) <= most_matrix_channels;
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
    // Any matrix of the level-4 layout in IEEE numbers: numeric, text or
    // sparse, real or complex, of every precision.
    if (h.t() > 2 || (h.m() != 0 && h.m() != 1) || (h.o() != 0 && h.o() != 1) || h.p() < 0 || h.p() > 5 ||
        (h.imaginary != 0 && h.imaginary != 1) || h.rows < 0 || h.columns < 0 || h.name_length < 1)
        return false;
    // Its name follows in the head: printable, ended by a zero byte.
    if (static_cast<std::size_t>(h.name_length) > size - sizeof raw)
        return false;
    const std::uint8_t* name = head + sizeof raw;
    for (std::int32_t i = 0; i + 1 < h.name_length; ++i)
        if (name[i] < 0x21 || name[i] > 0x7E)
            return false;
    return name[h.name_length - 1] == 0;
}

int mat_probe(const probe_input& in)
{
    return mat_header_test(in.head, in.size) ? kind_mat : -1;
}

open_result read_mat(recording& rec)
{
    stdio_handle f(std::fopen(rec.path.c_str(), "rb"));
    if (!f)
        return open_silent_failure();
    const std::int64_t size = file_size(f.get());
    if (size < 0)
        return open_silent_failure();
    recording& s = rec;
    s.channels = 1;
    s.float_scale = 1.0;
    s.clip_values = 0;
    s.header_bytes = 0;
    s.trailer_bytes = 0;
    const char* no_recording = "MAT file without a vector or a matrix of up to 8 channels of real numbers";
    double found_rate = 0.0;
    std::int64_t p = 0;
    for (;;) {
        std::uint8_t raw[20];
        if (read_at(f.get(), p, raw, sizeof raw) != sizeof raw)
            return refuse_recording(rec, no_recording);
        const mat_header h = order_header(raw);
        s.byte_swap = h.reversed ? 1 : 0;
        const int bytes = element_bytes(h.p());
        if (bytes == 0 || h.rows < 0 || h.columns < 0)
            return refuse_recording(rec, no_recording);
        // The name and the data must lie inside the file.
        if (h.name_length < 1 || h.name_length > size - p - 20)
            return refuse_recording(rec, no_recording);
        const std::string name = read_name(f.get(), p + 20, h.name_length);
        p += 20 + h.name_length;
        if (name == "fmax" || rate_name(name)) {
            const double v = read_mat_value(f.get(), h.p(), s.byte_swap);
            found_rate = name == "fmax" ? 2.0 * v : v;
            inform(*rec.run, "    %s = %.0f\n", name.c_str(), v);
        } else {
            inform(*rec.run, "    %s%s\n", name.c_str(), h.imaginary ? "*" : "");
        }
        if (usable(h)) {
            s.sample_type = precision_type(h.p());
            return take_recording(rec, f, p, h, size, found_rate);
        }
        // Skip the real and the imaginary part; past the end, the search fails.
        const std::int64_t n = static_cast<std::int64_t>(h.rows) * h.columns;
        const std::int64_t parts = h.imaginary ? 2 : 1;
        if (n > (size - p) / bytes / parts)
            return refuse_recording(rec, no_recording);
        p += n * bytes * parts;
    }
}
