// The screen pages of a run as numbered PNG files.
#include <cstdio>
#include <string>
#include <utility>

#include "base.h"
#include "plot_core.h"
#include "screen.h"

void set_page_files(page_state& pg, const std::string& first_path, bool first_open)
{
    // A device or a pipe named with -o (/dev/null) has no neighbours to create.
    pg.core->page_files = {first_path, first_open, 0, !first_open || output_can_number_pages(pg)};
}

bool run_writes_files(const page_state& pg)
{
    const page_files_t& files = pg.core->page_files;
    return output_can_number_pages(pg) || (!files.first_path.empty() && !files.first_open);
}

int page_files_written(const page_state& pg)
{
    return pg.core->page_files.written;
}

bool first_page_file_open(const page_state& pg)
{
    const page_files_t& files = pg.core->page_files;
    return !files.first_path.empty() && files.first_open && files.written == 0;
}

later_pages later_pages_of_output(const page_state& pg, const char* one_page)
{
    // A device or a pipe named with -o (/dev/null) has no neighbours to
    // create.
    if (output_can_number_pages(pg))
        return {output_path(pg), ""};
    if (output_is_named(pg))
        return {"", output_path(pg) + " is not a file to number pages after"};
    return {"", one_page};
}

std::string page_file_name(const std::string& first_path, int page)
{
    if (page <= 1)
        return first_path;
    const std::size_t slash = first_path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = first_path.rfind('.');
    // A leading full stop names a hidden file; it starts no extension.
    if (dot == std::string::npos || dot <= base)
        dot = first_path.size();
    return first_path.substr(0, dot) + "-" + std::to_string(page) + first_path.substr(dot);
}

outcome write_page_file(page_state& pg)
{
    page_files_t& files = pg.core->page_files;
    if (files.first_path.empty())
        return {};
    const int page = files.written + 1;
    const std::string path = page_file_name(files.first_path, page);
    if (page > 1 && !files.numbered) {
        outcome unnumbered = plot_fail(plot_failure::page_unnumbered, page, files.first_path.c_str());
        files.first_path.clear();
        return unnumbered;
    }
    // Closing the page before may fail and the page's own file still open:
    // the page is then written, as it was, and the failure returned after it.
    outcome opened;
    if (page > 1 || !files.first_open) {
        opened = open_output(pg, path.c_str());
        if (pg.run->settings.output_file == nullptr) {
            files.first_path.clear();
            return opened;
        }
    }
    // --crop keeps the drawn area and a margin of 0.1 in.
    const page_image_t& page_image = pg.page_image;
    image_region region{0, 0, page_image.width, page_image.height};
    if (pg.run->settings.crop)
        region = drawn_region(page_image, static_cast<int>(pg.device.xdpi * 0.1 + 0.5),
                              static_cast<int>(pg.device.ydpi * 0.1 + 0.5));
    const bool encoded = write_png(pg, page_image, region, pg.palette, palette_size);
    flush_output(pg);
    if (!encoded) {
        files.first_path.clear();
        return in_turn(std::move(opened), plot_fail(plot_failure::png_unencoded, path.c_str()));
    }
    ++files.written;
    inform(*pg.run, "page %d written to %s (%d by %d pixels)\n", page, path.c_str(), region.width,
           region.height);
    return opened;
}
