// The screen device painting one spectrogram panel of image strips on the
// page image: the strips a 30-second recording gives on a 3150 by 912 page,
// handed to the device as the sweep hands them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "plot.h"

namespace {

// Levels for each strip: random, so that neighbouring cells seldom agree, or
// smooth bands with stretches of white and of black, as speech gives.
std::vector<unsigned char> panel_levels(int strips, int n, bool smooth)
{
    std::vector<unsigned char> levels(static_cast<std::size_t>(strips) * (n + 1));
    unsigned state = 1;
    for (int s = 0; s < strips; ++s) {
        for (int i = 0; i <= n; ++i) {
            state = state * 1103515245u + 12345u;
            const double band = std::sin(0.15 * i + 0.02 * s);
            const double level = smooth ? 400.0 * band * band - 100.0 : state >> 24;
            levels[static_cast<std::size_t>(s) * (n + 1) + i] =
                static_cast<unsigned char>(std::clamp(level, 0.0, 255.0));
        }
    }
    return levels;
}

// A panel of strips of the given width 513 dots high with 129 levels at even
// positions, side by side across 2550 columns; levels random (0) or smooth (1).
void BM_ScreenPanel(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    constexpr int n = 128, height = 513, left = 375, bottom = 114, columns = 2550;
    const int strips = columns / width;
    const std::vector<unsigned char> levels = panel_levels(strips, n, state.range(1) != 0);
    std::vector<float> positions(n + 1);
    for (int i = 0; i <= n; ++i)
        positions[i] = static_cast<float>(i) / n;
    run_state run;
    page_state pg{run};
    pg.plot_width = 3150;
    pg.plot_height = 912;
    run.settings.device_kind = device_screen;
    pg.device_init = device_init_of(device_screen);
    plot_open(pg);
    for (auto _ : state) {
        for (int s = 0; s < strips; ++s)
            pg.device.ops->dev_image(pg, left + s * width, bottom, width, height, n, &levels[s * (n + 1)],
                                     positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * strips);
}
BENCHMARK(BM_ScreenPanel)
    ->ArgsProduct({{5, 1}, {0, 1}})
    ->ArgNames({"width", "smooth"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
