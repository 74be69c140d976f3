// One band line (windowed FFT of the frame and the band sums) by FFT size,
// and one cochlear column when its time step changes (a record read and
// mapped) against one on the step already mapped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "analysis.h"
#include "base.h"
#include "sdf.h"

namespace {

void prepare_frame(int n)
{
    reset_parameters();
    allocate_analysis_buffers();
    sdf_state.sample_rate = 16000;
    analysis.window_width = n;
    analysis.fft_width = n;
    analysis.bin_count = n / 2 + 1;
    build_window_table(1, n);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> sample(-20000, 20000);
    for (int i = 0; i < n; ++i)
        analysis.frame_buffer[i] = sample(rng);
    spectrograph.sample_position = n;
}

void bm_band_line(benchmark::State& state)
{
    prepare_frame(static_cast<int>(state.range(0)));
    open_band_file("/dev/null");
    for (auto _ : state)
        write_band_line();
    close_band_file();
    state.SetItemsProcessed(state.iterations());
}

// A little-endian time-step file of 1000 steps of 129 values.
std::string time_step_file()
{
    constexpr int steps = 1000, values = 129;
    std::string b(984, '\0');
    auto put = [&b](std::size_t at, std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    auto bits = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    b.replace(0, 4, std::string("\x00\x64\x73\x74", 4));
    put(4, 984, 2);
    put(12, 1, 2);
    put(96, bits(0.0001f), 4);
    put(140, 10, 4);
    put(148, steps, 4);
    put(154, values, 2);
    b.resize(984 + 4 * steps * values);
    for (int s = 0; s < steps; ++s)
        for (int v = 0; v < values; ++v)
            put(984 + 4 * (s * values + v), bits(std::fabs(std::sin(0.01f * s * v))), 4);
    char path[] = "/tmp/mirano-bench-XXXXXX";
    const int fd = mkstemp(path);
    write(fd, b.data(), b.size());
    close(fd);
    return path;
}

void bm_cochlear_column(benchmark::State& state)
{
    const bool new_step = state.range(0) != 0;
    reset_parameters();
    allocate_analysis_buffers();
    const std::string path = time_step_file();
    interp.sdf_path = path;
    open_tsd();
    bpar[bp::prspec] = 0;  // levels only, no strips
    setup.t_start = 0;
    setup.first_bin = 0;
    setup.shown_bins = tsd_state.values_per_step;
    stimulus.channel_low = 0;
    stimulus.channel_high = 1;
    cochlear = cochlear_state_t{};
    int step = 0;  // the middle of each 1 ms time step in turn, or always step 0
    for (auto _ : state) {
        cochlear_column((step + 0.5) * 0.001);
        if (new_step)
            step = (step + 1) % 1000;
        benchmark::DoNotOptimize(spectrograph.grey_column);
    }
    close_tsd();
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(bm_band_line)->Arg(256)->Arg(1024)->Arg(4096);
BENCHMARK(bm_cochlear_column)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
