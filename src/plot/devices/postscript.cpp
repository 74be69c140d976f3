// The Encapsulated PostScript device: a landscape page of 300 dpi dots on a
// portrait letter page, one line of PostScript per rectangle, polylines in
// lines of at most 64 characters, and one-sample-wide hex images.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devices.h"
#include "base.h"
#include "ink_box.h"
#include "plot.h"
#include "strip_samples.h"

namespace {

struct postscript_state_t {
    int resolution = 300;
    bool header_written = false;
    bool page_drawn = false;
    int string_size = 0;
    bool colour = false;
    int pages_shown = 0;  // showpage written for earlier pages of this file
    // --crop: the header up to its bounding box, rewritten at the close with
    // the box of everything drawn.
    bool crop = false;
    std::string header_start;
    ink_box ink;
};
postscript_state_t ps;

constexpr const char* page_box = "%%BoundingBox: 18 18 594 774";

constexpr const char* version_text = "MIRANO version " MIRANO_VERSION "                          November 2023";
constexpr int version_length = 20;
constexpr int max_line = 64;

// The header after the title, creator, date and bounding box.
const char* const prologue[] = {
    "%%Pages: 1",
    "%%EndComments",
    "/vs_str 1 string def",
    "/VS {",
    "    translate 8 exch true [1 0 0 1 0 0]",
    "    {currentfile vs_str readhexstring pop}",
    "    imagemask",
    "} def",
    "/GS {",
    "    {currentfile gs_str readhexstring pop}",
    "    false 1 colorimage",
    "} def",
    "/CS {",
    "    {currentfile gs_str readhexstring pop}",
    "    false 3 colorimage",
    "} def",
    "/M /moveto load def",
    "/L /rlineto load def",
    "/R {moveto rlineto rlineto rlineto fill} bind def",
    "/S {setlinewidth stroke} bind def",
};

void write_line(const std::string& line)
{
    write_text((line + "\n").c_str());
}

template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    char piece[128];
    std::snprintf(piece, sizeof piece, pattern, args...);
    return piece;
}

// The landscape placement, the scale of one dot and the line style.
void write_page_setup()
{
    write_line("18 774 translate 270 rotate % landscape");
    const double scale = 72.0 / ps.resolution;
    write_text(format("%.6f %.6f scale\n", scale, scale).c_str());
    write_text("0 setgray ");
    write_text("1 setlinejoin ");
    write_text("1 setlinecap\n");
}

// The bounding box of what has been drawn, with the crop margin, in the
// points of the portrait page; the whole page before anything is drawn. The
// numbers lie on the page (18 to 774), and blanks after them fill the line to
// a fixed length, so that it can be rewritten in place.
std::string cropped_box_line()
{
    const ink_box box = crop_box(ps.ink, crop_margin * ps.resolution, plot_device.xdots, plot_device.ydots);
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
void rewrite_bounding_box()
{
    if (!ps.crop || !ps.header_written || !output_is_named() || !output_is_seekable())
        return;
    rewind_output();
    write_text(ps.header_start.c_str());
    write_text(cropped_box_line().c_str());
    flush_output();
}

// Writes the header and prologue once per output file, and notes that the
// page has been drawn on.
void begin_drawing()
{
    if (!ps.header_written) {
        std::string date = "%%CreationDate: " + interp.date_text;
        if (date.empty() || date.back() != '\n')
            date += '\n';
        ps.header_start = "%!PS-Adobe-2.0 EPSF-2.0\n%%Title: " + header_text(interp.title) + "\n%%Creator: " +
                          std::string(version_text, version_length) + "\n" + date;
        write_text(ps.header_start.c_str());
        write_line(ps.crop ? cropped_box_line() : page_box);
        for (const char* line : prologue)
            write_line(line);
        write_text(date.c_str());
        write_line("%%EndPrologue");
        write_line("%%BeginSetup");
        write_page_setup();
        write_line("%%EndSetup");
        write_line("%%Page: 1 1");
        ps.header_written = true;
    } else if (!ps.page_drawn && ps.pages_shown > 0) {
        // showpage resets the graphics state: a later page needs the
        // landscape placement and scale again.
        write_page_setup();
    }
    ps.page_drawn = true;
}

// Appends the decimal digits of v.
void append_int(std::string& text, int v)
{
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        text += '-';
    while (n > 0)
        text += digits[--n];
}

void ps_fill_rect(int x, int y, int w, int h)
{
    begin_drawing();
    // "-w 0 0 h w 0 x y R": the outline relative to (x, y), then the fill.
    std::string line;
    line.reserve(48);
    append_int(line, -w);
    line += " 0 0 ";
    append_int(line, h);
    line += ' ';
    append_int(line, w);
    line += " 0 ";
    append_int(line, x);
    line += ' ';
    append_int(line, y);
    line += " R\n";
    write_bytes(line.data(), line.size());
    ps.ink.add(x, y, x + w, y + h);
}

void ps_polyline(int n, const int* xs, const int* ys, double width)
{
    if (n < 2)
        return;
    begin_drawing();
    std::string text = format("%d %d M ", xs[0], ys[0]);
    std::size_t line_length = text.size();
    for (int i = 1; i < n; ++i) {
        const std::string piece = format("%d %d L ", xs[i] - xs[i - 1], ys[i] - ys[i - 1]);
        if (line_length + piece.size() > max_line) {
            text += '\n';
            line_length = piece.size();
        } else {
            line_length += piece.size();
        }
        text += piece;
    }
    text += format("%.0f S\n", ps.resolution * width);
    write_text(text.c_str());
    // A line of width 0 is one device pixel wide.
    ps.ink.add_line(n, xs, ys, std::max(ps.resolution * width, 1.0));
}

// Appends one sample as hex: 255 - v in grey; red, green and blue on the
// colour map in colour.
void append_sample(std::string& text, int v)
{
    static const char digits[] = "0123456789ABCDEF";
    auto hex = [&text](int byte) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    };
    if (ps.colour) {
        const rgb_colour c = colour_of(v);
        hex(c.r);
        hex(c.g);
        hex(c.b);
    } else {
        hex(255 - v);
    }
}

void ps_image(int x, int y, int w, int h, int n, const unsigned char* levels, const float* positions)
{
    const int m = strip_sample_count(h, n);
    if (m <= 0 || w <= 0 || levels == nullptr)
        return;
    begin_drawing();
    if (m != ps.string_size) {
        write_text(format("/gs_str %d string def\n", m).c_str());
        ps.string_size = m;
    }
    const double g = static_cast<double>(h) / m;
    write_text(format("%d %d 8 ", 1, m).c_str());
    write_text(format("[%.4f 0 0 %.4f %.1f %.1f] %s\n", 1.0 / w, 1.0 / g, -x / static_cast<double>(w),
                      -y / g, ps.colour ? "CS" : "GS")
                   .c_str());
    const int per_line = ps.colour ? 12 : 32;
    const std::vector<image_tap>& taps = strip_taps(m, n, positions);
    std::string samples;
    samples.reserve(static_cast<std::size_t>(m) * 7 + 64);
    for (int i = 0; i < m; ++i) {
        // The mean of the value at the middle and at both ends of the sample.
        append_sample(samples, strip_sample_level(taps, i, levels));
        if (i == m - 1 || i % per_line == per_line - 1)
            samples += '\n';
    }
    write_bytes(samples.data(), samples.size());
    ps.ink.add(x, y, x + w, y + h);
}

void ps_new_page()
{
    if (ps.page_drawn) {
        write_text("showpage\n");
        ++ps.pages_shown;
    }
    ps.page_drawn = false;
}

void ps_close(int)
{
    if (ps.page_drawn)
        write_text("showpage\n");
    ps.page_drawn = false;
    write_text("%%EOF\n");
    flush_output();
    rewrite_bounding_box();
}

void ps_return() {}

}  // namespace

void postscript_init()
{
    plot_device = {
        .xdpi = 300,
        .ydpi = 300,
        .xdots = 3150,
        .ydots = 2400,
        .bits_per_dot = 1,
        .dot_size = 1.0 / 300,
        .dev_image = ps_image,
        .dev_polyline = ps_polyline,
        .dev_fill_rect = ps_fill_rect,
        .dev_close = ps_close,
        .dev_new_page = ps_new_page,
        .dev_return = ps_return,
    };
    ps = {};
    ps.colour = run_settings.use_color != 0;
    ps.crop = run_settings.crop;
}
