// The Encapsulated PostScript device: a landscape page of 300 dpi dots on a
// portrait letter page, one line of PostScript per rectangle, polylines in
// lines of at most 64 characters, and one-sample-wide hex images.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devices.h"
#include "base.h"
#include "ink_box.h"
#include "plot.h"
#include "strip_samples.h"

namespace {

// The fixed pieces of an image line, for strips of one size on one row.
struct image_line {
    int y = 0, w = -1, h = -1, m = -1;
    bool colour = false;
    std::string head, tail;
};

struct postscript_data : device_data {
    int resolution = 300;
    bool header_written = false;
    bool page_drawn = false;
    int string_size = 0;
    bool colour = false;
    int pages_shown = 0;  // showpage written for earlier pages of this file
    int pages_begun = 0;  // pages drawn on, the one in progress included
    // The first page is held back with the header, whose page count is known
    // only at the close or when a second page begins.
    bool holding = true;
    std::string header_head;         // up to the page count
    std::string header_tail;         // after it, to the first page's comment
    std::string held;                // the first page so far
    image_line strip_line;           // the last strip's pieces of its image line
    std::vector<int> sample_levels;  // a strip's sample levels
    std::vector<char> samples;       // a strip's hex text
    // --crop: the header up to its bounding box, rewritten at the close with
    // the box of everything drawn.
    bool crop = false;
    std::string header_start;
    ink_box ink;
    strip_tap_cache taps;
};

postscript_data& ps_of(page_state& pg)
{
    return static_cast<postscript_data&>(*pg.device_data);
}

constexpr char page_box[] = "%%BoundingBox: 18 18 594 774";

constexpr char version_text[] = "MIRANO version " MIRANO_VERSION "                          November 2023";
constexpr int version_length = 20;
constexpr int max_line = 64;

// The header after the title, creator, date and bounding box.
constexpr char prologue[] = "%%EndComments\n"
                            "/vs_str 1 string def\n"
                            "/VS {\n"
                            "    translate 8 exch true [1 0 0 1 0 0]\n"
                            "    {currentfile vs_str readhexstring pop}\n"
                            "    imagemask\n"
                            "} def\n"
                            "/GS {\n"
                            "    {currentfile gs_str readhexstring pop}\n"
                            "    false 1 colorimage\n"
                            "} def\n"
                            "/CS {\n"
                            "    {currentfile gs_str readhexstring pop}\n"
                            "    false 3 colorimage\n"
                            "} def\n"
                            "/M /moveto load def\n"
                            "/L /rlineto load def\n"
                            "/R {moveto rlineto rlineto rlineto fill} bind def\n"
                            "/S {setlinewidth stroke} bind def\n";

// Everything the device writes goes through put: held with the first page,
// straight out after it.
void put(page_state& pg, const char* bytes, std::size_t count)
{
    postscript_data& ps = ps_of(pg);
    if (ps.holding)
        ps.held.append(bytes, count);
    else
        write_bytes(pg, bytes, count);
}
void put(page_state& pg, const std::string& text)
{
    put(pg, text.data(), text.size());
}

template <typename... Args> std::string format(const char* pattern, Args... args)
{
    char piece[128];
    std::snprintf(piece, sizeof piece, pattern, args...);
    return piece;
}

// The landscape placement, the scale of one dot and the line style.
std::string page_setup(const postscript_data& ps)
{
    const double scale = 72.0 / ps.resolution;
    return "18 774 translate 270 rotate % landscape\n" + format("%.6f %.6f scale\n", scale, scale) +
           "0 setgray 1 setlinejoin 1 setlinecap\n";
}

// Writes the header with its page count and the first page held so far;
// later output goes straight out. One page is set up in the document's setup;
// in a file of several pages, whose count the trailer gives, every page sets
// itself up and declares its own string, so that it stands alone.
void release_first_page(page_state& pg, bool several)
{
    postscript_data& ps = ps_of(pg);
    ps.holding = false;
    write_text(pg, ps.header_head.c_str());
    write_text(pg, several ? "%%Pages: (atend)\n" : "%%Pages: 1\n");
    write_text(pg, ps.header_tail.c_str());
    const std::string setup = page_setup(ps);
    if (!several)
        write_text(pg, setup.c_str());
    write_text(pg, "%%EndSetup\n%%Page: 1 1\n");
    if (several)
        write_text(pg, setup.c_str());
    write_bytes(pg, ps.held.data(), ps.held.size());
    ps.held.clear();
    ps.held.shrink_to_fit();
}

// The bounding box of what has been drawn, with the crop margin, in the
// points of the portrait page; the whole page before anything is drawn. The
// numbers lie on the page (18 to 774), and blanks after them fill the line to
// a fixed length, so that it can be rewritten in place.
std::string cropped_box_line(const page_state& pg, const postscript_data& ps)
{
    const ink_box box = crop_box(ps.ink, crop_margin * ps.resolution, pg.device.xdots, pg.device.ydots);
    const double scale = 72.0 / ps.resolution;
    // Landscape dot (X, Y) lies at portrait point (18 + Y s, 774 - X s).
    const int llx = static_cast<int>(std::floor(18 + box.y0 * scale));
    const int lly = static_cast<int>(std::floor(774 - box.x1 * scale));
    const int urx = static_cast<int>(std::ceil(18 + box.y1 * scale));
    const int ury = static_cast<int>(std::ceil(774 - box.x0 * scale));
    std::string line = format("%%%%BoundingBox: %d %d %d %d", llx, lly, urx, ury);
    line.resize(std::strlen("%%BoundingBox: 774 774 774 774"), ' ');
    return line;
}

// --crop: writes the header's bounding box again over the first one, now that
// the drawing is known. Only a file named with -o, which begins with the
// header, is rewritten; standard output (a pipe, or a file that may hold
// more) keeps the page's box.
void rewrite_bounding_box(page_state& pg)
{
    const postscript_data& ps = ps_of(pg);
    if (!ps.crop || !ps.header_written || !output_is_named(pg) || !output_is_seekable(pg))
        return;
    rewind_output(pg);
    write_text(pg, ps.header_start.c_str());
    write_text(pg, cropped_box_line(pg, ps).c_str());
    flush_output(pg);
}

// Writes the header and prologue once per output file, and notes that the
// page has been drawn on.
void begin_drawing(page_state& pg)
{
    postscript_data& ps = ps_of(pg);
    if (!ps.header_written) {
        std::string date = "%%CreationDate: " + pg.date_text;
        if (date.empty() || date.back() != '\n')
            date += '\n';
        ps.header_start = "%!PS-Adobe-2.0 EPSF-2.0\n%%Title: " + header_text(pg.title) +
                          "\n%%Creator: " + std::string(version_text, version_length) + "\n" + date;
        ps.header_head = ps.header_start + (ps.crop ? cropped_box_line(pg, ps) : page_box) + "\n";
        put(pg, prologue, sizeof prologue - 1);
        put(pg, date);
        put(pg, "%%EndPrologue\n%%BeginSetup\n");
        ps.header_tail.swap(ps.held);
        ps.header_written = true;
        ps.pages_begun = 1;
    } else if (!ps.page_drawn && ps.pages_shown > 0) {
        if (ps.holding)
            release_first_page(pg, true);
        ++ps.pages_begun;
        put(pg, format("%%%%Page: %d %d\n", ps.pages_begun, ps.pages_begun));
        // showpage resets the graphics state: a later page needs the
        // landscape placement and scale again.
        put(pg, page_setup(ps));
        ps.string_size = 0;
    }
    ps.page_drawn = true;
}

// Writes the decimal digits of v at p (11 characters at most) and returns
// the end.
char* put_int(char* p, int v)
{
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *p++ = '-';
    while (n > 0)
        *p++ = digits[--n];
    return p;
}

// Appends the decimal digits of v.
void append_int(std::string& text, int v)
{
    char digits[12];
    text.append(digits, put_int(digits, v));
}

// A mark in a colour other than black is drawn in its own graphics state:
// "gsave r g b setrgbcolor" before it, "grestore" after. Black marks are
// written as they always were.
bool coloured_mark(page_state& pg, std::string& line)
{
    const rgb_colour c = mark_colour(pg);
    if (c == rgb_colour{})
        return false;
    line += format("gsave %.3g %.3g %.3g setrgbcolor ", c.r / 255.0, c.g / 255.0, c.b / 255.0);
    return true;
}

void ps_fill_rect(page_state& pg, int x, int y, int w, int h)
{
    begin_drawing(pg);
    // "-w 0 0 h w 0 x y R": the outline relative to (x, y), then the fill.
    std::string line;
    line.reserve(48);
    const bool coloured = coloured_mark(pg, line);
    append_int(line, -w);
    line += " 0 0 ";
    append_int(line, h);
    line += ' ';
    append_int(line, w);
    line += " 0 ";
    append_int(line, x);
    line += ' ';
    append_int(line, y);
    line += coloured ? " R grestore\n" : " R\n";
    put(pg, line);
    ps_of(pg).ink.add(x, y, x + w, y + h);
}

void ps_polyline(page_state& pg, int n, const int* xs, const int* ys, double width)
{
    if (n < 2)
        return;
    begin_drawing(pg);
    postscript_data& ps = ps_of(pg);
    // A coloured line starts with its colour. Each step is at most 26
    // characters and a line break; the text is written in place and cut to
    // its length.
    std::string colour;
    const bool coloured = coloured_mark(pg, colour);
    constexpr std::size_t step_most = 27;
    std::string text(colour.size() + static_cast<std::size_t>(n) * step_most + 32, '\0');
    char* const start = text.data();
    std::memcpy(start, colour.data(), colour.size());
    char* p = put_int(start + colour.size(), xs[0]);
    *p++ = ' ';
    p = put_int(p, ys[0]);
    std::memcpy(p, " M ", 3);
    p += 3;
    auto line_length = static_cast<std::size_t>(p - start);
    for (int i = 1; i < n; ++i) {
        char piece[step_most];
        char* q = put_int(piece, xs[i] - xs[i - 1]);
        *q++ = ' ';
        q = put_int(q, ys[i] - ys[i - 1]);
        std::memcpy(q, " L ", 3);
        const auto size = static_cast<std::size_t>(q + 3 - piece);
        if (line_length + size > max_line) {
            *p++ = '\n';
            line_length = size;
        } else {
            line_length += size;
        }
        std::memcpy(p, piece, size);
        p += size;
    }
    text.resize(static_cast<std::size_t>(p - start));
    text += format(coloured ? "%.0f S grestore\n" : "%.0f S\n", ps.resolution * width);
    put(pg, text);
    // A line of width 0 is one device pixel wide.
    ps.ink.add_line(n, xs, ys, std::max(ps.resolution * width, 1.0));
}

// The two hex digits of every byte.
struct hex_pairs {
    char text[512];
    constexpr hex_pairs() : text()
    {
        const char digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            text[2 * b] = digits[b >> 4];
            text[2 * b + 1] = digits[b & 15];
        }
    }
};
constexpr hex_pairs hex_digits;

// Writes one sample as hex at p and returns the end: 255 - v in grey; red,
// green and blue on the colour map in colour.
char* put_sample(const page_state& pg, bool colour, char* p, int v)
{
    auto hex = [&p](int byte) {
        std::memcpy(p, hex_digits.text + 2 * byte, 2);
        p += 2;
    };
    if (colour) {
        const rgb_colour c = colour_of(pg, v);
        hex(c.r);
        hex(c.g);
        hex(c.b);
    } else {
        hex(255 - v);
    }
    return p;
}

// The image operator's line but for the strip's x: "1 m 8 [1/w 0 0 1/g "
// before it and " -y/g] GS" after it. Strips of a sweep share their size and
// row, so the two pieces are formatted again only when those change.
const image_line& image_line_for(postscript_data& ps, int y, int w, int h, int m)
{
    image_line& c = ps.strip_line;
    if (c.y != y || c.w != w || c.h != h || c.m != m || c.colour != ps.colour) {
        const double g = static_cast<double>(h) / m;
        c = {y,
             w,
             h,
             m,
             ps.colour,
             format("%d %d 8 ", 1, m) + format("[%.4f 0 0 %.4f ", 1.0 / w, 1.0 / g),
             format(" %.1f] %s\n", -y / g, ps.colour ? "CS" : "GS")};
    }
    return c;
}

void ps_image(page_state& pg, int x, int y, int w, int h, int n, const unsigned char* levels,
              const float* positions)
{
    const int m = strip_sample_count(pg, h, n);
    if (m <= 0 || w <= 0 || levels == nullptr)
        return;
    begin_drawing(pg);
    postscript_data& ps = ps_of(pg);
    if (m != ps.string_size) {
        put(pg, format("/gs_str %d string def\n", m));
        ps.string_size = m;
    }
    const image_line& line = image_line_for(ps, y, w, h, m);
    std::string text = line.head;
    // -x / w to one decimal: a whole number for a strip one dot wide.
    if (w == 1 && x > -1000000000 && x < 1000000000) {
        append_int(text, -x);
        text += ".0";
    } else {
        text += format("%.1f", -x / static_cast<double>(w));
    }
    text += line.tail;
    put(pg, text);
    const int per_line = ps.colour ? 12 : 32;
    strip_taps(ps.taps, m, n, positions);
    // The mean of the value at the middle and at both ends of each sample.
    std::vector<int>& sample_levels = ps.sample_levels;
    sample_levels.resize(static_cast<std::size_t>(m));
    strip_sample_levels(ps.taps, levels, sample_levels.data());
    std::vector<char>& samples = ps.samples;
    samples.resize(static_cast<std::size_t>(m) * 7 + 64);
    char* p = samples.data();
    // A line ends after every per_line samples and after the last.
    int line_left = per_line;
    for (int i = 0; i < m; ++i) {
        p = put_sample(pg, ps.colour, p, sample_levels[static_cast<std::size_t>(i)]);
        if (--line_left == 0 || i == m - 1) {
            *p++ = '\n';
            line_left = per_line;
        }
    }
    put(pg, samples.data(), static_cast<std::size_t>(p - samples.data()));
    ps.ink.add(x, y, x + w, y + h);
}

void ps_new_page(page_state& pg)
{
    postscript_data& ps = ps_of(pg);
    if (ps.page_drawn) {
        put(pg, "showpage\n");
        ++ps.pages_shown;
    }
    ps.page_drawn = false;
}

void ps_close(page_state& pg, int)
{
    postscript_data& ps = ps_of(pg);
    if (ps.page_drawn)
        put(pg, "showpage\n");
    ps.page_drawn = false;
    if (ps.holding && ps.header_written)
        release_first_page(pg, false);
    ps.holding = false;
    if (ps.pages_begun > 1)
        write_text(pg, format("%%%%Trailer\n%%%%Pages: %d\n", ps.pages_begun).c_str());
    write_text(pg, "%%EOF\n");
    flush_output(pg);
    rewrite_bounding_box(pg);
}

constexpr device_ops postscript_ops = {
    .dev_image = ps_image,
    .dev_polyline = ps_polyline,
    .dev_fill_rect = ps_fill_rect,
    .dev_close = ps_close,
    .dev_new_page = ps_new_page,
};

}  // namespace

void postscript_init(page_state& pg)
{
    pg.device = page_at_300_dpi(postscript_ops);
    // In colour, as its image strips are.
    pg.device.colour_marks = pg.run->settings.use_color != 0;
    auto ps = std::make_unique<postscript_data>();
    ps->colour = pg.run->settings.use_color != 0;
    ps->crop = pg.run->settings.crop;
    pg.device_data = std::move(ps);
}
