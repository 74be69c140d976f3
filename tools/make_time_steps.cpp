// make-time-steps: writes a time-step data file from a simple cochlear model
// run on a stimulus WAV file: a bank of second-order band-pass resonators,
// one channel per place, each reduced to its mean output power over every
// time step.
//
//   make-time-steps [--channels=M] [--step=SAMPLES] [--q=Q] [--map=A,B,C]
//                   [--stimulus=NAME] [--big-endian] STIMULUS.wav OUT.tsd
//
// Each record holds M + 1 values: value 0 is the stimulus sample at the start
// of the step, values 1 .. M the channels, from the base (high frequencies)
// to the apex. Record value r sits at place (M - r - 0.5) * 10000 / (M + 1)
// on the place axis of the frequency-to-place map
// place = log10(f / (1000 A) + C) / (B / 100), which is where a cochlear
// page draws it. Samples are taken with full scale 1.0; channels whose
// centre frequency is not below 0.45 of the sample rate stay 0.
//
// The header names NAME (default: STIMULUS as given) as the stimulus and
// carries the map constants A, B, C (default 0.1654, 0.021, 0.88).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct options {
    int channels = 64;
    int step = 32;  // stimulus samples per time step
    double q = 8.0;
    float map[3] = {0.1654f, 0.021f, 0.88f};
    bool big_endian = false;
    std::string stimulus_name;
    std::string wav_path;
    std::string out_path;
};

struct recording {
    int rate = 0;
    std::vector<double> samples;  // first channel, full scale 1.0
};

std::uint32_t le32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// A 16-bit PCM WAV file, walked chunk by chunk.
bool read_wav(const std::string& path, recording& rec)
{
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* b = reinterpret_cast<const unsigned char*>(data.data());
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0)
        return false;
    int channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::size_t size = le32(b + at + 4);
        const std::size_t body = at + 8;
        const std::size_t end = size > data.size() - body ? data.size() : body + size;
        if (data.compare(at, 4, "fmt ") == 0 && size >= 16) {
            channels = le16(b + body + 2);
            rec.rate = static_cast<int>(le32(b + body + 4));
            bits = le16(b + body + 14);
        } else if (data.compare(at, 4, "data") == 0) {
            if (bits != 16 || channels < 1 || rec.rate <= 0)
                return false;
            const std::size_t frame = 2 * static_cast<std::size_t>(channels);
            for (std::size_t p = body; p + frame <= end; p += frame)
                rec.samples.push_back(static_cast<std::int16_t>(le16(b + p)) / 32768.0);
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

// A band-pass biquad with a peak gain of 1 at its centre frequency.
struct resonator {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    bool active = false;

    resonator(double centre, double q, double rate)
    {
        if (!(centre > 0.0) || centre >= 0.45 * rate)
            return;
        const double w0 = 2.0 * M_PI * centre / rate;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos(w0) / a0;
        a2 = (1.0 - alpha) / a0;
        active = true;
    }
    double run(double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x;
        y2 = y1, y1 = y;
        return y;
    }
};

double place_frequency(double place, const float map[3])
{
    return 1000.0 * map[0] * (std::pow(10.0, place * map[1] / 100.0) - map[2]);
}

// The header and record bytes in either byte order.
struct writer {
    bool big;
    std::string bytes;
    void put(std::size_t at, std::uint64_t v, int size)
    {
        if (bytes.size() < at + size)
            bytes.resize(at + size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[at + (big ? size - 1 - i : i)] = static_cast<char>(v >> (8 * i));
    }
    void put_float(std::size_t at, float f)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        put(at, u, 4);
    }
};

bool parse(int argc, char** argv, options& o)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&a](const char* name) -> const char* {
            const std::size_t n = std::strlen(name);
            return a.compare(0, n, name) == 0 ? a.c_str() + n : nullptr;
        };
        if (const char* v = value("--channels="))
            o.channels = std::atoi(v);
        else if (const char* v = value("--step="))
            o.step = std::atoi(v);
        else if (const char* v = value("--q="))
            o.q = std::atof(v);
        else if (const char* v = value("--map="))
            std::sscanf(v, "%f,%f,%f", &o.map[0], &o.map[1], &o.map[2]);
        else if (const char* v = value("--stimulus="))
            o.stimulus_name = v;
        else if (a == "--big-endian")
            o.big_endian = true;
        else if (a.compare(0, 2, "--") == 0)
            return false;
        else
            files.push_back(a);
    }
    if (files.size() != 2 || o.channels < 1 || o.channels > 32766 || o.step < 1 || !(o.q > 0))
        return false;
    o.wav_path = files[0];
    o.out_path = files[1];
    if (o.stimulus_name.empty())
        o.stimulus_name = o.wav_path;
    return o.stimulus_name.size() < 80;
}

}  // namespace

int main(int argc, char** argv)
{
    options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: make-time-steps [--channels=M] [--step=SAMPLES] [--q=Q] [--map=A,B,C]\n"
                     "                       [--stimulus=NAME] [--big-endian] STIMULUS.wav OUT.tsd\n");
        return 2;
    }
    recording rec;
    if (!read_wav(o.wav_path, rec)) {
        std::fprintf(stderr, "make-time-steps: %s is not a 16-bit PCM WAV file\n", o.wav_path.c_str());
        return 2;
    }
    const int m = o.channels, n = m + 1;
    std::vector<resonator> bank;
    for (int r = 1; r <= m; ++r) {
        const double place = (m - r - 0.5) * 10000.0 / (m + 1);
        bank.emplace_back(place_frequency(place, o.map), o.q, rec.rate);
    }
    const int steps = static_cast<int>(rec.samples.size() / static_cast<std::size_t>(o.step));

    writer w{o.big_endian, std::string(984, '\0')};
    w.put(0, 0x74736400, 4);
    w.put(4, 984, 2);  // records follow the header
    w.put(12, 1, 2);   // format code
    w.bytes.replace(16, o.stimulus_name.size(), o.stimulus_name);
    w.put_float(96, 1.0f / static_cast<float>(rec.rate));
    for (int i = 0; i < 3; ++i)
        w.put_float(108 + 4 * i, o.map[i]);
    w.put(140, static_cast<std::uint32_t>(o.step), 4);
    w.put(148, static_cast<std::uint32_t>(steps), 4);
    w.put(154, static_cast<std::uint16_t>(n), 2);

    std::vector<double> energy(m);
    for (int s = 0; s < steps; ++s) {
        const std::size_t first = static_cast<std::size_t>(s) * o.step;
        std::fill(energy.begin(), energy.end(), 0.0);
        for (int i = 0; i < o.step; ++i) {
            const double x = rec.samples[first + i];
            for (int c = 0; c < m; ++c)
                if (bank[c].active) {
                    const double y = bank[c].run(x);
                    energy[c] += y * y;
                }
        }
        const std::size_t at = w.bytes.size();
        w.put_float(at, static_cast<float>(rec.samples[first]));
        for (int c = 0; c < m; ++c)
            w.put_float(at + 4 * (c + 1), static_cast<float>(energy[c] / o.step));
    }
    std::ofstream out(o.out_path, std::ios::binary);
    out.write(w.bytes.data(), static_cast<std::streamsize>(w.bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make-time-steps: can't write %s\n", o.out_path.c_str());
        return 1;
    }
    return 0;
}
