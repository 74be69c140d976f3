// The PNG stream's Adler-32 over a megabyte, by the path the processor
// chooses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "adler32.h"

namespace {

void bm_adler32(benchmark::State& state)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)));
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<unsigned char>(x >> 24);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(adler32_sum(1, bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(bm_adler32)->Arg(1 << 20);
BENCHMARK_MAIN();
