// Sequential read_sample over a 10-minute 16 kHz 16-bit WAV file, against a
// plain loop that reads the same file with fread in 512-byte blocks and sums
// the samples. Both run in the same process on the same (cached) file. Then
// the same recording opened and read whole as WAV and as FLAC (written by
// the codec library), the cost a page pays for each.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "base.h"
#include "parameters.h"
#include "sdf.h"

namespace {

constexpr int rate = 16000;
constexpr int samples = rate * 600;

// Every sample of the open recording read in order, summed.
std::int64_t sum_of_samples(recording& rec)
{
    std::int64_t sum = 0;
    const int n = rec.sample_count;
    for (int i = 0; i < n; ++i)
        sum += read_sample(rec, i);
    return sum;
}

// Types the path as a data file and opens it.
bool open_recording(recording& rec, const std::string& path)
{
    rec.path = path;
    guess_file_type(*rec.run, path.c_str(), 1, rec.kind);
    return open_sdf(rec).opened;
}

void put32(std::FILE* f, std::uint32_t v)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

// Writes the file once per process and returns its path.
const std::string& long_wav()
{
    static const std::string path = [] {
        std::string p = "/tmp/mirano-bench-" + std::to_string(::getpid()) + ".wav";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite("RIFF", 1, 4, f);
        put32(f, 36 + samples * 2);
        std::fwrite("WAVEfmt ", 1, 8, f);
        put32(f, 16);
        const std::uint8_t fmt[] = {1, 0, 1, 0};
        std::fwrite(fmt, 1, 4, f);
        put32(f, rate);
        put32(f, rate * 2);
        const std::uint8_t align[] = {2, 0, 16, 0};
        std::fwrite(align, 1, 4, f);
        std::fwrite("data", 1, 4, f);
        put32(f, samples * 2);
        std::vector<std::int16_t> block(rate);
        std::uint32_t x = 12345;
        for (int s = 0; s < samples; s += rate) {
            for (auto& v : block)
                v = static_cast<std::int16_t>((x = x * 1664525u + 1013904223u) >> 16);
            std::fwrite(block.data(), 2, block.size(), f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_read_sample_sequential(benchmark::State& state)
{
    run_state run;
    recording rec{run};
    if (!open_recording(rec, long_wav())) {
        state.SkipWithError("open_sdf failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(sum_of_samples(rec));
    }
    close_sdf(rec);
    state.SetItemsProcessed(state.iterations() * samples);
}

void BM_fread_512_blocks(benchmark::State& state)
{
    const std::string& p = long_wav();
    for (auto _ : state) {
        std::FILE* f = std::fopen(p.c_str(), "rb");
        std::fseek(f, 44, SEEK_SET);
        std::int64_t sum = 0;
        std::uint8_t block[512];
        std::size_t k;
        while ((k = std::fread(block, 1, sizeof block, f)) > 0)
            for (std::size_t i = 0; i + 1 < k; i += 2)
                sum += static_cast<std::int16_t>(block[i] | block[i + 1] << 8);
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * samples);
}

// The same samples as FLAC, written once per process.
const std::string& long_flac()
{
    static const std::string path = [] {
        std::string p = "/tmp/mirano-bench-" + std::to_string(::getpid()) + ".flac";
        SF_INFO info = {};
        info.samplerate = rate;
        info.channels = 1;
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        SNDFILE* out = sf_open(p.c_str(), SFM_WRITE, &info);
        SNDFILE* in = sf_open(long_wav().c_str(), SFM_READ, &info);
        std::vector<short> block(rate);
        for (sf_count_t k; (k = sf_readf_short(in, block.data(), rate)) > 0;)
            sf_writef_short(out, block.data(), k);
        sf_close(in);
        sf_close(out);
        return p;
    }();
    return path;
}

// Opens the file, reads every sample and closes it.
void open_and_read(benchmark::State& state, const std::string& path)
{
    run_state run;
    recording rec{run};
    for (auto _ : state) {
        if (!open_recording(rec, path)) {
            state.SkipWithError("open_sdf failed");
            return;
        }
        benchmark::DoNotOptimize(sum_of_samples(rec));
        close_sdf(rec);
    }
    state.SetItemsProcessed(state.iterations() * samples);
}

void BM_open_and_read_wav(benchmark::State& state)
{
    open_and_read(state, long_wav());
}
void BM_open_and_read_flac(benchmark::State& state)
{
    open_and_read(state, long_flac());
}

BENCHMARK(BM_fread_512_blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_sample_sequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_open_and_read_wav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_open_and_read_flac)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
