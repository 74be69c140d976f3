// The screen device: a vector device that paints every object on a drawing
// surface (the page image, or the front end's window or printer), optionally
// echoed on the window, and turned by a quarter turn for a print.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base.h"
#include "devices.h"
#include "plot_core.h"
#include "screen.h"
#include "screen_cells.h"
#include "screen_palette.h"

namespace {

constexpr double image_cell_density = 100.0;  // image cells per inch of strip height
constexpr int max_pen_pixels = 256;
constexpr int white = 0;

struct screen_data : device_data {
    draw_surface page_surface;             // paints on pg.page_image
    const draw_surface* target = nullptr;  // target_dc, resolved at the open
    bool on_page_image = false;            // the target is pg.page_image
    int page_height = 0;                   // H, rows of the page
    int pen_width = 1;                     // the current pen, in pixels
    int band_counter = 0;                  // bands since the page began
    bool drawn = false;                    // drawn on since the last page was written
    bool clean = false;                    // nothing drawn since the last clear
    std::vector<double> level_values;      // an image strip's levels, then a 0
    image_entries entries;                 // the palette entries of the strip's map
    palette_maps maps;                     // the colour maps of the page in hand
    strip_cell_cache cells;                // the geometry of the last image strip
};

screen_data& screen_of(page_state& pg)
{
    return static_cast<screen_data&>(*pg.device_data);
}

int black(const page_state& pg)
{
    return (1 << pg.device.bits_per_dot) - 1;
}

// Runs op on the target, and on the window when echoing.
template <typename Op> void each_surface(page_state& pg, Op op)
{
    const screen_data& screen = screen_of(pg);
    const screen_front_t& front = pg.screen_front;
    if (screen.target != nullptr)
        op(*screen.target);
    if (front.echo_to_window == 1 && front.window_dc != nullptr)
        op(*front.window_dc);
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

pixel_point map_point(page_state& pg, int x, int y)
{
    if (pg.screen_front.rotate_page)
        return {pixel(y), pixel(x)};
    return {pixel(x), pixel(static_cast<long long>(screen_of(pg).page_height) - y)};
}

// Fills the device pixels of a rectangle in dots with palette entry k.
void fill_dots(page_state& pg, int x, int y, int w, int h, int k)
{
    if (w <= 0 || h <= 0)
        return;
    screen_data& screen = screen_of(pg);
    screen.clean = false;
    int left, top, right, bottom;
    if (pg.screen_front.rotate_page) {
        left = pixel(y), right = pixel(static_cast<long long>(y) + h);
        top = pixel(x), bottom = pixel(static_cast<long long>(x) + w);
    } else {
        const long long H = screen.page_height;
        left = pixel(x), right = pixel(static_cast<long long>(x) + w);
        top = pixel(H - y - h), bottom = pixel(H - y);
    }
    each_surface(pg, [&](const draw_surface& s) { s.fill_rect(s.context, left, top, right, bottom, k); });
}

// Fills the whole surface with white, never turned.
void clear_page(page_state& pg)
{
    const int w = pg.device.xdots, h = pg.device.ydots;
    each_surface(pg, [&](const draw_surface& s) { s.fill_rect(s.context, 0, 0, w, h, white); });
    screen_of(pg).clean = true;
}

// The entry of the rectangle or line in hand: black, or in colour the entry
// of its mark colour.
int mark_entry(page_state& pg)
{
    if (!pg.device.colour_marks)
        return black(pg);
    const rgb_colour c = mark_colour(pg);
    if (c == rgb_colour{})
        return black(pg);
    if (c == rgb_colour{255, 255, 255})
        return white;
    screen_data& screen = screen_of(pg);
    return palette_mark_entry(pg, screen.maps, c, screen.on_page_image);
}

void screen_fill_rect(page_state& pg, int x, int y, int width, int height)
{
    fill_dots(pg, x, y, width, height, mark_entry(pg));
    screen_of(pg).drawn = true;
}

// A pen width in inches as whole pixels; a zero-width pen is one pixel wide.
int pen_pixels(const page_state& pg, double width)
{
    return std::clamp(guarded_int(pg.device.xdpi * width + 0.5), 1, max_pen_pixels);
}

void screen_polyline(page_state& pg, int n, const int* xs, const int* ys, double width)
{
    screen_data& screen = screen_of(pg);
    const int k = n > 1 ? mark_entry(pg) : black(pg);
    for (int i = 1; i < n; ++i) {
        if (width != 0)
            screen.pen_width = pen_pixels(pg, width);
        const pixel_point a = map_point(pg, xs[i - 1], ys[i - 1]);
        const pixel_point b = map_point(pg, xs[i], ys[i]);
        const int pen = screen.pen_width;
        screen.clean = false;
        each_surface(pg, [&](const draw_surface& s) {
            s.line(s.context, a.column, a.row, b.column, b.row, pen, k);
            s.set_pixel(s.context, b.column, b.row, k);
        });
    }
    screen.drawn = true;
}

// The palette entry of a grey level 0 .. 255 among the entries of the
// strip's map: 1 .. 254 when the map has the palette to itself.
int image_entry(const image_entries& e, double g)
{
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
template <typename Paint>
void each_cell(const image_entries& entries, const strip_geometry& geometry, const double* values,
               Paint paint)
{
    double lower = 0;
    const std::size_t n = geometry.cells.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Two cells at a time through the divider, with image_entry's divisions,
    // clamp (the sums are never NaN) and truncation.
    const __m128d three = _mm_set1_pd(3.0), top = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5);
    const __m128d span = _mm_set1_pd(entries.span - 1);
    for (; i + 2 <= n; i += 2) {
        const strip_cell& c = geometry.cells[i];
        const strip_cell& d = geometry.cells[i + 1];
        if (!c.follows_on)
            lower = tap_value(c.lower, values);
        const double upper = tap_value(c.upper, values);
        const double sum = lower + tap_value(c.middle, values) + upper;
        const double next_lower = d.follows_on ? upper : tap_value(d.lower, values);
        lower = tap_value(d.upper, values);
        const double next_sum = next_lower + tap_value(d.middle, values) + lower;
        const __m128d g = _mm_div_pd(_mm_set_pd(next_sum, sum), three);
        const __m128d clamped = _mm_min_pd(_mm_max_pd(g, _mm_setzero_pd()), top);
        const __m128i k = _mm_cvttpd_epi32(_mm_add_pd(_mm_div_pd(_mm_mul_pd(clamped, span), top), half));
        paint(c, _mm_cvtsi128_si32(k) + entries.base);
        paint(d, _mm_cvtsi128_si32(_mm_srli_si128(k, 4)) + entries.base);
    }
#endif
    for (; i < n; ++i) {
        const strip_cell& c = geometry.cells[i];
        if (!c.follows_on)
            lower = tap_value(c.lower, values);
        const double upper = tap_value(c.upper, values);
        paint(c, image_entry(entries, (lower + tap_value(c.middle, values) + upper) / 3.0));
        lower = upper;
    }
}

// The cells straight onto the upright page image: each cell's rows in turn,
// as filling them one by one would leave them.
template <typename Fill>
void paint_cells_on_page(const image_entries& entries, const strip_geometry& geometry, const double* values,
                         int stride, unsigned char* column, int count, Fill fill)
{
    each_cell(entries, geometry, values, [&](const strip_cell& c, int k) {
        unsigned char* p = column + static_cast<std::ptrdiff_t>(c.top) * stride;
        for (int r = c.rows; r > 0; --r, p += stride)
            fill(p, count, static_cast<unsigned char>(k));
    });
}

void paint_cells_on_page(page_image_t& page_image, const image_entries& entries,
                         const strip_geometry& geometry, const double* values, int x, int width)
{
    const int left = std::max(x, 0);
    const int right = static_cast<int>(std::min(static_cast<long long>(x) + width, 0LL + page_image.width));
    if (left >= right)
        return;
    const int count = right - left;
    const int stride = page_image.width;
    unsigned char* const column = page_image.pixels.get() + left;
    if (count == 1)
        paint_cells_on_page(entries, geometry, values, stride, column, count, fill_one{});
    else if (count <= 3)
        paint_cells_on_page(entries, geometry, values, stride, column, count, fill_two_to_three{});
    else if (count <= 8)
        paint_cells_on_page(entries, geometry, values, stride, column, count, fill_four_to_eight{});
    else
        paint_cells_on_page(entries, geometry, values, stride, column, count, fill_many{});
}

// The cells as rectangles on every surface: cells that follow on with the
// same entry are filled as one.
void fill_cells(page_state& pg, const strip_geometry& geometry, const double* values, int x, int width)
{
    int run_y0 = 0, run_y1 = 0, run_entry = -1;
    each_cell(screen_of(pg).entries, geometry, values, [&](const strip_cell& c, int k) {
        if (k == run_entry && c.y0 == run_y1) {
            run_y1 = c.y1;
        } else {
            if (run_entry >= 0)
                fill_dots(pg, x, run_y0, width, run_y1 - run_y0, run_entry);
            run_y0 = c.y0, run_y1 = c.y1, run_entry = k;
        }
    });
    if (run_entry >= 0)
        fill_dots(pg, x, run_y0, width, run_y1 - run_y0, run_entry);
}

void screen_image(page_state& pg, int x, int y, int width, int height, int n, const unsigned char* levels,
                  const float* positions)
{
    if (n < 0 || levels == nullptr || width <= 0 || height <= 0)
        return;
    screen_data& screen = screen_of(pg);
    screen.drawn = true;
    screen.entries = palette_entries(pg, screen.maps, colour_map(pg), screen.on_page_image);
    int cells = static_cast<int>(height / pg.device.ydpi * image_cell_density);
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
        fill_dots(pg, x, y0, width, y1 - y0, image_entry(screen.entries, sum / (n + 1)));
        return;
    }
    // Every strip of a panel shares its cells; only the samples are read anew.
    const strip_geometry& geometry =
        strip_cells(screen.cells, y, height, n, cells, positions, screen.page_height);
    if (geometry.cells.empty())
        return;
    std::vector<double>& values = screen.level_values;
    values.resize(static_cast<std::size_t>(n) + 2);
    for (int i = 0; i <= n; ++i)
        values[i] = levels[i];
    values[n + 1] = 0.0;  // read with weight 0 by the taps at the top
    // A window takes the same rectangles as before, and a turned page needs
    // them turned; the upright page image alone is painted row by row.
    const screen_front_t& front = pg.screen_front;
    const bool echo = front.echo_to_window == 1 && front.window_dc != nullptr;
    if (screen.on_page_image && !echo && !front.rotate_page && pg.page_image.height == screen.page_height) {
        screen.clean = false;
        paint_cells_on_page(pg.page_image, screen.entries, geometry, values.data(), x, width);
    } else {
        fill_cells(pg, geometry, values.data(), x, width);
    }
}

// The dot value of band column j in row r of the band, of bits bits a dot.
int band_dot(int bits, const unsigned char* bytes, int r, int j)
{
    if (bits == 8)
        return bytes[r * 8 + j];
    int v = 0;
    for (int k = 0; k < bits; ++k)
        if (bytes[r * bits + k] & (0x80 >> j))
            v |= 1 << (bits - 1 - k);
    return v;
}

void screen_raster(page_state& pg, const unsigned char* bytes, int count)
{
    screen_data& screen = screen_of(pg);
    // The first band of a page clears it; a page still clean from the last
    // clear needs no second one.
    if (screen.band_counter == 0 && !screen.clean)
        clear_page(pg);
    const int bits = pg.device.bits_per_dot;
    const int rows = count / bits;
    const long long first_column = 8LL * screen.band_counter;
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < band_columns; ++j) {
            const int v = band_dot(bits, bytes, r, j);
            if (v == 0)
                continue;
            // A band dot is a dot of the page, mapped as a rectangle of one dot.
            int column, row;
            if (pg.screen_front.rotate_page)
                column = r, row = pixel(first_column + j);
            else
                column = pixel(first_column + j), row = screen.page_height - 1 - r;
            each_surface(pg, [&](const draw_surface& s) { s.set_pixel(s.context, column, row, v); });
            screen.drawn = true;
            screen.clean = false;
        }
    }
    ++screen.band_counter;
}

// A page worth keeping goes to its file when the run writes page files.
void finish_page(page_state& pg)
{
    screen_data& screen = screen_of(pg);
    if (screen.drawn && screen.on_page_image) {
        const screen_front_t& front = pg.screen_front;
        if (front.page_done != nullptr)
            front.page_done(front.page_done_context);
        if (outcome written = write_page_file(pg))
            set_fault(pg, std::move(*written));
    }
    screen.drawn = false;
    palette_begin_page(screen.maps);
}

void screen_new_page(page_state& pg)
{
    screen_of(pg).band_counter = 0;
    finish_page(pg);
}

void screen_close(page_state& pg, int flag)
{
    screen_data& screen = screen_of(pg);
    screen.band_counter = 0;
    // A file named with -o always receives a page, even a blank one.
    if (flag == 1 && first_page_file_open(pg))
        screen.drawn = true;
    if (flag == 1)
        finish_page(pg);
    screen.drawn = false;
    screen.pen_width = 1;
    screen_front_t& front = pg.screen_front;
    if (front.window_dc != nullptr && front.release_window_dc != nullptr)
        front.release_window_dc(front.window_dc);
    front.window_dc = nullptr;
}

constexpr device_ops screen_ops = {
    .dev_image = screen_image,
    .dev_polyline = screen_polyline,
    .dev_fill_rect = screen_fill_rect,
    .dev_close = screen_close,
    .dev_raster = screen_raster,
    .dev_new_page = screen_new_page,
};

}  // namespace

void screen_init(page_state& pg)
{
    // A plot area of no pixels would give a page without dots.
    const int w = std::max(pg.plot_width, 1);
    const int h = std::max(pg.plot_height, 1);
    const int xdpi = std::max(static_cast<int>(w / 10.5 + 0.5), 1);
    const int ydpi = std::max(static_cast<int>(h * 0.125 + 0.5), 1);
    pg.device = {
        .xdpi = xdpi,
        .ydpi = ydpi,
        .xdots = w,
        .ydots = h,
        .bits_per_dot = 8,
        .dot_size = 2.0 / (xdpi + ydpi),
        .ops = &screen_ops,
        // In colour the tracks take entries of their own in the palette.
        .colour_marks = pg.run->settings.use_color != 0,
    };
    pg.device_data = std::make_unique<screen_data>();
    screen_data& screen = screen_of(pg);
    make_palette(pg);

    screen_front_t& front = pg.screen_front;
    screen.page_surface = image_surface(pg.page_image);
    screen.target = front.target_dc;
    screen.on_page_image = screen.target == nullptr;
    if (screen.on_page_image) {
        screen.target = &screen.page_surface;
        if (!resize_page_image(pg.page_image, w, h))
            set_fault(pg, plot_fail(plot_failure::no_page_image, w, h));
    }
    screen.page_height = h;
    if (front.echo_to_window == 1 && front.get_window_dc != nullptr)
        front.window_dc = front.get_window_dc();
    clear_page(pg);
}

void make_palette(page_state& pg)
{
    // The open screen device's maps start again with the palette; another
    // device keeps none.
    auto* screen = dynamic_cast<screen_data*>(pg.device_data.get());
    palette_maps unused;
    palette_start(pg, screen != nullptr ? screen->maps : unused);
}
