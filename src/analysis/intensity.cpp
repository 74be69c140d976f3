// The intensity contour: per frame the Kaiser-weighted mean of the squared
// (optionally mean-subtracted) pressure, in dB re 2e-5 Pa.
#include <algorithm>
#include <cmath>

#include "analysis_failures.h"
#include "convert.h"
#include "frame_parts.h"
#include "voice_tracks.h"

namespace {

constexpr double reference_pressure = 2e-5;  // Pa
// A Kaiser window of beta about 20 (sidelobes near -190 dB); 20.27 is the
// value whose far tails give the reference contours where a loud stretch
// ends in digital silence (beta 20 differs there by up to 1 dB).
constexpr double kaiser_beta = 20.27;
// The level of a frame whose power vanishes.
constexpr double silent_level = -300.0;
// Frames a thread takes at least (some milliseconds of work).
constexpr long frames_per_part = 512;

// The modified Bessel function I0 by its power series.
double bessel_i0(double x)
{
    double sum = 1.0, term = 1.0;
    const double q = 0.25 * x * x;
    for (int k = 1; k < 200 && term > 1e-17 * sum; ++k) {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

// The Kaiser window of n points over u from -1 to 1 in n + 1 intervals.
std::vector<double> kaiser_window(int n)
{
    std::vector<double> w(static_cast<std::size_t>(n));
    const double norm = bessel_i0(kaiser_beta);
    for (int i = 0; i < n; ++i) {
        const double u = 2.0 * (i + 1) / (n + 1) - 1.0;
        w[i] = bessel_i0(kaiser_beta * std::sqrt(std::max(0.0, 1.0 - u * u))) / norm;
    }
    return w;
}

outcome check_settings(const intensity_settings& s, double rate)
{
    if (!(rate > 0.0 && rate <= 1e7))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "sample rate", rate, 1.0, 1e7);
    if (!(s.min_pitch >= 1.0 && s.min_pitch <= 1e5))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "minimum pitch", s.min_pitch, 1.0,
                             1e5);
    // At most a frame per sample of the analysed sound.
    const double min_time_step = 1.0 / (rate);
    if (!(s.time_step == 0.0 || (s.time_step >= min_time_step && s.time_step <= 100.0)))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "intensity time step", s.time_step,
                             min_time_step, 100.0);
    return {};
}

// The frame centred at time: the window's weighted mean of the squared
// samples, less their mean when asked, as a level.
intensity_frame intensity_at(const std::vector<double>& x, double rate, int width,
                             const std::vector<double>& window, double weight,
                             const intensity_settings& settings, double time)
{
    intensity_frame out;
    out.time = time;
    const int n = static_cast<int>(x.size());
    const double centre = out.time * rate - 0.5;
    const int start = std::clamp(round_to_int(centre - 0.5 * (width - 1)), 0, n - width);
    const double* s = x.data() + start;
    double mean = 0.0;
    if (settings.subtract_mean) {
        for (int i = 0; i < width; ++i)
            mean += s[i];
        mean /= width;
    }
    // In four running parts, so that no addition waits for the one before.
    double p[4] = {};
    int i = 0;
    for (; i + 4 <= width; i += 4)
        for (int q = 0; q < 4; ++q) {
            const double d = s[i + q] - mean;
            p[q] += window[i + q] * d * d;
        }
    for (; i < width; ++i) {
        const double d = s[i] - mean;
        p[0] += window[i] * d * d;
    }
    const double power = ((p[0] + p[1]) + (p[2] + p[3])) / weight;
    const double ratio = power / (reference_pressure * reference_pressure);
    out.level = ratio > 1e-30 ? 10.0 * std::log10(ratio) : silent_level;
    return out;
}

}  // namespace

outcome analyse_intensity(const std::vector<double>& x, double rate, const intensity_settings& settings,
                          intensity_track& track)
{
    track = {};
    if (auto failed = check_settings(settings, rate))
        return failed;
    const double window_duration = 6.4 / settings.min_pitch;
    const double step = settings.time_step > 0.0 ? settings.time_step : 0.8 / settings.min_pitch;
    const double duration = static_cast<double>(x.size()) / rate;
    track.grid = centred_frames(duration, window_duration, step);
    const int width = trunc_to_int(window_duration * rate);
    const int n = static_cast<int>(x.size());
    if (track.grid.count <= 0 || width < 1 || width > n) {
        track.grid = {};
        return {};
    }
    const std::vector<double> window = kaiser_window(width);
    double weight = 0.0;
    for (double w : window)
        weight += w;
    track.frames.resize(static_cast<std::size_t>(track.grid.count));
    const int parts = frame_parts(track.grid.count, frames_per_part, settings.threads);
    over_frame_parts(track.grid.count, parts, [&](int, long begin, long end) {
        for (long f = begin; f < end; ++f)
            track.frames[static_cast<std::size_t>(f)] = intensity_at(x, rate, width, window, weight, settings,
                                                                     track.grid.first + f * track.grid.step);
        return true;
    });
    return {};
}
