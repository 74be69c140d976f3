// A skeleton output device: a vector device that writes one line of text per
// operation the plot core calls (a trace of the page, handy when a driver is
// being written), at 100 dots per inch on the 10.5 by 8 inch page. Copy it to
// start a driver of your own. It is listed only in the test build of the
// device tables (MIRANO_SKELETON_DEVICE), never in the shipped ones.
#include <cstdio>

#include "base.h"
#include "devices.h"
#include "plot.h"

namespace {

constexpr int skeleton_dpi = 100;

// Drivers keep what they need between operations in one state record, set
// afresh by the initialisation.
struct skeleton_state_t {
    int pages = 0;  // page ends written
};
skeleton_state_t skeleton;

template <typename... Args> void line(const char* format, Args... args)
{
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    write_text(text);  // the output module owns the file and checks the write
}

void skeleton_image(int x, int y, int width, int height, int n, const unsigned char* levels, const float*)
{
    line("image %d %d %d %d %d first %d last %d\n", x, y, width, height, n, levels[0], levels[n]);
}

void skeleton_polyline(int n, const int* xs, const int* ys, double width)
{
    line("polyline %d from %d %d to %d %d width %.4f\n", n, xs[0], ys[0], xs[n - 1], ys[n - 1], width);
}

void skeleton_fill_rect(int x, int y, int width, int height)
{
    line("rect %d %d %d %d\n", x, y, width, height);
}

void skeleton_new_page()
{
    line("page %d\n", ++skeleton.pages);
}

void skeleton_close(int flag)
{
    line("close %d after %d pages\n", flag, skeleton.pages);
}

}  // namespace

void skeleton_init()
{
    skeleton = skeleton_state_t{};
    // Designated initialisers name every operation the device has; dev_raster
    // is left empty on purpose (a vector device needs no bands).
    plot_device = {
        .xdpi = skeleton_dpi,
        .ydpi = skeleton_dpi,
        .xdots = skeleton_dpi * 21 / 2,
        .ydots = skeleton_dpi * 8,
        .bits_per_dot = 8,
        .dot_size = 1.0 / skeleton_dpi,
        .dev_image = skeleton_image,
        .dev_polyline = skeleton_polyline,
        .dev_fill_rect = skeleton_fill_rect,
        .dev_close = skeleton_close,
        .dev_new_page = skeleton_new_page,
    };
    line("skeleton page %d by %d dots\n", plot_device.xdots, plot_device.ydots);
}
