// The LaserJet raster device at 75, 150 or 300 dpi. It has no vector
// operations: the core rasterises everything. The band, page and close
// operations are placeholders that write nothing until the PCL driver lands.
#include "devices.h"
#include "base.h"
#include "plot.h"

namespace {

void laserjet_close(int) {}
void laserjet_raster(const unsigned char*, int) {}
void laserjet_new_page() {}
void laserjet_return() {}

}  // namespace

void laserjet_init()
{
    const int variant = run_settings.device_variant;
    const int dpi = variant == 0 ? 75 : variant == 3 ? 300 : 150;
    plot_device = {
        .xdpi = dpi,
        .ydpi = dpi,
        .xdots = static_cast<int>(10.5 * dpi),
        .ydots = 8 * dpi,
        .bits_per_dot = 1,
        .dot_size = 1.0 / dpi,
        .dev_close = laserjet_close,
        .dev_raster = laserjet_raster,
        .dev_new_page = laserjet_new_page,
        .dev_return = laserjet_return,
    };
    // Darker mid-tones at the higher resolutions, whose dots spread.
    if (dpi == 150)
        set_tone_curve(0.732f, 0.178f, 0.09f);
    else if (dpi == 300)
        set_tone_curve(0.739f, -0.973f, 1.233f);
}
