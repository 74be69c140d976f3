// The screen device: a vector device that paints every object on a drawing
// surface (the page image, or the front end's window or printer), optionally
// echoed on the window, and turned by a quarter turn for a print.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base.h"
#include "devices.h"
#include "plot_core.h"
#include "screen.h"
#include "screen_cells.h"
#include "screen_palette.h"

screen_front_t screen_front;
page_image_t page_image;

namespace {

constexpr double image_cell_density = 100.0;  // image cells per inch of strip height
constexpr int max_pen_pixels = 256;
constexpr int white = 0;

struct screen_state_t {
    draw_surface page_surface;             // paints on page_image
    const draw_surface* target = nullptr;  // target_dc, resolved at the open
    bool on_page_image = false;            // the target is page_image
    int page_height = 0;                   // H, rows of the page
    int pen_width = 1;                     // the current pen, in pixels
    int band_counter = 0;                  // bands since the page began
    bool drawn = false;                    // drawn on since the last page was written
    bool clean = false;                    // nothing drawn since the last clear
    std::vector<double> level_values;      // an image strip's levels, then a 0
    image_entries entries;                 // the palette entries of the strip's map
};
screen_state_t screen;

int black()
{
    return (1 << plot_device.bits_per_dot) - 1;
}

// Runs op on the target, and on the window when echoing.
template <typename Op> void each_surface(Op op)
{
    if (screen.target != nullptr)
        op(*screen.target);
    if (screen_front.echo_to_window == 1 && screen_front.window_dc != nullptr)
        op(*screen_front.window_dc);
}

// Far-off coordinates are held where sums of them cannot overflow; the
// surfaces clip.
int pixel(long long v)
{
    constexpr long long limit = 1 << 29;
    return static_cast<int>(std::clamp(v, -limit, limit));
}

struct pixel_point {
    int column, row;
};

pixel_point map_point(int x, int y)
{
    if (screen_front.rotate_page)
        return {pixel(y), pixel(x)};
    return {pixel(x), pixel(static_cast<long long>(screen.page_height) - y)};
}

// Fills the device pixels of a rectangle in dots with palette entry k.
void fill_dots(int x, int y, int w, int h, int k)
{
    if (w <= 0 || h <= 0)
        return;
    screen.clean = false;
    int left, top, right, bottom;
    if (screen_front.rotate_page) {
        left = pixel(y), right = pixel(static_cast<long long>(y) + h);
        top = pixel(x), bottom = pixel(static_cast<long long>(x) + w);
    } else {
        const long long H = screen.page_height;
        left = pixel(x), right = pixel(static_cast<long long>(x) + w);
        top = pixel(H - y - h), bottom = pixel(H - y);
    }
    each_surface([&](const draw_surface& s) { s.fill_rect(s.context, left, top, right, bottom, k); });
}

// Fills the whole surface with white, never turned.
void clear_page()
{
    const int w = plot_device.xdots, h = plot_device.ydots;
    each_surface([&](const draw_surface& s) { s.fill_rect(s.context, 0, 0, w, h, white); });
    screen.clean = true;
}

void screen_fill_rect(int x, int y, int width, int height)
{
    fill_dots(x, y, width, height, black());
    screen.drawn = true;
}

// A pen width in inches as whole pixels; a zero-width pen is one pixel wide.
int pen_pixels(double width)
{
    return std::clamp(guarded_int(plot_device.xdpi * width + 0.5), 1, max_pen_pixels);
}

void screen_polyline(int n, const int* xs, const int* ys, double width)
{
    for (int i = 1; i < n; ++i) {
        if (width != 0)
            screen.pen_width = pen_pixels(width);
        const pixel_point a = map_point(xs[i - 1], ys[i - 1]);
        const pixel_point b = map_point(xs[i], ys[i]);
        const int pen = screen.pen_width, k = black();
        screen.clean = false;
        each_surface([&](const draw_surface& s) {
            s.line(s.context, a.column, a.row, b.column, b.row, pen, k);
            s.set_pixel(s.context, b.column, b.row, k);
        });
    }
    screen.drawn = true;
}

// The palette entry of a grey level 0 .. 255 among the entries of the
// strip's map: 1 .. 254 when the map has the palette to itself.
int image_entry(double g)
{
    const image_entries& e = screen.entries;
    return static_cast<int>(std::clamp(g, 0.0, 255.0) * (e.span - 1) / 255.0 + 0.5) + e.base;
}
// The level read by a tap.
double tap_value(const cell_tap& t, const double* values)
{
    return values[t.j] * t.w0 + values[t.j + 1] * t.w1;
}

// Row fillers of a strip of a given width: a few bytes take one or two
// stores, which may overlap.
struct fill_one {
    void operator()(unsigned char* p, int, unsigned char v) const { *p = v; }
};
struct fill_two_to_three {
    void operator()(unsigned char* p, int count, unsigned char v) const
    {
        const auto w = static_cast<std::uint16_t>(v * 0x0101u);
        std::memcpy(p, &w, 2);
        std::memcpy(p + count - 2, &w, 2);
    }
};
struct fill_four_to_eight {
    void operator()(unsigned char* p, int count, unsigned char v) const
    {
        const std::uint32_t w = v * 0x01010101u;
        std::memcpy(p, &w, 4);
        std::memcpy(p + count - 4, &w, 4);
    }
};
struct fill_many {
    void operator()(unsigned char* p, int count, unsigned char v) const
    {
        std::memset(p, v, static_cast<std::size_t>(count));
    }
};

// Calls paint(cell, entry) for every cell in turn. A cell's entry is the mean
// of its three samples; a cell that follows on takes its lower sample from
// the one before.
template <typename Paint> void each_cell(const strip_geometry& geometry, const double* values, Paint paint)
{
    double lower = 0;
    for (const strip_cell& c : geometry.cells) {
        if (!c.follows_on)
            lower = tap_value(c.lower, values);
        const double upper = tap_value(c.upper, values);
        paint(c, image_entry((lower + tap_value(c.middle, values) + upper) / 3.0));
        lower = upper;
    }
}

// The cells straight onto the upright page image: each cell's rows in turn,
// as filling them one by one would leave them.
template <typename Fill>
void paint_cells_on_page(const strip_geometry& geometry, const double* values, unsigned char* column,
                         int count, Fill fill)
{
    const int stride = page_image.width;
    each_cell(geometry, values, [&](const strip_cell& c, int k) {
        unsigned char* p = column + static_cast<std::ptrdiff_t>(c.top) * stride;
        for (int r = c.rows; r > 0; --r, p += stride)
            fill(p, count, static_cast<unsigned char>(k));
    });
}

void paint_cells_on_page(const strip_geometry& geometry, const double* values, int x, int width)
{
    const int left = std::max(x, 0);
    const int right = static_cast<int>(std::min(static_cast<long long>(x) + width, 0LL + page_image.width));
    if (left >= right)
        return;
    const int count = right - left;
    unsigned char* const column = page_image.pixels.get() + left;
    if (count == 1)
        paint_cells_on_page(geometry, values, column, count, fill_one{});
    else if (count <= 3)
        paint_cells_on_page(geometry, values, column, count, fill_two_to_three{});
    else if (count <= 8)
        paint_cells_on_page(geometry, values, column, count, fill_four_to_eight{});
    else
        paint_cells_on_page(geometry, values, column, count, fill_many{});
}

// The cells as rectangles on every surface: cells that follow on with the
// same entry are filled as one.
void fill_cells(const strip_geometry& geometry, const double* values, int x, int width)
{
    int run_y0 = 0, run_y1 = 0, run_entry = -1;
    each_cell(geometry, values, [&](const strip_cell& c, int k) {
        if (k == run_entry && c.y0 == run_y1) {
            run_y1 = c.y1;
        } else {
            if (run_entry >= 0)
                fill_dots(x, run_y0, width, run_y1 - run_y0, run_entry);
            run_y0 = c.y0, run_y1 = c.y1, run_entry = k;
        }
    });
    if (run_entry >= 0)
        fill_dots(x, run_y0, width, run_y1 - run_y0, run_entry);
}

void screen_image(int x, int y, int width, int height, int n, const unsigned char* levels,
                  const float* positions)
{
    if (n < 0 || levels == nullptr || width <= 0 || height <= 0)
        return;
    screen.drawn = true;
    screen.entries = palette_entries(colour_map(), screen.on_page_image);
    int cells = static_cast<int>(height / plot_device.ydpi * image_cell_density);
    cells = std::max(cells, n);
    if (cells > height / 2)
        cells = height;
    cells = std::max(cells, 1);

    // One cell cannot be placed between levels: it shows their mean over the
    // whole strip above the first position.
    if (cells == 1) {
        double sum = 0;
        for (int i = 0; i <= n; ++i)
            sum += levels[i];
        const int y0 = guarded_int(height * strip_position(positions, n, 0) + y + 0.5);
        const int y1 = guarded_int(height * 1.0 + y + 0.5);
        fill_dots(x, y0, width, y1 - y0, image_entry(sum / (n + 1)));
        return;
    }
    // Every strip of a panel shares its cells; only the samples are read anew.
    const strip_geometry& geometry = strip_cells(y, height, n, cells, positions, screen.page_height);
    if (geometry.cells.empty())
        return;
    std::vector<double>& values = screen.level_values;
    values.resize(static_cast<std::size_t>(n) + 2);
    for (int i = 0; i <= n; ++i)
        values[i] = levels[i];
    values[n + 1] = 0.0;  // read with weight 0 by the taps at the top
    // A window takes the same rectangles as before, and a turned page needs
    // them turned; the upright page image alone is painted row by row.
    const bool echo = screen_front.echo_to_window == 1 && screen_front.window_dc != nullptr;
    if (screen.on_page_image && !echo && !screen_front.rotate_page &&
        page_image.height == screen.page_height) {
        screen.clean = false;
        paint_cells_on_page(geometry, values.data(), x, width);
    } else {
        fill_cells(geometry, values.data(), x, width);
    }
}

// The dot value of band column j in row r of the band.
int band_dot(const unsigned char* bytes, int r, int j)
{
    const int bits = plot_device.bits_per_dot;
    if (bits == 8)
        return bytes[r * 8 + j];
    int v = 0;
    for (int k = 0; k < bits; ++k)
        if (bytes[r * bits + k] & (0x80 >> j))
            v |= 1 << (bits - 1 - k);
    return v;
}

void screen_raster(const unsigned char* bytes, int count)
{
    // The first band of a page clears it; a page still clean from the last
    // clear needs no second one.
    if (screen.band_counter == 0 && !screen.clean)
        clear_page();
    const int rows = count / plot_device.bits_per_dot;
    const long long first_column = 8LL * screen.band_counter;
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < band_columns; ++j) {
            const int v = band_dot(bytes, r, j);
            if (v == 0)
                continue;
            // A band dot is a dot of the page, mapped as a rectangle of one dot.
            int column, row;
            if (screen_front.rotate_page)
                column = r, row = pixel(first_column + j);
            else
                column = pixel(first_column + j), row = screen.page_height - 1 - r;
            each_surface([&](const draw_surface& s) { s.set_pixel(s.context, column, row, v); });
            screen.drawn = true;
            screen.clean = false;
        }
    }
    ++screen.band_counter;
}

// A page worth keeping goes to its file when the run writes page files.
void finish_page()
{
    if (screen.drawn && screen.on_page_image)
        write_page_file();
    screen.drawn = false;
    palette_begin_page();
}

void screen_new_page()
{
    screen.band_counter = 0;
    finish_page();
}

void screen_close(int flag)
{
    screen.band_counter = 0;
    // A file named with -o always receives a page, even a blank one.
    if (flag == 1 && first_page_file_open())
        screen.drawn = true;
    if (flag == 1)
        finish_page();
    screen.drawn = false;
    screen.pen_width = 1;
    if (screen_front.window_dc != nullptr && screen_front.release_window_dc != nullptr)
        screen_front.release_window_dc(screen_front.window_dc);
    screen_front.window_dc = nullptr;
}

}  // namespace

void screen_init()
{
    // A plot area of no pixels would give a page without dots.
    const int w = std::max(plot_width, 1);
    const int h = std::max(plot_height, 1);
    const int xdpi = std::max(static_cast<int>(w / 10.5 + 0.5), 1);
    const int ydpi = std::max(static_cast<int>(h * 0.125 + 0.5), 1);
    plot_device = {
        .xdpi = xdpi,
        .ydpi = ydpi,
        .xdots = w,
        .ydots = h,
        .bits_per_dot = 8,
        .dot_size = 2.0 / (xdpi + ydpi),
        .dev_image = screen_image,
        .dev_polyline = screen_polyline,
        .dev_fill_rect = screen_fill_rect,
        .dev_close = screen_close,
        .dev_raster = screen_raster,
        .dev_new_page = screen_new_page,
    };
    make_palette();

    screen.page_surface = image_surface(page_image);
    screen.target = screen_front.target_dc;
    screen.on_page_image = screen.target == nullptr;
    if (screen.on_page_image) {
        screen.target = &screen.page_surface;
        if (!resize_page_image(page_image, w, h)) {
            std::fprintf(run_settings.message_stream, "Page image allocation error: %d by %d pixels\n", w, h);
            engine_fail(exit_fatal);
        }
    }
    screen.page_height = h;
    screen.pen_width = 1;
    screen.band_counter = 0;
    screen.drawn = false;
    if (screen_front.echo_to_window == 1 && screen_front.get_window_dc != nullptr)
        screen_front.window_dc = screen_front.get_window_dc();
    clear_page();
}
