// The Encapsulated PostScript device: a landscape page of 300 dpi dots on a
// portrait letter page, one line of PostScript per rectangle, polylines in
// lines of at most 64 characters, and one-sample-wide hex images.
#include <cstdio>
#include <cstring>
#include <string>

#include "devices.h"
#include "engine.h"
#include "plot.h"

namespace {

struct postscript_state_t {
    int resolution = 300;
    bool header_written = false;
    bool page_drawn = false;
    int string_size = 0;
    bool colour = false;
};
postscript_state_t ps;

constexpr const char* version_text = "MIRANO version 2.54                          November 2023";
constexpr int version_length = 20;
constexpr int max_line = 64;

const char* const prologue[] = {
    "%%BoundingBox: 18 18 594 774",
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

// Writes the header and prologue once per output file, and notes that the
// page has been drawn on.
void begin_drawing()
{
    if (!ps.header_written) {
        std::string date = "%%CreationDate: " + interp.date_text;
        if (date.empty() || date.back() != '\n')
            date += '\n';
        write_line("%!PS-Adobe-2.0 EPSF-2.0");
        write_line("%%Title: " + interp.given_path);
        write_line("%%Creator: " + std::string(version_text, version_length));
        write_text(date.c_str());
        for (const char* line : prologue)
            write_line(line);
        write_text(date.c_str());
        write_line("%%EndPrologue");
        write_line("%%BeginSetup");
        write_line("18 774 translate 270 rotate % landscape");
        const double scale = 72.0 / ps.resolution;
        write_text(format("%.6f %.6f scale\n", scale, scale).c_str());
        write_text("0 setgray ");
        write_text("1 setlinejoin ");
        write_text("1 setlinecap\n");
        write_line("%%EndSetup");
        write_line("%%Page: 1 1");
        ps.header_written = true;
    }
    ps.page_drawn = true;
}

void ps_fill_rect(int x, int y, int w, int h)
{
    begin_drawing();
    const std::string line = format("%d 0 ", -w) + format("0 %d ", h) + format("%d 0 ", w) +
                             format("%d %d ", x, y) + "R\n";
    write_text(line.c_str());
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
}

// The level at fraction t of the strip's height, read through the positions.
double image_value(double t, int n, const unsigned char* levels, const float* positions)
{
    double tt = t;
    if (positions != nullptr) {
        for (int k = 1; k <= n; ++k) {
            if (positions[k] > t) {
                const double span = positions[k] - positions[k - 1];
                tt = span > 0 ? (k + (t - positions[k - 1]) / span) / n : static_cast<double>(k) / n;
                break;
            }
        }
    }
    const double u = (n - 0.5) * tt;
    const int j = u > 0 ? static_cast<int>(u < n ? u : n) : 0;
    const double f = u - j;
    const int j1 = j + 1 > n ? n : j + 1;
    return levels[j] * (1 - f) + levels[j1] * f;
}

// Samples over the strip's height: 100 per whole inch, at least n, and one
// per dot when that would be more than half the dots.
int sample_count(int h, int n)
{
    const int q = h / plot_device.ydpi;
    int m = static_cast<int>(100.0 * q + 0.5);
    if (m < n)
        m = n;
    if (m > h / 2)
        m = h;
    return m;
}

// Position i of a strip of span + 1 samples as a fraction of its height; 0
// for a strip of one sample.
double fraction(double i, double span)
{
    return span > 0 ? i / span : 0.0;
}

unsigned char clamp_level(double v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Appends one sample as hex: 255 - v in grey; red, green and blue on a
// blue-green-red scale in colour.
void append_sample(std::string& text, double value)
{
    const int v = clamp_level(value + 0.5);
    char hex[8];
    if (ps.colour) {
        const int r = v >= 128 ? 2 * v - 256 : 0;
        const int b = v >= 128 ? 0 : 255 - 2 * v;
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", r, 255 - b - r, b);
    } else {
        std::snprintf(hex, sizeof hex, "%02X", 255 - v);
    }
    text += hex;
}

void ps_image(int x, int y, int w, int h, int n, const unsigned char* levels, const float* positions)
{
    const int m = sample_count(h, n);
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
    const double span = m > 1 ? m - 1 : 0.0;
    std::string samples;
    samples.reserve(static_cast<std::size_t>(m) * 7);
    for (int i = 0; i < m; ++i) {
        // The mean of the value at the middle and at both ends of the sample.
        const double mean = (image_value(fraction(i + 0.5, span), n, levels, positions) +
                             image_value(fraction(i, span), n, levels, positions) +
                             image_value(fraction(i + 1, span), n, levels, positions)) /
                            3;
        append_sample(samples, mean);
        if (i == m - 1 || i % per_line == per_line - 1)
            samples += '\n';
    }
    write_text(samples.c_str());
}

void ps_new_page()
{
    if (ps.page_drawn)
        write_text("showpage\n");
    ps.page_drawn = false;
}

void ps_close(int)
{
    if (ps.page_drawn)
        write_text("showpage\n");
    ps.page_drawn = false;
    write_text("%%EOF\n");
    flush_output();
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
}
