// The SVG device: the landscape page drawn through Cairo, one SVG file per
// page (cairo_page_files.cpp).
#include <memory>
#include <string>

#include "base.h"
#include "cairo_page.h"
#include "devices.h"
#include "plot.h"

namespace {

// Cairo marks the images' nearest-neighbour filter in PDF but not in SVG;
// the root element asks renderers for it, and the property is inherited.
constexpr char root_element[] = "<svg ";
constexpr char nearest_rendering[] = "image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\" ";
constexpr std::size_t head_limit = 4096;

struct svg_data : cairo_file_device {
    bool root_seen = false;  // the root element of the file in hand has passed
    std::string head;        // the file's first bytes until the root element
};

svg_data& svg_of(page_state& pg)
{
    return static_cast<svg_data&>(*pg.device_data);
}

void send_head(page_state& pg)
{
    svg_data& svg = svg_of(pg);
    write_bytes(pg, svg.head.data(), svg.head.size());
    svg.head.clear();
    svg.root_seen = true;
}

// Cairo's write function; closure is the page_state.
cairo_status_t svg_write(void* closure, const unsigned char* data, unsigned int length)
{
    page_state& pg = *static_cast<page_state*>(closure);
    svg_data& svg = svg_of(pg);
    if (svg.root_seen) {
        write_bytes(pg, data, length);
        return CAIRO_STATUS_SUCCESS;
    }
    svg.head.append(reinterpret_cast<const char*>(data), length);
    const std::size_t at = svg.head.find(root_element);
    if (at != std::string::npos)
        svg.head.insert(at + std::char_traits<char>::length(root_element), nearest_rendering);
    if (at != std::string::npos || svg.head.size() > head_limit)
        send_head(pg);
    return CAIRO_STATUS_SUCCESS;
}

void write_svg_page(page_state& pg, const page_frame& frame)
{
    svg_data& svg = svg_of(pg);
    svg.root_seen = false;
    svg.head.clear();
    cairo_surface_t* surface =
        cairo_api().cairo_svg_surface_create_for_stream(svg_write, &pg, frame.width, frame.height);
    cairo_api().cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    if (outcome failed = cairo_page_finish(pg, surface, frame, true, "SVG"))
        set_fault(pg, std::move(*failed));
    if (!svg.root_seen)
        send_head(pg);
}

}  // namespace

void svg_init(page_state& pg)
{
    cairo_files_init(pg, std::make_unique<svg_data>(), write_svg_page, "SVG");
}
