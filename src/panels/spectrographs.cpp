// The spectrographs' panels: the FFT spectrograph's frame spectra and the
// cochlear spectrograph's time steps as grey strips, the stimulus trace, the
// verbose run's summaries and the date stamp at the foot of the page.
#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "base.h"
#include "failure.h"
#include "panels.h"
#include "parameters.h"
#include "plot.h"
#include "sdf.h"

namespace {

void fft_summary(panel_state& ps, int w, float fs)
{
    const spectral_state& sp = *ps.sp;
    std::FILE* out = sp.run->settings.message_stream;
    const int count = sp.rec->sample_count;
    std::fprintf(out, "FFT speech spectrograph           ");
    std::fprintf(out, "speech filename: %s \n", sp.rec->path.c_str());
    std::fprintf(out, "sampling rate = %12.3f kHz        ", fs / 1000.0);
    std::fprintf(out, "ADC = %d bits (%ssigned)\n", sp.wave.sample_bits, sp.wave.sample_signed ? "" : "un");
    std::fprintf(out, "print rate    = %12.3f in/sec\n", sp.setup.print_rate);
    std::fprintf(out, "file length   = %8d samples", count);
    std::fprintf(out, " = %8.3f sec\n", static_cast<float>(count) / fs);
    std::fprintf(out, "window width  = %8d samples", w);
    std::fprintf(out, " = %8.3f msec\n", w / fs * 1000.0);
    std::fprintf(out, "FFT width     = %8d samples", sp.kernel.fft_width);
    std::fprintf(out, " = %8.3f msec\n", sp.kernel.fft_width / fs * 1000.0);
    std::fprintf(out, "frequency range from %.0f to %.0f Hz\n", sp.setup.f_low, sp.setup.f_high);
}

void cochlear_summary(panel_state& ps, int w, float fs)
{
    const spectral_state& sp = *ps.sp;
    std::FILE* out = sp.run->settings.message_stream;
    const time_step_file& tsd = sp.rec->tsd;
    const float* abc = tsd.header.map_constants;
    std::fprintf(out, "Cochlear spectrograph           ");
    std::fprintf(out, "stimulus file: %s \n", sp.rec->path.c_str());
    std::fprintf(out, "npts=%d, nstp=%d\n", tsd.values_per_step, tsd.step_count);
    std::fprintf(out, "frequency-to-place map:  a=%6.4f b=%6.4f c=%6.4f\n", abc[0], abc[1], abc[2]);
    std::fprintf(out, "sampling rate = %12.3f kHz        ", fs / 1000.0);
    std::fprintf(out, "ADC = %d bits (%ssigned)\n", sp.wave.sample_bits, sp.wave.sample_signed ? "" : "un");
    std::fprintf(out, "print rate    = %12.3f in/sec\n", sp.setup.print_rate);
    std::fprintf(out, "window width  = %8d samples", w);
    std::fprintf(out, " = %8.3f msec\n", w / fs * 1000.0);
    std::fprintf(out, "FFT width     = %8d samples", sp.kernel.fft_width);
    std::fprintf(out, " = %8.3f msec\n", sp.kernel.fft_width / fs * 1000.0);
    std::fprintf(out, "frequency range from %.0f to %.0f Hz\n", sp.setup.f_low, sp.setup.f_high);
}

// The spectrogram's part of a column: a frame's spectrum every frame_step
// columns, as a strip as wide as the columns it stands for, and its band
// levels.
void fft_column(panel_state& ps, int c, double)
{
    spectral_state& sp = *ps.sp;
    const auto& bpar = sp.run->params.bpar;
    const int columns = sp.setup.column_count;
    const int frame_step = sp.setup.frame_step > 0 ? sp.setup.frame_step : 1;
    if (c % frame_step != 0)
        return;
    if (bpar[bp::prspec] != 0) {
        frame_spectrum(sp);
        capture_frame_levels(sp);
        map_to_grey(sp);
        const int width = frame_step < columns - c ? frame_step : columns - c;
        clear_track_halos(ps, c, width, sp.spectrograph.grey_column, shown_bin_count(sp));
        plot_image(*ps.pg, sp.spectrograph.grey_column, shown_bin_count(sp), sp.setup.spec_bottom,
                   sp.setup.spec_height, width);
    }
    if (bpar[bp::wrfile] != 0)
        write_band_line(ps);
}

void band_header(panel_state& ps)
{
    if (ps.sp->run->params.bpar[bp::wrfile] != 0)
        write_band_header(ps);
}

}  // namespace

void draw_date_stamp(panel_state& ps, int mode)
{
    const spectral_state& sp = *ps.sp;
    const auto& fpar = sp.run->params.fpar;
    page_state& pg = *ps.pg;
    text_direction(pg, 0, 1);
    text_weight(pg, fpar[fp::lablwt]);
    text_size(pg, fpar[fp::labsiz]);
    text_box(pg, 0);
    if (mode > 1) {
        text_align(pg, 1, 3);
        plot_text(pg, 0.1, 0.1, sp.given_path.c_str());
    }
    text_align(pg, 3, 3);
    plot_text(pg, 10.4, 0.1, pg.date_text.c_str());
}

void cochlear_column(panel_state& ps, double x)
{
    spectral_state& sp = *ps.sp;
    cochlear_levels(sp, x);
    if (sp.run->params.bpar[bp::prspec] != 0)
        plot_image(*ps.pg, sp.spectrograph.grey_column, shown_bin_count(sp), sp.setup.spec_bottom,
                   sp.setup.spec_height, 1);
}

void stimulus_trace_column(panel_state& ps, int c)
{
    const setup_results_t& setup = ps.sp->setup;
    const trace_segment t = stimulus_trace_step(*ps.sp, c);
    const int x = setup.panel_left + c;
    if (t.to_row > t.from_row)
        plot_rect(*ps.pg, x, setup.energy_bottom + t.from_row, 1, t.to_row - t.from_row + 1);
    else
        plot_rect(*ps.pg, x, setup.energy_bottom + t.to_row, 1, t.from_row - t.to_row + 1);
}

outcome fft_spectrograph(panel_state& ps)
{
    settle_level_top(ps);
    const int frame_step = ps.sp->setup.frame_step > 0 ? ps.sp->setup.frame_step : 1;
    outcome f = sweep_panel(ps, {fft_summary, band_header, fft_column, energy_column, frame_step});
    if (!f)
        write_track_rows(ps);
    if (!f && !ps.pg->fault) {
        draw_pitch_axis(ps);
        draw_level_bar(ps);
    }
    return f;
}

outcome cochlear_spectrograph(panel_state& ps)
{
    // The stimulus feeds the frame, for the waveform panel only.
    outcome f = sweep_panel(ps, {cochlear_summary, nullptr,
                                 [](panel_state& s, int, double used) { cochlear_column(s, used); },
                                 [](panel_state& s, int c, int) { stimulus_trace_column(s, c); }});
    if (!f && !ps.pg->fault) {
        draw_level_bar(ps);
    }
    return f;
}
