// A skeleton output device: a vector device that writes one line of text per
// operation the plot core calls (a trace of the page, handy when a driver is
// being written), at 100 dots per inch on the 10.5 by 8 inch page. Copy it to
// start a driver of your own. It is listed only in the test build of the
// device table (MIRANO_SKELETON_DEVICE), never in the shipped one.
#include <cstdio>
#include <memory>

#include "base.h"
#include "devices.h"
#include "plot.h"

namespace {

constexpr int skeleton_dpi = 100;

// Drivers keep what they need between operations in their instance, made
// afresh by the initialisation and owned by the page_state.
struct skeleton_data : device_data {
    int pages = 0;  // page ends written
};

skeleton_data& skeleton_of(page_state& pg)
{
    return static_cast<skeleton_data&>(*pg.device_data);
}

template <typename... Args> void line(page_state& pg, const char* format, Args... args)
{
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    write_text(pg, text);  // the output module owns the file and checks the write
}

void skeleton_image(page_state& pg, int x, int y, int width, int height, int n, const unsigned char* levels,
                    const float*)
{
    line(pg, "image %d %d %d %d %d first %d last %d\n", x, y, width, height, n, levels[0], levels[n]);
}

void skeleton_polyline(page_state& pg, int n, const int* xs, const int* ys, double width)
{
    line(pg, "polyline %d from %d %d to %d %d width %.4f\n", n, xs[0], ys[0], xs[n - 1], ys[n - 1], width);
}

void skeleton_fill_rect(page_state& pg, int x, int y, int width, int height)
{
    line(pg, "rect %d %d %d %d\n", x, y, width, height);
}

void skeleton_new_page(page_state& pg)
{
    line(pg, "page %d\n", ++skeleton_of(pg).pages);
}

void skeleton_close(page_state& pg, int flag)
{
    line(pg, "close %d after %d pages\n", flag, skeleton_of(pg).pages);
}

// Designated initialisers name every operation the device has; dev_raster
// is left empty on purpose (a vector device needs no bands).
constexpr device_ops skeleton_ops = {
    .dev_image = skeleton_image,
    .dev_polyline = skeleton_polyline,
    .dev_fill_rect = skeleton_fill_rect,
    .dev_close = skeleton_close,
    .dev_new_page = skeleton_new_page,
};

}  // namespace

void skeleton_init(page_state& pg)
{
    pg.device = {
        .xdpi = skeleton_dpi,
        .ydpi = skeleton_dpi,
        .xdots = skeleton_dpi * 21 / 2,
        .ydots = skeleton_dpi * 8,
        .bits_per_dot = 8,
        .dot_size = 1.0 / skeleton_dpi,
        .ops = &skeleton_ops,
    };
    pg.device_data = std::make_unique<skeleton_data>();
    line(pg, "skeleton page %d by %d dots\n", pg.device.xdots, pg.device.ydots);
}
