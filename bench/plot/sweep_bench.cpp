// Throughput of the plot core with the EPS device: a spectrogram page of
// image strips swept column by column, and stroke-font text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "plot.h"

namespace {

// A run and its page whose output is the null device.
struct null_page {
    run_state run;
    page_state pg{run};
    null_page()
    {
        run.settings.output_file = std::fopen("/dev/null", "wb");
        run.settings.device_kind = device_postscript;
        pg.device_init = device_init_of(device_postscript);
        plot_open(pg);
    }
    ~null_page() { close_output(pg); }
    null_page(const null_page&) = delete;
    null_page& operator=(const null_page&) = delete;
};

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
    null_page page;
    page_state& pg = page.pg;
    plot_set_image_positions(pg, positions.data());
    for (auto _ : state) {
        plot_open(pg);
        plot_advance(pg, 375);
        for (int column = 0; column < 2550; column += 2) {
            plot_image(pg, levels.data(), n, 300, 1200, 2);
            plot_advance(pg, 2);
        }
        plot_end_page(pg);
    }
    state.SetItemsProcessed(state.iterations() * 1275);
}
BENCHMARK(BM_SpectrogramPage)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// Four lines of lettering, within the overlay limit, drawn and swept.
void BM_TextLine(benchmark::State& state)
{
    null_page page;
    page_state& pg = page.pg;
    for (auto _ : state) {
        plot_open(pg);
        for (int i = 0; i < 4; ++i)
            plot_text(pg, 0.5, 0.3 * i + 0.5, "Frequency (kHz) 0123456789 time in seconds");
        plot_end_page(pg);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_TextLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
