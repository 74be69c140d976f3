// The Adler-32 check value by every way of computing it against zlib's,
// over lengths around the block and reduction sizes and bytes at the top.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <zlib.h>

#include "adler32.h"
#include "cpu_features.h"

namespace {

TEST(Adler32, EveryPathGivesZlibsValue)
{
    std::vector<unsigned char> bytes(70000);
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<unsigned char>(x >> 24);
    }
    std::vector<unsigned char> bright(70000, 255);
    const std::size_t lengths[] = {0,    1,    15,   16,   17,   31,    32,    33,
                                   5535, 5536, 5551, 5552, 5553, 11104, 69999, 70000};
    // The plain loop, then each vector path this processor has.
    const cpu_features paths[] = {{}, {.sse2 = true}, {.sse2 = true, .avx2 = true}};
    for (const auto* data : {&bytes, &bright}) {
        for (std::size_t n : lengths) {
            // From the start value, and continuing from a value mid-way.
            for (std::uint32_t start : {1u, 0xfff0fff0u}) {
                const auto expected = static_cast<std::uint32_t>(adler32_z(start, data->data(), n));
                EXPECT_EQ(adler32_sum(start, data->data(), n), expected) << n;
                for (const cpu_features& path : paths) {
                    if (cpu_supported_within(path) != path)
                        continue;  // not on this processor
                    EXPECT_EQ(adler32_sum(path, start, data->data(), n), expected)
                        << "sse2 " << path.sse2 << " avx2 " << path.avx2 << ", " << n << " bytes";
                }
            }
        }
    }
}

}  // namespace
