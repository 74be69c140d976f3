// Byte-level output helpers of the file drivers.
#include "byte_output.h"

#include <cstdio>

#include "plot.h"

unsigned char* put_le32(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<unsigned char>(u >> (8 * i));
    return p;
}

unsigned char* put_le16(unsigned char* p, std::uint16_t v)
{
    *p++ = static_cast<unsigned char>(v);
    *p++ = static_cast<unsigned char>(v >> 8);
    return p;
}

void write_byte(page_state& pg, unsigned char b)
{
    write_bytes(pg, &b, 1);
}

void write_be16(page_state& pg, unsigned v)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    write_bytes(pg, bytes, 2);
}

void write_pcl_command(page_state& pg, const char* format, int value)
{
    char command[32];
    const int n = std::snprintf(command, sizeof command, format, value);
    if (n > 0)
        write_bytes(pg, command,
                    static_cast<std::size_t>(n < static_cast<int>(sizeof command) ? n : sizeof command - 1));
}

void transpose_band(const unsigned char* band, int count, unsigned char* lines, int stride)
{
    // Eight landscape rows at a time give one byte of each of the 8 lines:
    // an 8 by 8 bit transposition, done on one 64-bit word with row 0 in its
    // top byte.
    for (int j0 = 0; j0 < count; j0 += 8) {
        const int rows = count - j0 < 8 ? count - j0 : 8;
        std::uint64_t x = 0;
        for (int k = 0; k < 8; ++k)
            x = x << 8 | (k < rows ? band[j0 + k] : 0u);
        if (x == 0)
            continue;
        std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
        x ^= t ^ (t << 7);
        t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
        x ^= t ^ (t << 14);
        t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
        x ^= t ^ (t << 28);
        for (int c = 0; c < 8; ++c)
            lines[c * stride + j0 / 8] = static_cast<unsigned char>(x >> (56 - 8 * c));
    }
}
