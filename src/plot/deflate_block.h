// One block of a deflate stream whose matches all lie at distance 1: the
// choice between stored, fixed and dynamic codes and the bits of each, made
// the way zlib makes them, so that a stream built of these blocks is the
// same, byte for byte, as zlib's with its run-length strategy.
#pragma once

#include <cstddef>
#include <cstdint>

// A symbol of a block: a literal byte (0 .. 255) or a run of 3 .. 258 bytes
// at distance 1, held as 256 + length - 3.
using deflate_symbol = std::uint16_t;
constexpr deflate_symbol run_symbol(int length)
{
    return static_cast<deflate_symbol>(256 + length - 3);
}

// Room for the bytes of one block: 16383 symbols of at most 35 bits each and
// their code tables, or a stored block of at most 65535 bytes.
constexpr std::size_t deflate_block_room = std::size_t{1} << 17;

// The bits of a deflate stream, least significant first, collected in bytes
// whose room the caller provides.
struct deflate_bits {
    unsigned char* bytes = nullptr;  // at least deflate_block_room bytes
    std::size_t size = 0;            // bytes complete
    std::uint64_t buffer = 0;        // bits not yet in bytes
    int count = 0;                   // how many

    void put(std::uint32_t value, int length)
    {
        buffer |= static_cast<std::uint64_t>(value) << count;
        count += length;
        if (count >= 32) {
            for (int i = 0; i < 4; ++i)
                bytes[size++] = static_cast<unsigned char>(buffer >> (8 * i));
            buffer >>= 32;
            count -= 32;
        }
    }
    // Pads with zero bits to a whole byte.
    void align()
    {
        for (; count > 0; count -= 8, buffer >>= 8)
            bytes[size++] = static_cast<unsigned char>(buffer);
        buffer = 0;
        count = 0;
    }
};

// Appends the block of n symbols to out. data holds the block's input bytes
// (stored_length of them) while they are still in the compressor's window,
// else nullptr, which rules out a stored block. last: the stream's final
// block, after which the bits are aligned to a byte.
void write_deflate_block(deflate_bits& out, const deflate_symbol* symbols, std::size_t n,
                         const unsigned char* data, std::size_t stored_length, bool last);
