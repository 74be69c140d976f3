// The impress raster device at 300 dpi. It has no vector operations. The
// band, page and close operations are placeholders that write nothing until
// the impress driver lands.
#include "devices.h"
#include "plot.h"

namespace {

void impress_close(int) {}
void impress_raster(const unsigned char*, int) {}
void impress_new_page() {}
void impress_return() {}

}  // namespace

void impress_init()
{
    plot_device = {
        .xdpi = 300,
        .ydpi = 300,
        .xdots = 3150,
        .ydots = 2400,
        .bits_per_dot = 1,
        .dot_size = 1.0 / 300,
        .dev_close = impress_close,
        .dev_raster = impress_raster,
        .dev_new_page = impress_new_page,
        .dev_return = impress_return,
    };
}
