// The PNG page's encoding: a 3150 by 912 screen page of the speech example
// compressed by the page writer's run-length deflate, and by libpng with
// zlib for the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "plot.h"
#include "png_check.h"
#include "run_deflate.h"
#include "screen.h"

namespace {

// The engine that painted the page, once, in a run of the console program's
// arguments.
const engine& speech_engine()
{
    static const std::unique_ptr<engine> painted = [] {
        auto eng = std::make_unique<engine>();
        const std::string wav = std::string(MIRANO_SOURCE_DIR) + "/examples/speech.wav";
        const char* argv[] = {"mirano", "-q", "-Pco", "--size=3150x912", "-o", "/dev/null", wav.c_str()};
        run_engine(*eng, 7, argv);
        return eng;
    }();
    return *painted;
}

const page_image_t& speech_page()
{
    return speech_engine().pg.page_image;
}

struct up_rows {
    const page_image_t* image;
};

// The rows with the Up filter, as the page writer makes them.
void make_row(const void* context, std::size_t r, unsigned char* out)
{
    const page_image_t& image = *static_cast<const up_rows*>(context)->image;
    const unsigned char* row = image.row(static_cast<int>(r));
    const auto width = static_cast<std::size_t>(image.width);
    out[0] = 2;
    if (r == 0) {
        std::memcpy(out + 1, row, width);
        return;
    }
    const unsigned char* above = image.row(static_cast<int>(r) - 1);
    for (std::size_t c = 0; c < width; ++c)
        out[1 + c] = static_cast<unsigned char>(row[c] - above[c]);
}

bool count_bytes(void* context, const unsigned char*, std::size_t n)
{
    *static_cast<std::size_t*>(context) += n;
    return true;
}

void BM_RunDeflate(benchmark::State& state)
{
    const page_image_t& image = speech_page();
    const up_rows rows{&image};
    run_deflate_input input;
    input.rows = static_cast<std::size_t>(image.height);
    input.row_bytes = static_cast<std::size_t>(image.width) + 1;
    input.make_row = make_row;
    input.context = &rows;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        write_run_deflate(input, count_bytes, &bytes);
    }
    state.counters["compressed"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.width * image.height);
}
BENCHMARK(BM_RunDeflate)->Unit(benchmark::kMillisecond);

void BM_Libpng(benchmark::State& state)
{
    const page_image_t& image = speech_page();
    const palette_colour* palette = speech_engine().pg.palette;
    std::vector<std::array<unsigned char, 3>> colours(palette_size);
    for (int i = 0; i < palette_size; ++i)
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = libpng_encoding(image.width, image.height, image.pixels.get(), colours).size();
    state.counters["file"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.width * image.height);
}
BENCHMARK(BM_Libpng)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
