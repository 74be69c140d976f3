// The PDF device: the landscape page drawn through Cairo, one PDF page per
// page end, written to the output file as Cairo produces it.
#include <cairo-pdf.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "base.h"
#include "cairo_page.h"
#include "devices.h"
#include "plot.h"

namespace {

constexpr const char* creator = "MIRANO version 2.54";

struct pdf_state_t {
    cairo_surface_t* document = nullptr;  // begun with the first page
    int pages = 0;
    bool failed = false;  // the document could not be begun: nothing more is tried
};
pdf_state_t pdf;

// The interpreter's date ("Tue Dec 15 06:29:18 2026") as ISO 8601, so that
// the file carries the run's date rather than the moment it was written.
// Empty when the text does not parse.
std::string iso_date(const std::string& date_text)
{
    std::tm when{};
    const char* end = strptime(date_text.c_str(), "%a %b %d %H:%M:%S %Y", &when);
    if (end == nullptr)
        return std::string();
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &when);
    return text;
}

// The document, with its title, creator and date, of the first page's size.
bool begin_document(const page_frame& frame)
{
    pdf.document = cairo_pdf_surface_create_for_stream(cairo_page_write, nullptr, frame.width, frame.height);
    if (!cairo_page_check(pdf.document, "PDF")) {
        cairo_surface_destroy(pdf.document);
        pdf.document = nullptr;
        return false;
    }
    cairo_pdf_surface_set_metadata(pdf.document, CAIRO_PDF_METADATA_TITLE, interp.title.c_str());
    cairo_pdf_surface_set_metadata(pdf.document, CAIRO_PDF_METADATA_CREATOR, creator);
    const std::string date = iso_date(interp.date_text);
    if (!date.empty())
        cairo_pdf_surface_set_metadata(pdf.document, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
    return true;
}

// Ends the page in hand as one PDF page, sized by its frame.
void emit_page()
{
    const page_frame frame = cairo_page_frame();
    if (pdf.failed) {
        cairo_page_clear();
        return;
    }
    if (pdf.document == nullptr) {
        if (!begin_document(frame)) {
            pdf.failed = true;
            cairo_page_clear();
            return;
        }
    } else {
        cairo_pdf_surface_set_size(pdf.document, frame.width, frame.height);
    }
    cairo_t* cr = cairo_create(pdf.document);
    cairo_page_replay(cr, frame, false);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_page_clear();
    ++pdf.pages;
}

void pdf_new_page()
{
    if (cairo_page_drawn())
        emit_page();
}

// A plot that drew nothing still gives a valid file of one blank page.
void pdf_close(int)
{
    if (cairo_page_drawn() || pdf.pages == 0)
        emit_page();
    if (pdf.document != nullptr) {
        cairo_surface_finish(pdf.document);
        cairo_page_check(pdf.document, "PDF");
        cairo_surface_destroy(pdf.document);
        pdf.document = nullptr;
    }
    flush_output();
}

void pdf_return() {}

}  // namespace

void pdf_init()
{
    plot_device = page_at_300_dpi({
        .dev_image = cairo_page_image,
        .dev_polyline = cairo_page_polyline,
        .dev_fill_rect = cairo_page_fill_rect,
        .dev_close = pdf_close,
        .dev_new_page = pdf_new_page,
        .dev_return = pdf_return,
    });
    if (pdf.document != nullptr)
        cairo_surface_destroy(pdf.document);
    pdf = {};
    cairo_page_reset();
}
