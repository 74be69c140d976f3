// Fuzzes the PNG page's run-length deflate against zlib itself: the input
// chooses the row length, the window size, the size of the batches the rows
// are made in and how often its body repeats (with a small change each
// time, so that long streams slide the window, fill many blocks and span
// many batches); both compress the rows one call a row. Our stream must
// inflate (by zlib) to the rows, have the header of the window asked for,
// and be no larger than zlib's; zlib's exact bytes are not asked for, since
// another zlib writes other bytes.
//
// The input: row length - 1 (2 bytes, little-endian), window bits - 9 (low
// 3 bits, modulo 7) with bit 7 set when the body is runs, batch size in
// 256 bytes (0: the page writer's batches), repeats - 1 (2 bytes), then the
// body: its bytes as they are, or pairs of a value and a run length - 1.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "run_deflate.h"

namespace {

constexpr std::size_t header_bytes = 6;
constexpr std::size_t most_bytes = std::size_t{1} << 20;  // the whole stream's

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

// Inflates the stream; it must end exactly where the input does.
std::vector<unsigned char> inflated(const std::vector<unsigned char>& stream, std::size_t expected)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        __builtin_trap();
    std::vector<unsigned char> out(expected + 1);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0)
        __builtin_trap();
    out.resize(out.size() - z.avail_out);
    inflateEnd(&z);
    return out;
}

// The body's bytes: as they are, or expanded from (value, length - 1) pairs;
// never more than most bytes.
std::vector<unsigned char> body_of(const std::uint8_t* data, std::size_t size, bool runs)
{
    if (!runs)
        return {data, data + std::min(size, most_bytes)};
    std::vector<unsigned char> body;
    for (std::size_t i = 0; i + 1 < size && body.size() < most_bytes; i += 2)
        body.insert(body.end(), std::size_t{data[i + 1]} + 1, data[i]);
    body.resize(std::min(body.size(), most_bytes));
    return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < header_bytes)
        return 0;
    const std::size_t row_bytes = 1 + (data[0] | data[1] << 8) % 12000;
    const int window_bits = 9 + (data[2] & 7) % 7;
    const bool runs = (data[2] & 0x80) != 0;
    const std::size_t batch_bytes = data[3] == 0 ? std::size_t{1} << 16 : std::size_t{data[3]} << 8;
    std::size_t repeats = 1 + (data[4] | data[5] << 8);
    const std::vector<unsigned char> body = body_of(data + header_bytes, size - header_bytes, runs);
    // The body as rows, the last one padded with zeros, then the whole
    // repeated with one byte changed per copy.
    const std::size_t body_rows = body.empty() ? 1 : (body.size() + row_bytes - 1) / row_bytes;
    const std::size_t copy_bytes = body_rows * row_bytes;
    repeats = std::min(repeats, std::max<std::size_t>(1, most_bytes / copy_bytes));
    std::vector<unsigned char> bytes(copy_bytes * repeats, 0);
    for (std::size_t k = 0; k < repeats; ++k) {
        unsigned char* copy = bytes.data() + k * copy_bytes;
        std::copy(body.begin(), body.end(), copy);
        copy[(k * 7919) % copy_bytes] ^= static_cast<unsigned char>(k);
    }
    const rows_of source{&bytes, row_bytes};
    run_deflate_input input;
    input.rows = bytes.size() / row_bytes;
    input.row_bytes = row_bytes;
    input.window_bits = window_bits;
    input.batch_bytes = batch_bytes;
    input.make_row = make_row;
    input.context = &source;
    std::vector<unsigned char> ours;
    if (!write_run_deflate(input, collect, &ours))
        __builtin_trap();
    // The header declares deflate with the window asked for.
    if (ours.size() < 6 || ours[0] != (0x08 | (window_bits - 8) << 4))
        __builtin_trap();
    if (inflated(ours, bytes.size()) != bytes)
        __builtin_trap();
    if (ours.size() > zlib_stream(bytes, row_bytes, window_bits).size())
        __builtin_trap();
    return 0;
}
