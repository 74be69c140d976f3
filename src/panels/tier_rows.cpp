// The annotation tiers beneath a spectrogram panel: one framed row per tier
// on the panel's own time axis, each time at the column the data
// coordinates give it (a spectrum's time stands at its strip's middle), so
// that a boundary falls on the columns of what it marks.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "convert.h"
#include "panels.h"
#include "parameters.h"
#include "plot.h"

namespace {

constexpr double row_in_sizes = 3.0;  // a row's height in annotation sizes
constexpr double gap = 0.03;          // inches between the time ticks and the first row
constexpr double least_shrink = 0.6;  // a label shrinks to this part of its size, then is clipped
constexpr double fit_slack = 1e-6;    // inches: a label shrunk to its room's width fits it

// Where the panel's columns stand and the time of each.
struct panel_columns {
    int first_column = 0;
    int columns = 0;
    double t_start = 0, column_seconds = 0;
    int strip_columns = 1;
};

struct tier_frame {
    const panel_columns* panel = nullptr;
    double dx = 0, dy = 0;
    int left = 0, right = 0;  // the panel's columns, dots
    double t_end = 0;         // the time of the panel's last column's end

    // The page column (fractional, dots) of time t.
    double column(double t) const
    {
        return panel->first_column + (t - panel->t_start) / panel->column_seconds +
               0.5 * panel->strip_columns;
    }
    // The dot of time t, or -1 when it lies outside the panel.
    int dot(double t) const
    {
        const double c = std::floor(column(t));
        return c >= left && c < right ? dots_trunc(c) : -1;
    }
};

double row_height(const panel_state& ps)
{
    return row_in_sizes * ps.sp->run->params.fpar[fp::annsiz];
}

// The width of text at the current size, in inches.
double width_of(const page_state& pg, const std::string& text)
{
    return text_width(pg, text.c_str());
}

// The label at (x, y) inches in at most room inches: at its size, shrunk,
// or clipped at a character's end.
void fitted_label(page_state& pg, double x, double y, std::string text, double room, double size)
{
    if (text.empty() || !(room > 0))
        return;
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';  // a label over several lines is set on one
    text_size(pg, size);
    const double w = width_of(pg, text);
    if (w > room + fit_slack) {
        const double shrunk = std::max(least_shrink, room / w) * size;
        text_size(pg, shrunk);
        while (!text.empty() && width_of(pg, text) > room + fit_slack) {
            std::size_t cut = text.size() - 1;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
            text.erase(cut);
        }
        if (text.empty())
            return;
    }
    plot_text(pg, x, y, text.c_str());
}

void frame_row(panel_state& ps, const tier_frame& f, int bottom, int height)
{
    page_state& pg = *ps.pg;
    const int lx = ps.axis.lx, ly = ps.axis.ly;
    plot_rect(pg, f.left - lx / 2, bottom - ly / 2, f.right - f.left + lx, ly);
    plot_rect(pg, f.left - lx / 2, bottom + height - ly / 2, f.right - f.left + lx, ly);
    plot_rect(pg, f.left - lx / 2, bottom - ly / 2, lx, height + ly);
    plot_rect(pg, f.right - lx / 2, bottom - ly / 2, lx, height + ly);
}

// A vertical line of the axes' width through the dot x, rows y to y + h - 1.
void boundary_line(panel_state& ps, int x, int y, int h)
{
    plot_rect(*ps.pg, x - ps.axis.lx / 2, y, ps.axis.lx, h);
}

void interval_row(panel_state& ps, const tier_frame& f, const tier& t, int bottom, int height)
{
    const double size = ps.sp->run->params.fpar[fp::annsiz];
    const double t0 = f.panel->t_start;
    const double y = (bottom + 0.5 * height) / f.dy;
    text_align(*ps.pg, 2, 3);
    for (std::size_t k = 0; k < t.intervals.size(); ++k) {
        const tier_interval& iv = t.intervals[k];
        if (iv.end <= t0 || iv.start >= f.t_end)
            continue;
        // Each boundary once: an interval's end is the next one's start
        // unless a gap lies between them.
        const bool end_alone = k + 1 == t.intervals.size() || t.intervals[k + 1].start != iv.end;
        for (double edge : {iv.start, iv.end})
            if (const int x = f.dot(edge); x > f.left && (edge == iv.start || end_alone))
                boundary_line(ps, x, bottom, height);
        const double a = std::max(f.column(iv.start), static_cast<double>(f.left));
        const double b = std::min(f.column(iv.end), static_cast<double>(f.right));
        const double pad = 0.25 * size * f.dx;
        fitted_label(*ps.pg, 0.5 * (a + b) / f.dx, y, iv.label, (b - a - 2 * pad) / f.dx, size);
    }
}

void point_row(panel_state& ps, const tier_frame& f, const tier& t, int bottom, int height)
{
    const double size = ps.sp->run->params.fpar[fp::annsiz];
    const int tick = std::max(1, height / 4);
    text_align(*ps.pg, 2, 3);
    for (std::size_t k = 0; k < t.marks.size(); ++k) {
        const tier_point& p = t.marks[k];
        const int x = f.dot(p.time);
        if (x < 0)
            continue;
        boundary_line(ps, x, bottom, tick);
        boundary_line(ps, x, bottom + height - tick, tick);
        // A label takes the room up to halfway to its neighbours.
        const double c = f.column(p.time);
        double room = 2.0 * std::min(c - f.left, f.right - c);
        if (k > 0)
            room = std::min(room, c - f.column(t.marks[k - 1].time));
        if (k + 1 < t.marks.size())
            room = std::min(room, f.column(t.marks[k + 1].time) - c);
        fitted_label(*ps.pg, c / f.dx, (bottom + 0.5 * height) / f.dy, p.label, room / f.dx, size);
    }
}

// The columns of the boundaries and points of the first rows tiers inside
// the panel, in order, each once.
std::vector<int> line_columns(const panel_state& ps, const tier_frame& f, std::size_t rows)
{
    std::vector<int> xs;
    for (std::size_t k = 0; k < rows && k < ps.tiers.size(); ++k) {
        const tier& t = ps.tiers[k];
        for (const tier_interval& iv : t.intervals)
            for (double edge : {iv.start, iv.end})
                xs.push_back(f.dot(edge));
        for (const tier_point& p : t.marks)
            xs.push_back(f.dot(p.time));
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    xs.erase(std::remove_if(xs.begin(), xs.end(), [&f](int x) { return x <= f.left; }), xs.end());
    return xs;
}

// The rows drawn: as many tiers as leave room below them for the time
// numbers and the time title; a row that would push them, or itself, off
// the page is left out.
std::size_t rows_shown(const panel_state& ps)
{
    if (!ps.tiers_shown || ps.tiers.empty())
        return 0;
    const auto& bpar = ps.sp->run->params.bpar;
    const auto& fpar = ps.sp->run->params.fpar;
    const double annsiz = fpar[fp::annsiz];
    // The numbers hang half a size below the rows, one size high; the
    // title stands two sizes below their top.
    const double numbers = bpar[bp::tannot] != 0 ? annsiz : 0.0;
    const double title =
        bpar[bp::tlabel] != 0 ? (bpar[bp::tannot] != 0 ? 2.0 * annsiz : 0.0) + fpar[fp::labsiz] : 0.0;
    const double below = numbers > 0 || title > 0 ? 0.5 * annsiz + std::max(numbers, title) : 0.0;
    const double room = fpar[fp::yllc] - (bpar[bp::taxis] != 0 ? fpar[fp::ticsiz] : 0.0) - gap - below;
    const double rows = std::floor(room / row_height(ps) + fit_slack);
    if (!(rows >= 1))
        return 0;
    return rows < static_cast<double>(ps.tiers.size()) ? static_cast<std::size_t>(rows) : ps.tiers.size();
}

}  // namespace

double tier_block_height(const panel_state& ps)
{
    const std::size_t rows = rows_shown(ps);
    return rows == 0 ? 0.0 : gap + row_height(ps) * static_cast<double>(rows);
}

void draw_tiers(panel_state& ps, int strip_columns)
{
    const setup_results_t& s = ps.sp->setup;
    ps.tier_lines.clear();
    ps.next_tier_line = 0;
    if (!ps.tiers_shown || ps.tiers.empty() || !(s.column_seconds > 0) || !(s.dx > 0) || !(s.dy > 0))
        return;
    // The columns start where the axes will bring the sweep, as the data
    // coordinates place them.
    const panel_columns panel{.first_column = std::max(plot_column(*ps.pg), s.panel_left),
                              .columns = s.column_count,
                              .t_start = s.t_start,
                              .column_seconds = s.column_seconds,
                              .strip_columns = strip_columns};
    const auto& bpar = ps.sp->run->params.bpar;
    const auto& fpar = ps.sp->run->params.fpar;
    tier_frame f;
    f.panel = &panel;
    f.dx = s.dx, f.dy = s.dy;
    f.left = panel.first_column;
    f.right = panel.first_column + panel.columns;
    f.t_end = panel.t_start + panel.columns * panel.column_seconds;
    const int height = std::max(2, dots_round(row_height(ps) * s.dy));
    int top = s.spec_bottom - (bpar[bp::taxis] != 0 ? s.tick_y : 0) - dots_round(gap * s.dy);
    page_state& pg = *ps.pg;
    text_direction(pg, 0, 1);
    text_weight(pg, fpar[fp::annlwt]);
    text_box(pg, 0);
    const std::size_t rows = rows_shown(ps);
    std::size_t drawn = 0;
    for (std::size_t k = 0; k < rows; ++k, ++drawn) {
        const tier& t = ps.tiers[k];
        const int bottom = top - height;
        if (bottom < 0)
            break;  // the page ends here
        frame_row(ps, f, bottom, height);
        // The name ends left of the row and is fitted between there and
        // the page's left edge.
        text_align(pg, 3, 3);
        const double name_end = f.left / f.dx - 0.5 * fpar[fp::annsiz];
        fitted_label(pg, name_end, (bottom + 0.5 * height) / f.dy, t.name, name_end, fpar[fp::annsiz]);
        if (t.points)
            point_row(ps, f, t, bottom, height);
        else
            interval_row(ps, f, t, bottom, height);
        top = bottom;
    }
    if (bpar[bp::tierln] != 0)
        ps.tier_lines = line_columns(ps, f, drawn);
}

void tier_line_column(panel_state& ps)
{
    const auto& bpar = ps.sp->run->params.bpar;
    const setup_results_t& s = ps.sp->setup;
    const int column = plot_column(*ps.pg);
    const struct {
        bool shown;
        int bottom, height;
    } panels[] = {{bpar[bp::prspec] != 0, s.spec_bottom, s.spec_height},
                  {bpar[bp::prwave] != 0, s.wave_bottom, s.wave_height},
                  {bpar[bp::prenrg] != 0, s.energy_bottom, s.energy_height}};
    while (ps.next_tier_line < ps.tier_lines.size() &&
           ps.tier_lines[ps.next_tier_line] - ps.axis.lx / 2 <= column) {
        const int x = ps.tier_lines[ps.next_tier_line++];
        for (const auto& p : panels)
            if (p.shown && p.height > 0)
                boundary_line(ps, x, p.bottom, p.height);
    }
}
