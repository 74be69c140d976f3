// Adler-32 in blocks: over a block of k bytes from (a, b),
//   b += k a + sum of (k - i) x_i,  a += sum of x_i,
// with the byte sums and weighted sums taken in vector lanes, and the
// remainders taken before any lane or total can overflow.
#include "adler32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t base = 65521;
constexpr std::size_t nmax = 5552;  // bytes after which the scalar sums are reduced

struct sums {
    std::uint64_t a, b;
};

void add_scalar(sums& s, const unsigned char* p, std::size_t n)
{
    while (n > 0) {
        const std::size_t run = std::min(n, nmax);
        for (std::size_t i = 0; i < run; ++i)
            s.a += p[i], s.b += s.a;
        p += run, n -= run;
        s.a %= base, s.b %= base;
    }
}

#if defined(__SSE2__)
std::uint64_t lane_total(__m128i v)
{
    alignas(16) std::uint32_t x[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(x), v);
    return std::uint64_t{x[0]} + x[1] + x[2] + x[3];
}

// Blocks of 16 bytes; returns the bytes taken.
std::size_t add_sse2(sums& s, const unsigned char* p, std::size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    std::size_t done = 0;
    while (n - done >= 16) {
        const std::size_t blocks = std::min((n - done) / 16, nmax / 16);
        __m128i bytes_sum = zero, earlier = zero, weighted = zero;
        for (std::size_t k = 0; k < blocks; ++k, done += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + done));
            earlier = _mm_add_epi32(earlier, bytes_sum);
            bytes_sum = _mm_add_epi32(bytes_sum, _mm_sad_epu8(x, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), weights_low));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), weights_high));
        }
        s.b = (s.b + 16 * s.a * blocks + 16 * lane_total(earlier) + lane_total(weighted)) % base;
        s.a = (s.a + lane_total(bytes_sum)) % base;
    }
    return done;
}

__attribute__((target("avx2"))) std::uint64_t lane_total(__m256i v)
{
    alignas(32) std::uint32_t x[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(x), v);
    std::uint64_t t = 0;
    for (std::uint32_t e : x)
        t += e;
    return t;
}

// Blocks of 32 bytes; returns the bytes taken.
__attribute__((target("avx2"))) std::size_t add_avx2(sums& s, const unsigned char* p, std::size_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                                             16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    std::size_t done = 0;
    while (n - done >= 32) {
        const std::size_t blocks = std::min((n - done) / 32, nmax / 32);
        __m256i bytes_sum = zero, earlier = zero, weighted = zero;
        for (std::size_t k = 0; k < blocks; ++k, done += 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + done));
            earlier = _mm256_add_epi32(earlier, bytes_sum);
            bytes_sum = _mm256_add_epi32(bytes_sum, _mm256_sad_epu8(x, zero));
            // Pairs of bytes times their weights fit 16 bits: 2 x 255 x 32.
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(x, weights), ones));
        }
        s.b = (s.b + 32 * s.a * blocks + 32 * lane_total(earlier) + lane_total(weighted)) % base;
        s.a = (s.a + lane_total(bytes_sum)) % base;
    }
    return done;
}

#endif

std::uint32_t value(const sums& s)
{
    return static_cast<std::uint32_t>(s.b << 16 | s.a);
}

}  // namespace

std::uint32_t adler32_sum([[maybe_unused]] const cpu_features& cpu, std::uint32_t adler,
                          const unsigned char* p, std::size_t n)
{
    sums s{adler & 0xffff, adler >> 16};
    std::size_t done = 0;
#if defined(__SSE2__)
    if (cpu.avx2)
        done = add_avx2(s, p, n);
    else if (cpu.sse2)
        done = add_sse2(s, p, n);
#endif
    add_scalar(s, p + done, n - done);
    return value(s);
}

std::uint32_t adler32_sum(std::uint32_t adler, const unsigned char* p, std::size_t n)
{
    return adler32_sum(cpu_supported(), adler, p, n);
}
