// Stroke-font text: strings laid out from the text settings and drawn as
// polylines (vector devices) or with a pen into one bit block (raster).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base.h"
#include "font.h"
#include "plot_core.h"
#include "raster.h"

namespace {

struct text_settings_t {
    double size = 0.2;    // capital height in inches
    double weight = 1.0;  // stroke width factor
    double up_a = 0.0;    // glyphs' up vector; the text runs along (b, -a)
    double up_b = 1.0;
    int align_h = 1;
    int align_v = 4;
    int box = 1;
};
text_settings_t text;

constexpr int max_stroke_points = 99;

double align_fraction(int h)
{
    return h == 2 ? 0.5 : h == 3 ? 1.0 : 0.0;
}

// Reference line of a vertical alignment index; the baseline outside 0..5.
int reference_line(int v)
{
    return v >= 0 && v <= 5 ? font_reference[v] : font_baseline;
}

bool printable(unsigned char c)
{
    return c >= 32 && c <= 126;
}

// A stroke in dots being built; emitted to the overlays or into the bit block.
struct stroke_t {
    int xs[max_stroke_points];
    int ys[max_stroke_points];
    int n = 0;
    double width = 0;
    bool raster = false;

    void emit()
    {
        if (n > 1) {
            if (raster) {
                for (int i = 1; i < n; ++i)
                    pen_line(xs[i - 1], ys[i - 1], xs[i], ys[i]);
            } else {
                add_polyline_overlay(n, xs, ys, width);
            }
        }
        n = 0;
    }

    void add(int x, int y)
    {
        xs[n] = x;
        ys[n] = y;
        if (++n == max_stroke_points) {
            emit();
            xs[0] = x;
            ys[0] = y;
            n = 1;
        }
    }
};

struct point_t {
    double x;
    double y;
};

// The box corners C0..C3 in dots, truncated, around a string of width w
// starting at p.
void box_corners(point_t p, double w, int (&xs)[5], int (&ys)[5])
{
    const double a = text.up_a;
    const double b = text.up_b;
    const double d = (font_reference[5] - font_reference[4]) * text.size / font_units;
    const double t = (font_reference[1] - font_reference[4]) * text.size / font_units;
    const point_t corners[4] = {
        {p.x + d * a, p.y + d * b},
        {p.x + w * b + d * a, p.y - w * a + d * b},
        {p.x + w * b + t * a, p.y - w * a + t * b},
        {p.x + t * a, p.y + t * b},
    };
    for (int i = 0; i < 4; ++i) {
        xs[i] = guarded_int(corners[i].x * plot_device.xdpi);
        ys[i] = guarded_int(corners[i].y * plot_device.ydpi);
    }
    xs[4] = xs[0];
    ys[4] = ys[0];
}

// Draws the glyphs of text from the pen position (px, py) in dots.
void draw_glyphs(const char* s, double px, double py, stroke_t& stroke)
{
    const double kx = text.size / font_units * plot_device.xdpi;
    const double ky = text.size / font_units * plot_device.ydpi;
    const double a = text.up_a;
    const double b = text.up_b;
    for (; *s != '\0'; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (!printable(c))
            continue;
        for (int p = font_first[c]; p < font_first[c + 1]; ++p) {
            const unsigned char k = font_points[p - 1][0];
            const unsigned char l = font_points[p - 1][1];
            if (l == font_marker && k != 0) {
                if (k == font_pen_up)
                    stroke.emit();
                if (k == font_end)
                    break;
                continue;
            }
            const int h = l - font_zero + font_bearing[c];
            const int v = k - font_zero - font_baseline;
            stroke.add(guarded_int(px + kx * (b * h + a * v)), guarded_int(py + ky * (b * v - a * h)));
        }
        stroke.emit();
        px += kx * b * font_advance[c];
        py -= ky * a * font_advance[c];
    }
}

}  // namespace

void text_align(int h, int v)
{
    text.align_h = h;
    text.align_v = v;
}

void text_weight(double w)
{
    text.weight = w;
}

void text_size(double s)
{
    text.size = s;
}

void text_direction(double a, double b)
{
    const double length = std::hypot(a, b);
    if (!(length > 0) || !std::isfinite(length)) {
        std::fprintf(run_settings.message_stream, "*** Warning: Invalid character orientation\n");
        return;
    }
    text.up_a = a / length;
    text.up_b = b / length;
}

void text_box(int flag)
{
    text.box = flag;
}

void reset_text_settings()
{
    text = {};
}

double text_width(const char* s)
{
    int units = 0;
    for (; *s != '\0'; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (printable(c))
            units += font_advance[c];
    }
    return units * text.size / font_units;
}

void plot_text(double x, double y, const char* s)
{
    const double w = text_width(s);
    if (!(w > 0) || !std::isfinite(w) || !drawing_accepted())
        return;
    const double a = text.up_a;
    const double b = text.up_b;
    const double lo = -align_fraction(text.align_h) * w;
    const double vo = (font_baseline - reference_line(text.align_v)) * text.size / font_units;
    const point_t p = {x + lo * b + vo * a, y - lo * a + vo * b};

    int box_x[5];
    int box_y[5];
    box_corners(p, w, box_x, box_y);
    stroke_t stroke;
    stroke.width = text.size * text.weight * 0.1;
    stroke.raster = plot_device.dev_polyline == nullptr;
    if (stroke.raster) {
        set_bounding_box(*std::min_element(box_x, box_x + 4), *std::max_element(box_x, box_x + 4),
                         *std::min_element(box_y, box_y + 4), *std::max_element(box_y, box_y + 4));
        if (alloc_bit_block(stroke.width) != 0)
            return;
    }
    if (text.box != 0) {
        for (int i = 0; i < 5; ++i)
            stroke.add(box_x[i], box_y[i]);
        stroke.emit();
    }
    draw_glyphs(s, guarded_int(p.x * plot_device.xdpi), guarded_int(p.y * plot_device.ydpi), stroke);
}
