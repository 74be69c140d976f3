// The Enhanced Metafile device: 100, 200 or 300 dpi on an 11 by 8 inch page.
// Records go straight to the output file as the sweep hands objects over;
// the end of a page appends the end-of-file record and rewrites the header
// with the final byte and record counts. One file per page: later pages go
// to files named with -2, -3 ... before the extension, each named in one
// message line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "byte_output.h"
#include "devices.h"
#include "base.h"
#include "plot_core.h"
#include "strip_samples.h"

namespace {

// Record types of the EMF format.
enum emr_types : std::int32_t {
    emr_header = 1,
    emr_eof = 14,
    emr_movetoex = 27,
    emr_rectangle = 43,
    emr_selectobject = 37,
    emr_createbrushindirect = 39,
    emr_deleteobject = 40,
    emr_lineto = 54,
    emr_beginpath = 59,
    emr_endpath = 60,
    emr_strokepath = 64,
    emr_extcreatepen = 95,
};

constexpr int pen_slot = 1;
constexpr int brush_slot = 2;
constexpr int header_fields_size = 108;
constexpr int header_size = 144;  // the fields and the 36-byte description
constexpr std::int32_t black = 0;
// Geometric, solid, with round ends and joins.
constexpr std::int32_t pen_style = 0x00010000;

constexpr int eof_size = 20;
// The header counts the file's bytes in 32 bits.
constexpr std::uint64_t format_byte_limit = 0xFFFFFFFFu;
std::uint64_t byte_limit = format_byte_limit;

struct emf_state_t {
    std::uint32_t records = 1;  // the header included
    std::uint64_t bytes = header_size;
    int page = 1;             // the page of the file in hand
    bool page_drawn = false;  // records past the header in the file in hand
    bool page_ended = false;  // the file in hand is complete; the next record starts a page
    bool stopped = false;     // a page that cannot be written: nothing more goes out
    std::string first_path;   // the output file's path, numbered for later pages
    std::string unnumbered;   // why later pages have no file, when they have none
    bool pen_selected = false;
    int pen_width = -1;
    std::int32_t pen_colour = -1;
    bool brush_selected = false;
    std::int32_t brush_colour = -1;
    int dpi = 100;
};
emf_state_t emf;

void write_header(std::uint64_t byte_count, std::uint32_t record_count);
void start_page();

// One record of 32-bit fields after its type and size. A record that would
// leave no room for the end-of-file record within the format's byte count
// stops the output.
void record(std::int32_t type, std::initializer_list<std::int32_t> fields)
{
    if (type != emr_eof && emf.page_ended)
        start_page();
    if (emf.stopped)
        return;
    unsigned char bytes[64];
    const int size = 8 + 4 * static_cast<int>(fields.size());
    const std::uint64_t room = type == emr_eof ? 0 : eof_size;
    if (emf.bytes + static_cast<std::uint64_t>(size) + room > byte_limit) {
        std::fprintf(run_settings.message_stream, "EMF page %d stopped at the format's limit of %llu bytes\n",
                     emf.page, static_cast<unsigned long long>(byte_limit));
        engine_fail(exit_fatal);
        emf.stopped = true;
        return;
    }
    unsigned char* p = put_le32(bytes, type);
    p = put_le32(p, size);
    for (std::int32_t field : fields)
        p = put_le32(p, field);
    write_bytes(bytes, static_cast<std::size_t>(size));
    emf.records += 1;
    emf.bytes += static_cast<std::uint64_t>(size);
    emf.page_drawn = true;
}

// The header record with the given counts, then its description.
void write_header(std::uint64_t byte_count, std::uint32_t record_count)
{
    const int w = 11 * emf.dpi;
    const int h = 8 * emf.dpi;
    unsigned char bytes[header_size] = {};
    unsigned char* p = put_le32(bytes, emr_header);
    for (std::int32_t field : {header_size, 0, 0, w, h, 0, 0, 27940, 20320, 0x464D4520, 0x00010000,
                               static_cast<std::int32_t>(static_cast<std::uint32_t>(byte_count)),
                               static_cast<std::int32_t>(record_count)})
        p = put_le32(p, field);
    p = put_le16(p, 8);  // nHandles
    p = put_le16(p, 0);  // sReserved
    for (std::int32_t field : {18, header_fields_size, 0, w, h, 279, 203, 0, 0, 0, 0, 0})
        p = put_le32(p, field);
    // "KELDA MIRANO" in UTF-16 little-endian; the six zero characters after
    // it are already zero.
    for (const char* c = "KELDA MIRANO"; *c != '\0'; ++c)
        p = put_le16(p, static_cast<std::uint16_t>(*c));
    write_bytes(bytes, sizeof bytes);
}

int flip(int y)
{
    return plot_device.ydots - y;
}

void emf_select_pen(int width, std::int32_t colour)
{
    if (width == emf.pen_width && colour == emf.pen_colour)
        return;
    if (emf.pen_selected) {
        record(emr_deleteobject, {pen_slot});
        emf.pen_selected = false;
    }
    if (colour < 0)
        return;
    record(emr_extcreatepen, {pen_slot, 56, 0, 56, 0, pen_style, width, 0, colour, 0, 0, 0});
    record(emr_selectobject, {pen_slot});
    emf.pen_selected = true;
    emf.pen_width = width;
    emf.pen_colour = colour;
}

void emf_line(int x1, int y1, int x2, int y2, int thickness)
{
    emf_select_pen(thickness + 1, black);
    record(emr_movetoex, {x1, flip(y1)});
    record(emr_lineto, {x2, flip(y2)});
}

void emf_fill_rect(int x, int y, int w, int h)
{
    // A line as thick as the rectangle's smaller side, with round ends.
    if (w > h)
        emf_line(x, y + h / 2, x + w, y + h / 2, h);
    else
        emf_line(x + w / 2, y, x + w / 2, y + h, w);
}

void emf_polyline(int n, const int* xs, const int* ys, double width)
{
    if (n < 2)
        return;
    const int p = guarded_int(emf.dpi * width - 0.5) + 1;
    emf_select_pen(p, black);
    record(emr_beginpath, {});
    int left = xs[0], right = xs[0], top = flip(ys[0]), bottom = flip(ys[0]);
    for (int i = 0; i < n; ++i) {
        record(i == 0 ? emr_movetoex : emr_lineto, {xs[i], flip(ys[i])});
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, flip(ys[i]));
        bottom = std::max(bottom, flip(ys[i]));
    }
    record(emr_endpath, {});
    record(emr_strokepath, {left - p, top - p, right + p, bottom + p});
}

std::int32_t cell_colour(int v)
{
    if (run_settings.use_color == 0) {
        const std::int32_t g = 255 - v;
        return g | g << 8 | g << 16;
    }
    const rgb_colour c = colour_of(v);
    return c.r | c.g << 8 | c.b << 16;
}

// The mean of a strip's levels: the one cell of a strip one cell high.
int mean_level(int n, const unsigned char* levels)
{
    long sum = 0;
    for (int i = 0; i <= n; ++i)
        sum += levels[i];
    return static_cast<int>(static_cast<double>(sum) / (n + 1) + 0.5);
}

void emf_image(int x, int y, int w, int h, int n, const unsigned char* levels, const float* positions)
{
    if (n < 0 || levels == nullptr)
        return;
    const int m = strip_sample_count(h, n);
    if (m <= 0)
        return;
    const std::vector<image_tap>& taps = strip_taps(m, n, positions);
    for (int i = 0; i < m; ++i) {
        const int v = m == 1 ? mean_level(n, levels) : strip_sample_level(taps, i, levels);
        const std::int32_t colour = cell_colour(v);
        const long long span = h - 1;
        const int y0 = y + static_cast<int>(span * i / m);
        const int y1 = y + static_cast<int>(span * (i + 1) / m);
        emf_select_pen(1, colour);
        if (colour != emf.brush_colour) {
            if (emf.brush_selected)
                record(emr_deleteobject, {brush_slot});
            record(emr_createbrushindirect, {brush_slot, 0, colour, 0});
            record(emr_selectobject, {brush_slot});
            emf.brush_colour = colour;
            emf.brush_selected = true;
        }
        // The box with its top above its bottom in the metafile's downward
        // y: readers that take the box as given (emf2svg) drop an upside-down
        // one, and the strip would vanish.
        record(emr_rectangle, {x, flip(y1), x + w, flip(y0)});
    }
}

// The header goes out at once with the counts of an empty file; the end of
// the page rewrites it with the final ones.
void begin_file(int page)
{
    const int dpi = emf.dpi;
    const std::string first_path = emf.first_path, unnumbered = emf.unnumbered;
    emf = {};
    emf.dpi = dpi;
    emf.page = page;
    emf.first_path = first_path;
    emf.unnumbered = unnumbered;
    write_header(header_size, 1);
}

// Opens the file of the page after the one just ended.
void start_page()
{
    const int page = emf.page + 1;
    emf.page_ended = false;
    if (emf.first_path.empty()) {
        std::fprintf(run_settings.message_stream, "EMF page %d not written: %s\n", page,
                     emf.unnumbered.c_str());
        engine_fail(exit_fatal);
        emf.stopped = true;
        return;
    }
    if (!open_output(page_file_name(emf.first_path, page).c_str())) {
        emf.stopped = true;
        return;
    }
    begin_file(page);
}

// Completes the file in hand: the end-of-file record and the final header.
void end_file()
{
    if (emf.stopped)
        return;
    record(emr_eof, {0, 16, 20});
    // A file that cannot seek keeps its first header rather than gaining a
    // second one at its end.
    if (rewind_output())
        write_header(emf.bytes, emf.records);
    flush_output();
    if (!emf.first_path.empty())
        std::fprintf(run_settings.message_stream, "page %d written to %s\n", emf.page,
                     page_file_name(emf.first_path, emf.page).c_str());
    emf.page_ended = true;
}

// A page with nothing drawn since the last one is no page.
void emf_new_page()
{
    if (emf.page_drawn && !emf.page_ended)
        end_file();
}

// A plot that drew nothing still gives a file of one blank page.
void emf_close(int)
{
    if (!emf.page_ended)
        end_file();
    flush_output();
}

void emf_raster(const unsigned char*, int) {}
}  // namespace

void emf_init()
{
    // 100 dpi for a variant that no -P name gives.
    const int listed = printer_resolution(device_emf, run_settings.device_variant);
    const int dpi = listed > 0 ? listed : 100;
    plot_device = {
        .xdpi = dpi,
        .ydpi = dpi,
        .xdots = 11 * dpi,
        .ydots = 8 * dpi,
        .bits_per_dot = 8,
        .dot_size = static_cast<float>(1.0 / dpi),
        .dev_image = emf_image,
        .dev_polyline = emf_polyline,
        .dev_fill_rect = emf_fill_rect,
        .dev_close = emf_close,
        .dev_raster = emf_raster,
        .dev_new_page = emf_new_page,
    };
    emf = {};
    emf.dpi = dpi;
    const later_pages later = later_pages_of_output("the output holds one page; use -o FILE");
    emf.first_path = later.first_path;
    emf.unnumbered = later.why_not;
    begin_file(1);
}

void set_emf_byte_limit(std::uint64_t limit)
{
    byte_limit = limit;
}
