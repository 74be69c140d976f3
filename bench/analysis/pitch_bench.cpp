// Pitch tracking of 30-second and 10-minute speech recordings at 16 kHz with
// the standard settings: the four speech fixtures, three times over, cut to
// 30 s by sox, and those 30 s twenty times over.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pitch.h"

namespace {

std::vector<float> thirty_seconds()
{
    const std::string dir = MIRANO_SOURCE_DIR "/tests/fixtures/pitch/";
    std::string parts;
    for (const char* name : {"en_male", "en_female", "de_male", "en_low"})
        parts += " '" + dir + name + ".wav'";
    const std::string raw = "/tmp/mirano_pitch_bench.f32";
    const std::string command =
        "sox" + parts + parts + parts + " -t raw -e floating-point -b 32 -c 1 '" + raw + "' trim 0 30";
    std::vector<float> x;
    if (std::system(command.c_str()) != 0)
        return x;
    std::ifstream in(raw, std::ios::binary);
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        x.push_back(v);
    std::remove(raw.c_str());
    return x;
}

// The recording of state.range(0) seconds: the 30 seconds, repeated.
void bm_pitch(benchmark::State& state)
{
    const std::vector<float> once = thirty_seconds();
    if (once.size() != 30u * 16000) {
        state.SkipWithError("sox could not make the recording");
        return;
    }
    std::vector<float> x;
    while (x.size() < static_cast<size_t>(state.range(0)) * 16000)
        x.insert(x.end(), once.begin(), once.end());
    x.resize(static_cast<size_t>(state.range(0)) * 16000);
    pitch_settings settings;
    settings.threads = static_cast<int>(state.range(1));
    pitch_track t;
    for (auto _ : state) {
        outcome o = track_pitch(x.data(), static_cast<long>(x.size()), 16000, settings, t);
        benchmark::DoNotOptimize(o);
        benchmark::DoNotOptimize(t.frames.data());
    }
    state.counters["frames"] = static_cast<double>(t.frames.size());
}
// Seconds of speech, threads (0: the machine's); wall time, as the threads
// share the work.
BENCHMARK(bm_pitch)
    ->ArgsProduct({{30, 600}, {1, 0}})
    ->ArgNames({"seconds", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
