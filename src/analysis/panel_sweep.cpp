// The sweep of a spectrogram panel that the FFT and the cochlear
// spectrographs share: the opening, the columns with the time ticks, grid,
// waveform and energy panels beside the spectrogram, the frame moved on by
// each column's time, and the closing axes.
#include <cmath>

#include "analysis.h"
#include "base.h"
#include "convert.h"
#include "failure.h"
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

outcome sweep_panel(spectral_state& sp, const panel_sweep& s)
{
    if (outcome f = panel_accepted(sp))
        return f;
    const auto& bpar = sp.run->params.bpar;
    const auto& fpar = sp.run->params.fpar;
    const setup_results_t& setup = sp.setup;
    const int w = sp.kernel.window_width;
    const float fs = sp.rec->sample_rate;
    const double xdpi = setup.dx;
    if (!(xdpi > 0))
        return {};
    if (sp.run->settings.verbose != 0)
        s.summary(sp, w, fs);
    if (bpar[bp::date] != 0 && sp.page_x == 0.0)
        draw_date_stamp(sp, bpar[bp::date]);
    prime_frame(sp, w);
    draw_axes(sp, 1);
    if (s.opened != nullptr)
        s.opened(sp);

    sp.page_x += setup.panel_offset / xdpi;
    double acc = 0.0, used = 0.0;
    int step = advance_step(setup.column_seconds, fs);
    const int columns = setup.column_count;
    // A fault of the device ends the columns; the engine reports it.
    for (int c = 0; c < columns && engine_status(*sp.run) == 0 && !sp.pg->fault; ++c) {
        s.column(sp, c, used);
        if (bpar[bp::taxis] != 0)
            time_ticks(sp, c);
        if (bpar[bp::grid] != 0)
            grid_dots(sp, c);
        if (bpar[bp::prwave] != 0)
            waveform_column(sp, c, w, step);
        if (bpar[bp::prenrg] != 0)
            s.energy(sp, c, w);
        plot_advance(*sp.pg, 1);

        sp.page_x += 1.0 / xdpi;
        acc += setup.column_seconds;
        step = advance_step(acc - used, fs);
        advance_frame(sp, step, w);
        used += step * static_cast<double>(setup.sample_seconds);
    }
    if (bpar[bp::taxis] != 0)
        time_ticks(sp, columns);
    draw_axes(sp, 1);
    draw_axes(sp, 2);
    sp.page_x += std::trunc(0.5 * fpar[fp::ticsiz] * xdpi + 0.5) / xdpi;
    return {};
}
