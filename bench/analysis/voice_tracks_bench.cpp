// Formant tracks and intensity contours of a 30-second 16 kHz recording: a
// voice-like source-filter signal whose vowel changes every 0.3 s, with
// quiet noise between. With VOICE_TRACKS_WAV=PATH in the environment the
// recording is also written there (16-bit mono WAV), so that another
// program can be timed on the same samples.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "voice_tracks.h"

namespace {

constexpr double rate = 16000.0;
constexpr int seconds = 30;

std::vector<std::int16_t> make_recording()
{
    const double vowels[3][3] = {{700, 1220, 2600}, {310, 2020, 2960}, {350, 900, 2400}};
    const int n = static_cast<int>(rate) * seconds;
    std::vector<std::int16_t> out(static_cast<std::size_t>(n));
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 1.0);
    double y[3][2] = {};
    double phase = 0.0, lowpass = 0.0;
    for (int i = 0; i < n; ++i) {
        const int segment = i / 4800;
        const bool voiced = segment % 4 != 3;
        const double f0 = 110.0 + 40.0 * std::sin(2 * std::numbers::pi * i / (3.0 * rate));
        phase += f0 / rate;
        double v = 0.0;
        if (phase >= 1.0) {
            phase -= 1.0;
            v = voiced ? 1.0 : 0.0;
        }
        lowpass = 0.97 * lowpass + v + 0.002 * noise(random);
        double s = lowpass;
        for (int k = 0; k < 3; ++k) {
            const double f = vowels[segment % 3][k], b = 60.0 + 40.0 * k;
            const double r = std::exp(-std::numbers::pi * b / rate);
            const double c = 2 * r * std::cos(2 * std::numbers::pi * f / rate);
            const double o = (1 - c + r * r) * s + c * y[k][0] - r * r * y[k][1];
            y[k][1] = y[k][0];
            y[k][0] = o;
            s = o;
        }
        out[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(std::clamp(s * 2000.0, -32767.0, 32767.0)));
    }
    return out;
}

void write_wav(const char* path, const std::vector<std::int16_t>& s)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return;
    const std::uint32_t data = static_cast<std::uint32_t>(s.size() * 2), r = static_cast<std::uint32_t>(rate);
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(r);
    u32(2 * r);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    std::fwrite(s.data(), 2, s.size(), f);
    std::fclose(f);
}

const std::vector<double>& recording()
{
    static const std::vector<double> x = [] {
        const std::vector<std::int16_t> s = make_recording();
        if (const char* path = std::getenv("VOICE_TRACKS_WAV"))
            write_wav(path, s);
        return samples_as_pascal(s.data(), s.size());
    }();
    return x;
}

void bm_formants(benchmark::State& state)
{
    const std::vector<double>& x = recording();
    for (auto _ : state) {
        formant_track track;
        formant_settings settings;
        settings.threads = static_cast<int>(state.range(0));
        benchmark::DoNotOptimize(analyse_formants(x, rate, settings, track));
        benchmark::DoNotOptimize(track.frames.data());
    }
}

void bm_intensity(benchmark::State& state)
{
    const std::vector<double>& x = recording();
    for (auto _ : state) {
        intensity_track track;
        intensity_settings settings;
        settings.threads = static_cast<int>(state.range(0));
        benchmark::DoNotOptimize(analyse_intensity(x, rate, settings, track));
        benchmark::DoNotOptimize(track.frames.data());
    }
}

}  // namespace

// On one thread and on the machine's (wall time, as the threads share the work).
BENCHMARK(bm_formants)->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_intensity)->ArgName("threads")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
