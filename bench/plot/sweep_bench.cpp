// Throughput of the plot core with the EPS device: a spectrogram page of
// image strips swept column by column, and stroke-font text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine.h"
#include "plot.h"

namespace {

void open_postscript_to_null()
{
    if (run_settings.output_file == nullptr)
        run_settings.output_file = std::fopen("/dev/null", "wb");
    run_settings.message_stream = stderr;
    run_settings.device_kind = device_postscript;
    plot_open();
}

// One page of 8.5 inches of 4-inch image strips of n + 1 levels, one strip
// every 2 columns, as an FFT spectrograph registers them.
void BM_SpectrogramPage(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<unsigned char> levels(n + 1);
    std::vector<float> positions(n + 1);
    for (int i = 0; i <= n; ++i) {
        levels[i] = static_cast<unsigned char>(i * 7);
        positions[i] = static_cast<float>(i) / n;
    }
    open_postscript_to_null();
    plot_set_image_positions(positions.data());
    for (auto _ : state) {
        plot_open();
        plot_advance(375);
        for (int column = 0; column < 2550; column += 2) {
            plot_image(levels.data(), n, 300, 1200, 2);
            plot_advance(2);
        }
        plot_end_page();
    }
    state.SetItemsProcessed(state.iterations() * 1275);
}
BENCHMARK(BM_SpectrogramPage)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// Four lines of lettering, within the overlay limit, drawn and swept.
void BM_TextLine(benchmark::State& state)
{
    open_postscript_to_null();
    for (auto _ : state) {
        plot_open();
        for (int i = 0; i < 4; ++i)
            plot_text(0.5, 0.3 * i + 0.5, "Frequency (kHz) 0123456789 time in seconds");
        plot_end_page();
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_TextLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
