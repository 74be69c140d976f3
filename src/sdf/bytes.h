// Byte-level helpers shared by the format readers: bounds-checked little- and
// big-endian reads from a buffer, words read as they are put into the
// machine's order, file size and positioned reads, and guarded conversions of
// file values to 16-bit working values.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace sdf_bytes {

// Unsigned little-endian value of `size` bytes at off; 0 when it does not fit.
inline std::uint64_t get_le(const std::uint8_t* buf, std::size_t len, std::size_t off, int size)
{
    if (off > len || len - off < static_cast<std::size_t>(size))
        return 0;
    std::uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | buf[off + i];
    return v;
}

// The same in big-endian order.
inline std::uint64_t get_be(const std::uint8_t* buf, std::size_t len, std::size_t off, int size)
{
    if (off > len || len - off < static_cast<std::size_t>(size))
        return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | buf[off + i];
    return v;
}

inline std::uint16_t le16(const std::uint8_t* b, std::size_t len, std::size_t off)
{
    return static_cast<std::uint16_t>(get_le(b, len, off, 2));
}
inline std::uint32_t le32(const std::uint8_t* b, std::size_t len, std::size_t off)
{
    return static_cast<std::uint32_t>(get_le(b, len, off, 4));
}
inline std::int32_t le32s(const std::uint8_t* b, std::size_t len, std::size_t off)
{
    return static_cast<std::int32_t>(le32(b, len, off));
}
inline float le_float(const std::uint8_t* b, std::size_t len, std::size_t off)
{
    std::uint32_t u = le32(b, len, off);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The machine's byte order, fixed when the program is built. The readers
// assemble header numbers byte by byte, which holds on any machine; only
// words read straight into memory depend on it.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "words are either little- or big-endian");

// Puts count words of width bytes (2, 4 or 8) at data, read as the file
// holds them (big-endian when file_big, else little-endian), into the order
// of a machine of byte order host: reverses the bytes of each word when the
// two orders differ. Only tests pass a host other than this machine's.
void file_words_to_host(void* data, std::size_t count, int width, bool file_big,
                        std::endian host = std::endian::native);

// Size of an open file in bytes, -1 when it cannot be told. Leaves the
// position at the start.
std::int64_t file_size(std::FILE* f);

// Reads up to size bytes at byte offset off; returns the bytes read (0 when
// the seek fails or off is negative).
std::size_t read_at(std::FILE* f, std::int64_t off, void* buf, std::size_t size);

// Seeks to off; false when off is negative or the seek fails.
bool seek_to(std::FILE* f, std::int64_t off);

// trunc(x) as a working value keeping its low 16 bits (NaN gives 0, an
// infinity the nearest end of the range).
std::int16_t wrap16(double x);

// trunc(x) clipped to -32768 .. 32767 (NaN gives 0).
std::int16_t clip16(double x);

// trunc(x) clipped to the int range (NaN gives 0): for parameters and
// header values used as counts.
int clip_int(double x);

// Equal byte strings.
inline bool same(const void* a, const char* b, std::size_t n)
{
    return std::memcmp(a, b, n) == 0;
}

}  // namespace sdf_bytes
