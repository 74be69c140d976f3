// The Cairo PNG device: the landscape page upright, drawn smooth in RGB at
// --dpi dots to the inch, one PNG file per page (cairo_page_files.cpp). Cairo
// writes no resolution; a pHYs chunk after the header gives it.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base.h"
#include "cairo_page.h"
#include "devices.h"
#include "plot.h"

namespace {

constexpr double points_per_inch = 72.0;
constexpr double metres_per_inch = 0.0254;
// The widest and tallest image Cairo makes.
constexpr int largest_side = 32767;
// The signature and the IHDR chunk that begin every PNG file.
constexpr std::size_t header_end = 8 + 4 + 4 + 13 + 4;

cairo_status_t png_write(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void put_u32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(v >> shift & 0xFF);
}

// The pHYs chunk of dpi dots to the inch along both axes, in dots a metre.
std::string phys_chunk(int dpi)
{
    const auto per_metre = static_cast<std::uint32_t>(std::lround(dpi / metres_per_inch));
    std::string chunk;
    put_u32(chunk, 9);
    chunk += "pHYs";
    put_u32(chunk, per_metre);
    put_u32(chunk, per_metre);
    chunk += '\1';  // the unit is the metre
    const auto* typed = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    put_u32(chunk, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(chunk.size() - 4))));
    return chunk;
}

struct pixel_size {
    double width = 0, height = 0;
};

// The frame at dpi dots to the inch, in whole pixels, at least one a side.
pixel_size pixels_of(const page_frame& frame, int dpi)
{
    const double scale = dpi / points_per_inch;
    return {std::max(1.0, std::round(frame.width * scale)), std::max(1.0, std::round(frame.height * scale))};
}

// The page drawn on a white image of size pixels.
cairo_surface_ptr draw_page(page_state& pg, const page_frame& frame, const pixel_size& size, int dpi)
{
    cairo_surface_ptr image(cairo_api().cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(size.width), static_cast<int>(size.height)));
    if (cairo_api().cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return image;
    cairo_t* cr = cairo_api().cairo_create(image.get());
    cairo_api().cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_api().cairo_paint(cr);
    cairo_api().cairo_scale(cr, dpi / points_per_inch, dpi / points_per_inch);
    cairo_page_replay(pg, cr, frame, false);
    cairo_api().cairo_destroy(cr);
    cairo_api().cairo_surface_flush(image.get());
    return image;
}

void write_png_page(page_state& pg, const page_frame& frame)
{
    const int dpi = pg.run->settings.figure_dpi;
    const pixel_size size = pixels_of(frame, dpi);
    if (!(size.width <= largest_side && size.height <= largest_side)) {
        set_fault(pg, plot_fail(plot_failure::no_page_image, static_cast<int>(std::min(size.width, 1e9)),
                                static_cast<int>(std::min(size.height, 1e9))));
        return;
    }
    const cairo_surface_ptr image = draw_page(pg, frame, size, dpi);
    std::string file;
    if (cairo_api().cairo_surface_status(image.get()) == CAIRO_STATUS_SUCCESS)
        cairo_api().cairo_surface_write_to_png_stream(image.get(), png_write, &file);
    if (outcome checked = cairo_page_check(image.get(), "PNG")) {
        set_fault(pg, std::move(*checked));
        return;
    }
    if (file.size() > header_end && file.compare(12, 4, "IHDR") == 0)
        file.insert(header_end, phys_chunk(dpi));
    write_bytes(pg, file.data(), file.size());
}

}  // namespace

void png_init(page_state& pg)
{
    cairo_files_init(pg, std::make_unique<cairo_file_device>(), write_png_page, "PNG");
}
