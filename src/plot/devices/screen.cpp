// The screen device: its page is the window's plot area. The drawing
// operations are placeholders that draw nothing until the screen device's
// image surface lands.
#include <algorithm>

#include "devices.h"
#include "plot.h"

namespace {

void screen_image(int, int, int, int, int, const unsigned char*, const float*) {}
void screen_polyline(int, const int*, const int*, double) {}
void screen_fill_rect(int, int, int, int) {}
void screen_close(int) {}
void screen_raster(const unsigned char*, int) {}
void screen_new_page() {}
void screen_return() {}

}  // namespace

void screen_init()
{
    // A plot area of no pixels would give a page without dots.
    const int w = std::max(plot_width, 1);
    const int h = std::max(plot_height, 1);
    const int xdpi = std::max(static_cast<int>(w / 10.5 + 0.5), 1);
    const int ydpi = std::max(static_cast<int>(h * 0.125 + 0.5), 1);
    plot_device = {
        .xdpi = xdpi,
        .ydpi = ydpi,
        .xdots = w,
        .ydots = h,
        .bits_per_dot = 8,
        .dot_size = 2.0 / (xdpi + ydpi),
        .dev_image = screen_image,
        .dev_polyline = screen_polyline,
        .dev_fill_rect = screen_fill_rect,
        .dev_close = screen_close,
        .dev_raster = screen_raster,
        .dev_new_page = screen_new_page,
        .dev_return = screen_return,
    };
}
