// The cochlear spectrograph's numbers: the channel values of the time step
// under each column as grey levels on the place axis, and the rows of the
// stimulus value's trace in the energy panel.
#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "base.h"
#include "convert.h"
#include "failure.h"
#include "sdf.h"

namespace {

constexpr double default_floor = 100.0;

// Subnormal as a single-precision value.
bool subnormal(float v)
{
    return std::fpclassify(v) == FP_SUBNORMAL;
}

// The grey level of one channel value: lo and span from the stimulus scan,
// log_floor the natural logarithm of the floor ratio. A value that is not a
// finite number is white; a subnormal one or one beyond 1e10 counts as 0.
unsigned char channel_grey(const spectral_state& sp, float value, double lo, double span, double log_floor)
{
    if (!std::isfinite(value) || span == 0.0)
        return 0;
    const auto& fpar = sp.run->params.fpar;
    const double v = subnormal(value) || std::fabs(value) > 1e10 ? 0.0 : value;
    double r = (v - lo) / span;
    if (r == 0.0)
        r = 1e-38;
    const double h = std::log(r) / log_floor + 1.0;
    const double g = 255.0 * tone_curve(sp.tone, (h - 0.25) * 1.8 * fpar[fp::contrast] + fpar[fp::darkness]);
    if (g > 255.0)
        return 255;
    if (!(g >= 0.0))  // below 0, or not a number (a value below the scanned range)
        return 0;
    return static_cast<unsigned char>(g);
}

// Maps the record of one time step onto grey_column[0 .. n-1]: level j takes
// record value values_per_step - 2 - first_bin - j, so the record's values
// rise in reverse order of index from the bottom of the panel.
void map_record(spectral_state& sp, const float* record, int n)
{
    const auto& fpar = sp.run->params.fpar;
    unsigned char* grey = sp.spectrograph.grey_column;
    const double floor_ratio = fpar[fp::floor] > 1.0f ? fpar[fp::floor] : default_floor;
    const double log_floor = std::log(floor_ratio);
    const double lo = sp.stimulus.channel_low;
    const float span = sp.stimulus.channel_high - sp.stimulus.channel_low;
    const long values = sp.rec->tsd.values_per_step;
    for (int j = 0; j < n; ++j) {
        // Indexes below 1 (the stimulus value, and before the record) are white.
        const long index = values - 2 - static_cast<long>(sp.setup.first_bin) - j;
        grey[j] = record != nullptr && index >= 1 && index < values
                      ? channel_grey(sp, record[index], lo, span, log_floor)
                      : 0;
    }
}

}  // namespace

void cochlear_levels(spectral_state& sp, double x)
{
    const time_step_file& tsd = sp.rec->tsd;
    const int n = shown_bin_count(sp);
    unsigned char* grey = sp.spectrograph.grey_column;
    // A time step that is not a number or lies outside the file is white.
    const double q = (static_cast<double>(sp.setup.t_start) + x) / tsd.step_seconds;
    const bool inside = q >= 0.0 && q < static_cast<double>(tsd.step_count);
    if (!inside) {
        for (int j = 0; j <= n; ++j)
            grey[j] = 0;
    } else {
        const int s = trunc_to_int(q);
        if (s != sp.cochlear.cached_step) {
            sp.cochlear.cached_step = s;
            map_record(sp, read_step(*sp.rec, s), n);
        }
    }
}

trace_segment stimulus_trace_step(spectral_state& sp, int c)
{
    cochlear_state_t& cochlear = sp.cochlear;
    time_step_file& tsd = sp.rec->tsd;
    const setup_results_t& setup = sp.setup;
    if (c == 0) {
        cochlear.trace_row = 0;
        cochlear.trace_value = 0.0f;
    }
    float f = tsd.first_value;
    if (!std::isfinite(f))
        f = cochlear.trace_value;  // the trace holds its last finite value
    else if (subnormal(f) || std::fabs(f) > 1e30f)
        f = 0.0f;
    tsd.first_value = f;
    cochlear.trace_value = f;
    const int y = dots_trunc((f - sp.stimulus.trace_low) * static_cast<float>(setup.energy_height) /
                             sp.stimulus.trace_range);
    const trace_segment segment{cochlear.trace_row, y};
    cochlear.trace_row = y;
    return segment;
}
