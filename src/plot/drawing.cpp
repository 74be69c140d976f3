// The drawing calls: each registers an overlay that the sweep hands to the
// device once it has passed the object.
#include <algorithm>
#include <cstring>
#include <new>

#include "plot_core.h"
#include "raster.h"

namespace {

// Line widths in thousandths of an inch, guarded against NaN and huge values.
int width_thousandths(double width)
{
    return guarded_int(1000.0 * width);
}

}  // namespace

void plot_rect(page_state& pg, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    overlay_t* o = get_overlay(pg);
    if (o == nullptr)
        return;
    o->kind = overlay_rect;
    // The pen is read at the call, since the overlay reaches the device only later in the sweep.
    o->colour = pg.core->sweep.pen;
    o->x = x;
    o->y = y;
    o->width = width;
    o->height = height;
}

void plot_image(page_state& pg, const unsigned char* levels, int n, int y, int height, int width)
{
    if (width <= 0 || height <= 0 || n < 0 || levels == nullptr)
        return;
    overlay_t* o = get_overlay(pg);
    if (o == nullptr)
        return;
    // n is the highest index, not the count: n = 4 copies five bytes, levels 0 to 4. The overlay
    // owns the copy, so the caller may reuse its buffer on return.
    o->bytes.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(n) + 1]);
    if (o->bytes == nullptr) {
        // The overlay is already registered but still has no kind or data, so it is withdrawn
        // before the sweep can meet it.
        drop_last_overlay(pg);
        return;
    }
    std::memcpy(o->bytes.get(), levels, static_cast<std::size_t>(n) + 1);
    o->kind = overlay_image;
    o->map = colour_map(pg);
    o->phase = pg.core->sweep.band_column;
    o->count = n;
    o->x = pg.core->sweep.column;
    o->y = y;
    o->width = width;
    o->height = height;
}

void plot_set_image_positions(page_state& pg, const float* positions)
{
    // Only the pointer is kept, so the caller's array must outlive its use by the sweep; null
    // clears it.
    pg.core->sweep.image_positions = positions;
}

void add_polyline_overlay(page_state& pg, int n, const int* xs, const int* ys, double width)
{
    if (n < 2)
        return;
    overlay_t* o = get_overlay(pg);
    if (o == nullptr)
        return;
    // One block holds all n xs, then all n ys: point i is at entries i and n + i.
    o->points.reset(new (std::nothrow) int[2 * static_cast<std::size_t>(n)]);
    if (o->points == nullptr) {
        drop_last_overlay(pg);
        return;
    }
    std::copy(xs, xs + n, o->points.get());
    std::copy(ys, ys + n, o->points.get() + n);
    const auto [low, high] = std::minmax_element(xs, xs + n);
    o->kind = overlay_polyline;
    o->colour = pg.core->sweep.pen;
    o->x = *low;
    // Both end columns count: xs 10 and 14 give width 5, and a vertical line gives 1.
    o->width = *high - *low + 1;
    // For a polyline, y carries the point count and height the line width in thousandths of an
    // inch.
    o->y = n;
    o->height = width_thousandths(width);
}

void plot_polyline(page_state& pg, int n, const double* xs, const double* ys, double width)
{
    if (n < 2 || !drawing_accepted(pg))
        return;
    for (int i = 1; i < n; ++i) {
        if (pg.device.ops->dev_polyline == nullptr) {
            raster_segment(pg, xs[i - 1], ys[i - 1], xs[i], ys[i], width);
            continue;
        }
        // Neighbouring segments round their common point from the same values, so they still meet
        // after rounding.
        const int sx[2] = {x_round_dots(pg, xs[i - 1]), x_round_dots(pg, xs[i])};
        const int sy[2] = {y_round_dots(pg, ys[i - 1]), y_round_dots(pg, ys[i])};
        add_polyline_overlay(pg, 2, sx, sy, width);
    }
}

bool plot_draws_objects(const page_state& pg)
{
    return pg.device.ops->dev_fill_rect != nullptr && pg.device.ops->dev_polyline != nullptr;
}
