// The SVG device: the landscape page drawn through Cairo, one SVG file per
// page (cairo_page_files.cpp).
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base.h"
#include "cairo_page.h"
#include "devices.h"
#include "plot.h"

namespace {

// Cairo marks the images' nearest-neighbour filter in PDF but not in SVG;
// the root element asks renderers for it, and the property is inherited.
constexpr char root_element[] = "<svg ";
constexpr char nearest_rendering[] = "image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\" ";
struct svg_data : cairo_file_device {
    std::string document;  // the file in hand, written whole once Cairo is done
};

svg_data& svg_of(page_state& pg)
{
    return static_cast<svg_data&>(*pg.device_data);
}

// Cairo's write function; closure is the page_state.
cairo_status_t svg_write(void* closure, const unsigned char* data, unsigned int length)
{
    svg_of(*static_cast<page_state*>(closure)).document.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Cairo numbers a file's surfaces and images from one counter for the whole
// process, so the same page got other ids after any earlier page, and ids
// that depended on other threads' pages. Each file numbers them anew, from 1
// in the order of the numbers Cairo gave: a reference (#NAME) and its
// definition (id="NAME") change alike. The glyphs' ids are the file's own.
std::string with_file_ids(const std::string& doc)
{
    struct token {
        std::size_t at, digits, end;
    };
    std::vector<token> tokens;
    std::vector<unsigned long long> numbers;
    static constexpr std::string_view names[] = {"surface", "image",  "pattern", "clip",
                                                 "mask",    "source", "filter"};
    for (std::size_t i = 0; i < doc.size(); ++i) {
        std::size_t start;
        if (doc[i] == '#')
            start = i + 1;
        else if (doc.compare(i, 4, "id=\"") == 0)
            start = i + 4;
        else
            continue;
        for (std::string_view name : names) {
            if (doc.compare(start, name.size(), name) != 0)
                continue;
            std::size_t end = start + name.size();
            while (end < doc.size() && is_digit(doc[end]) && end - start - name.size() < 18)
                ++end;
            if (end == start + name.size() || (end < doc.size() && is_digit(doc[end])))
                break;
            tokens.push_back({start, start + name.size(), end});
            numbers.push_back(std::stoull(doc.substr(start + name.size(), end - start - name.size())));
            break;
        }
    }
    std::vector<unsigned long long> order = numbers;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    std::string out;
    out.reserve(doc.size());
    std::size_t from = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        out.append(doc, from, tokens[k].digits - from);
        const auto rank = std::lower_bound(order.begin(), order.end(), numbers[k]) - order.begin();
        out += std::to_string(rank + 1);
        from = tokens[k].end;
    }
    out.append(doc, from, std::string::npos);
    return out;
}

// The file as it is written: the root element asks for the nearest filter,
// and the surfaces and images have the file's own ids.
void send_document(page_state& pg)
{
    svg_data& svg = svg_of(pg);
    std::string doc = with_file_ids(svg.document);
    svg.document.clear();
    const std::size_t at = doc.find(root_element);
    if (at != std::string::npos)
        doc.insert(at + std::char_traits<char>::length(root_element), nearest_rendering);
    write_bytes(pg, doc.data(), doc.size());
}

void write_svg_page(page_state& pg, const page_frame& frame)
{
    svg_of(pg).document.clear();
    cairo_surface_t* surface =
        cairo_api().cairo_svg_surface_create_for_stream(svg_write, &pg, frame.width, frame.height);
    cairo_api().cairo_svg_surface_restrict_to_version(surface, CAIRO_SVG_VERSION_1_1);
    if (outcome failed = cairo_page_finish(pg, surface, frame, true, "SVG"))
        set_fault(pg, std::move(*failed));
    send_document(pg);
}

}  // namespace

void svg_init(page_state& pg)
{
    cairo_files_init(pg, std::make_unique<svg_data>(), write_svg_page, "SVG");
}
