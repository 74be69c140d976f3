// The Enhanced Metafile device: 100, 200 or 300 dpi on an 11 by 8 inch page.
// The operations are placeholders that write nothing until the EMF writer
// lands.
#include "devices.h"
#include "base.h"
#include "plot.h"

namespace {

void emf_image(int, int, int, int, int, const unsigned char*, const float*) {}
void emf_polyline(int, const int*, const int*, double) {}
void emf_fill_rect(int, int, int, int) {}
void emf_close(int) {}
void emf_raster(const unsigned char*, int) {}
void emf_new_page() {}
void emf_return() {}

}  // namespace

void emf_init()
{
    const int variant = run_settings.device_variant;
    const int dpi = variant == 2 ? 200 : variant == 3 ? 300 : 100;
    plot_device = {
        .xdpi = dpi,
        .ydpi = dpi,
        .xdots = 11 * dpi,
        .ydots = 8 * dpi,
        .bits_per_dot = 8,
        .dot_size = static_cast<float>(1.0 / dpi),
        .dev_image = emf_image,
        .dev_polyline = emf_polyline,
        .dev_fill_rect = emf_fill_rect,
        .dev_close = emf_close,
        .dev_raster = emf_raster,
        .dev_new_page = emf_new_page,
        .dev_return = emf_return,
    };
}
