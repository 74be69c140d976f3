// The Adler-32 check value of a zlib stream, in vector lanes where the
// processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

// The check value after n more bytes; 1 before any.
std::uint32_t adler32_sum(std::uint32_t adler, const unsigned char* p, std::size_t n);

// The same by one way of computing it, for tests; false when the processor
// lacks it.
enum class adler32_path { scalar, sse2, avx2 };
bool adler32_sum_by(adler32_path path, std::uint32_t& adler, const unsigned char* p, std::size_t n);
