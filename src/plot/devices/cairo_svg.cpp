// The SVG device: the landscape page drawn through Cairo, one SVG file per
// page. The first page goes to the output file; later pages go to files named
// with -2, -3 ... before the extension. One message line names each file.
// Standard output holds the first page only.
#include <cairo-svg.h>

#include <cstdio>
#include <string>

#include "base.h"
#include "cairo_page.h"
#include "devices.h"
#include "plot.h"

namespace {

// Cairo marks the images' nearest-neighbour filter in PDF but not in SVG;
// the root element asks renderers for it, and the property is inherited.
constexpr const char* root_element = "<svg ";
constexpr const char* nearest_rendering =
    "image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\" ";
constexpr std::size_t head_limit = 4096;

struct svg_state_t {
    std::string first_path;  // the output file's path, numbered for later pages
    std::string unnumbered;  // why later pages have no file, when they have none
    int pages = 0;           // pages ended, each a file unless it had nowhere to go
    bool root_seen = false;  // the root element of the file in hand has passed
    std::string head;        // the file's first bytes until the root element
};
svg_state_t svg;

void send_head()
{
    write_bytes(svg.head.data(), svg.head.size());
    svg.head.clear();
    svg.root_seen = true;
}

cairo_status_t svg_write(void*, const unsigned char* data, unsigned int length)
{
    if (svg.root_seen) {
        write_bytes(data, length);
        return CAIRO_STATUS_SUCCESS;
    }
    svg.head.append(reinterpret_cast<const char*>(data), length);
    const std::size_t at = svg.head.find(root_element);
    if (at != std::string::npos)
        svg.head.insert(at + std::char_traits<char>::length(root_element), nearest_rendering);
    if (at != std::string::npos || svg.head.size() > head_limit)
        send_head();
    return CAIRO_STATUS_SUCCESS;
}

// Opens the file of the next page; the first page has the output file.
bool open_page_file(int page)
{
    if (page == 1)
        return true;
    if (svg.first_path.empty()) {
        std::fprintf(run_settings.message_stream, "SVG page %d not written: %s\n", page,
                     svg.unnumbered.c_str());
        engine_fail(exit_fatal);
        return false;
    }
    return open_output(page_file_name(svg.first_path, page).c_str());
}

// Writes the page in hand as one SVG file, sized by its frame.
void emit_page()
{
    const int page = ++svg.pages;
    if (!open_page_file(page)) {
        cairo_page_clear();
        return;
    }
    const page_frame frame = cairo_page_frame();
    svg.root_seen = false;
    svg.head.clear();
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(svg_write, nullptr, frame.width, frame.height);
    cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    cairo_t* cr = cairo_create(surface);
    cairo_page_replay(cr, frame, true);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_page_check(surface, "SVG");
    cairo_surface_destroy(surface);
    cairo_page_clear();
    if (!svg.root_seen)
        send_head();
    flush_output();
    if (run_settings.output_file != nullptr && !svg.first_path.empty())
        inform("page %d written to %s\n", page, page_file_name(svg.first_path, page).c_str());
}

void svg_new_page()
{
    if (cairo_page_drawn())
        emit_page();
}

// A plot that drew nothing still gives a valid file of one blank page; an
// abandoned plot gives none.
void svg_close(int flag)
{
    if (flag == 1 && (cairo_page_drawn() || svg.pages == 0))
        emit_page();
    flush_output();
}

}  // namespace

void svg_init()
{
    plot_device = page_at_300_dpi({
        .dev_image = cairo_page_image,
        .dev_polyline = cairo_page_polyline,
        .dev_fill_rect = cairo_page_fill_rect,
        .dev_close = svg_close,
        .dev_new_page = svg_new_page,
    });
    svg = {};
    const later_pages later = later_pages_of_output("standard output holds one page; use -o FILE");
    svg.first_path = later.first_path;
    svg.unnumbered = later.why_not;
    cairo_page_reset();
}
