// The Cairo EPS device: the landscape page upright, as it stands, one
// Encapsulated PostScript file per page (cairo_page_files.cpp), its bounding
// box the page or, with --crop, the drawn area and its margin. Cairo writes
// the whole file at the finish; its header lines that name the moment and
// the box are written over: the date is the page's, the box the frame's.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "base.h"
#include "cairo_page.h"
#include "devices.h"
#include "plot.h"

namespace {

struct eps_data : cairo_file_device {
    std::string file;  // what Cairo has written of the file in hand
};

eps_data& eps_of(page_state& pg)
{
    return static_cast<eps_data&>(*pg.device_data);
}

// Cairo's write function; closure is the instance.
cairo_status_t eps_write(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<eps_data*>(closure)->file.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Replaces the rest of each line that starts with key (a DSC comment and
// its blank) by value; an empty value drops the line. Only the lines before
// the first "%%EndPageSetup" are looked at: the page's own data lies after.
void set_comment(std::string& file, const std::string& key, const std::string& value)
{
    const std::size_t end = file.find("%%EndPageSetup");
    for (std::size_t at = 0; at < end && at < file.size();) {
        std::size_t next = file.find('\n', at);
        next = next == std::string::npos ? file.size() : next + 1;
        if (file.compare(at, key.size(), key) != 0) {
            at = next;
            continue;
        }
        const std::string line = value.empty() ? std::string() : key + value + "\n";
        file.replace(at, next - at, line);
        at += line.size();
    }
}

std::string box_text(double x0, double y0, double x1, double y1, const char* format)
{
    char text[96];
    std::snprintf(text, sizeof text, format, x0, y0, x1, y1);
    return text;
}

// The header as this device means it: the frame's box, in whole points and
// exactly, and the page's date without its line end. Cairo stands the page
// on a height of whole points, its top at the top: a page of a height in
// part points starts above 0.
void settle_header(std::string& file, const page_state& pg, const page_frame& frame)
{
    const double right = std::ceil(frame.width), top = std::ceil(frame.height);
    const std::string whole = box_text(0, 0, right, top, "%.0f %.0f %.0f %.0f");
    const std::string exact = box_text(0, top - frame.height, frame.width, top, "%.3f %.3f %.3f %.3f");
    set_comment(file, "%%BoundingBox: ", whole + "\n%%HiResBoundingBox: " + exact);
    set_comment(file, "%%PageBoundingBox: ", whole);
    std::string date = pg.date_text;
    while (!date.empty() && (date.back() == '\n' || date.back() == '\r'))
        date.pop_back();
    set_comment(file, "%%CreationDate: ", date);
    set_comment(file, "%%Creator: ", cairo_creator);
}

void write_eps_page(page_state& pg, const page_frame& frame)
{
    eps_data& eps = eps_of(pg);
    eps.file.clear();
    cairo_surface_t* surface =
        cairo_api().cairo_ps_surface_create_for_stream(eps_write, &eps, frame.width, frame.height);
    cairo_api().cairo_ps_surface_set_eps(surface, true);
    if (outcome failed = cairo_page_finish(pg, surface, frame, false, "EPS")) {
        set_fault(pg, std::move(*failed));
        return;
    }
    settle_header(eps.file, pg, frame);
    write_bytes(pg, eps.file.data(), eps.file.size());
    eps.file.clear();
}

}  // namespace

void eps_init(page_state& pg)
{
    cairo_files_init(pg, std::make_unique<eps_data>(), write_eps_page, "EPS");
}
