// The stimulus scan of time-step data: the range of the model's channel
// values and of the stimulus value carried in each step.
#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "convert.h"
#include "base.h"
#include "sdf.h"

namespace {

// Values that are not finite, subnormal or beyond 1e30 in magnitude count as 0.
float usable(float v)
{
    if (!std::isfinite(v) || std::fpclassify(v) == FP_SUBNORMAL || std::fabs(v) > 1e30f)
        return 0.0f;
    return v;
}

}  // namespace

// The stimulus extremes widen whatever trace_low and trace_high already hold, since nothing here
// resets them; the channel extremes are worked out afresh.
void scan_stimulus(spectral_state& sp)
{
    time_step_file& tsd = sp.rec->tsd;
    stimulus_scan_t& stimulus = sp.stimulus;
    const setup_results_t& setup = sp.setup;
    float step = tsd.step_seconds;
    // Steps s0 .. s1 - 1 are scanned: at 0.25 s a step, 1 s to 2 s gives steps 4 to 7.
    int s0 = trunc_to_int(setup.t_start / step);
    if (s0 < 0)
        s0 = 0;
    int s1 = trunc_to_int(setup.t_end / step);
    if (s1 > tsd.step_count)
        s1 = tsd.step_count;

    // Both start at 0, so the channel range takes in 0 even when all values are positive; as low
    // <= 0 <= high, one value cannot move both ends.
    double low = 0.0, high = 0.0;
    // The first and last values of a record are left out: 20 values give j = 1 .. 18, fewer than 3
    // give none.
    int last_value = tsd.values_per_step - 2;
    for (int s = s0; s < s1; ++s) {
        const float* record = read_step(*sp.rec, s);
        if (record == nullptr)
            continue;
        float f = usable(tsd.first_value);
        tsd.first_value = f;
        if (f > stimulus.trace_high)
            stimulus.trace_high = f;
        if (f < stimulus.trace_low)
            stimulus.trace_low = f;
        for (int j = 1; j <= last_value; ++j) {
            double v = usable(record[j]);
            if (v < low)
                low = v;
            else if (v > high)
                high = v;
        }
    }
    stimulus.channel_low = static_cast<float>(low);
    stimulus.channel_high = static_cast<float>(high);
    float span = stimulus.trace_high - stimulus.trace_low;
    // A flat trace gets range 1, which keeps the division below defined.
    stimulus.trace_range = span > 0.0f ? span : 1.0f;
    // The dot where value 0 falls when trace_low lies at energy_bottom: bottom 100, height 200,
    // low -1 and high 3 give 100 + 50 = 150.
    stimulus.trace_baseline =
        dots_trunc(static_cast<float>(setup.energy_bottom) -
                   static_cast<float>(setup.energy_height) * stimulus.trace_low / stimulus.trace_range);

    if (sp.run->settings.debug_level != 0) {
        float channel_span = stimulus.channel_high - stimulus.channel_low;
        std::fprintf(sp.run->settings.message_stream,
                     "fscnwav: wmn=%.0f wmx=%.0f wrn=%.0f wdc=%.1f nstp=%d\n", stimulus.channel_low,
                     stimulus.channel_high, channel_span > 0.0f ? channel_span : 1.0f, 0.0, tsd.step_count);
    }
}
