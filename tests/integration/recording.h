// Synthetic recordings for the end-to-end tests: 16-bit mono WAV files of
// known content.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Writes samples as a 16-bit mono PCM WAV file.
inline void write_wav(const std::string& path, const std::vector<std::int16_t>& samples, int rate)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&out](std::uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::int16_t s : samples)
        u16(static_cast<std::uint16_t>(s));
}

// seconds of signal whose instantaneous frequency at time t is f(t).
inline std::vector<std::int16_t>
sweep_signal(double seconds, int rate, const std::function<double(double)>& f, double amplitude = 16000.0)
{
    std::vector<std::int16_t> samples;
    double phase = 0.0;
    const int n = static_cast<int>(seconds * rate);
    for (int i = 0; i < n; ++i) {
        samples.push_back(static_cast<std::int16_t>(amplitude * std::sin(phase)));
        phase += 2.0 * M_PI * f(static_cast<double>(i) / rate) / rate;
    }
    return samples;
}
