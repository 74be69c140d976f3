// The scale that brings floating-point (and wide integer) recordings to the
// 16-bit working range.
#include <cmath>
#include <cstring>

#include "bytes.h"
#include "sdf.h"

using namespace sdf_bytes;

namespace {

// Value i of a chunk as a double, in file order first reversed when swap.
double chunk_value(const std::uint8_t* p, int type, int swap)
{
    switch (type) {
    case sample_float32: {
        // The bytes are assembled into an integer in file order first, and memcpy then moves the
        // bit pattern unchanged; a plain cast would convert the number instead.
        auto u = static_cast<std::uint32_t>(swap ? get_be(p, 4, 0, 4) : get_le(p, 4, 0, 4));
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    case sample_float64: {
        std::uint64_t u = swap ? get_be(p, 8, 0, 8) : get_le(p, 8, 0, 8);
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    case sample_int32:
        // Going through uint32 to int32 restores the sign: FF FF FF FF gives -1.
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(swap ? get_be(p, 4, 0, 4) : get_le(p, 4, 0, 4)));
    case sample_uint16: return static_cast<double>(swap ? get_be(p, 2, 0, 2) : get_le(p, 2, 0, 2));
    default: return 0.0;
    }
}

int type_bytes(int type)
{
    switch (type) {
    case sample_float32:
    case sample_int32: return 4;
    case sample_float64: return 8;
    case sample_uint16: return 2;
    // Size 0 marks a type that needs no scaling; peak_scale then returns 1.0 before it reads or
    // divides by the size.
    default: return 0;
    }
}

}  // namespace

double peak_scale(std::FILE* descriptor, int sample_type, std::int64_t offset, std::int64_t count, int swap)
{
    const int size = type_bytes(sample_type);
    if (!descriptor || size == 0 || !seek_to(descriptor, offset))
        return 1.0;
    const bool integer = sample_type == sample_int32 || sample_type == sample_uint16;
    double peak = 0.0;
    bool fits = true;  // integers that all fit in 16 bits are kept as they are
    std::int64_t seen = 0;
    std::uint8_t chunk[block_bytes];
    while (seen < count) {
        // 512 is a multiple of 2, 4 and 8, so no value straddles two chunks.
        const std::size_t k = std::fread(chunk, 1, sizeof chunk, descriptor);
        const std::size_t values = k / static_cast<std::size_t>(size);
        for (std::size_t i = 0; i < values && seen < count; ++i, ++seen) {
            const double v = chunk_value(chunk + i * size, sample_type, swap);
            // An infinite peak would make the scale 0, so infinities and NaN are passed over,
            // though they still count towards count.
            if (!std::isfinite(v))
                continue;
            // The range is tested on the signed value: -32768 fits, yet its magnitude of 32768
            // would not.
            if (v > 32767.0 || v < -32768.0)
                fits = false;
            peak = std::fmax(peak, std::fabs(v));
        }
        if (k < sizeof chunk)
            break;
    }
    if (integer && fits)
        return 1.0;
    // A peak of 0.5 gives 65534, which brings 0.5 to 32767. With only zeros, or no finite value,
    // the peak stays 0 and 1.0 avoids the division.
    return peak > 0.0 ? 32767.0 / peak : 1.0;
}
