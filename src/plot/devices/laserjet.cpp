// The LaserJet raster device at 75, 150 or 300 dpi. It has no vector
// operations: the core rasterises everything, and each band of 8 landscape
// columns goes out as 8 PCL raster lines across the portrait sheet.
#include <cstring>
#include <memory>

#include "base.h"
#include "byte_output.h"
#include "device_list.h"
#include "devices.h"
#include "plot.h"

namespace {

constexpr int line_capacity = 338;  // 300 dpi: 8 inches of dots and a margin

struct laserjet_data : device_data {
    int dpi = 150;
    int line_bytes = 169;  // the line buffer's length at this resolution
    bool header_pending = true;
    int bands = 0;  // bands sent on the current page
    unsigned char lines[8][line_capacity] = {};
};

laserjet_data& laserjet_of(page_state& pg)
{
    return static_cast<laserjet_data&>(*pg.device_data);
}

void laserjet_raster(page_state& pg, const unsigned char* bytes, int count)
{
    laserjet_data& lj = laserjet_of(pg);
    if (lj.header_pending) {
        write_text(pg, "\033E");
        write_text(pg, "\033&l0E");
        write_pcl_command(pg, "\033*t%dR", lj.dpi);
        write_text(pg, "\033*r0A");
        lj.header_pending = false;
        lj.bands = 0;
    }
    // A band never holds more rows than the page; the buffer bounds it too.
    const int rows = count < 8 * lj.line_bytes ? count : 8 * lj.line_bytes;
    transpose_band(bytes, rows, &lj.lines[0][0], line_capacity);
    for (int c = 0; c < 8; ++c) {
        unsigned char* line = lj.lines[c];
        int m = lj.line_bytes;
        while (m > 1 && line[m - 1] == 0)
            --m;
        write_pcl_command(pg, "\033*b%dW", m);
        write_bytes(pg, line, static_cast<std::size_t>(m));
        std::memset(line, 0, static_cast<std::size_t>(m));
    }
    ++lj.bands;
}

void laserjet_new_page(page_state& pg)
{
    laserjet_data& lj = laserjet_of(pg);
    if (lj.bands > 0) {
        write_text(pg, "\f");
        lj.bands = 0;
    }
}

void laserjet_close(page_state& pg, int)
{
    write_text(pg, "\033E");
    flush_output(pg);
}

constexpr device_ops laserjet_ops = {
    .dev_close = laserjet_close,
    .dev_raster = laserjet_raster,
    .dev_new_page = laserjet_new_page,
};

}  // namespace

void laserjet_init(page_state& pg)
{
    // 150 dpi for a variant that no -P name gives.
    const int listed = printer_resolution(device_laserjet, pg.run->settings.device_variant);
    const int dpi = listed > 0 ? listed : 150;
    pg.device = {
        .xdpi = dpi,
        .ydpi = dpi,
        .xdots = static_cast<int>(10.5 * dpi),
        .ydots = 8 * dpi,
        .bits_per_dot = 1,
        .dot_size = 1.0 / dpi,
        .ops = &laserjet_ops,
    };
    auto lj = std::make_unique<laserjet_data>();
    lj->dpi = dpi;
    lj->line_bytes = dpi == 75 ? 85 : dpi == 300 ? 338 : 169;
    pg.device_data = std::move(lj);
    // Darker mid-tones at the higher resolutions, whose dots spread.
    if (dpi == 150)
        set_tone_curve(pg, 0.732f, 0.178f, 0.09f);
    else if (dpi == 300)
        set_tone_curve(pg, 0.739f, -0.973f, 1.233f);
}
