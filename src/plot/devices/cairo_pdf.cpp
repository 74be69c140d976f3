// The PDF device: the landscape page drawn through Cairo, one PDF page per
// page end, written to the output file as Cairo produces it.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <string>

#include "base.h"
#include "cairo_page.h"
#include "devices.h"
#include "plot.h"

namespace {

struct pdf_data : cairo_device_data {
    pdf_data() = default;
    pdf_data(const pdf_data&) = delete;
    pdf_data& operator=(const pdf_data&) = delete;
    // A document left unfinished (a plot forgotten before its close) goes
    // with its instance, and what Cairo would still write of it goes nowhere.
    ~pdf_data() override
    {
        output = nullptr;
        if (document != nullptr)
            cairo_api().cairo_surface_destroy(document);
    }
    page_state* output = nullptr;         // where the document's bytes go
    cairo_surface_t* document = nullptr;  // begun with the first page
    int pages = 0;
    bool failed = false;  // the document could not be begun: nothing more is tried
};

pdf_data& pdf_of(page_state& pg)
{
    return static_cast<pdf_data&>(*pg.device_data);
}

// Cairo's write function; closure is the device's instance.
cairo_status_t pdf_write(void* closure, const unsigned char* data, unsigned int length)
{
    const pdf_data& pdf = *static_cast<const pdf_data*>(closure);
    if (pdf.output != nullptr)
        write_bytes(*pdf.output, data, length);
    return CAIRO_STATUS_SUCCESS;
}

// The page's date ("Tue Dec 15 06:29:18 2026") as ISO 8601, so that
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

// The length of the well-formed UTF-8 sequence at text[at] (no overlong
// forms, surrogates or code points past U+10FFFF), or 0.
std::size_t utf8_length(const std::string& text, std::size_t at, unsigned& code)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    std::size_t length;
    unsigned least;
    if (lead < 0x80)
        return code = lead, 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, least = 0x80, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, least = 0x800, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, least = 0x10000, code = lead & 0x07;
    else
        return 0;
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// A metadata string that Cairo accepts whatever the name it came from: every
// byte that is not part of well-formed UTF-8 becomes U+FFFD, and control
// characters become '?' as in the headers of the other devices.
std::string metadata_text(const std::string& text)
{
    std::string safe;
    for (std::size_t at = 0; at < text.size();) {
        unsigned code = 0;
        const std::size_t length = utf8_length(text, at, code);
        if (length == 0) {
            safe += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            safe += '?';
        else
            safe.append(text, at, length);
        at += length;
    }
    return safe;
}

// The document, with its title, creator and date, of the first page's size.
bool begin_document(page_state& pg, const page_frame& frame)
{
    pdf_data& pdf = pdf_of(pg);
    pdf.document =
        cairo_api().cairo_pdf_surface_create_for_stream(pdf_write, &pdf, frame.width, frame.height);
    if (outcome checked = cairo_page_check(pdf.document, "PDF")) {
        set_fault(pg, std::move(*checked));
        cairo_api().cairo_surface_destroy(pdf.document);
        pdf.document = nullptr;
        return false;
    }
    cairo_api().cairo_pdf_surface_set_metadata(pdf.document, CAIRO_PDF_METADATA_TITLE,
                                               metadata_text(pg.title).c_str());
    cairo_api().cairo_pdf_surface_set_metadata(pdf.document, CAIRO_PDF_METADATA_CREATOR, cairo_creator);
    const std::string date = iso_date(pg.date_text);
    if (!date.empty())
        cairo_api().cairo_pdf_surface_set_metadata(pdf.document, CAIRO_PDF_METADATA_CREATE_DATE,
                                                   date.c_str());
    return true;
}

// Ends the page in hand as one PDF page, sized by its frame.
void emit_page(page_state& pg)
{
    if (cairo_page_measure(pg))
        return;
    pdf_data& pdf = pdf_of(pg);
    const page_frame frame = cairo_page_frame(pg);
    if (pdf.failed) {
        cairo_page_clear(pg);
        return;
    }
    if (pdf.document == nullptr) {
        if (!begin_document(pg, frame)) {
            pdf.failed = true;
            cairo_page_clear(pg);
            return;
        }
    } else {
        cairo_api().cairo_pdf_surface_set_size(pdf.document, frame.width, frame.height);
    }
    cairo_t* cr = cairo_api().cairo_create(pdf.document);
    cairo_page_replay(pg, cr, frame, false);
    cairo_api().cairo_show_page(cr);
    cairo_api().cairo_destroy(cr);
    cairo_page_clear(pg);
    ++pdf.pages;
}

void pdf_new_page(page_state& pg)
{
    if (cairo_page_drawn(pg))
        emit_page(pg);
}

// A plot that drew nothing still gives a valid file of one blank page.
void pdf_close(page_state& pg, int)
{
    pdf_data& pdf = pdf_of(pg);
    if (cairo_page_drawn(pg) || pdf.pages == 0)
        emit_page(pg);
    if (pdf.document != nullptr) {
        cairo_api().cairo_surface_finish(pdf.document);
        if (outcome checked = cairo_page_check(pdf.document, "PDF"))
            set_fault(pg, std::move(*checked));
        cairo_api().cairo_surface_destroy(pdf.document);
        pdf.document = nullptr;
    }
    flush_output(pg);
}

constexpr device_ops pdf_ops = {
    .dev_image = cairo_page_image,
    .dev_polyline = cairo_page_polyline,
    .dev_fill_rect = cairo_page_fill_rect,
    .dev_close = pdf_close,
    .dev_new_page = pdf_new_page,
    .dev_text = cairo_page_text,
};

}  // namespace

void pdf_init(page_state& pg)
{
    if (!cairo_page_loaded(pg, "PDF"))
        return;
    pg.device = page_at_300_dpi(pdf_ops);
    auto pdf = std::make_unique<pdf_data>();
    pdf->output = &pg;
    pg.device_data = std::move(pdf);
    cairo_page_reset(pg);
}
