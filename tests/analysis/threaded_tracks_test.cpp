// The voice analyses split their frames over threads: the parts cover every
// frame once, and pitch, formants, intensity and the resampling give the same
// numbers, bit for bit, on any number of threads as on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "frame_parts.h"
#include "pitch.h"
#include "voice_tracks.h"

namespace {

constexpr double rate = 16000.0;

// 8 s of a gliding buzz through two resonances, with noise and a silent
// stretch, so that frames are voiced, unvoiced and silent.
std::vector<double> recording()
{
    std::vector<double> x(static_cast<std::size_t>(8 * rate));
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 0.01);
    double phase = 0.0, y1 = 0.0, y2 = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = i / rate;
        phase += (120.0 + 60.0 * std::sin(2.0 * std::numbers::pi * t / 2.5)) / rate;
        const double pulse = phase >= 1.0 ? 1.0 : 0.0;
        phase -= pulse;
        const double voiced = std::fmod(t, 2.0) < 1.4 ? pulse : 0.0;
        const double o = voiced + noise(random) + 1.6 * y1 - 0.8 * y2;
        y2 = y1;
        y1 = o;
        x[i] = std::fmod(t, 4.0) > 3.7 ? 0.0 : 0.05 * o;
    }
    return x;
}

TEST(ThreadedTracks, PartsCoverEveryFrameOnce)
{
    struct split {
        long count;
        int parts;
    };
    for (const split c : {split{1, 1}, split{9, 4}, split{10, 4}, split{1000, 7}, split{5, 8}}) {
        std::vector<int> visits(static_cast<std::size_t>(c.count), 0);
        std::vector<int> part_of(static_cast<std::size_t>(c.count), -1);
        EXPECT_TRUE(over_frame_parts(c.count, c.parts, [&](int p, long begin, long end) {
            for (long f = begin; f < end; ++f) {
                visits[static_cast<std::size_t>(f)]++;
                part_of[static_cast<std::size_t>(f)] = p;
            }
            return true;
        }));
        for (long f = 0; f < c.count; ++f) {
            EXPECT_EQ(visits[static_cast<std::size_t>(f)], 1)
                << c.count << " in " << c.parts << ", frame " << f;
            if (f > 0) {
                EXPECT_GE(part_of[static_cast<std::size_t>(f)], part_of[static_cast<std::size_t>(f - 1)]);
            }
        }
    }
    // A part that fails fails the whole.
    EXPECT_FALSE(over_frame_parts(100, 4, [](int p, long, long) { return p != 2; }));
    EXPECT_EQ(frame_parts(100, 1000, 8), 1);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(frame_parts(100000, 10, 3), std::min(3, cores));
    EXPECT_EQ(frame_parts(100000, 10, 0), cores);
}

TEST(ThreadedTracks, AnyNumberOfThreadsGivesTheNumbersOfOne)
{
    const std::vector<double> x = recording();
    const std::vector<float> xf(x.begin(), x.end());
    auto analyse = [&](int threads, pitch_track& p, formant_track& f, intensity_track& i) {
        pitch_settings ps;
        ps.time_step = 0.004;  // many frames for a short recording
        ps.threads = threads;
        formant_settings fs;
        fs.threads = threads;
        intensity_settings is;
        is.time_step = 0.004;
        is.threads = threads;
        ASSERT_FALSE(track_pitch(xf.data(), static_cast<long>(xf.size()), rate, ps, p));
        ASSERT_FALSE(analyse_formants(x, rate, fs, f));
        ASSERT_FALSE(analyse_intensity(x, rate, is, i));
    };
    pitch_track p1;
    formant_track f1;
    intensity_track i1;
    analyse(1, p1, f1, i1);
    ASSERT_GT(p1.frames.size(), 1000u);
    int voiced = 0;
    for (const pitch_frame& f : p1.frames)
        voiced += f.f0 > 0.0;
    ASSERT_GT(voiced, 500);
    ASSERT_LT(voiced, static_cast<int>(p1.frames.size()) - 300);
    const std::vector<double> r1 = resample(x, rate, 11000.0, 1);
    for (int threads : {2, 5}) {
        pitch_track p;
        formant_track f;
        intensity_track i;
        analyse(threads, p, f, i);
        ASSERT_EQ(p.frames.size(), p1.frames.size());
        for (std::size_t k = 0; k < p.frames.size(); ++k) {
            EXPECT_EQ(p.frames[k].time, p1.frames[k].time) << k;
            EXPECT_EQ(p.frames[k].f0, p1.frames[k].f0) << threads << " threads, pitch frame " << k;
            EXPECT_EQ(p.frames[k].strength, p1.frames[k].strength) << k;
        }
        ASSERT_EQ(f.frames.size(), f1.frames.size());
        for (std::size_t k = 0; k < f.frames.size(); ++k) {
            ASSERT_EQ(f.frames[k].count, f1.frames[k].count) << threads << " threads, formant frame " << k;
            for (int j = 0; j < f.frames[k].count; ++j) {
                EXPECT_EQ(f.frames[k].formants[j].frequency, f1.frames[k].formants[j].frequency) << k;
                EXPECT_EQ(f.frames[k].formants[j].bandwidth, f1.frames[k].formants[j].bandwidth) << k;
            }
        }
        ASSERT_EQ(i.frames.size(), i1.frames.size());
        for (std::size_t k = 0; k < i.frames.size(); ++k)
            EXPECT_EQ(i.frames[k].level, i1.frames[k].level) << threads << " threads, intensity frame " << k;
        EXPECT_EQ(resample(x, rate, 11000.0, threads), r1) << threads << " threads";
    }
}

}  // namespace
