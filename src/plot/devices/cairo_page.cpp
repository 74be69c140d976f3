// Recording the page of the Cairo devices: rectangles and polylines as vector
// paths, image strips as images of one column of samples stretched over each
// strip with nearest-neighbour filtering, neighbouring strips in one image.
#include "cairo_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "base.h"
#include "devices.h"
#include "utf8.h"

namespace {

constexpr double points_per_inch = 72.0;
// A stroke weight from which text is set in the family's bold face.
constexpr double bold_weight = 1.5;

struct pattern_deleter {
    void operator()(cairo_pattern_t* p) const { cairo_api().cairo_pattern_destroy(p); }
};
using surface_ptr = cairo_surface_ptr;
using pattern_ptr = std::unique_ptr<cairo_pattern_t, pattern_deleter>;
using op_kind = page_op_kind;

// Points per dot along either axis.
double point_scale(const page_state& pg)
{
    return points_per_inch / pg.device.xdpi;
}

// A dot position as points on the upright page, y running down from its top.
double px(const page_state& pg, double x)
{
    return x * point_scale(pg);
}
double py(const page_state& pg, double y)
{
    return (pg.device.ydots - y) * point_scale(pg);
}

page_op& new_op(cairo_page& page, op_kind kind)
{
    page.drawn = true;
    page.ops.emplace_back();
    page.ops.back().kind = kind;
    return page.ops.back();
}

// One column of m samples, top row first, in grey (level 0 white) or on
// the colour map.
surface_ptr strip_column(const page_state& pg, cairo_page& page, int m, int n, const unsigned char* levels,
                         const float* positions)
{
    surface_ptr column(cairo_api().cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, m));
    if (cairo_api().cairo_surface_status(column.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_api().cairo_surface_flush(column.get());
    unsigned char* data = cairo_api().cairo_image_surface_get_data(column.get());
    const int stride = cairo_api().cairo_image_surface_get_stride(column.get());
    const std::vector<image_tap>& taps = strip_taps(page.taps, m, n, positions);
    for (int i = 0; i < m; ++i) {
        const int v = strip_sample_level(taps, i, levels);
        rgb_colour c;
        if (page.colour)
            c = colour_of(pg, v);
        else
            c.r = c.g = c.b = static_cast<unsigned char>(255 - v);
        auto* pixel = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(m - 1 - i) * stride);
        *pixel = static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
    }
    cairo_api().cairo_surface_mark_dirty(column.get());
    return column;
}

// Whether strips a and b have the same rows, width and samples.
bool same_strip_shape(const page_op& a, const page_op& b)
{
    return b.kind == op_kind::image && b.y == a.y && b.h == a.h && b.w == a.w &&
           cairo_api().cairo_image_surface_get_height(b.column.get()) ==
               cairo_api().cairo_image_surface_get_height(a.column.get());
}

bool inside(const ink_box& a, const ink_box& b)
{
    return !a.empty && !b.empty && a.x0 >= b.x0 && a.x1 <= b.x1 && a.y0 >= b.y0 && a.y1 <= b.y1;
}

// The strips that join ops[first] into one image, left to right: the strips
// of its shape that continue it on either side, column after column. The
// core hands strips over nearly, not strictly, in column order, so a
// neighbour may come a little later. The image is drawn in the first strip's
// turn, so what was drawn before a later strip's turn now lies above it.
// What lies wholly under that strip (a grid dot that it painted over) stayed
// hidden, and is left out; what lies partly under it (a dot on the edge
// between two strips) now shows whole, a difference of at most a dot.
// The strips after the first, and what is left out, are marked used.
std::vector<std::size_t> strip_run(const std::vector<page_op>& ops, std::size_t first,
                                   std::vector<bool>& used)
{
    const page_op& shape = ops[first];
    std::map<int, std::size_t> by_column;
    for (std::size_t j = first + 1; j < ops.size(); ++j)
        if (!used[j] && same_strip_shape(shape, ops[j]))
            by_column.emplace(ops[j].x, j);
    std::deque<std::size_t> run{first};
    for (auto at = by_column.find(shape.x - shape.w); at != by_column.end();
         at = by_column.find(ops[at->second].x - shape.w))
        run.push_front(at->second);
    for (auto at = by_column.find(shape.x + shape.w); at != by_column.end();
         at = by_column.find(ops[at->second].x + shape.w))
        run.push_back(at->second);
    for (std::size_t q : run) {
        if (q == first)
            continue;
        used[q] = true;
        for (std::size_t k = first + 1; k < q; ++k)
            if (!used[k] && ops[k].kind != op_kind::image && inside(ops[k].area, ops[q].area))
                used[k] = true;
    }
    return {run.begin(), run.end()};
}

// A run of strips as one image of one column per strip, each column stretched
// over its strip and each sample a block of one colour. One image rather
// than one per strip: renderers that smooth the edges of images would blend
// every edge between two strips with the white page beneath, and show thin
// light lines between them.
void draw_strips(cairo_t* cr, const std::vector<page_op>& ops, const std::vector<std::size_t>& run)
{
    const page_op& first = ops[run.front()];  // the leftmost
    const int columns = static_cast<int>(run.size());
    const int m = cairo_api().cairo_image_surface_get_height(first.column.get());
    surface_ptr image(cairo_api().cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, m));
    if (cairo_api().cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_api().cairo_surface_flush(image.get());
    unsigned char* data = cairo_api().cairo_image_surface_get_data(image.get());
    const int stride = cairo_api().cairo_image_surface_get_stride(image.get());
    for (int c = 0; c < columns; ++c) {
        cairo_surface_t* column = ops[run[static_cast<std::size_t>(c)]].column.get();
        cairo_api().cairo_surface_flush(column);
        const unsigned char* source = cairo_api().cairo_image_surface_get_data(column);
        const int source_stride = cairo_api().cairo_image_surface_get_stride(column);
        for (int row = 0; row < m; ++row)
            std::memcpy(data + static_cast<std::size_t>(row) * stride + 4 * static_cast<std::size_t>(c),
                        source + static_cast<std::size_t>(row) * source_stride, 4);
    }
    cairo_api().cairo_surface_mark_dirty(image.get());
    pattern_ptr pattern(cairo_api().cairo_pattern_create_for_surface(image.get()));
    cairo_matrix_t matrix;
    cairo_api().cairo_matrix_init(&matrix, 1.0 / first.width, 0, 0, m / first.height,
                                  -first.left / first.width, -first.top * m / first.height);
    cairo_api().cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_api().cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    cairo_api().cairo_set_source(cr, pattern.get());
    cairo_api().cairo_paint(cr);
}

// Adds the op's shape to the current path.
void add_to_path(cairo_t* cr, const page_op& op)
{
    if (op.kind == op_kind::rect) {
        cairo_api().cairo_rectangle(cr, op.left, op.top, op.width, op.height);
        return;
    }
    cairo_api().cairo_move_to(cr, op.points[0], op.points[1]);
    for (std::size_t i = 2; i + 1 < op.points.size(); i += 2)
        cairo_api().cairo_line_to(cr, op.points[i], op.points[i + 1]);
}

// Whether b can join the path of a: shapes of one kind, colour (and line
// width) look the same filled or stroked together.
bool same_path(const page_op& a, const page_op& b)
{
    return a.kind == b.kind && a.kind != op_kind::image && a.kind != op_kind::text && a.colour == b.colour &&
           (a.kind == op_kind::rect || a.line_width == b.line_width);
}

// Draws ops[i] and what joins it: a run of strips as one image, and when
// joining paths the run of ops that can share its path. Returns the index
// after the ops drawn in order.
std::size_t draw_run(cairo_t* cr, const std::vector<page_op>& ops, std::size_t i, bool join,
                     std::vector<bool>& used)
{
    const page_op& first = ops[i];
    if (first.kind == op_kind::text) {
        show_set_string(cr, *first.text, first.left, first.top, first.angle);
        return i + 1;
    }
    if (first.kind == op_kind::image) {
        draw_strips(cr, ops, strip_run(ops, i, used));
        return i + 1;
    }
    add_to_path(cr, first);
    std::size_t end = i + 1;
    while (join && end < ops.size() && !used[end] && same_path(first, ops[end]))
        add_to_path(cr, ops[end++]);
    cairo_api().cairo_set_source_rgb(cr, first.colour.r / 255.0, first.colour.g / 255.0,
                                     first.colour.b / 255.0);
    if (first.kind == op_kind::rect) {
        cairo_api().cairo_fill(cr);
    } else {
        cairo_api().cairo_set_line_width(cr, first.line_width);
        cairo_api().cairo_stroke(cr);
    }
    return end;
}

}  // namespace

cairo_page& cairo_page_of(page_state& pg)
{
    return static_cast<cairo_device_data&>(*pg.device_data).page;
}

namespace {

// The device of a page whose libraries are missing: every operation does
// nothing, so that the job the failure ends closes it safely.
void unloaded_image(page_state&, int, int, int, int, int, const unsigned char*, const float*) {}
void unloaded_polyline(page_state&, int, const int*, const int*, double) {}
void unloaded_fill_rect(page_state&, int, int, int, int) {}
void unloaded_close(page_state&, int) {}
void unloaded_new_page(page_state&) {}
void unloaded_text(page_state&, const text_run&) {}

constexpr device_ops unloaded_ops = {
    .dev_image = unloaded_image,
    .dev_polyline = unloaded_polyline,
    .dev_fill_rect = unloaded_fill_rect,
    .dev_close = unloaded_close,
    .dev_new_page = unloaded_new_page,
    .dev_text = unloaded_text,
};

}  // namespace

bool cairo_page_loaded(page_state& pg, const char* format)
{
    const std::string& why = cairo_api().why_not;
    if (why.empty())
        return true;
    set_fault(pg, plot_fail(plot_failure::cairo_output, format, why.c_str()));
    pg.device = page_at_300_dpi(unloaded_ops);
    return false;
}

void cairo_page_reset(page_state& pg)
{
    cairo_page_clear(pg);
    cairo_page_of(pg).colour = pg.run->settings.use_color != 0;
    // Figures draw their marks in colour, whether the images are in colour
    // or in grey.
    pg.device.colour_marks = true;
}

void cairo_page_image(page_state& pg, int x, int y, int w, int h, int n, const unsigned char* levels,
                      const float* positions)
{
    const int m = strip_sample_count(pg, h, n);
    if (m <= 0 || w <= 0 || levels == nullptr)
        return;
    cairo_page& page = cairo_page_of(pg);
    surface_ptr column = strip_column(pg, page, m, n, levels, positions);
    if (column == nullptr)
        return;
    page_op& op = new_op(page, op_kind::image);
    op.left = px(pg, x), op.top = py(pg, y + h);
    op.width = w * point_scale(pg), op.height = h * point_scale(pg);
    op.column = std::move(column);
    op.x = x, op.y = y, op.w = w, op.h = h;
    op.area.add(x, y, x + w, y + h);
    page.ink.add(x, y, x + w, y + h);
}

void cairo_page_polyline(page_state& pg, int n, const int* xs, const int* ys, double width)
{
    if (n < 2)
        return;
    cairo_page& page = cairo_page_of(pg);
    // No line is thinner than a dot.
    const double inches = std::max(width, pg.device.dot_size);
    page_op& op = new_op(page, op_kind::line);
    op.line_width = inches * points_per_inch;
    op.colour = mark_colour(pg);
    op.points.reserve(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        op.points.push_back(px(pg, xs[i]));
        op.points.push_back(py(pg, ys[i]));
    }
    op.area.add_line(n, xs, ys, inches * pg.device.xdpi);
    page.ink.add_line(n, xs, ys, inches * pg.device.xdpi);
}

void cairo_page_fill_rect(page_state& pg, int x, int y, int w, int h)
{
    cairo_page& page = cairo_page_of(pg);
    page_op& op = new_op(page, op_kind::rect);
    op.left = px(pg, x), op.top = py(pg, y + h);
    op.width = w * point_scale(pg), op.height = h * point_scale(pg);
    op.colour = mark_colour(pg);
    op.area.add(x, y, x + w, y + h);
    page.ink.add(x, y, x + w, y + h);
}

namespace {

// A string with a character the family lacks is set whole in the default
// family, when that has all its characters; the run says so once.
void fall_back(page_state& pg, page_fonts& fonts, const text_run& run, double em, set_string& laid)
{
    const std::string missing = first_missing(laid);
    cairo_font_face_t* other = run.weight >= bold_weight && fonts.fallback_bold
                                   ? fonts.fallback_bold.get()
                                   : fonts.fallback_regular.get();
    if (missing.empty() || other == nullptr)
        return;
    set_string again;
    if (!set_text(other, em, run.text, again) || !first_missing(again).empty())
        return;
    laid = std::move(again);
    if (fonts.fallback_said)
        return;
    fonts.fallback_said = true;
    const utf8_char c = utf8_next(reinterpret_cast<const unsigned char*>(missing.data()), missing.size());
    std::fprintf(pg.run->settings.message_stream,
                 "*** Warning: font \"%s\" has no U+%04X \"%s\": its text is set in \"%s\"\n",
                 pg.run->settings.font.c_str(), static_cast<unsigned>(c.code), missing.c_str(),
                 default_font_family);
}

// The axes are drawn again over the finished panels, so the same text comes
// twice to the same place. Stroked twice it looks the same; a font's smoothed
// edges set twice grow darker, and the text would be found twice in the page.
// Only the last copy, the one on top, is kept.
void forget_earlier_copy(cairo_page& page)
{
    const page_op& last = page.ops.back();
    const auto same = [&last](const page_op& op) {
        return op.kind == op_kind::text && op.left == last.left && op.top == last.top &&
               op.angle == last.angle && op.text->face == last.text->face && op.text->em == last.text->em &&
               op.text->text == last.text->text;
    };
    const auto earlier = std::find_if(page.ops.rbegin() + 1, page.ops.rend(), same);
    if (earlier != page.ops.rend())
        page.ops.erase(std::next(earlier).base());
}

}  // namespace

void cairo_page_text(page_state& pg, const text_run& run)
{
    cairo_page& page = cairo_page_of(pg);
    if (const std::string note = find_page_fonts(page.fonts, pg.run->settings.font); !note.empty())
        std::fputs(note.c_str(), pg.run->settings.message_stream);
    cairo_font_face_t* face =
        run.weight >= bold_weight && page.fonts.bold ? page.fonts.bold.get() : page.fonts.regular.get();
    auto laid = std::make_unique<set_string>();
    const double em = run.size * points_per_inch / page.fonts.cap_ratio;
    if (face == nullptr || run.text.empty() || !set_text(face, em, run.text, *laid))
        return;
    fall_back(pg, page.fonts, run, em, *laid);
    // In inches, y up: the baseline's start; in dots, a point of the string
    // at u along the baseline and v below it (points, as Cairo lays it out).
    const double a = run.up_a, b = run.up_b;
    const double w = laid->extents.x_advance / points_per_inch;
    const double x0 = run.x - run.shift * w * b, y0 = run.y + run.shift * w * a;
    auto at = [&](double u, double v, double& x, double& y) {
        x = (x0 + (u * b - v * a) / points_per_inch) * pg.device.xdpi;
        y = (y0 - (u * a + v * b) / points_per_inch) * pg.device.ydpi;
    };
    if (run.box) {
        const double below = run.box_below * points_per_inch, above = run.box_above * points_per_inch;
        const double wp = w * points_per_inch;
        const double corners[5][2] = {{0, below}, {wp, below}, {wp, -above}, {0, -above}, {0, below}};
        int xs[5], ys[5];
        for (int i = 0; i < 5; ++i) {
            double x, y;
            at(corners[i][0], corners[i][1], x, y);
            xs[i] = static_cast<int>(std::lround(std::clamp(x, -1e8, 1e8)));
            ys[i] = static_cast<int>(std::lround(std::clamp(y, -1e8, 1e8)));
        }
        cairo_page_polyline(pg, 5, xs, ys, run.size * run.weight * 0.1);
    }
    page_op& op = new_op(page, op_kind::text);
    const double inch_x = x0 * pg.device.xdpi, inch_y = y0 * pg.device.ydpi;
    op.left = px(pg, inch_x), op.top = py(pg, inch_y);
    op.angle = std::atan2(a, b);
    double left, top, right, bottom;
    const bool inked = set_string_ink(*laid, op.left, op.top, op.angle, left, top, right, bottom);
    if (inked) {
        const double s = point_scale(pg);
        op.area.add(left / s, pg.device.ydots - bottom / s, right / s, pg.device.ydots - top / s);
        page.ink.add(op.area.x0, op.area.y0, op.area.x1, op.area.y1);
    }
    op.text = std::move(laid);
    forget_earlier_copy(page);
}

bool cairo_page_drawn(page_state& pg)
{
    return cairo_page_of(pg).drawn;
}

namespace {

// --figsize: the page of the size asked for, the drawn area in its middle.
page_frame figure_frame(page_state& pg)
{
    const figure_fit_t& figure = pg.run->settings.figure;
    const ink_box& ink = cairo_page_of(pg).ink;
    page_frame frame{figure.width, figure.height, 0, 0};
    if (ink.empty)
        return frame;
    frame.x = (figure.width - (px(pg, ink.x1) - px(pg, ink.x0))) / 2 - px(pg, ink.x0);
    frame.y = (figure.height - (py(pg, ink.y0) - py(pg, ink.y1))) / 2 - py(pg, ink.y1);
    return frame;
}

}  // namespace

page_frame cairo_page_frame(page_state& pg)
{
    const cairo_page& page = cairo_page_of(pg);
    const plot_device_t& device = pg.device;
    if (pg.run->settings.figure.width > 0)
        return figure_frame(pg);
    const double s = point_scale(pg);
    page_frame frame{device.xdots * s, device.ydots * s, 0, 0};
    if (!pg.run->settings.crop || page.ink.empty)
        return frame;
    const ink_box box = crop_box(page.ink, crop_margin * device.xdpi, device.xdots, device.ydots);
    // Whole points, widened outwards.
    const double left = std::floor(px(pg, box.x0)), right = std::ceil(px(pg, box.x1));
    const double top = std::floor(py(pg, box.y1)), bottom = std::ceil(py(pg, box.y0));
    return {right - left, bottom - top, -left, -top};
}

bool cairo_page_measure(page_state& pg)
{
    figure_fit_t& figure = pg.run->settings.figure;
    if (!figure.measuring)
        return false;
    const ink_box& ink = cairo_page_of(pg).ink;
    if (!figure.measured && !ink.empty) {
        figure.ink_left = px(pg, ink.x0);
        figure.ink_bottom = px(pg, ink.y0);
        figure.ink_width = px(pg, ink.x1) - px(pg, ink.x0);
        figure.ink_height = py(pg, ink.y0) - py(pg, ink.y1);
        figure.measured = true;
    }
    cairo_page_clear(pg);
    return true;
}

void cairo_page_replay(page_state& pg, cairo_t* target, const page_frame& frame, bool join)
{
    const cairo_page& page = cairo_page_of(pg);
    cairo_api().cairo_save(target);
    cairo_api().cairo_translate(target, frame.x, frame.y);
    cairo_api().cairo_set_line_cap(target, CAIRO_LINE_CAP_ROUND);
    cairo_api().cairo_set_line_join(target, CAIRO_LINE_JOIN_ROUND);
    std::vector<bool> used(page.ops.size(), false);
    for (std::size_t i = 0; i < page.ops.size();) {
        if (used[i])
            ++i;
        else
            i = draw_run(target, page.ops, i, join, used);
    }
    cairo_api().cairo_restore(target);
}

void cairo_page_clear(page_state& pg)
{
    cairo_page& page = cairo_page_of(pg);
    page.ops.clear();
    page.drawn = false;
    page.ink = {};
}

outcome cairo_page_finish(page_state& pg, cairo_surface_t* surface, const page_frame& frame, bool join,
                          const char* format)
{
    cairo_t* cr = cairo_api().cairo_create(surface);
    cairo_page_replay(pg, cr, frame, join);
    cairo_api().cairo_destroy(cr);
    cairo_api().cairo_surface_finish(surface);
    outcome checked = cairo_page_check(surface, format);
    cairo_api().cairo_surface_destroy(surface);
    return checked;
}

outcome cairo_page_check(cairo_surface_t* surface, const char* format)
{
    const cairo_status_t status = cairo_api().cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        return {};
    return plot_fail(plot_failure::cairo_output, format, cairo_api().cairo_status_to_string(status));
}
