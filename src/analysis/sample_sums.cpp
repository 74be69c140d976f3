// The waveform scan's inner loop: minimum, maximum, sum and sum of squares
// of 16-bit working values, sixteen at a time with AVX2 where the processor
// has it, eight at a time with SSE2 (part of every x86-64 processor), and one
// at a time elsewhere.
#include "sample_sums.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

void add_scalar(const std::int16_t* v, int n, sample_sums& s)
{
    for (int i = 0; i < n; ++i) {
        const int x = v[i];
        s.low = std::min(s.low, x);
        s.high = std::max(s.high, x);
        s.sum += x;
        s.squares += static_cast<std::uint64_t>(static_cast<std::int64_t>(x) * x);
    }
}

#if defined(__SSE2__)
// Eight values a step. The pairwise products of _mm_madd_epi16 hold two
// squares, at most 2^31 together: exact as unsigned 32-bit lanes, widened
// before they add up. The pairwise sums (|x| <= 2^16) add up in 32-bit lanes
// for at most 2^14 steps before they move to 64 bits.
int add_sse2(const std::int16_t* v, int n, sample_sums& s)
{
    constexpr int steps_per_flush = 1 << 14;
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    __m128i low = _mm_set1_epi16(static_cast<std::int16_t>(std::clamp(s.low, -32768, 32767)));
    __m128i high = _mm_set1_epi16(static_cast<std::int16_t>(std::clamp(s.high, -32768, 32767)));
    __m128i squares = zero;
    const int steps = n / 8;
    int step = 0;
    while (step < steps) {
        const int end = std::min(steps, step + steps_per_flush);
        __m128i sum = zero;
        for (; step < end; ++step) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 8 * step));
            low = _mm_min_epi16(low, x);
            high = _mm_max_epi16(high, x);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(x, ones));
            const __m128i sq = _mm_madd_epi16(x, x);
            squares = _mm_add_epi64(squares, _mm_unpacklo_epi32(sq, zero));
            squares = _mm_add_epi64(squares, _mm_unpackhi_epi32(sq, zero));
        }
        alignas(16) std::int32_t part[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(part), sum);
        s.sum += static_cast<std::int64_t>(part[0]) + part[1] + part[2] + part[3];
    }
    alignas(16) std::int16_t lows[8], highs[8];
    alignas(16) std::uint64_t sq[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), high);
    _mm_store_si128(reinterpret_cast<__m128i*>(sq), squares);
    // The lanes started from the clamped extremes; s keeps its own when they
    // lie outside the 16-bit range.
    for (int i = 0; i < 8; ++i) {
        s.low = std::min<int>(s.low, lows[i]);
        s.high = std::max<int>(s.high, highs[i]);
    }
    s.squares += sq[0] + sq[1];
    return steps * 8;
}

// Sixteen values a step, the same arithmetic in 256-bit registers, for the
// processors that have AVX2 (checked at run time).
__attribute__((target("avx2"))) int add_avx2(const std::int16_t* v, int n, sample_sums& s)
{
    constexpr int steps_per_flush = 1 << 13;
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    __m256i low = _mm256_set1_epi16(static_cast<std::int16_t>(std::clamp(s.low, -32768, 32767)));
    __m256i high = _mm256_set1_epi16(static_cast<std::int16_t>(std::clamp(s.high, -32768, 32767)));
    __m256i squares = zero;
    const int steps = n / 16;
    int step = 0;
    while (step < steps) {
        const int end = std::min(steps, step + steps_per_flush);
        __m256i sum = zero;
        for (; step < end; ++step) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 16 * step));
            low = _mm256_min_epi16(low, x);
            high = _mm256_max_epi16(high, x);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(x, ones));
            const __m256i sq = _mm256_madd_epi16(x, x);
            squares = _mm256_add_epi64(squares, _mm256_unpacklo_epi32(sq, zero));
            squares = _mm256_add_epi64(squares, _mm256_unpackhi_epi32(sq, zero));
        }
        alignas(32) std::int32_t part[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(part), sum);
        for (std::int32_t p : part)
            s.sum += p;
    }
    alignas(32) std::int16_t lows[16], highs[16];
    alignas(32) std::uint64_t sq[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
    _mm256_store_si256(reinterpret_cast<__m256i*>(sq), squares);
    for (int i = 0; i < 16; ++i) {
        s.low = std::min<int>(s.low, lows[i]);
        s.high = std::max<int>(s.high, highs[i]);
    }
    s.squares += sq[0] + sq[1] + sq[2] + sq[3];
    return steps * 16;
}
#endif

}  // namespace

void add_sample_sums([[maybe_unused]] const cpu_features& cpu, const std::int16_t* v, int n, sample_sums& s)
{
    if (n <= 0)
        return;
    int done = 0;
#if defined(__SSE2__)
    if (cpu.avx2)
        done = add_avx2(v, n, s);
    else if (cpu.sse2)
        done = add_sse2(v, n, s);
#endif
    add_scalar(v + done, n - done, s);
}

void add_sample_sums(const std::int16_t* v, int n, sample_sums& s)
{
    add_sample_sums(cpu_supported(), v, n, s);
}

double add_squares_in_order(double total, std::uint64_t squares, const std::int16_t* v, int n)
{
    constexpr double exact_limit = 9007199254740992.0;  // 2^53
    if (total >= 0.0 && total < exact_limit && static_cast<double>(squares) <= exact_limit - total &&
        squares <= (std::uint64_t{1} << 53))
        return total + static_cast<double>(squares);
    for (int i = 0; i < n; ++i)
        total += static_cast<double>(v[i]) * v[i];
    return total;
}
