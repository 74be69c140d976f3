// The devices of one file a page (SVG, EPS, PNG): each page end opens the
// page's file, has the device write the page into it and names the file.
#include <memory>
#include <utility>

#include "base.h"
#include "cairo_page.h"
#include "devices.h"
#include "plot.h"

namespace {

cairo_file_device& files_of(page_state& pg)
{
    return static_cast<cairo_file_device&>(*pg.device_data);
}

// Opens the file of the next page; the first page has the output file. False
// when the page has no file; a fault is kept on the page.
bool open_page_file(page_state& pg, int page)
{
    if (page == 1)
        return true;
    const cairo_file_device& files = files_of(pg);
    if (files.first_path.empty()) {
        set_fault(pg,
                  plot_fail(plot_failure::page_file_unwritten, files.format, page, files.unnumbered.c_str()));
        return false;
    }
    // The page before may fail to close and this page's file still open: the
    // page is then written, as it was.
    if (outcome opened = open_output(pg, page_file_name(files.first_path, page).c_str()))
        set_fault(pg, std::move(*opened));
    return pg.run->settings.output_file != nullptr;
}

// Writes the page in hand as one file, sized by its frame.
void emit_page(page_state& pg)
{
    if (cairo_page_measure(pg))
        return;
    cairo_file_device& files = files_of(pg);
    const int page = ++files.pages;
    if (!open_page_file(pg, page)) {
        cairo_page_clear(pg);
        return;
    }
    files.write_page(pg, cairo_page_frame(pg));
    cairo_page_clear(pg);
    flush_output(pg);
    if (pg.run->settings.output_file != nullptr && !files.first_path.empty())
        inform(*pg.run, "page %d written to %s\n", page, page_file_name(files.first_path, page).c_str());
}

void cairo_files_new_page(page_state& pg)
{
    if (cairo_page_drawn(pg))
        emit_page(pg);
}

void cairo_files_close(page_state& pg, int flag)
{
    if (flag == 1 && (cairo_page_drawn(pg) || files_of(pg).pages == 0))
        emit_page(pg);
    flush_output(pg);
}

constexpr device_ops file_ops = {
    .dev_image = cairo_page_image,
    .dev_polyline = cairo_page_polyline,
    .dev_fill_rect = cairo_page_fill_rect,
    .dev_close = cairo_files_close,
    .dev_new_page = cairo_files_new_page,
    .dev_text = cairo_page_text,
};

}  // namespace

void cairo_files_init(page_state& pg, std::unique_ptr<cairo_file_device> device,
                      void (*write_page)(page_state&, const page_frame&), const char* format)
{
    if (!cairo_page_loaded(pg, format))
        return;
    pg.device = page_at_300_dpi(file_ops);
    device->write_page = write_page;
    device->format = format;
    const later_pages later = later_pages_of_output(pg, "standard output holds one page; use -o FILE");
    device->first_path = later.first_path;
    device->unnumbered = later.why_not;
    pg.device_data = std::move(device);
    cairo_page_reset(pg);
}
