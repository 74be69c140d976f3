// Recording the page of the Cairo devices: rectangles and polylines as vector
// paths, image strips as images of one column of samples stretched over the
// strip with nearest-neighbour filtering.
#include "cairo_page.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base.h"
#include "ink_box.h"
#include "plot.h"
#include "strip_samples.h"

namespace {

constexpr double points_per_inch = 72.0;

struct surface_deleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct pattern_deleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using surface_ptr = std::unique_ptr<cairo_surface_t, surface_deleter>;
using pattern_ptr = std::unique_ptr<cairo_pattern_t, pattern_deleter>;

enum class op_kind { rect, line, image };

// One drawing operation of the page, in points on the upright page with y
// running down from its top. Cairo surfaces keep what is painted from a
// source only while the source lives, so the page keeps its own list.
struct page_op {
    op_kind kind = op_kind::rect;
    double left = 0, top = 0, width = 0, height = 0;  // rect and image
    std::vector<double> points;                        // line: x, y pairs
    double line_width = 0;                             // line
    surface_ptr column;                                // image: 1 by m samples
};

struct cairo_page_state_t {
    std::vector<page_op> ops;
    bool drawn = false;
    ink_box ink;
    bool colour = false;
};
cairo_page_state_t page;

// Points per dot along either axis.
double point_scale()
{
    return points_per_inch / plot_device.xdpi;
}

// A dot position as points on the upright page, y running down from its top.
double px(double x)
{
    return x * point_scale();
}
double py(double y)
{
    return (plot_device.ydots - y) * point_scale();
}

page_op& new_op(op_kind kind)
{
    page.drawn = true;
    page.ops.emplace_back();
    page.ops.back().kind = kind;
    return page.ops.back();
}

// One column of m samples, top row first, in grey (level 0 white) or on
// the colour map.
surface_ptr strip_column(int m, int n, const unsigned char* levels, const float* positions)
{
    surface_ptr column(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, m));
    if (cairo_surface_status(column.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_surface_flush(column.get());
    unsigned char* data = cairo_image_surface_get_data(column.get());
    const int stride = cairo_image_surface_get_stride(column.get());
    const std::vector<image_tap>& taps = strip_taps(m, n, positions);
    for (int i = 0; i < m; ++i) {
        const int v = strip_sample_level(taps, i, levels);
        rgb_colour c;
        if (page.colour)
            c = colour_of(v);
        else
            c.r = c.g = c.b = static_cast<unsigned char>(255 - v);
        auto* pixel = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(m - 1 - i) * stride);
        *pixel = static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
    }
    cairo_surface_mark_dirty(column.get());
    return column;
}

// The column stretched over its strip, each sample a block of one colour.
// The image is painted on its own, not as the fill of a rectangle, so that
// the files hold plain images (PDF image objects, SVG image elements) that
// renderers place without pattern tiles.
void draw_image(cairo_t* cr, const page_op& op)
{
    const int m = cairo_image_surface_get_height(op.column.get());
    pattern_ptr pattern(cairo_pattern_create_for_surface(op.column.get()));
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, 1.0 / op.width, 0, 0, m / op.height, -op.left / op.width, -op.top * m / op.height);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, pattern.get());
    cairo_paint(cr);
}

// Adds the op's shape to the current path.
void add_to_path(cairo_t* cr, const page_op& op)
{
    if (op.kind == op_kind::rect) {
        cairo_rectangle(cr, op.left, op.top, op.width, op.height);
        return;
    }
    cairo_move_to(cr, op.points[0], op.points[1]);
    for (std::size_t i = 2; i + 1 < op.points.size(); i += 2)
        cairo_line_to(cr, op.points[i], op.points[i + 1]);
}

// Whether b can join the path of a: black shapes of one kind (and one line
// width) look the same filled or stroked together.
bool same_path(const page_op& a, const page_op& b)
{
    return a.kind == b.kind && a.kind != op_kind::image && (a.kind == op_kind::rect || a.line_width == b.line_width);
}

// Draws ops[i] and, when joining, the run of ops that can share its path;
// returns the index after what was drawn.
std::size_t draw_run(cairo_t* cr, const std::vector<page_op>& ops, std::size_t i, bool join)
{
    const page_op& first = ops[i];
    if (first.kind == op_kind::image) {
        draw_image(cr, first);
        return i + 1;
    }
    add_to_path(cr, first);
    std::size_t end = i + 1;
    while (join && end < ops.size() && same_path(first, ops[end]))
        add_to_path(cr, ops[end++]);
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (first.kind == op_kind::rect) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, first.line_width);
        cairo_stroke(cr);
    }
    return end;
}

}  // namespace

void cairo_page_reset()
{
    cairo_page_clear();
    page.colour = run_settings.use_color != 0;
}

void cairo_page_image(int x, int y, int w, int h, int n, const unsigned char* levels, const float* positions)
{
    const int m = strip_sample_count(h, n);
    if (m <= 0 || w <= 0 || levels == nullptr)
        return;
    surface_ptr column = strip_column(m, n, levels, positions);
    if (column == nullptr)
        return;
    page_op& op = new_op(op_kind::image);
    op.left = px(x), op.top = py(y + h);
    op.width = w * point_scale(), op.height = h * point_scale();
    op.column = std::move(column);
    page.ink.add(x, y, x + w, y + h);
}

void cairo_page_polyline(int n, const int* xs, const int* ys, double width)
{
    if (n < 2)
        return;
    // No line is thinner than a dot.
    const double inches = std::max(width, plot_device.dot_size);
    page_op& op = new_op(op_kind::line);
    op.line_width = inches * points_per_inch;
    op.points.reserve(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        op.points.push_back(px(xs[i]));
        op.points.push_back(py(ys[i]));
    }
    page.ink.add_line(n, xs, ys, inches * plot_device.xdpi);
}

void cairo_page_fill_rect(int x, int y, int w, int h)
{
    page_op& op = new_op(op_kind::rect);
    op.left = px(x), op.top = py(y + h);
    op.width = w * point_scale(), op.height = h * point_scale();
    page.ink.add(x, y, x + w, y + h);
}

bool cairo_page_drawn()
{
    return page.drawn;
}

page_frame cairo_page_frame()
{
    const double s = point_scale();
    page_frame frame{plot_device.xdots * s, plot_device.ydots * s, 0, 0};
    if (!run_settings.crop || page.ink.empty)
        return frame;
    const ink_box box =
        crop_box(page.ink, crop_margin * plot_device.xdpi, plot_device.xdots, plot_device.ydots);
    // Whole points, widened outwards.
    const double left = std::floor(px(box.x0)), right = std::ceil(px(box.x1));
    const double top = std::floor(py(box.y1)), bottom = std::ceil(py(box.y0));
    return {right - left, bottom - top, -left, -top};
}

void cairo_page_replay(cairo_t* target, const page_frame& frame, bool join)
{
    cairo_save(target);
    cairo_translate(target, frame.x, frame.y);
    cairo_set_line_cap(target, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(target, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t i = 0; i < page.ops.size();)
        i = draw_run(target, page.ops, i, join);
    cairo_restore(target);
}

void cairo_page_clear()
{
    page.ops.clear();
    page.drawn = false;
    page.ink = {};
}

cairo_status_t cairo_page_write(void*, const unsigned char* data, unsigned int length)
{
    write_bytes(data, length);
    return CAIRO_STATUS_SUCCESS;
}
