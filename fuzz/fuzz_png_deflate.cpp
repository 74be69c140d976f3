// Fuzzes the PNG page's run-length deflate against zlib itself: the input
// chooses the row length, the window size and how often its rows repeat
// (with a small change each time, so that long streams slide the window and
// fill many blocks); both compress the rows one call a row, and the streams
// must be the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "run_deflate.h"

namespace {

struct rows_of {
    const std::vector<unsigned char>* bytes;
    std::size_t row_bytes;
};

void make_row(const void* context, std::size_t r, unsigned char* out)
{
    const auto& s = *static_cast<const rows_of*>(context);
    std::memcpy(out, s.bytes->data() + r * s.row_bytes, s.row_bytes);
}

bool collect(void* context, const unsigned char* bytes, std::size_t count)
{
    static_cast<std::vector<unsigned char>*>(context)->insert(
        static_cast<std::vector<unsigned char>*>(context)->end(), bytes, bytes + count);
    return true;
}

std::vector<unsigned char> zlib_stream(const std::vector<unsigned char>& bytes, std::size_t row_bytes,
                                       int window_bits)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_RLE) != Z_OK)
        __builtin_trap();
    std::vector<unsigned char> out(deflateBound(&z, bytes.size()) + 64);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    for (std::size_t p = 0; p < bytes.size(); p += row_bytes) {
        z.next_in = const_cast<unsigned char*>(bytes.data() + p);
        z.avail_in = static_cast<uInt>(row_bytes);
        if (deflate(&z, Z_NO_FLUSH) != Z_OK || z.avail_in != 0)
            __builtin_trap();
    }
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        __builtin_trap();
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::size_t row_bytes = 1 + (data[0] | data[1] << 8) % 4000;
    const int window_bits = 9 + data[2] % 7;
    const std::size_t repeats = 1 + data[3] % 64;
    data += 4, size -= 4;
    // The body's bytes as rows, the last one padded with zeros, then the
    // whole repeated with one byte changed per copy.
    const std::size_t body_rows = size == 0 ? 1 : (size + row_bytes - 1) / row_bytes;
    std::vector<unsigned char> bytes(body_rows * row_bytes * repeats, 0);
    for (std::size_t k = 0; k < repeats; ++k) {
        unsigned char* copy = bytes.data() + k * body_rows * row_bytes;
        if (size > 0)
            std::memcpy(copy, data, size);
        copy[(k * 7919) % (body_rows * row_bytes)] ^= static_cast<unsigned char>(k);
    }
    const rows_of source{&bytes, row_bytes};
    run_deflate_input input;
    input.rows = bytes.size() / row_bytes;
    input.row_bytes = row_bytes;
    input.window_bits = window_bits;
    input.make_row = make_row;
    input.context = &source;
    std::vector<unsigned char> ours;
    if (!write_run_deflate(input, collect, &ours))
        __builtin_trap();
    if (ours != zlib_stream(bytes, row_bytes, window_bits))
        __builtin_trap();
    return 0;
}
