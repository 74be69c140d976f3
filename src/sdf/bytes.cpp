// Byte-level helpers shared by the format readers.
#include "bytes.h"

#include <climits>
#include <cmath>
#include <sys/types.h>

#include "sdf.h"

namespace sdf_bytes {

std::int64_t file_size(std::FILE* f)
{
    if (!f || fseeko(f, 0, SEEK_END) != 0)
        return -1;
    off_t end = ftello(f);
    // The rewind comes before end is checked, so a failed ftello still leaves the position at the
    // start.
    if (fseeko(f, 0, SEEK_SET) != 0)
        return -1;
    return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

bool seek_to(std::FILE* f, std::int64_t off)
{
    return off >= 0 && fseeko(f, static_cast<off_t>(off), SEEK_SET) == 0;
}

std::size_t read_at(std::FILE* f, std::int64_t off, void* buf, std::size_t size)
{
    if (!seek_to(f, off))
        return 0;
    // Near the end of the file this returns fewer bytes than size.
    return std::fread(buf, 1, size, f);
}

std::int16_t wrap16(double x)
{
    if (std::isnan(x))
        return 0;
    // Infinities must go before fmod, which would turn them into NaN, and NaN has no defined
    // conversion to an integer.
    if (std::isinf(x))
        return x > 0 ? INT16_MAX : INT16_MIN;
    // fmod is exact, so this keeps the low 16 bits of trunc(x) for any size.
    double low = std::fmod(std::trunc(x), 65536.0);
    // low lies within -65535 .. 65535, so the cast fits; 40000 then wraps to -25536 and -40000 to
    // 25536.
    auto v = static_cast<std::int32_t>(low);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
}

std::int16_t clip16(double x)
{
    if (std::isnan(x))
        return 0;
    // Both bounds are tested before the cast, which is undefined for values out of range.
    if (x >= 32767.0)
        return INT16_MAX;
    if (x <= -32768.0)
        return INT16_MIN;
    return static_cast<std::int16_t>(x);
}

int clip_int(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // The cast drops the fraction towards zero: -1.9 gives -1.
    return static_cast<int>(x);
}

void file_words_to_host(void* data, std::size_t count, int width, bool file_big, std::endian host)
{
    // Equal flags mean equal orders: a big-endian file on a little-endian host compares true with
    // false and goes on to the swap.
    if (file_big == (host == std::endian::big))
        return;
    switch (width) {
    case 2: swap_words16(data, count); break;
    case 4: reverse_words32(data, count); break;
    case 8: reverse_words64(data, count); break;
    default: break;
    }
}

}  // namespace sdf_bytes

// Byte-order helpers of the public surface.
void swap_words16(void* data, std::size_t count)
{
    // Working on single bytes puts no alignment demand on data.
    auto* p = static_cast<std::uint8_t*>(data);
    for (std::size_t i = 0; i < count; ++i, p += 2)
        std::swap(p[0], p[1]);
}

void reverse_words32(void* data, std::size_t count)
{
    auto* p = static_cast<std::uint8_t*>(data);
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

void reverse_words64(void* data, std::size_t count)
{
    auto* p = static_cast<std::uint8_t*>(data);
    // Four swaps reverse eight bytes; going on to j = 7 would undo them.
    for (std::size_t i = 0; i < count; ++i, p += 8)
        for (int j = 0; j < 4; ++j)
            std::swap(p[j], p[7 - j]);
}
