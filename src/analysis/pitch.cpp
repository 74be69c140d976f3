// Pitch by autocorrelation with path finding.
//
// Each frame: the samples under the window, less their mean, are windowed,
// padded with at least half a window of zeros and transformed; the squared
// magnitudes transformed again give the frame's autocorrelation, which is
// normalised and divided by the window's own normalised autocorrelation.
// Its maxima above half the voicing threshold and below the floor's lag are
// the candidates, each scored by its strength less an octave cost (per
// octave below the ceiling) that favours the higher ones; those above the
// ceiling stand for an unvoiced frame, as does the unvoiced candidate, whose
// strength grows as the frame's peak (of the windowed samples, so that sound
// at a window's edge counts for little) falls towards the silence threshold.
// A Viterbi pass then picks one candidate a frame, charging for voicing
// changes and for octave jumps (both scaled to the time step).
#include "pitch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "analysis.h"
#include "convert.h"
#include "frame_parts.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int max_fft = 32768;
constexpr int sinc_depth = 20;  // lags each side used by the interpolation
// Frames a thread takes at least (some milliseconds of work).
constexpr long frames_per_part = 128;

// The physical window length in seconds.
double window_length(const pitch_settings& s)
{
    return (s.very_accurate ? 6.0 : 3.0) / s.floor;
}

double effective_step(const pitch_settings& s)
{
    return s.time_step > 0.0 ? s.time_step : 0.75 / s.floor;
}

bool usable(double v)
{
    return std::isfinite(v) && v >= 0.0;
}

// Smallest power of two not below m, or 0 beyond the transform's reach.
int transform_width(long m)
{
    int n = 2;
    while (n < m) {
        if (n >= max_fft)
            return 0;
        n *= 2;
    }
    return n;
}

void fill_window(std::vector<double>& w, bool gaussian)
{
    const int nw = static_cast<int>(w.size());
    const double e12 = std::exp(-12.0);
    for (int i = 0; i < nw; i++) {
        const double phase = (i + 0.5) / nw;
        if (gaussian) {
            const double d = phase - 0.5;
            w[i] = (std::exp(-48.0 * d * d) - e12) / (1.0 - e12);
        } else {
            w[i] = 0.5 - 0.5 * std::cos(2.0 * pi * phase);
        }
    }
}

// The work areas of one analysis, allocated once.
struct pitch_work {
    int nw = 0;    // window samples
    int nfft = 0;  // transform width
    std::vector<double> window;
    std::vector<double> window_ac;  // reciprocal of the window's normalised autocorrelation
    std::vector<float> buffer;      // nfft values
    std::vector<double> ac;         // normalised, corrected autocorrelation
    fft_work fft;
};

// The autocorrelation of buffer[0 .. nfft-1] at lags 0 .. nfft/2 - 1 into ac,
// through the power spectrum: r = transform of |X|^2 (real and even) / nfft.
void autocorrelate(pitch_work& wk)
{
    float* b = wk.buffer.data();
    const int n = wk.nfft;
    fft_real(wk.fft, b, n);
    const float p0 = b[0] * b[0];
    const float pn = b[1] * b[1];
    // Powers are written over the spectrum in place, as an even sequence.
    for (int k = 1; k < n / 2; k++)
        b[k] = b[2 * k] * b[2 * k] + b[2 * k + 1] * b[2 * k + 1];
    for (int k = 1; k < n / 2; k++)
        b[n - k] = b[k];
    b[0] = p0;
    b[n / 2] = pn;
    fft_real(wk.fft, b, n);
    wk.ac[0] = b[0];
    for (int t = 1; t < n / 2; t++)
        wk.ac[t] = b[2 * t];
}

// The corrected autocorrelation at fractional lag x by a Hanning-windowed
// sinc. sin(pi (x - k)) alternates in sign with k, and the taper's cosine
// turns by a fixed angle from one lag to the next, so the sum needs no
// trigonometry per term.
double interpolate(const std::vector<double>& r, int last, double x)
{
    const int left = static_cast<int>(std::floor(x));
    const double frac = x - left;
    if (frac < 1e-12)
        return r[left];
    const int lo = std::max(0, left - sinc_depth + 1);
    const int hi = std::min(last, left + sinc_depth);
    const double turn = pi / (sinc_depth + 0.5);
    const double cos_turn = std::cos(turn), sin_turn = std::sin(turn);
    double c = std::cos((x - lo) * turn), s = std::sin((x - lo) * turn);
    // sin(pi (x - k)) = sin(pi frac) (-1)^(left - k)
    double sine = std::sin(pi * frac) * ((left - lo) % 2 == 0 ? 1.0 : -1.0);
    double sum = 0.0;
    for (int k = lo; k <= hi; k++) {
        sum += r[k] * sine / (pi * (x - k)) * (0.5 + 0.5 * c);
        sine = -sine;
        const double c2 = c * cos_turn + s * sin_turn;  // angle (x - k - 1) turn
        s = s * cos_turn - c * sin_turn;
        c = c2;
    }
    return sum;
}

// The vertex of the parabola through lags i - 1, i, i + 1.
void parabolic_peak(const std::vector<double>& r, int i, double& lag, double& height)
{
    const double dr = 0.5 * (r[i + 1] - r[i - 1]);
    const double d2r = 2.0 * r[i] - r[i - 1] - r[i + 1];
    const double offset = d2r > 0.0 ? std::clamp(dr / d2r, -0.5, 0.5) : 0.0;
    lag = i + offset;
    height = r[i] + 0.5 * dr * offset;
}

// The maximum of the interpolated autocorrelation near integer lag i: from
// the vertex of the parabola through the integer lags, parabolas through
// the interpolated curve at ever closer spacing.
void refine_peak(const std::vector<double>& r, int last, int i, double& lag, double& height)
{
    double x, h;
    parabolic_peak(r, i, x, h);
    for (double spacing : {0.2, 0.02, 0.002}) {
        const double below = interpolate(r, last, x - spacing);
        const double at = interpolate(r, last, x);
        const double above = interpolate(r, last, x + spacing);
        const double d2 = 2.0 * at - below - above;
        if (d2 > 0.0)
            x += std::clamp(0.5 * spacing * (above - below) / d2, -spacing, spacing);
    }
    lag = x;
    height = interpolate(r, last, x);
}

struct candidate {
    double f0;        // 0 for the unvoiced candidate
    double strength;  // autocorrelation, or the unvoiced strength
    double score;     // strength less the octave cost
    double octaves;   // log2 f0, for the octave-jump cost
    bool refined;     // by sinc interpolation
    bool voiced;      // f0 from the floor to the ceiling
};

// load_frame of a frame that lies within the recording, from s: the same
// sums without a test of each sample's place.
double load_inner_frame(pitch_work& wk, const float* s)
{
    const int nw = wk.nw;
    double mean = 0.0;
    for (int i = 0; i < nw; i++)
        mean += s[i];
    mean /= nw;
    double peak = 0.0;
    float* b = wk.buffer.data();
    const double* w = wk.window.data();
    for (int i = 0; i < nw; i++) {
        const double v = (s[i] - mean) * w[i];
        b[i] = static_cast<float>(v);
        peak = std::max(peak, std::fabs(v));
    }
    std::fill(wk.buffer.begin() + nw, wk.buffer.end(), 0.0f);
    return peak;
}

// Loads the frame's samples from first, less their mean, windowed and
// padded, into the buffer; returns the peak of the windowed samples.
double load_frame(pitch_work& wk, const float* x, long n, long first)
{
    const int nw = wk.nw;
    if (first >= 0 && first + nw <= n)
        return load_inner_frame(wk, x + first);
    double mean = 0.0;
    for (int i = 0; i < nw; i++) {
        const long j = first + i;
        mean += j >= 0 && j < n ? x[j] : 0.0f;
    }
    mean /= nw;
    double peak = 0.0;
    for (int i = 0; i < nw; i++) {
        const long j = first + i;
        const double v = ((j >= 0 && j < n ? x[j] : 0.0f) - mean) * wk.window[i];
        wk.buffer[i] = static_cast<float>(v);
        peak = std::max(peak, std::fabs(v));
    }
    std::fill(wk.buffer.begin() + nw, wk.buffer.end(), 0.0f);
    return peak;
}

// The loaded frame's autocorrelation, normalised and divided by the
// window's, into ac up to half the window (beyond it the estimate is
// unreliable); false when the frame holds no energy.
bool corrected_autocorrelation(pitch_work& wk)
{
    autocorrelate(wk);
    const double r0 = wk.ac[0];
    if (!(r0 > 0.0))
        return false;
    const double scale = 1.0 / r0;
    for (int t = 0; t <= wk.nw / 2; t++)
        wk.ac[t] *= scale * wk.window_ac[t];
    return true;
}

// The chosen candidate of a voiced frame, refined by sinc interpolation of
// the frame's autocorrelation (computed again: only the chosen candidates
// need the costly refinement).
bool refine_chosen(const pitch_work& wk, double fs, const pitch_settings& s, pitch_frame& f)
{
    const int last = wk.nw / 2;
    if (last < 4)
        return false;
    int i = std::clamp(round_to_int(fs / f.f0), 1, last - 1);
    const double* r = wk.ac.data();
    while (i > 1 && r[i - 1] > r[i])
        i--;
    while (i < last - 1 && r[i + 1] > r[i])
        i++;
    if (i <= 1 || i >= last - 1)
        return false;
    double lag, height;
    refine_peak(wk.ac, last, i, lag, height);
    const double f0 = fs / lag;
    if (f0 >= s.floor && f0 <= s.ceiling && std::fabs(f0 / f.f0 - 1.0) < 0.05) {
        f.f0 = f0;
        f.strength = height;
        return true;
    }
    return false;
}

void refine_frame(pitch_work& wk, const float* x, long n, long first, double fs, const pitch_settings& s,
                  pitch_frame& f)
{
    load_frame(wk, x, n, first);
    if (corrected_autocorrelation(wk))
        refine_chosen(wk, fs, s, f);
}

// The candidates of one frame into c[0 .. m-1] (c[0] unvoiced), their lags
// from parabolic interpolation; returns their count.
int frame_candidates(pitch_work& wk, const float* x, long n, long first, double global_peak, double fs,
                     const pitch_settings& s, candidate* c)
{
    const double peak = load_frame(wk, x, n, first);
    const double relative = global_peak > 0.0 ? peak / global_peak : 0.0;
    c[0] = {0.0, 0.0, 0.0, 0.0, true, false};
    c[0].strength = s.voicing_threshold +
                    std::max(0.0, 2.0 - relative / (s.silence_threshold / (1.0 + s.voicing_threshold)));
    c[0].score = c[0].strength;
    if (peak == 0.0 || !corrected_autocorrelation(wk))
        return 1;

    const int last = wk.nw / 2;
    // Maxima above the ceiling are candidates too: a noisy frame's strongest
    // peaks lie at short lags, and when the path takes one the frame is
    // unvoiced.
    const int lo = 2;
    const int hi = std::min(last - 1, trunc_to_int(std::ceil(fs / s.floor)));
    const int m = s.max_candidates;
    const double* r = wk.ac.data();
    const double log2_ceiling = std::log2(s.ceiling);
    int count = 1;
    for (int i = lo; i <= hi; i++) {
        // Maxima weaker than half the voicing threshold are no candidates.
        if (!(r[i] > 0.5 * s.voicing_threshold && r[i] > r[i - 1] && r[i] >= r[i + 1]))
            continue;
        double lag, height;
        parabolic_peak(wk.ac, i, lag, height);
        const double f0 = fs / lag;
        if (!(f0 >= s.floor))
            continue;
        const double octaves = std::log2(f0);
        const candidate k{f0,      height, height - s.octave_cost * (log2_ceiling - octaves),
                          octaves, false,  f0 <= s.ceiling};
        if (count < m) {
            c[count++] = k;
        } else {
            // Replace the weakest candidate when this one beats it.
            int weakest = 1;
            for (int j = 2; j < count; j++)
                if (c[j].score < c[weakest].score)
                    weakest = j;
            if (k.score > c[weakest].score)
                c[weakest] = k;
        }
    }
    // A candidate above the ceiling stands for an unvoiced frame and scores
    // as the unvoiced candidate does. The strongest voiced candidate, which
    // the path takes most often, is refined now; any other the path takes
    // is refined afterwards.
    int best = 0;
    for (int j = 1; j < count; j++) {
        if (!c[j].voiced) {
            c[j].score = c[0].score;
            c[j].refined = true;
        } else if (best == 0 || c[j].score > c[best].score) {
            best = j;
        }
    }
    if (best > 0) {
        pitch_frame f{0.0, c[best].f0, c[best].strength};
        if (refine_chosen(wk, fs, s, f)) {
            const double octaves = std::log2(f.f0);
            c[best] = {f.f0,    f.strength, f.strength - s.octave_cost * (log2_ceiling - octaves),
                       octaves, true,       true};
        }
    }
    return count;
}

// The first sample of the window centred at time t (a time within the
// recording, so the value is within the range of its sample count).
long frame_start(const pitch_work& wk, double t, double fs)
{
    return std::lround(t * fs - 0.5 * wk.nw);
}

outcome prepare(pitch_work& wk, double fs, const pitch_settings& s)
{
    wk.nw = std::max(2, trunc_to_int(window_length(s) * fs));
    wk.nfft = transform_width(wk.nw + wk.nw / 2 + 1);
    try {
        wk.window.assign(wk.nw, 0.0);
        wk.window_ac.assign(wk.nfft / 2, 0.0);
        wk.buffer.assign(wk.nfft, 0.0f);
        wk.ac.assign(wk.nfft / 2, 0.0);
    } catch (const std::bad_alloc&) {
        return analysis_fail(analysis_failure::no_memory);
    }
    if (!reserve_fft_work(wk.fft, wk.nfft))
        return analysis_fail(analysis_failure::no_memory);
    fill_window(wk.window, s.very_accurate);
    for (int i = 0; i < wk.nw; i++)
        wk.buffer[i] = static_cast<float>(wk.window[i]);
    autocorrelate(wk);
    const double r0 = wk.ac[0];
    for (int t = 0; t <= wk.nw / 2; t++)  // positive there: lags below the window
        wk.window_ac[t] = r0 / wk.ac[t];
    return {};
}

// The cheapest path through the candidates of every frame, into the track.
void choose_path(const candidate* cands, const std::vector<int>& counts, int m, const pitch_settings& s,
                 double step, pitch_track& out, std::vector<char>& refined)
{
    const int frames = static_cast<int>(counts.size());
    const double scale = 0.01 / step;
    const double vu = s.voiced_unvoiced_cost * scale;
    const double oj = s.octave_jump_cost * scale;
    std::vector<double> best(static_cast<size_t>(frames) * m);
    std::vector<int> from(static_cast<size_t>(frames) * m);
    for (int j = 0; j < counts[0]; j++)
        best[j] = cands[j].score;
    for (int f = 1; f < frames; f++) {
        const candidate* prev = &cands[static_cast<size_t>(f - 1) * m];
        const candidate* cur = &cands[static_cast<size_t>(f) * m];
        const double* pbest = &best[static_cast<size_t>(f - 1) * m];
        for (int j = 0; j < counts[f]; j++) {
            double top = -HUGE_VAL;
            int arg = 0;
            for (int i = 0; i < counts[f - 1]; i++) {
                double cost = 0.0;
                const bool v1 = prev[i].voiced, v2 = cur[j].voiced;
                if (v1 != v2)
                    cost = vu;
                else if (v1)
                    cost = oj * std::fabs(cur[j].octaves - prev[i].octaves);
                const double total = pbest[i] - cost;
                if (total > top)
                    top = total, arg = i;
            }
            best[static_cast<size_t>(f) * m + j] = top + cur[j].score;
            from[static_cast<size_t>(f) * m + j] = arg;
        }
    }
    int j = 0;
    const double* last = &best[static_cast<size_t>(frames - 1) * m];
    for (int i = 1; i < counts[frames - 1]; i++)
        if (last[i] > last[j])
            j = i;
    for (int f = frames - 1; f >= 0; f--) {
        const candidate& k = cands[static_cast<size_t>(f) * m + j];
        out.frames[f].f0 = k.voiced ? k.f0 : 0.0;
        out.frames[f].strength = k.voiced ? k.strength : k.score;
        refined[f] = k.refined || !k.voiced;
        j = from[static_cast<size_t>(f) * m + j];
    }
}

}  // namespace

outcome check_pitch_settings(const pitch_settings& s, double fs)
{
    auto refuse = [](const char* name, double v, const char* why) {
        return analysis_fail(analysis_failure::pitch_setting_refused, name, v, why);
    };
    if (!(std::isfinite(fs) && fs > 0.0))
        return refuse("sample rate", fs, "not a positive rate");
    if (!(std::isfinite(s.floor) && s.floor > 0.0))
        return refuse("floor", s.floor, "not a positive frequency");
    if (!(std::isfinite(s.ceiling) && s.ceiling > s.floor))
        return refuse("ceiling", s.ceiling, "not above the floor");
    if (!usable(s.time_step))
        return refuse("time step", s.time_step, "not a time of 0 or more");
    if (s.max_candidates < 2 || s.max_candidates > 100)
        return refuse("candidates", s.max_candidates, "not from 2 to 100");
    if (!usable(s.silence_threshold) || !usable(s.voicing_threshold) || !usable(s.octave_cost) ||
        !usable(s.octave_jump_cost) || !usable(s.voiced_unvoiced_cost))
        return refuse("threshold or cost", NAN, "not a number of 0 or more");
    const double nw = window_length(s) * fs;
    if (!(nw * 1.5 + 1 <= max_fft))
        return refuse("floor", s.floor, "window too long at this sample rate");
    if (!(s.time_step == 0.0 || s.time_step * fs >= 1e-3))
        return refuse("time step", s.time_step, "shorter than a sample");
    return {};
}

outcome track_pitch(const float* x, long n, double fs, const pitch_settings& s, pitch_track& out)
{
    if (outcome refused = check_pitch_settings(s, fs))
        return refused;
    out.frames.clear();
    const double step = effective_step(s);
    out.time_step = step;
    const double duration = n / fs;
    const double length = window_length(s);
    if (n <= 0 || duration < length)
        return {};
    const double count = std::floor((duration - length) / step) + 1.0;
    if (!(count < 1e8))
        return analysis_fail(analysis_failure::pitch_setting_refused, "time step", step, "too many frames");
    const int frames = trunc_to_int(count);
    const double first_time = 0.5 * (duration - (frames - 1) * step);

    const int parts = frame_parts(frames, frames_per_part, s.threads);
    std::vector<pitch_work> works;
    try {
        works.resize(static_cast<std::size_t>(parts));
    } catch (const std::bad_alloc&) {
        return analysis_fail(analysis_failure::no_memory);
    }
    for (pitch_work& wk : works)
        if (outcome failed = prepare(wk, fs, s))
            return failed;
    double mean = 0.0;
    for (long i = 0; i < n; i++)
        mean += x[i];
    mean /= n;
    // Four running maxima, as the largest of them all is the same.
    double peaks[4] = {};
    long i = 0;
    for (; i + 4 <= n; i += 4)
        for (int q = 0; q < 4; q++)
            peaks[q] = std::max(peaks[q], std::fabs(x[i + q] - mean));
    for (; i < n; i++)
        peaks[0] = std::max(peaks[0], std::fabs(x[i] - mean));
    const double global_peak = std::max(std::max(peaks[0], peaks[1]), std::max(peaks[2], peaks[3]));

    const int m = s.max_candidates;
    // Left unset: a frame's candidates beyond its count are never read.
    std::unique_ptr<candidate[]> cands;
    std::vector<int> counts;
    std::vector<char> refined;
    try {
        out.frames.resize(frames);
        cands.reset(new candidate[static_cast<size_t>(frames) * m]);
        counts.resize(frames);
        refined.resize(frames);
    } catch (const std::bad_alloc&) {
        return analysis_fail(analysis_failure::no_memory);
    }
    // Each frame's candidates, and later its refinement, depend on its own
    // samples alone; the path through them is one pass over all frames.
    over_frame_parts(frames, parts, [&](int p, long begin, long end) {
        pitch_work& wk = works[static_cast<std::size_t>(p)];
        for (long f = begin; f < end; f++) {
            const double t = first_time + f * step;
            out.frames[f].time = t;
            counts[f] = frame_candidates(wk, x, n, frame_start(wk, t, fs), global_peak, fs, s,
                                         &cands[static_cast<size_t>(f) * m]);
        }
        return true;
    });
    choose_path(cands.get(), counts, m, s, step, out, refined);
    over_frame_parts(frames, parts, [&](int p, long begin, long end) {
        pitch_work& wk = works[static_cast<std::size_t>(p)];
        for (long f = begin; f < end; f++)
            if (!refined[f])
                refine_frame(wk, x, n, frame_start(wk, out.frames[f].time, fs), fs, s, out.frames[f]);
        return true;
    });
    return {};
}
