// The voice tracks drawn over the panel: pitch dots (or a line) on an axis
// of their own in Hz right of the panel, formant dots on the spectrogram's
// frequency axis, and the intensity contour in the energy panel. A frame
// stands at its time's column as the spectrogram's spectra do; each mark is
// drawn when the sweep reaches it (mark_moment).
//
// On a device that draws colour marks each track has its colour, and each
// mark a white casing of its own that keeps it legible over every colour
// map. On the others the marks are black over a white halo cleared in the
// spectrogram, pitch as filled squares (or a solid line) and formants as
// open squares, so that the two tell apart without colour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "analysis.h"
#include "convert.h"
#include "panels.h"
#include "parameters.h"
#include "plot.h"

namespace {

constexpr double dot_size = 0.03;                    // inches across a pitch dot
constexpr double formant_size = 0.022;               // inches across a formant dot
constexpr double ring_size = 0.012;                  // inches of the halo ring around a mark
constexpr double full_scale_db = 93.97940008672037;  // a 1 Pa square wave, dB re 2e-5 Pa

// The tracks' colours, from a palette that colour-blind readers tell apart
// (blue against vermillion keeps apart for every common kind of colour
// blindness); with the white casing they read over every colour map.
constexpr rgb_colour casing_colour{255, 255, 255};
constexpr rgb_colour pitch_colour{0, 114, 178};      // blue
constexpr rgb_colour formant_colour{213, 94, 0};     // vermillion
constexpr rgb_colour intensity_colour{0, 158, 115};  // bluish green
// The columns that the sweep hands over at a time.
constexpr int sweep_band = 8;
// The smallest open square that still shows its hole: a dot of outline on
// each side of three white dots.
constexpr int open_square_least = 5;

// The column (dots from the page's left) where a frame at t stands: the
// middle of the strip of a spectrum at t.
double column_of(const swept_panel_t& p, double t)
{
    return p.first_column + (t - p.t_start) / p.column_seconds + 0.5 * p.strip_columns;
}

struct pitch_scale {
    double floor = 0, ceiling = 0;
    bool usable() const { return std::isfinite(floor) && std::isfinite(ceiling) && ceiling > floor; }
    double fraction(double f) const { return (f - floor) / (ceiling - floor); }
};

pitch_scale pitch_scale_of(const panel_state& ps)
{
    const auto& fpar = ps.sp->run->params.fpar;
    return {fpar[fp::pfloor], fpar[fp::pceil]};
}

// The row (dots from the page's foot) of a fraction of the spectrogram's
// height, or -1 outside it.
int panel_row(const setup_results_t& setup, double fraction)
{
    if (!(fraction >= 0.0 && fraction <= 1.0))
        return -1;
    return setup.spec_bottom + dots_round(fraction * setup.spec_height);
}

// The rectangle of columns left .. left + width - 1, from column `from` on.
void rect_from(page_state& pg, int left, int y, int width, int height, int from)
{
    const int start = std::max(left, from);
    plot_rect(pg, start, y, left + width - start, height);
}

// A square dot of size dots centred on (x, y), from column `from` on.
void draw_dot(page_state& pg, int x, int y, int size, int from)
{
    rect_from(pg, x - size / 2, y - size / 2, size, size, from);
}

// How the marks of a track look on the open device: their size in dots, the
// width of the white casing (colour devices; 0 none), their colour, and
// whether they are open squares (devices without colour marks).
struct mark_style {
    int size = 2;
    int ring = 0;
    rgb_colour colour;
    bool open = false;
    // Dots across the whole mark, its casing included.
    int extent() const { return size + 2 * ring; }
};

int casing_dots(const setup_results_t& setup)
{
    return std::max(1, dots_round(ring_size * setup.dx));
}

mark_style pitch_style(const panel_state& ps)
{
    const setup_results_t& setup = ps.sp->setup;
    mark_style m;
    m.size = std::max(2, dots_round(dot_size * setup.dx));
    if (plot_draws_colour(*ps.pg)) {
        m.ring = casing_dots(setup);
        m.colour = pitch_colour;
    }
    return m;
}

mark_style formant_style(const panel_state& ps)
{
    const setup_results_t& setup = ps.sp->setup;
    mark_style m;
    m.size = std::max(2, dots_round(formant_size * setup.dx));
    if (plot_draws_colour(*ps.pg)) {
        m.ring = casing_dots(setup);
        m.colour = formant_colour;
    } else {
        m.size = std::max(open_square_least, m.size);
        m.open = true;
    }
    return m;
}

// The frame of width w around the square of size dots at (left, bottom),
// from column `from` on: four rectangles that leave the square itself alone.
void draw_frame(page_state& pg, int left, int bottom, int size, int w, int from)
{
    rect_from(pg, left - w, bottom - w, size + 2 * w, w, from);
    rect_from(pg, left - w, bottom + size, size + 2 * w, w, from);
    rect_from(pg, left - w, bottom, w, size, from);
    rect_from(pg, left + size, bottom, w, size, from);
}

// A mark centred on (x, y), from column `from` on: in its colour inside its
// white casing, or black, filled or open. The casing is a frame around the
// mark, not a square beneath it: the sweep hands each object over once it
// has passed its right edge, so a wider square would come after the mark
// and cover it.
void draw_mark(page_state& pg, const mark_style& m, int x, int y, int from)
{
    const int left = x - m.size / 2, bottom = y - m.size / 2;
    if (m.ring > 0) {
        plot_colour(pg, casing_colour);
        draw_frame(pg, left, bottom, m.size, m.ring, from);
        plot_colour(pg, m.colour);
        draw_dot(pg, x, y, m.size, from);
        plot_colour(pg, {});
        return;
    }
    if (!m.open) {
        draw_dot(pg, x, y, m.size, from);
        return;
    }
    const int t = std::max(1, (m.size + 2) / 4);
    draw_frame(pg, left + t, bottom + t, m.size - 2 * t, t, from);
}

// When the marks are drawn. On a raster device a mark is drawn as the sweep
// reaches its left edge, cut to the sweep's column (from). A device that
// takes objects is handed each once the sweep has passed its right edge, so
// a mark drawn as early would come before the image strip that starts under
// it and reaches beyond it, and lie under that strip. There marks wait until
// the sweep stands a strip and a band past their right edge (lag beyond
// their left edge), and are not cut; at the panel's last column every one
// left is drawn.
struct mark_moment {
    int column = 0;  // the sweep's column, or past every mark at the panel's end
    int from = 0;    // the first column kept of each rectangle
    int lag = 0;     // columns from a mark's left edge to where it is due
};

mark_moment moment_of(const panel_state& ps, int c, const mark_style& style)
{
    const swept_panel_t& p = ps.last_panel;
    const int column = p.first_column + c;
    if (!plot_draws_objects(*ps.pg))
        return {column, column, 0};
    constexpr int far = 1 << 29;
    return {c + 1 >= p.columns ? far : column, -far, style.extent() + p.strip_columns + sweep_band + 1};
}

// Whether the frame at column x is due now: its mark starts (lag columns
// before) the sweep's column; false once it stands beyond the panel.
enum class due { skip, now, later };
due frame_due(const swept_panel_t& p, double x, int size, const mark_moment& at)
{
    if (!std::isfinite(x) || x < p.first_column)
        return due::skip;
    if (x >= p.first_column + p.columns)
        return due::later;
    return dots_round(x) - size / 2 + at.lag <= at.column ? due::now : due::later;
}

// The pitch line's segment from frame i to the next, in page dots, when
// both are voiced and stand in the panel.
struct line_piece {
    double x0 = 0, x1 = 0;
    int row0 = -1, row1 = -1;
};
std::optional<line_piece> pitch_piece(const panel_state& ps, std::size_t i)
{
    const std::vector<pitch_frame>& frames = ps.tracks.pitch.frames;
    const swept_panel_t& p = ps.last_panel;
    if (i + 1 >= frames.size())
        return {};
    const pitch_scale scale = pitch_scale_of(ps);
    const auto row_of = [&](const pitch_frame& f) {
        return f.f0 > 0 ? panel_row(ps.sp->setup, scale.fraction(f.f0)) : -1;
    };
    const line_piece piece{column_of(p, frames[i].time), column_of(p, frames[i + 1].time), row_of(frames[i]),
                           row_of(frames[i + 1])};
    if (!(piece.x0 >= p.first_column) || !(piece.x1 < p.first_column + p.columns) || piece.row0 < 0 ||
        piece.row1 < 0)
        return {};
    return piece;
}

// A polyline through n points in page dots, in a colour, its width in inches.
void page_line(panel_state& ps, int n, const double* xs, const int* rows, double width, rgb_colour colour)
{
    const double dx = ps.sp->setup.dx, dy = ps.sp->setup.dy;
    double line_x[3], line_y[3];
    for (int i = 0; i < n; ++i)
        line_x[i] = xs[i] / dx, line_y[i] = rows[i] / dy;
    plot_colour(*ps.pg, colour);
    plot_polyline(*ps.pg, n, line_x, line_y, width);
    plot_colour(*ps.pg, {});
}

// Where the segment from frame i ends, for its moment: the next frame's column.
double piece_end(const panel_state& ps, std::size_t i)
{
    const std::vector<pitch_frame>& frames = ps.tracks.pitch.frames;
    return column_of(ps.last_panel, frames[std::min(i + 1, frames.size() - 1)].time);
}

// The pitch line on a device of colour marks: each segment's white casing
// once the sweep is due past its end, and its colour two bands later, when
// the casing has been handed over and so lies beneath it. The colour runs
// from the frame before, over the end of the casing that notched the segment
// before.
void coloured_pitch_line(panel_state& ps, int c)
{
    voice_tracks_t& t = ps.tracks;
    const swept_panel_t& p = ps.last_panel;
    const mark_style style = pitch_style(ps);
    const double width = 0.5 * style.size / ps.sp->setup.dx;
    const mark_moment at = moment_of(ps, c, style);
    for (due d; t.next_pitch < t.pitch.frames.size() &&
                (d = frame_due(p, piece_end(ps, t.next_pitch), style.extent(), at)) != due::later;
         ++t.next_pitch) {
        if (const auto piece = pitch_piece(ps, t.next_pitch); piece && d == due::now) {
            const double xs[2] = {piece->x0, piece->x1};
            const int rows[2] = {piece->row0, piece->row1};
            page_line(ps, 2, xs, rows, width + 2.0 * style.ring / ps.sp->setup.dx, casing_colour);
        }
    }
    mark_moment later = at;
    later.lag += 2 * sweep_band;
    for (due d; t.next_pitch_line < t.pitch.frames.size() &&
                (d = frame_due(p, piece_end(ps, t.next_pitch_line), style.extent(), later)) != due::later;
         ++t.next_pitch_line) {
        const auto piece = pitch_piece(ps, t.next_pitch_line);
        if (!piece || d != due::now)
            continue;
        double xs[3] = {piece->x0, piece->x1};
        int rows[3] = {piece->row0, piece->row1};
        int n = 2;
        if (const auto before =
                t.next_pitch_line > 0 ? pitch_piece(ps, t.next_pitch_line - 1) : std::nullopt) {
            xs[2] = xs[1], rows[2] = rows[1];
            xs[1] = xs[0], rows[1] = rows[0];
            xs[0] = before->x0, rows[0] = before->row0;
            n = 3;
        }
        page_line(ps, n, xs, rows, width, style.colour);
    }
}

void pitch_marks(panel_state& ps, int c)
{
    voice_tracks_t& t = ps.tracks;
    const swept_panel_t& p = ps.last_panel;
    const int mode = ps.sp->run->params.bpar[bp::pitch];
    const pitch_scale scale = pitch_scale_of(ps);
    const mark_style style = pitch_style(ps);
    if (mode == 2 && style.ring > 0) {
        coloured_pitch_line(ps, c);
        return;
    }
    const mark_moment at = moment_of(ps, c, style);
    while (t.next_pitch < t.pitch.frames.size()) {
        const std::size_t i = t.next_pitch;
        const pitch_frame& f = t.pitch.frames[i];
        const double x = column_of(p, f.time);
        // A segment of the line is due where it ends, once drawn behind the sweep.
        const due d = frame_due(p, mode == 2 && at.lag > 0 ? piece_end(ps, i) : x, style.extent(), at);
        if (d == due::later)
            return;
        ++t.next_pitch;
        const int row = f.f0 > 0 ? panel_row(ps.sp->setup, scale.fraction(f.f0)) : -1;
        if (d == due::skip || row < 0)
            continue;
        if (mode != 2) {
            draw_mark(*ps.pg, style, dots_round(x), row, at.from);
            continue;
        }
        // The line: a segment on to the next frame when it is voiced too.
        if (const auto piece = pitch_piece(ps, i)) {
            const double xs[2] = {piece->x0, piece->x1};
            const int rows[2] = {piece->row0, piece->row1};
            page_line(ps, 2, xs, rows, 0.5 * style.size / ps.sp->setup.dx, {});
        }
    }
}

void formant_marks(panel_state& ps, int c)
{
    voice_tracks_t& t = ps.tracks;
    const swept_panel_t& p = ps.last_panel;
    const setup_results_t& setup = ps.sp->setup;
    const int wanted = ps.sp->run->params.bpar[bp::formants];
    const mark_style style = formant_style(ps);
    const mark_moment at = moment_of(ps, c, style);
    while (t.next_formant < t.formants.frames.size()) {
        const formant_frame& f = t.formants.frames[t.next_formant];
        const double x = column_of(p, f.time);
        const due d = frame_due(p, x, style.extent(), at);
        if (d == due::later)
            return;
        ++t.next_formant;
        if (d == due::skip)
            continue;
        for (int k = 0; k < std::min(f.count, wanted); ++k) {
            const int row = panel_row(setup, frequency_fraction(*ps.sp, f.formants[k].frequency));
            if (row >= 0)
                draw_mark(*ps.pg, style, dots_round(x), row, at.from);
        }
    }
}

// The spacing of the pitch axis's numbered ticks: 1, 2 or 5 times a power
// of ten, giving about five ticks and keeping their numbers apart.
double pitch_tick_step(double range, double height, double number_size)
{
    for (double decade = 1.0; decade < 1e5; decade *= 10.0)
        for (double m : {1.0, 2.0, 5.0})
            if (m * decade * 6 >= range && m * decade / range * height >= 1.5 * number_size)
                return m * decade;
    return range;
}

// A mark's box in dots: columns x0 .. x1 and rows y0 .. y1, inclusive.
struct mark_box {
    int x0, x1, y0, y1;
};

// Clears the strip's levels under the halo of a mark (its box grown by a
// ring) to the halo's level: the rows of the levels inside it, and the
// nearest level beyond each end, so that coarse bins still ring the mark.
// The row of frequency position j of the spectrogram.
double position_row(const spectral_state& sp, int j)
{
    return sp.setup.spec_bottom + sp.freq_positions[j] * sp.setup.spec_height;
}

// Whether the rows of positions 0 .. n never fall: then those below, inside
// and above a box are three runs, found by halving.
bool rows_rise(const spectral_state& sp, int n)
{
    for (int j = 1; j <= n; ++j)
        if (!(position_row(sp, j) >= position_row(sp, j - 1)))
            return false;
    return true;
}

void clear_halo(const spectral_state& sp, unsigned char* levels, int n, bool rising, const mark_box& b,
                unsigned char halo)
{
    int low = -1, high = -1;
    if (rising) {
        const auto first_where = [&](auto above) {
            int lo = 0, hi = n + 1;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (above(position_row(sp, mid)))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        const int inside = first_where([&](double row) { return !(row < b.y0); });
        const int past = first_where([&](double row) { return !(row < b.y0) && !(row <= b.y1); });
        low = inside - 1;
        for (int j = inside; j < past; ++j)
            levels[j] = halo;
        high = past <= n ? past : -1;
    } else {
        for (int j = 0; j <= n; ++j) {
            const double row = position_row(sp, j);
            if (row < b.y0)
                low = j;
            else if (row <= b.y1)
                levels[j] = halo;
            else if (high < 0)
                high = j;
        }
    }
    for (int j : {low, high})
        if (j >= 0)
            levels[j] = halo;
}

// The marks of a track whose halos reach into columns from .. to: f(x, row,
// size) for each, where x is the frame's column and row its row.
// The frames of a track (in rising time) whose column lies within columns
// from .. to, and a little beyond: the first and one past the last.
template <typename Frame>
std::pair<std::size_t, std::size_t> frames_near(const std::vector<Frame>& frames, const swept_panel_t& p,
                                                int from, int to)
{
    const auto time_at = [&](double column) {
        return p.t_start + (column - p.first_column - 0.5 * p.strip_columns) * p.column_seconds;
    };
    const auto before = [](const Frame& f, double t) { return f.time < t; };
    const auto a = std::lower_bound(frames.begin(), frames.end(), time_at(from - 1.0), before);
    const auto b = std::lower_bound(a, frames.end(), time_at(to + 2.0), before);
    return {static_cast<std::size_t>(a - frames.begin()), static_cast<std::size_t>(b - frames.begin())};
}

// The marks of the tracks whose halos reach into columns from .. to:
// visit(x, row, size) for each, where x is the frame's column and row its row.
template <typename Visit> void marks_near(const panel_state& ps, int from, int to, int ring, Visit visit)
{
    const voice_tracks_t& t = ps.tracks;
    const swept_panel_t& p = ps.last_panel;
    const setup_results_t& setup = ps.sp->setup;
    const auto& bpar = ps.sp->run->params.bpar;
    const auto in_reach = [&](double x, int size) {
        return x >= p.first_column && x < p.first_column + p.columns &&
               dots_round(x) + size / 2 + ring >= from && dots_round(x) - size / 2 - ring <= to;
    };
    // Colour marks carry their own casing.
    const bool colour = plot_draws_colour(*ps.pg);
    if (bpar[bp::formants] > 0 && !colour) {
        const int size = formant_style(ps).size;
        const auto [a, b] = frames_near(t.formants.frames, p, from - size - ring, to + size + ring);
        for (std::size_t i = a; i < b; ++i) {
            const formant_frame& f = t.formants.frames[i];
            const double x = column_of(p, f.time);
            if (in_reach(x, size))
                for (int k = 0; k < std::min<int>(f.count, bpar[bp::formants]); ++k)
                    visit(x, panel_row(setup, frequency_fraction(*ps.sp, f.formants[k].frequency)), size);
        }
    }
    const pitch_scale scale = pitch_scale_of(ps);
    if (bpar[bp::pitch] != 0 && scale.usable() && !colour) {
        const int size = pitch_style(ps).size;
        const auto [a, b] = frames_near(t.pitch.frames, p, from - size - ring, to + size + ring);
        for (std::size_t i = a; i < b; ++i) {
            const pitch_frame& f = t.pitch.frames[i];
            const double x = column_of(p, f.time);
            if (f.f0 > 0 && in_reach(x, size))
                visit(x, panel_row(setup, scale.fraction(f.f0)), size);
        }
    }
}

}  // namespace

void clear_track_halos(panel_state& ps, int c, int width, unsigned char* levels, int n)
{
    if (!ps.tracks.computed || !(ps.last_panel.column_seconds > 0) || !(ps.sp->setup.dx > 0))
        return;
    const int ring = std::max(1, dots_round(ring_size * ps.sp->setup.dx));
    const int from = ps.last_panel.first_column + c, to = from + width - 1;
    const unsigned char halo = ps.sp->run->settings.use_color != 0 ? 255 : 0;
    const bool rising = rows_rise(*ps.sp, n);
    marks_near(ps, from, to, ring, [&](double x, int row, int size) {
        if (row < 0)
            return;
        const int left = dots_round(x) - size / 2;
        const int bottom = row - size / 2;
        clear_halo(*ps.sp, levels, n, rising,
                   {left - ring, left + size + ring - 1, bottom - ring, bottom + size + ring - 1}, halo);
    });
}

double frequency_fraction(const freq_axis_t& axis, double f_low, double f_high, double octave_span, double f)
{
    switch (axis.freq_axis_kind) {
    case axis_octave: return octave_span > 0 && f > 0 ? std::log(f / f_low) / octave_span : NAN;
    case axis_place: {
        const double range = double{axis.axis_high} - axis.axis_low;
        const double inside = f / axis.map_a + axis.map_c;
        if (!(range > 0) || !(inside > 0) || !(axis.map_b > 0))
            return NAN;
        return (std::log10(inside) / axis.map_b - axis.axis_low) / range;
    }
    default: return f_high > f_low ? (f - f_low) / (f_high - f_low) : NAN;
    }
}

double frequency_fraction(const spectral_state& sp, double f)
{
    return frequency_fraction(sp.freq_axis, sp.setup.f_low, sp.setup.f_high, sp.setup.octave_span, f);
}

void voice_track_column(panel_state& ps, int c)
{
    if (!ps.tracks.computed || !(ps.last_panel.column_seconds > 0))
        return;
    if (c == 0) {
        ps.tracks.next_pitch = ps.tracks.next_formant = ps.tracks.next_pitch_line = 0;
        ps.tracks.intensity_row = -1;
    }
    const auto& bpar = ps.sp->run->params.bpar;
    if (bpar[bp::formants] > 0)
        formant_marks(ps, c);
    if (bpar[bp::pitch] != 0 && pitch_scale_of(ps).usable())
        pitch_marks(ps, c);
}

void intensity_column(panel_state& ps, int c)
{
    voice_tracks_t& t = ps.tracks;
    const swept_panel_t& p = ps.last_panel;
    const setup_results_t& setup = ps.sp->setup;
    const auto& fpar = ps.sp->run->params.fpar;
    const intensity_track& track = t.intensity;
    if (!t.computed || track.frames.empty() || !(track.grid.step > 0) || !(p.column_seconds > 0))
        return;
    const double emin = fpar[fp::emin], emax = fpar[fp::emax];
    const double time = p.t_start + (c - 0.5 * p.strip_columns) * p.column_seconds;
    const double at = std::round((time - track.grid.first) / track.grid.step);
    if (!(at >= 0) || at > static_cast<double>(track.frames.size() - 1) || !(emax != emin)) {
        t.intensity_row = -1;
        return;
    }
    // The energy panel's levels are re a full-scale square wave of the
    // recording's sample bits; the analysis's 1 Pa is the 16-bit one.
    const int bits = std::clamp(ps.sp->wave.sample_bits, 1, 32);
    const double level = track.frames[static_cast<std::size_t>(at)].level - full_scale_db +
                         20.0 * std::log10(32768.0 / std::ldexp(1.0, bits - 1));
    const double fraction = std::clamp((level - emin) / (emax - emin), 0.0, 1.0);
    const int row = dots_trunc(fraction * setup.energy_height);
    const int from = t.intensity_row < 0 ? row : t.intensity_row;
    if (plot_draws_colour(*ps.pg))
        plot_colour(*ps.pg, intensity_colour);
    plot_rect(*ps.pg, setup.panel_left + c, setup.energy_bottom + std::min(from, row), 1,
              std::abs(row - from) + 1);
    plot_colour(*ps.pg, {});
    t.intensity_row = row;
}

void draw_pitch_axis(panel_state& ps)
{
    ps.tracks.right_edge = 0;
    const spectral_state& sp = *ps.sp;
    const pitch_scale scale = pitch_scale_of(ps);
    if (!ps.tracks.computed || sp.run->params.bpar[bp::pitch] == 0 || !scale.usable())
        return;
    const setup_results_t& setup = sp.setup;
    const auto& fpar = sp.run->params.fpar;
    page_state& pg = *ps.pg;
    if (!(setup.dx > 0) || !(setup.dy > 0) || setup.spec_height <= 1)
        return;
    const int x = setup.panel_left + setup.column_count;
    const int length = 2 * setup.tick_x_half, ly = ps.axis.ly;
    const double range = scale.ceiling - scale.floor;
    const double dx = setup.dx, dy = setup.dy;
    const double step = pitch_tick_step(range, setup.spec_height / dy, fpar[fp::annsiz]);
    const double numbers_x = (x + length) / dx + 0.5 * fpar[fp::annsiz];
    plot_advance_to(pg, x);
    text_direction(pg, 0, 1);
    text_weight(pg, fpar[fp::annlwt]);
    text_size(pg, fpar[fp::annsiz]);
    text_align(pg, 1, 3);
    text_box(pg, 0);
    double widest = 0;
    for (double v = std::ceil(scale.floor / step - 1e-9) * step; v <= scale.ceiling + 1e-9 * step;
         v += step) {
        const int row = panel_row(setup, scale.fraction(v));
        if (row < 0)
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", v);
        plot_rect(pg, x, row - ly / 2, length, ly);
        plot_text(pg, numbers_x, row / dy, text);
        widest = std::max(widest, text_width(pg, text));
    }
    text_align(pg, 1, 4);
    plot_text(pg, numbers_x, (setup.spec_bottom + setup.spec_height) / dy + fpar[fp::ticsiz], "Hz");
    ps.tracks.right_edge = numbers_x + std::max(widest, text_width(pg, "Hz"));
    ps.sp->page_x = std::max(ps.sp->page_x, ps.tracks.right_edge);
}
