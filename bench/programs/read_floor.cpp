// The floor for any program that looks at every sample: reads a file once,
// front to back in large read() calls into one buffer that stays in the
// cache, and keeps a running sum of its 16-bit little-endian words (AVX2 where
// the processor has it, SSE2 otherwise). Prints the sum so that nothing is
// skipped.
//
// Usage: read_floor FILE
#include <immintrin.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t block_bytes = 256 * 1024;  // fits the second-level cache

std::int64_t scalar_sum(const unsigned char* p, std::size_t words)
{
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i)
        sum += static_cast<std::int16_t>(p[2 * i] | p[2 * i + 1] << 8);
    return sum;
}

// Pairs of words are added into 32-bit lanes (madd by one); a lane takes at
// most 2 * 32768 a step, so 16384 steps of one vector stay inside 31 bits
// before the lanes are widened into the 64-bit total.
__attribute__((target("avx2"))) std::int64_t avx2_sum(const unsigned char* p, std::size_t words)
{
    const __m256i ones = _mm256_set1_epi16(1);
    std::int64_t sum = 0;
    std::size_t i = 0;
    while (i + 16 <= words) {
        __m256i lanes = _mm256_setzero_si256();
        for (std::size_t steps = 0; steps < 16384 && i + 16 <= words; ++steps, i += 16) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * i));
            lanes = _mm256_add_epi32(lanes, _mm256_madd_epi16(v, ones));
        }
        const __m256i low = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(lanes));
        const __m256i high = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(lanes, 1));
        alignas(32) std::int64_t wide[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(wide), _mm256_add_epi64(low, high));
        sum += wide[0] + wide[1] + wide[2] + wide[3];
    }
    return sum + scalar_sum(p + 2 * i, words - i);
}

std::int64_t sse2_sum(const unsigned char* p, std::size_t words)
{
    const __m128i ones = _mm_set1_epi16(1);
    std::int64_t sum = 0;
    std::size_t i = 0;
    while (i + 8 <= words) {
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t steps = 0; steps < 16384 && i + 8 <= words; ++steps, i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
            lanes = _mm_add_epi32(lanes, _mm_madd_epi16(v, ones));
        }
        alignas(16) std::int32_t narrow[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(narrow), lanes);
        sum += std::int64_t{narrow[0]} + narrow[1] + narrow[2] + narrow[3];
    }
    return sum + scalar_sum(p + 2 * i, words - i);
}

alignas(64) unsigned char block[block_bytes];

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_floor FILE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 2;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const bool avx2 = __builtin_cpu_supports("avx2");
    std::int64_t sum = 0;
    std::size_t kept = 0;  // an odd byte left over from the last read, at block[0]
    for (;;) {
        const ssize_t got = read(fd, block + kept, block_bytes - kept);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::perror(argv[1]);
            return 2;
        }
        if (got == 0)
            break;
        const std::size_t bytes = kept + static_cast<std::size_t>(got);
        const std::size_t words = bytes / 2;
        sum += avx2 ? avx2_sum(block, words) : sse2_sum(block, words);
        kept = bytes % 2;
        if (kept != 0)
            block[0] = block[bytes - 1];
    }
    close(fd);
    std::printf("%lld\n", static_cast<long long>(sum));
    return 0;
}
