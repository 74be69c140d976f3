// The waveform scan's sums over a second of 16-bit values at 48 kHz, by the
// path the processor chooses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "sample_sums.h"

namespace {

void bm_sample_sums(benchmark::State& state)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<std::int16_t> v(static_cast<std::size_t>(state.range(0)));
    for (auto& x : v)
        x = static_cast<std::int16_t>(any(random));
    for (auto _ : state) {
        sample_sums s;
        s.low = s.high = v[0];
        add_sample_sums(v.data(), static_cast<int>(v.size()), s);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(bm_sample_sums)->Arg(48000);
BENCHMARK_MAIN();
