// fft_real against FFTW's r2c transform, single precision, one thread.
//
// fft_real works in place, so each of its iterations first copies the input
// into the work buffer; the copy is counted in its time. It runs in work
// areas kept from call to call, as a spectral state's are. FFTW runs its
// best case, an out-of-place plan made with FFTW_MEASURE, with no copy.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <random>
#include <vector>

#include "analysis.h"

namespace {

std::vector<float> random_input(int n)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(rng);
    return x;
}

void bm_fft_real(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<float> input = random_input(n);
    std::vector<float> work(n);
    fft_work areas;
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), work.begin());
        fft_real(areas, work.data(), n);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void bm_fftw_r2c(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    std::vector<float> input = random_input(n);
    std::copy(input.begin(), input.end(), in);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

}  // namespace

// Both transforms of one length run next to each other, so that a change in
// the machine's load between lengths does not skew a ratio. With
// --benchmark_repetitions the "min" aggregate is the least disturbed run.
int main(int argc, char** argv)
{
    for (int n = 64; n <= 8192; n *= 2) {
        for (auto* b : {benchmark::RegisterBenchmark("fft_real", bm_fft_real),
                        benchmark::RegisterBenchmark("fftw_r2c", bm_fftw_r2c)}) {
            b->Arg(n)->ComputeStatistics(
                "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
