// The Adler-32 check value of a zlib stream, in vector lanes where the
// processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu_features.h"

// The check value after n more bytes; 1 before any.
std::uint32_t adler32_sum(std::uint32_t adler, const unsigned char* p, std::size_t n);

// The same by the paths that cpu allows (a set from cpu_features.h).
std::uint32_t adler32_sum(const cpu_features& cpu, std::uint32_t adler, const unsigned char* p,
                          std::size_t n);
