// Formant tracks: the recording resampled to twice the ceiling and
// pre-emphasised, then per frame a Gaussian-windowed Burg predictor whose
// roots give the formants.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis_failures.h"
#include "convert.h"
#include "frame_parts.h"
#include "voice_tracks.h"

namespace {

// Formants this close to 0 Hz or to the Nyquist frequency are left out.
constexpr double edge_margin = 50.0;
// Frames a thread takes at least (some milliseconds of work).
constexpr long frames_per_part = 128;

outcome check_settings(const formant_settings& s, double rate)
{
    if (!(rate > 0.0 && rate <= 1e7))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "sample rate", rate, 1.0, 1e7);
    if (!(s.max_formants >= 1.0 && s.max_formants <= max_formant_slots))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "formants", s.max_formants, 1.0,
                             double{max_formant_slots});
    if (!(s.ceiling >= 2.0 * edge_margin + 100.0 && s.ceiling <= 0.5e7))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "formant ceiling", s.ceiling,
                             200.0, 0.5e7);
    if (!(s.window_length >= 1e-4 && s.window_length <= 10.0))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "formant window", s.window_length,
                             1e-4, 10.0);
    // At most a frame per sample of the analysed sound.
    const double min_time_step = 1.0 / (2.0 * s.ceiling);
    if (!(s.time_step == 0.0 || (s.time_step >= min_time_step && s.time_step <= 100.0)))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "formant time step", s.time_step,
                             min_time_step, 100.0);
    if (!(s.preemphasis_from >= 0.0 && s.preemphasis_from <= 1e6))
        return analysis_fail(analysis_failure::track_setting_out_of_range, "pre-emphasis", s.preemphasis_from,
                             0.0, 1e6);
    return {};
}

// y[i] = x[i] - a x[i-1], a = exp(-2 pi f / rate): +6 dB per octave above f.
void preemphasise(std::vector<double>& x, double f, double rate)
{
    const double a = std::exp(-2.0 * std::numbers::pi * f / rate);
    for (std::size_t i = x.size(); i-- > 1;)
        x[i] -= a * x[i - 1];
}

// The Gaussian window of n points, (exp(-12 u^2) - exp(-12)) / (1 - exp(-12))
// with u from -1 to 1 over n + 1 intervals: near zero at both ends.
std::vector<double> gaussian_window(int n)
{
    std::vector<double> w(static_cast<std::size_t>(n));
    const double edge = std::exp(-12.0);
    for (int i = 0; i < n; ++i) {
        const double u = 2.0 * (i + 1) / (n + 1) - 1.0;
        w[i] = (std::exp(-12.0 * u * u) - edge) / (1.0 - edge);
    }
    return w;
}

}  // namespace

outcome analyse_formants(const std::vector<double>& x, double rate, const formant_settings& settings,
                         formant_track& track)
{
    track = {};
    if (auto failed = check_settings(settings, rate))
        return failed;
    // Up as well as down: a recording whose Nyquist frequency lies below the
    // ceiling is analysed at twice the ceiling all the same.
    const double new_rate = 2.0 * settings.ceiling;
    std::vector<double> y = resample(x, rate, new_rate, settings.threads);
    if (settings.preemphasis_from > 0.0)
        preemphasise(y, settings.preemphasis_from, new_rate);
    const double duration = static_cast<double>(x.size()) / rate;
    const double window_duration = 2.0 * settings.window_length;
    const double step = settings.time_step > 0.0 ? settings.time_step : 0.25 * settings.window_length;
    // The Gaussian window spans one sample interval more than its points.
    track.grid = centred_frames(duration, window_duration + 1.0 / new_rate, step);
    const int order = std::max(1, round_to_int(2.0 * settings.max_formants));
    const int width = trunc_to_int(window_duration * new_rate);
    const int n = static_cast<int>(y.size());
    if (track.grid.count <= 0 || width <= order + 1 || width > n) {
        track.grid = {};
        return {};
    }
    const std::vector<double> window = gaussian_window(width);
    const int parts = frame_parts(track.grid.count, frames_per_part, settings.threads);
    // Each part's frame and predictor, one after the other.
    const std::size_t scratch = static_cast<std::size_t>(width + order);
    std::vector<double> buffers(scratch * static_cast<std::size_t>(parts));
    const int kept = std::min(max_formant_slots, trunc_to_int(settings.max_formants + 0.5));
    const double low = edge_margin, high = 0.5 * new_rate - edge_margin;
    track.frames.resize(static_cast<std::size_t>(track.grid.count));
    over_frame_parts(track.grid.count, parts, [&](int p, long begin, long end) {
        double* frame = buffers.data() + scratch * static_cast<std::size_t>(p);
        double* predictor = frame + width;
        for (long f = begin; f < end; ++f) {
            formant_frame& out = track.frames[static_cast<std::size_t>(f)];
            out.time = track.grid.first + static_cast<double>(f) * track.grid.step;
            const double centre = out.time * new_rate - 0.5;
            const int start = std::clamp(round_to_int(centre - 0.5 * (width - 1)), 0, n - width);
            for (int i = 0; i < width; ++i)
                frame[i] = y[static_cast<std::size_t>(start + i)] * window[i];
            if (!burg_predictor(frame, width, order, predictor))
                continue;
            out.count = predictor_formants(predictor, order, new_rate, low, high, out.formants.data(), kept);
        }
        return true;
    });
    return {};
}
