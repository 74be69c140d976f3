// The waveform and energy panels: one bar per column of dots.
#include <algorithm>
#include <cmath>

#include "analysis.h"
#include "panels.h"
#include "sdf.h"
#include "convert.h"
#include "parameters.h"
#include "plot.h"

namespace {

// Frame energy in dB relative to full scale, between emin and emax.
float frame_level(const panel_state& ps, int w)
{
    const auto& fpar = ps.sp->run->params.fpar;
    const float emin = fpar[fp::emin], emax = fpar[fp::emax];
    const std::int32_t* frame = ps.sp->kernel.frame_buffer.get();
    const float nominal = static_cast<float>(ps.sp->rec->dc_nominal);
    double e = 0.0;
    for (int i = 0; i < w; ++i) {
        float d = static_cast<float>(frame[i]) - nominal;
        e += static_cast<double>(d) * d;
    }
    double r = e / ps.energy.full;
    if (!(r >= 1e-9))
        return emin;
    double level = 10.0 * std::log10(r);
    if (level < emin)
        return emin;
    return std::min(emax, static_cast<float>(level));
}

}  // namespace

void waveform_column(panel_state& ps, int c, int w, int step)
{
    const std::int32_t* frame = ps.sp->kernel.frame_buffer.get();
    if (frame == nullptr)
        return;
    wave_scan_t& wave = ps.sp->wave;
    const setup_results_t& setup = ps.sp->setup;
    w = std::clamp(w, 0, frame_capacity);
    float lo = wave.last_wave_value, hi = lo;
    int a = std::max((w - step) / 2, 0);
    int b = std::min(a + std::max(step, 0), w);
    for (int i = a; i < b; ++i) {
        float v = static_cast<float>(frame[i]);
        wave.last_wave_value = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    float h = static_cast<float>(setup.wave_height);
    float y = ps.sp->run->params.bpar[bp::invwav] != 0 ? (wave.wave_high - hi) * h / wave.wave_range
                                                       : (lo - wave.wave_low) * h / wave.wave_range;
    float height = (hi - lo) * h / wave.wave_range;
    plot_rect(*ps.pg, setup.panel_left + c, setup.wave_bottom + dots_trunc(y), 1, dots_trunc(height) + 1);
}

void energy_column(panel_state& ps, int c, int w)
{
    if (ps.sp->kernel.frame_buffer == nullptr)
        return;
    const auto& fpar = ps.sp->run->params.fpar;
    energy_timing_t& energy = ps.energy;
    w = std::clamp(w, 0, frame_capacity);
    const float emin = fpar[fp::emin], emax = fpar[fp::emax];
    float level = emin;
    double t = 0.0;
    bool due = true;
    if (c == 0) {
        energy.interval = fpar[fp::eeps] > 0.0f ? 1.0 / fpar[fp::eeps] : 0.01;
        double full_scale = std::ldexp(1.0, ps.sp->wave.sample_bits - 1);
        energy.full = full_scale * full_scale * w;
    } else if (c < energy.next_column) {
        due = false;
    } else {
        t = energy.next_time;
    }
    if (due) {
        level = frame_level(ps, w);
        energy.next_time = t + energy.interval;
        energy.next_column = round_to_int(energy.next_time / ps.sp->setup.column_seconds);
    }
    // Equal limits leave no scale: every column gets the 1-dot baseline.
    int height = 0;
    if (emax != emin)
        height = dots_trunc((level - emin) * static_cast<float>(ps.sp->setup.energy_height) / (emax - emin));
    plot_rect(*ps.pg, ps.sp->setup.panel_left + c, ps.sp->setup.energy_bottom, 1, height + 1);
}
