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
#include "panels.h"
#include "base.h"
#include "plot.h"
#include "sdf.h"

namespace {

// The states of one engine's analysis.
struct analysis_states {
    run_state run;
    recording rec{run};
    page_state pg{run};
    spectral_state sp{run, rec};
    panel_state ps{sp, pg};
};

void prepare_frame(spectral_state& sp, int n)
{
    allocate_analysis_buffers(sp);
    sp.rec->sample_rate = 16000;
    sp.kernel.window_width = n;
    sp.kernel.fft_width = n;
    sp.kernel.bin_count = n / 2 + 1;
    build_window_table(sp, 1, n);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> sample(-20000, 20000);
    for (int i = 0; i < n; ++i)
        sp.kernel.frame_buffer[i] = sample(rng);
    sp.spectrograph.sample_position = n;
}

void bm_band_line(benchmark::State& state)
{
    analysis_states s;
    prepare_frame(s.sp, static_cast<int>(state.range(0)));
    open_band_file(s.ps, "/dev/null");
    for (auto _ : state)
        write_band_line(s.ps);
    close_band_file(s.ps);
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
    analysis_states s;
    spectral_state& sp = s.sp;
    allocate_analysis_buffers(sp);
    const std::string path = time_step_file();
    s.rec.path = path;
    open_tsd(s.rec);
    s.run.params.bpar[bp::prspec] = 0;  // levels only, no strips
    sp.setup.t_start = 0;
    sp.setup.first_bin = 0;
    sp.setup.shown_bins = s.rec.tsd.values_per_step;
    sp.stimulus.channel_low = 0;
    sp.stimulus.channel_high = 1;
    int step = 0;  // the middle of each 1 ms time step in turn, or always step 0
    for (auto _ : state) {
        cochlear_column(s.ps, (step + 0.5) * 0.001);
        if (new_step)
            step = (step + 1) % 1000;
        benchmark::DoNotOptimize(sp.spectrograph.grey_column);
    }
    close_tsd(s.rec);
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(bm_band_line)->Arg(256)->Arg(1024)->Arg(4096);
BENCHMARK(bm_cochlear_column)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
