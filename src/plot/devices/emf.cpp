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
#include <memory>
#include <utility>
#include <string>

#include "byte_output.h"
#include "device_list.h"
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

// The file in hand: its counts, its page and the objects selected in it.
struct emf_file {
    std::uint32_t records = 1;  // the header included
    std::uint64_t bytes = header_size;
    int page = 1;             // the page of the file in hand
    bool page_drawn = false;  // records past the header in the file in hand
    bool page_ended = false;  // the file in hand is complete; the next record starts a page
    bool stopped = false;     // a page that cannot be written: nothing more goes out
    bool pen_selected = false;
    int pen_width = -1;
    std::int32_t pen_colour = -1;
    bool brush_selected = false;
    std::int32_t brush_colour = -1;
};

struct emf_data : device_data {
    int dpi = 100;
    std::uint64_t byte_limit = emf_format_byte_limit;
    std::string first_path;  // the output file's path, numbered for later pages
    std::string unnumbered;  // why later pages have no file, when they have none
    emf_file file;
    strip_tap_cache taps;
};

emf_data& emf_of(page_state& pg)
{
    return static_cast<emf_data&>(*pg.device_data);
}

void write_header(page_state& pg, std::uint64_t byte_count, std::uint32_t record_count);
void start_page(page_state& pg);

// One record of 32-bit fields after its type and size. A record that would
// leave no room for the end-of-file record within the format's byte count
// stops the output.
void record(page_state& pg, std::int32_t type, std::initializer_list<std::int32_t> fields)
{
    emf_data& emf = emf_of(pg);
    if (type != emr_eof && emf.file.page_ended)
        start_page(pg);
    emf_file& file = emf.file;
    if (file.stopped)
        return;
    unsigned char bytes[64];
    const int size = 8 + 4 * static_cast<int>(fields.size());
    const std::uint64_t room = type == emr_eof ? 0 : eof_size;
    if (file.bytes + static_cast<std::uint64_t>(size) + room > emf.byte_limit) {
        set_fault(pg, plot_fail(plot_failure::emf_byte_limit, file.page,
                                static_cast<unsigned long long>(emf.byte_limit)));
        file.stopped = true;
        return;
    }
    unsigned char* p = put_le32(bytes, type);
    p = put_le32(p, size);
    for (std::int32_t field : fields)
        p = put_le32(p, field);
    write_bytes(pg, bytes, static_cast<std::size_t>(size));
    file.records += 1;
    file.bytes += static_cast<std::uint64_t>(size);
    file.page_drawn = true;
}

// The header record with the given counts, then its description.
void write_header(page_state& pg, std::uint64_t byte_count, std::uint32_t record_count)
{
    const int dpi = emf_of(pg).dpi;
    const int w = 11 * dpi;
    const int h = 8 * dpi;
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
    write_bytes(pg, bytes, sizeof bytes);
}

int flip(const page_state& pg, int y)
{
    return pg.device.ydots - y;
}

// The pen's fields are those of the file in hand, looked up again after each
// record: a record may begin the file of the next page.
void emf_select_pen(page_state& pg, int width, std::int32_t colour)
{
    emf_data& emf = emf_of(pg);
    if (width == emf.file.pen_width && colour == emf.file.pen_colour)
        return;
    if (emf.file.pen_selected) {
        record(pg, emr_deleteobject, {pen_slot});
        emf.file.pen_selected = false;
    }
    if (colour < 0)
        return;
    record(pg, emr_extcreatepen, {pen_slot, 56, 0, 56, 0, pen_style, width, 0, colour, 0, 0, 0});
    record(pg, emr_selectobject, {pen_slot});
    emf.file.pen_selected = true;
    emf.file.pen_width = width;
    emf.file.pen_colour = colour;
}

// The colour of the mark in hand as a metafile colour (black by default).
std::int32_t mark_pen_colour(const page_state& pg)
{
    const rgb_colour c = mark_colour(pg);
    return black | c.r | c.g << 8 | c.b << 16;
}

void emf_line(page_state& pg, int x1, int y1, int x2, int y2, int thickness)
{
    emf_select_pen(pg, thickness + 1, mark_pen_colour(pg));
    record(pg, emr_movetoex, {x1, flip(pg, y1)});
    record(pg, emr_lineto, {x2, flip(pg, y2)});
}

void emf_fill_rect(page_state& pg, int x, int y, int w, int h)
{
    // A line as thick as the rectangle's smaller side, with round ends.
    if (w > h)
        emf_line(pg, x, y + h / 2, x + w, y + h / 2, h);
    else
        emf_line(pg, x + w / 2, y, x + w / 2, y + h, w);
}

void emf_polyline(page_state& pg, int n, const int* xs, const int* ys, double width)
{
    if (n < 2)
        return;
    const int p = guarded_int(emf_of(pg).dpi * width - 0.5) + 1;
    emf_select_pen(pg, p, mark_pen_colour(pg));
    record(pg, emr_beginpath, {});
    int left = xs[0], right = xs[0], top = flip(pg, ys[0]), bottom = flip(pg, ys[0]);
    for (int i = 0; i < n; ++i) {
        record(pg, i == 0 ? emr_movetoex : emr_lineto, {xs[i], flip(pg, ys[i])});
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, flip(pg, ys[i]));
        bottom = std::max(bottom, flip(pg, ys[i]));
    }
    record(pg, emr_endpath, {});
    record(pg, emr_strokepath, {left - p, top - p, right + p, bottom + p});
}

std::int32_t cell_colour(const page_state& pg, int v)
{
    if (pg.run->settings.use_color == 0) {
        const std::int32_t g = 255 - v;
        return g | g << 8 | g << 16;
    }
    const rgb_colour c = colour_of(pg, v);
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

void emf_image(page_state& pg, int x, int y, int w, int h, int n, const unsigned char* levels,
               const float* positions)
{
    if (n < 0 || levels == nullptr)
        return;
    const int m = strip_sample_count(pg, h, n);
    if (m <= 0)
        return;
    emf_data& emf = emf_of(pg);
    const std::vector<image_tap>& taps = strip_taps(emf.taps, m, n, positions);
    for (int i = 0; i < m; ++i) {
        const int v = m == 1 ? mean_level(n, levels) : strip_sample_level(taps, i, levels);
        const std::int32_t colour = cell_colour(pg, v);
        const long long span = h - 1;
        const int y0 = y + static_cast<int>(span * i / m);
        const int y1 = y + static_cast<int>(span * (i + 1) / m);
        emf_select_pen(pg, 1, colour);
        if (colour != emf.file.brush_colour) {
            if (emf.file.brush_selected)
                record(pg, emr_deleteobject, {brush_slot});
            record(pg, emr_createbrushindirect, {brush_slot, 0, colour, 0});
            record(pg, emr_selectobject, {brush_slot});
            emf.file.brush_colour = colour;
            emf.file.brush_selected = true;
        }
        // The box with its top above its bottom in the metafile's downward
        // y: readers that take the box as given (emf2svg) drop an upside-down
        // one, and the strip would vanish.
        record(pg, emr_rectangle, {x, flip(pg, y1), x + w, flip(pg, y0)});
    }
}

// The header goes out at once with the counts of an empty file; the end of
// the page rewrites it with the final ones.
void begin_file(page_state& pg, int page)
{
    emf_file& file = emf_of(pg).file;
    file = {};
    file.page = page;
    write_header(pg, header_size, 1);
}

// Opens the file of the page after the one just ended.
void start_page(page_state& pg)
{
    emf_data& emf = emf_of(pg);
    const int page = emf.file.page + 1;
    emf.file.page_ended = false;
    if (emf.first_path.empty()) {
        set_fault(pg, plot_fail(plot_failure::emf_page_unwritten, page, emf.unnumbered.c_str()));
        emf.file.stopped = true;
        return;
    }
    // The page before may fail to close and this page's file still open: the
    // page is then written, as it was.
    if (outcome opened = open_output(pg, page_file_name(emf.first_path, page).c_str()))
        set_fault(pg, std::move(*opened));
    if (pg.run->settings.output_file == nullptr) {
        emf.file.stopped = true;
        return;
    }
    begin_file(pg, page);
}

// Completes the file in hand: the end-of-file record and the final header.
void end_file(page_state& pg)
{
    emf_data& emf = emf_of(pg);
    if (emf.file.stopped)
        return;
    record(pg, emr_eof, {0, 16, 20});
    // A file that cannot seek keeps its first header rather than gaining a
    // second one at its end.
    if (rewind_output(pg))
        write_header(pg, emf.file.bytes, emf.file.records);
    flush_output(pg);
    if (!emf.first_path.empty())
        inform(*pg.run, "page %d written to %s\n", emf.file.page,
               page_file_name(emf.first_path, emf.file.page).c_str());
    emf.file.page_ended = true;
}

// A page with nothing drawn since the last one is no page.
void emf_new_page(page_state& pg)
{
    const emf_file& file = emf_of(pg).file;
    if (file.page_drawn && !file.page_ended)
        end_file(pg);
}

// A plot that drew nothing still gives a file of one blank page.
void emf_close(page_state& pg, int)
{
    if (!emf_of(pg).file.page_ended)
        end_file(pg);
    flush_output(pg);
}

void emf_raster(page_state&, const unsigned char*, int) {}

constexpr device_ops emf_ops = {
    .dev_image = emf_image,
    .dev_polyline = emf_polyline,
    .dev_fill_rect = emf_fill_rect,
    .dev_close = emf_close,
    .dev_raster = emf_raster,
    .dev_new_page = emf_new_page,
};

}  // namespace

void emf_init(page_state& pg)
{
    emf_init_with_limit(pg, emf_format_byte_limit);
}

void emf_init_with_limit(page_state& pg, std::uint64_t byte_limit)
{
    // 100 dpi for a variant that no -P name gives.
    const int listed = printer_resolution(device_emf, pg.run->settings.device_variant);
    const int dpi = listed > 0 ? listed : 100;
    pg.device = {
        .xdpi = dpi,
        .ydpi = dpi,
        .xdots = 11 * dpi,
        .ydots = 8 * dpi,
        .bits_per_dot = 8,
        .dot_size = static_cast<float>(1.0 / dpi),
        .ops = &emf_ops,
        // In colour, as its image strips are.
        .colour_marks = pg.run->settings.use_color != 0,
    };
    auto emf = std::make_unique<emf_data>();
    emf->dpi = dpi;
    emf->byte_limit = byte_limit;
    const later_pages later = later_pages_of_output(pg, "the output holds one page; use -o FILE");
    emf->first_path = later.first_path;
    emf->unnumbered = later.why_not;
    pg.device_data = std::move(emf);
    begin_file(pg, 1);
}
