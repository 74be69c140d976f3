// The sweep of a spectrogram panel that the FFT and the cochlear
// spectrographs share: the opening, the columns with the time ticks, grid,
// waveform and energy panels beside the spectrogram, the frame moved on by
// each column's time, and the closing axes.
#include <algorithm>
#include <cmath>

#include "analysis.h"
#include "panels.h"
#include "base.h"
#include "convert.h"
#include "failure.h"
#include "parameters.h"
#include "plot.h"
#include "sdf.h"

namespace {

// The samples the frame moves on by: the accumulated column time not yet
// consumed in whole samples.
int advance_step(double pending_seconds, float fs)
{
    return trunc_to_int(pending_seconds * fs + 0.5);
}

}  // namespace

void settle_level_top(panel_state& ps)
{
    spectral_state& sp = *ps.sp;
    level_scale_t& levels = sp.spectrograph.levels;
    if (!levels.on || sp.run->params.bpar[bp::dbfix] != 0 || sp.run->params.bpar[bp::prspec] == 0)
        return;
    levels.top = -400.0;
    if (panel_accepted(sp) || !(sp.setup.dx > 0))
        return;
    const setup_results_t& setup = sp.setup;
    const int w = sp.kernel.window_width;
    const float fs = sp.rec->sample_rate;
    const int frame_step = setup.frame_step > 0 ? setup.frame_step : 1;
    prime_frame(sp, w);
    // The frames of the columns, moved on as sweep_panel moves them.
    double acc = 0.0, used = 0.0;
    for (int c = 0; c < setup.column_count; ++c) {
        if (c % frame_step == 0) {
            frame_spectrum(sp);
            levels.top = std::max(levels.top, frame_peak_level(sp));
        }
        acc += setup.column_seconds;
        const int step = advance_step(acc - used, fs);
        advance_frame(sp, step, w);
        used += step * static_cast<double>(setup.sample_seconds);
    }
}

outcome sweep_panel(panel_state& ps, const panel_sweep& s)
{
    if (outcome f = panel_accepted(*ps.sp))
        return f;
    const auto& bpar = ps.sp->run->params.bpar;
    const auto& fpar = ps.sp->run->params.fpar;
    const setup_results_t& setup = ps.sp->setup;
    const int w = ps.sp->kernel.window_width;
    const float fs = ps.sp->rec->sample_rate;
    const double xdpi = setup.dx;
    if (!(xdpi > 0))
        return {};
    if (ps.sp->run->settings.verbose != 0)
        s.summary(ps, w, fs);
    if (bpar[bp::date] != 0 && ps.sp->page_x == 0.0)
        draw_date_stamp(ps, bpar[bp::date]);
    prime_frame(*ps.sp, w);
    reset_axis_state(ps);
    if (ps.tiers_shown) {
        draw_axes(ps, 0);  // the line widths
        draw_tiers(ps, s.strip_columns);
    }
    draw_axes(ps, 1);
    if (s.opened != nullptr)
        s.opened(ps);

    ps.sp->page_x += setup.panel_offset / xdpi;
    // The axes have brought the sweep to the panel's first column.
    ps.last_panel = {.swept = true,
                     .page = page_number(*ps.pg),
                     .first_column = plot_column(*ps.pg),
                     .columns = setup.column_count,
                     .t_start = setup.t_start,
                     .column_seconds = setup.column_seconds,
                     .strip_columns = s.strip_columns};
    double acc = 0.0, used = 0.0;
    int step = advance_step(setup.column_seconds, fs);
    const int columns = setup.column_count;
    // A fault of the device ends the columns; the engine reports it.
    for (int c = 0; c < columns && engine_status(*ps.sp->run) == 0 && !ps.pg->fault; ++c) {
        s.column(ps, c, used);
        voice_track_column(ps, c);
        if (!ps.tier_lines.empty())
            tier_line_column(ps);
        if (bpar[bp::taxis] != 0)
            time_ticks(ps, c);
        if (bpar[bp::grid] != 0)
            grid_dots(ps, c);
        if (bpar[bp::prwave] != 0)
            waveform_column(ps, c, w, step);
        if (bpar[bp::prenrg] != 0 && bpar[bp::intens] != 0 && ps.tracks.computed)
            intensity_column(ps, c);
        else if (bpar[bp::prenrg] != 0)
            s.energy(ps, c, w);
        plot_advance(*ps.pg, 1);

        ps.sp->page_x += 1.0 / xdpi;
        acc += setup.column_seconds;
        step = advance_step(acc - used, fs);
        advance_frame(*ps.sp, step, w);
        used += step * static_cast<double>(setup.sample_seconds);
    }
    close_level_capture(*ps.sp);
    if (bpar[bp::taxis] != 0)
        time_ticks(ps, columns);
    draw_axes(ps, 1);
    draw_axes(ps, 2);
    ps.sp->page_x += std::trunc(0.5 * fpar[fp::ticsiz] * xdpi + 0.5) / xdpi;
    return {};
}
