// Image strips on the screen device against a plain painter: every cell's
// entry worked out from its three samples, cells that follow on with the
// same entry filled as one rectangle. The device must leave the same pixels
// on the page image, upright or turned, and send a window the same
// rectangles, for strips of every shape and for any positions, strip after
// strip as a panel is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "plot.h"

namespace {

// The page: 60 dpi along y at either height.
constexpr int page_w = 640;
int page_h = 480;

struct rect_fill {
    long long x, y, w, h;
    int entry;
};

template <typename T> double plain_interp(const T* table, int n, double p)
{
    if (!(p < n))
        return table[n];
    if (p <= 0)
        return table[0];
    const int k = static_cast<int>(p);
    const double f = p - k;
    return table[k] * (1.0 - f) + table[k + 1] * f;
}

int plain_int(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e8, 1.0e8));
}

int plain_entry(double g)
{
    return static_cast<int>(std::clamp(g, 0.0, 255.0) * 253.0 / 255.0 + 0.5) + 1;
}

// The rectangles, in dots, that the strip is drawn as.
std::vector<rect_fill> plain_strip(int x, int y, int width, int height, int n, const unsigned char* levels,
                                   const float* positions, int ydpi)
{
    std::vector<rect_fill> fills;
    int cells = std::max(static_cast<int>(height / ydpi * 100.0), n);
    if (cells > height / 2)
        cells = height;
    cells = std::max(cells, 1);
    auto position = [&](double p) {
        if (positions != nullptr)
            return plain_interp(positions, n, p);
        return n > 0 ? std::clamp(p, 0.0, static_cast<double>(n)) / n : 0.0;
    };
    auto fill = [&](int y0, int y1, int entry) {
        if (y1 > y0)
            fills.push_back({x, y0, width, y1 - y0, entry});
    };
    if (cells == 1) {
        double sum = 0;
        for (int i = 0; i <= n; ++i)
            sum += levels[i];
        fill(plain_int(height * position(0) + y + 0.5), plain_int(height * 1.0 + y + 0.5),
             plain_entry(sum / (n + 1)));
        return fills;
    }
    std::vector<int> bounds(cells + 1);
    std::vector<int> entries(cells);
    const double L = n - 0.5, D = cells - 1;
    bounds[0] = plain_int(height * position(0.0) + y + 0.5);
    for (int i = 0; i < cells; ++i) {
        const double lower = plain_interp(levels, n, L * i / D);
        const double middle = plain_interp(levels, n, (i + 0.5) * L / D);
        const double upper = plain_interp(levels, n, L * (i + 1) / D);
        entries[i] = plain_entry((lower + middle + upper) / 3.0);
        bounds[i + 1] = plain_int(height * (i == cells - 1 ? 1.0 : position(L * (i + 1) / D)) + y + 0.5);
    }
    int run_y0 = 0, run_y1 = 0, run_entry = -1;
    for (int i = 0; i < cells; ++i) {
        if (bounds[i + 1] <= bounds[i])
            continue;
        if (entries[i] == run_entry && bounds[i] == run_y1) {
            run_y1 = bounds[i + 1];
            continue;
        }
        fill(run_y0, run_y1, run_entry);
        run_y0 = bounds[i], run_y1 = bounds[i + 1], run_entry = entries[i];
    }
    fill(run_y0, run_y1, run_entry);
    return fills;
}

// A rectangle of dots as surface pixels: left, top, right, bottom.
struct pixel_rect {
    long long left, top, right, bottom;
};
pixel_rect on_surface(const rect_fill& f, bool turned)
{
    const auto held = [](long long v) { return std::clamp(v, -(1LL << 29), 1LL << 29); };
    if (turned)
        return {held(f.y), held(f.x), held(f.y + f.h), held(f.x + f.w)};
    return {held(f.x), held(page_h - f.y - f.h), held(f.x + f.w), held(page_h - f.y)};
}

std::string fill_line(long long l, long long t, long long r, long long b, int k)
{
    return "fill " + std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(r) + "," +
           std::to_string(b) + " k" + std::to_string(k);
}

std::vector<std::string> window_fills;
void log_fill(void*, int l, int t, int r, int b, int k)
{
    window_fills.push_back(fill_line(l, t, r, b, k));
}
void no_line(void*, int, int, int, int, int, int) {}
void no_pixel(void*, int, int, int) {}
const draw_surface window{.context = nullptr, .fill_rect = log_fill, .line = no_line, .set_pixel = no_pixel};

// Every pixel white or black, which no strip paints, in a pattern that
// changes along both axes.
std::vector<unsigned char> patterned_page()
{
    std::vector<unsigned char> page(static_cast<std::size_t>(page_w) * page_h);
    for (int r = 0; r < page_h; ++r)
        for (int c = 0; c < page_w; ++c)
            page[static_cast<std::size_t>(r) * page_w + c] = (r * 7 + c) % 3 == 0 ? 255 : 0;
    return page;
}

void paint(std::vector<unsigned char>& page, const pixel_rect& p, int entry)
{
    for (long long r = std::max(p.top, 0LL); r < std::min(p.bottom, 0LL + page_h); ++r)
        for (long long c = std::max(p.left, 0LL); c < std::min(p.right, 0LL + page_w); ++c)
            page[static_cast<std::size_t>(r) * page_w + c] = static_cast<unsigned char>(entry);
}

enum position_kind { even, none, zigzag, flat, partly_nan, far_off, squeezed };

// The positions of n + 1 levels, written into one buffer that every strip
// shares, as the analyses do.
const float* fill_positions(std::vector<float>& buffer, position_kind kind, int n)
{
    buffer.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i <= n; ++i) {
        const float t = n > 0 ? static_cast<float>(i) / n : 0.0f;
        switch (kind) {
        case even: buffer[i] = t; break;
        case none: return nullptr;
        case zigzag: buffer[i] = i % 3 == 1 ? t * 0.5f : t; break;
        case flat: buffer[i] = 0.25f; break;
        case partly_nan: buffer[i] = i % 4 == 2 ? nan : t; break;
        case far_off: buffer[i] = i % 2 ? 3.0e9f : -2.0f * t; break;
        case squeezed: buffer[i] = t * t * t * 0.8f + 0.1f; break;
        }
    }
    return buffer.data();
}

struct strip_case {
    const char* what;
    int x, y, width, height, n;
    position_kind positions;
};

const strip_case strip_cases[] = {
    {"a panel column, one cell a row", 100, 60, 5, 400, 128, even},
    {"a narrow column, a cell a row", 10, 30, 1, 300, 64, even},
    {"two and three columns wide", 20, 30, 2, 200, 40, none},
    {"three columns", 21, 30, 3, 200, 40, zigzag},
    {"eight columns", 30, 0, 8, 150, 20, squeezed},
    {"nine columns, beyond the few-byte stores", 40, 10, 9, 150, 20, even},
    {"a wide strip", 50, 20, 37, 120, 7, squeezed},
    {"fewer cells than half the rows", 60, 100, 4, 250, 100, even},
    {"as many cells as levels", 70, 50, 2, 400, 250, zigzag},
    {"one cell: the mean", 80, 100, 3, 50, 1, even},
    {"one level", 90, 100, 3, 300, 0, even},
    {"one level without positions", 91, 100, 3, 300, 0, none},
    {"a single row", 92, 100, 3, 1, 4, even},
    {"two rows", 93, 100, 3, 2, 4, even},
    {"every position the same", 94, 40, 3, 300, 30, flat},
    {"positions that are not numbers", 95, 40, 3, 300, 30, partly_nan},
    {"positions far off the page", 96, 40, 3, 300, 30, far_off},
    {"below the page", 97, -150, 3, 300, 50, even},
    {"above the page", 98, 300, 3, 300, 50, squeezed},
    {"off the left edge", -3, 50, 6, 200, 50, even},
    {"off the right edge", page_w - 2, 50, 6, 200, 50, even},
    {"wholly off the page", page_w + 5, 50, 3, 200, 50, even},
    {"taller than the page", 99, -100, 2, 900, 128, even},
};

// Levels that change along the strip and from strip to strip, so that
// neighbouring cells mostly differ but now and then agree.
std::vector<unsigned char> strip_levels(int n, int seed)
{
    std::vector<unsigned char> levels(static_cast<std::size_t>(n) + 1);
    unsigned state = 12345u + static_cast<unsigned>(seed) * 7919u;
    for (int i = 0; i <= n; ++i) {
        state = state * 1103515245u + 12345u;
        levels[i] = i % 9 < 3 ? static_cast<unsigned char>(255 * ((i + seed) % 2))
                              : static_cast<unsigned char>(state >> 24);
    }
    return levels;
}

class ScreenStrips : public testing::Test {
  protected:
    run_state run;
    page_state pg{run};
    void open(int rotate, bool echo, int height = 480)
    {
        page_h = height;
        pg.plot_width = page_w;
        pg.plot_height = page_h;
        pg.screen_front.rotate_page = rotate;
        pg.screen_front.echo_to_window = echo ? 1 : 0;
        pg.screen_front.get_window_dc = [] { return &window; };
        pg.run->settings.device_kind = device_screen;
        pg.device_init = device_init_of(device_screen);
        plot_open(pg);
        ASSERT_EQ(pg.device.ydpi, 60);
    }
    // Draws every case twice on a patterned page, as two strips of a panel
    // with their own levels, and compares each with the plain painter's.
    void draw_cases(bool turned, bool echo)
    {
        std::vector<float> positions;
        for (const strip_case& c : strip_cases) {
            SCOPED_TRACE(c.what);
            const float* p = fill_positions(positions, c.positions, c.n);
            for (int strip = 0; strip < 2; ++strip) {
                const std::vector<unsigned char> levels = strip_levels(c.n, strip);
                std::vector<unsigned char> expected = patterned_page();
                std::copy(expected.begin(), expected.end(), pg.page_image.pixels.get());
                std::vector<std::string> expected_fills;
                for (const rect_fill& f :
                     plain_strip(c.x, c.y, c.width, c.height, c.n, levels.data(), p, pg.device.ydpi)) {
                    const pixel_rect r = on_surface(f, turned);
                    paint(expected, r, f.entry);
                    expected_fills.push_back(fill_line(r.left, r.top, r.right, r.bottom, f.entry));
                }
                window_fills.clear();
                pg.device.ops->dev_image(pg, c.x, c.y, c.width, c.height, c.n, levels.data(), p);
                int wrong = 0;
                for (std::size_t i = 0; i < expected.size(); ++i)
                    wrong += pg.page_image.pixels[i] != expected[i];
                EXPECT_EQ(wrong, 0) << "pixels that differ, strip " << strip;
                if (echo) {
                    EXPECT_EQ(window_fills, expected_fills) << "strip " << strip;
                }
            }
        }
    }
};

TEST_F(ScreenStrips, PaintTheCellsOfThePlainPainter)
{
    struct way {
        const char* what;
        int rotate;
        bool echo;
    };
    const way ways[] = {{"upright", 0, false}, {"turned", 1, false}, {"echoed on a window", 0, true}};
    for (const way& w : ways) {
        SCOPED_TRACE(w.what);
        open(w.rotate, w.echo);
        draw_cases(w.rotate == 1, w.echo);
    }
}

// The cells are kept from strip to strip: a change to the positions in the
// same buffer, to the strip's place or to the page must be seen.
TEST_F(ScreenStrips, SeeChangesToTheSharedPositions)
{
    std::vector<float> positions;
    const std::vector<unsigned char> levels = strip_levels(50, 3);
    // Each step changes one thing; so does the second page, of the same
    // resolution but other rows.
    struct step {
        position_kind kind;
        int y;
    };
    const step steps[] = {{even, 40},   {even, 41}, {squeezed, 41}, {even, 41},
                          {zigzag, 41}, {none, 41}, {even, 40}};
    for (int height : {480, 476}) {
        open(0, false, height);
        for (const auto [kind, y] : steps) {
            const float* p = fill_positions(positions, kind, 50);
            std::vector<unsigned char> expected = patterned_page();
            std::copy(expected.begin(), expected.end(), pg.page_image.pixels.get());
            for (const rect_fill& f : plain_strip(200, y, 3, 300, 50, levels.data(), p, pg.device.ydpi))
                paint(expected, on_surface(f, false), f.entry);
            pg.device.ops->dev_image(pg, 200, y, 3, 300, 50, levels.data(), p);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pg.page_image.pixels.get()))
                << "positions " << kind << " at y " << y << " on a page of " << height << " rows";
        }
    }
}

}  // namespace
