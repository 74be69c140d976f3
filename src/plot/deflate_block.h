// One block of a deflate stream whose matches all lie at distance 1: the
// choice between stored, fixed and dynamic codes and the bits of each, made
// the way zlib makes them, so that a stream built of these blocks is the
// same, byte for byte, as zlib's with its run-length strategy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A symbol of a block: a literal byte (0 .. 255) or a run of 3 .. 258 bytes
// at distance 1, held as 256 + length - 3.
using deflate_symbol = std::uint16_t;
constexpr deflate_symbol run_symbol(int length)
{
    return static_cast<deflate_symbol>(256 + length - 3);
}

// The symbols of a block before zlib ends it (memory level 8: 2^14 - 1).
constexpr std::size_t deflate_block_symbols = 16383;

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

    // Adds the low length bits of value, length 0 .. 32.
    void put(std::uint32_t value, int length)
    {
        buffer |= static_cast<std::uint64_t>(value) << count;
        count += length;
        if (count >= 32) {
            const auto word = static_cast<std::uint32_t>(buffer);
            const unsigned char b[4] = {
                static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
            std::memcpy(bytes + size, b, 4);
            size += 4;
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

// Codes the block of n symbols with fixed or dynamic codes, whichever zlib
// would choose, after the bits already in out. may_store: the block's input
// (stored_length bytes) is still in the compressor's window, so that it can
// be stored instead; false, with nothing written, when storing it is what
// zlib would do. last: the stream's final block.
bool code_deflate_block(deflate_bits& out, const deflate_symbol* symbols, std::size_t n, bool may_store,
                        std::size_t stored_length, bool last);

// Writes the block as it is, aligned to a byte after its three header bits.
void write_stored_block(deflate_bits& out, const unsigned char* data, std::size_t length, bool last);
