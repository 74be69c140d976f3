// The screen device: its page for a plot area, the palette, the mapping of
// dots to pixels in both orientations, pens, image cells, bands, the echo to
// a window and the page's life from open to close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "plot.h"
#include "plot_core.h"

namespace {

// A surface that logs every call, standing in for a window.
std::vector<std::string> window_log;
void log_fill(void*, int l, int t, int r, int b, int k)
{
    window_log.push_back("fill " + std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(r) +
                         "," + std::to_string(b) + " k" + std::to_string(k));
}
void log_line(void*, int x0, int y0, int x1, int y1, int w, int k)
{
    window_log.push_back("line " + std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) +
                         "," + std::to_string(y1) + " w" + std::to_string(w) + " k" + std::to_string(k));
}
void log_pixel(void*, int x, int y, int k)
{
    window_log.push_back("pixel " + std::to_string(x) + "," + std::to_string(y) + " k" + std::to_string(k));
}
const draw_surface logging_surface{
    .context = nullptr, .fill_rect = log_fill, .line = log_line, .set_pixel = log_pixel};
int windows_released = 0;

struct pixel_box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int count = 0;
};

// The pixels of the page image that are not white.
pixel_box inked_pixels(const page_state& pg)
{
    const page_image_t& page_image = pg.page_image;
    pixel_box b;
    for (int r = 0; r < page_image.height; ++r)
        for (int c = 0; c < page_image.width; ++c)
            if (page_image.row(r)[c] != 0) {
                ++b.count;
                b.left = std::min(b.left, c), b.right = std::max(b.right, c);
                b.top = std::min(b.top, r), b.bottom = std::max(b.bottom, r);
            }
    return b;
}

class Screen : public testing::Test {
  protected:
    void SetUp() override
    {
        window_log.clear();
        windows_released = 0;
    }
    void open(int w, int h, int rotate = 0)
    {
        pg.plot_width = w;
        pg.plot_height = h;
        pg.screen_front.rotate_page = rotate;
        run.settings.device_kind = device_screen;
        pg.device_init = device_init_of(device_screen);
        plot_open(pg);
    }
    // The operations of the open device.
    const device_ops& ops() const { return *pg.device.ops; }
    // The colour that a page pixel shows through the palette.
    rgb_colour shown_at(int column, int row) const
    {
        const palette_colour& p = pg.palette[pg.page_image.row(row)[column]];
        return {p.red, p.green, p.blue};
    }
    run_state run;
    page_state pg{run};
    screen_front_t& screen_front = pg.screen_front;
    page_image_t& page_image = pg.page_image;
    palette_colour* const palette = pg.palette;
};

TEST_F(Screen, ResolutionsComeFromThePlotArea)
{
    struct size_case {
        int w, h, xdpi, ydpi;
    };
    const size_case cases[] = {
        {840, 640, 80, 80}, {1050, 800, 100, 100}, {3150, 912, 300, 114}, {100, 77, 10, 10}, {16, 16, 2, 2},
    };
    for (const size_case& c : cases) {
        open(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(pg.device.xdpi, c.xdpi);
        EXPECT_EQ(pg.device.ydpi, c.ydpi);
        EXPECT_EQ(pg.device.xdots, c.w);
        EXPECT_EQ(pg.device.ydots, c.h);
        EXPECT_EQ(pg.device.bits_per_dot, 8);
        EXPECT_DOUBLE_EQ(pg.device.dot_size, 2.0 / (c.xdpi + c.ydpi));
        EXPECT_EQ(page_image.width, c.w);
        EXPECT_EQ(page_image.height, c.h);
        EXPECT_EQ(inked_pixels(pg).count, 0) << "the open clears the page";
        ops().dev_fill_rect(pg, 0, 0, c.w, c.h);  // the next open must clear this
    }
}

TEST_F(Screen, PaletteInGreyAndColour)
{
    struct entry_case {
        int use_color, entry;
        palette_colour colour;
    };
    const entry_case cases[] = {
        {0, 0, {255, 255, 255}}, {0, 1, {255, 255, 255}}, {0, 2, {253, 253, 253}}, {0, 127, {128, 128, 128}},
        {0, 254, {0, 0, 0}},     {0, 255, {0, 0, 0}},     {1, 0, {255, 255, 255}}, {1, 1, {0, 2, 253}},
        {1, 126, {0, 252, 3}},   {1, 127, {0, 255, 0}},   {1, 128, {2, 253, 0}},   {1, 254, {254, 1, 0}},
        {1, 255, {0, 0, 0}},
    };
    for (const entry_case& c : cases) {
        run.settings.use_color = c.use_color;
        open(840, 640);
        const palette_colour p = palette[c.entry];
        EXPECT_EQ(p.red, c.colour.red) << c.use_color << " " << c.entry;
        EXPECT_EQ(p.green, c.colour.green) << c.use_color << " " << c.entry;
        EXPECT_EQ(p.blue, c.colour.blue) << c.use_color << " " << c.entry;
    }
    // The Colour command recomputes the palette from the open device.
    run.settings.use_color = 0;
    make_palette(pg);
    EXPECT_EQ(palette[1].blue, 255);
    // A bilevel device has a palette of two entries.
    pg.device.bits_per_dot = 1;
    make_palette(pg);
    EXPECT_EQ(palette[0].red, 255);
    EXPECT_EQ(palette[1].red, 0);
}

TEST_F(Screen, RectanglesAndPointsMapInBothOrientations)
{
    constexpr int H = 640;
    struct map_case {
        const char* what;
        int rotate;
        bool rectangle;
        int x, y, w, h;  // a rectangle; or a segment from (x, y) to (w, h)
        pixel_box pixels;
    };
    const map_case cases[] = {
        {"rectangle at the origin", 0, true, 0, 0, 10, 10, {0, H - 10, 9, H - 1, 100}},
        {"rectangle", 0, true, 5, 7, 3, 2, {5, H - 9, 7, H - 8, 6}},
        {"turned rectangle", 1, true, 5, 7, 3, 2, {7, 5, 8, 7, 6}},
        // A point at Y = 0 is row H, one below the page: that end is lost.
        {"segment up from Y = 0", 0, false, 10, 0, 10, 5, {10, H - 5, 10, H - 1, 5}},
        {"segment", 0, false, 10, 20, 14, 20, {10, H - 20, 14, H - 20, 5}},
        {"turned segment up from Y = 0", 1, false, 10, 0, 10, 5, {0, 10, 5, 10, 6}},
        {"turned segment", 1, false, 10, 20, 14, 20, {20, 10, 20, 14, 5}},
    };
    for (const map_case& c : cases) {
        open(H, H, c.rotate);
        if (c.rectangle) {
            ops().dev_fill_rect(pg, c.x, c.y, c.w, c.h);
        } else {
            const int xs[] = {c.x, c.w}, ys[] = {c.y, c.h};
            ops().dev_polyline(pg, 2, xs, ys, 0.0);
        }
        const pixel_box b = inked_pixels(pg);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b.left, c.pixels.left);
        EXPECT_EQ(b.top, c.pixels.top);
        EXPECT_EQ(b.right, c.pixels.right);
        EXPECT_EQ(b.bottom, c.pixels.bottom);
        EXPECT_EQ(b.count, c.pixels.count);
        EXPECT_EQ(page_image.row(b.top)[b.left], 255) << "black is the last entry";
    }
}

TEST_F(Screen, PolylinesDrawEachSegmentWithItsPenAndSetTheEndPixel)
{
    screen_front.echo_to_window = 1;
    screen_front.get_window_dc = [] { return &logging_surface; };
    open(1050, 800);
    window_log.clear();
    const int xs[] = {100, 200, 200}, ys[] = {400, 400, 300};
    ops().dev_polyline(pg, 3, xs, ys, 0.05);  // 5 pixels at 100 dpi
    ops().dev_polyline(pg, 2, xs, ys, 0.0);   // keeps the 5-pixel pen
    ops().dev_polyline(pg, 2, xs, ys, 1e-4);  // rounds to 0: one pixel
    ops().dev_polyline(pg, 2, xs, ys, std::numeric_limits<double>::quiet_NaN());
    ops().dev_polyline(pg, 2, xs, ys, 1e30);  // held to a sane pen
    const std::vector<std::string> expected = {
        "line 100,400 200,400 w5 k255",   "pixel 200,400 k255",
        "line 200,400 200,500 w5 k255",   "pixel 200,500 k255",
        "line 100,400 200,400 w5 k255",   "pixel 200,400 k255",
        "line 100,400 200,400 w1 k255",   "pixel 200,400 k255",
        "line 100,400 200,400 w1 k255",   "pixel 200,400 k255",
        "line 100,400 200,400 w256 k255", "pixel 200,400 k255",
    };
    EXPECT_EQ(window_log, expected);
}

TEST_F(Screen, EveryOperationIsEchoedOnTheWindowUntilTheClose)
{
    screen_front.echo_to_window = 1;
    screen_front.get_window_dc = [] { return &logging_surface; };
    screen_front.release_window_dc = [](const draw_surface* s) {
        EXPECT_EQ(s, &logging_surface);
        ++windows_released;
    };
    open(840, 640);
    EXPECT_EQ(window_log, std::vector<std::string>{"fill 0,0 840,640 k0"}) << "the window is cleared too";
    ops().dev_fill_rect(pg, 0, 0, 10, 10);
    EXPECT_EQ(window_log.back(), "fill 0,630 10,640 k255");
    EXPECT_EQ(page_image.row(639)[0], 255) << "and the target gets the same";
    ops().dev_close(pg, 1);
    EXPECT_EQ(windows_released, 1);
    EXPECT_EQ(screen_front.window_dc, nullptr);
    // Without the echo, the window is not taken at all.
    screen_front.echo_to_window = 0;
    window_log.clear();
    open(840, 640);
    ops().dev_fill_rect(pg, 0, 0, 10, 10);
    EXPECT_TRUE(window_log.empty());
}

TEST_F(Screen, DrawsOnTheFrontEndsTargetInsteadOfThePageImage)
{
    open(100, 80);
    screen_front.target_dc = &logging_surface;
    open(2000, 1600, 1);  // a print: another size, turned
    EXPECT_EQ(page_image.width, 100) << "the page image is left alone";
    ops().dev_fill_rect(pg, 5, 7, 3, 2);
    EXPECT_EQ(window_log, (std::vector<std::string>{"fill 0,0 2000,1600 k0", "fill 7,5 9,8 k255"}))
        << "the clear is not turned, the drawing is";
}

// Cells of image strips: how many. The levels rise steeply enough that every
// cell gets an entry of its own, so each cell is one fill of the window.
TEST_F(Screen, ImageStripsAreDrawnAsCells)
{
    screen_front.echo_to_window = 1;
    screen_front.get_window_dc = [] { return &logging_surface; };
    open(3150, 2400);  // 300 dpi
    static float even[130];
    struct strip_case {
        const char* what;
        int height, n;
        int cells;
    };
    const strip_case cases[] = {
        {"under an inch, 129 levels", 290, 128, 128},
        {"under an inch, 101 levels, more than half the rows", 190, 100, 190},
        {"two inches", 600, 10, 200},
        {"a third of an inch, 2 levels", 100, 1, 1},  // one cell: the mean
        {"a single row", 1, 4, 1},
        {"one level", 400, 0, 1},
    };
    for (const strip_case& c : cases) {
        std::vector<unsigned char> levels(c.n + 1, 128);
        for (int i = 0; i <= c.n && c.n > 0; ++i) {
            even[i] = static_cast<float>(i) / c.n;
            levels[i] = static_cast<unsigned char>(i * 255 / c.n);
        }
        window_log.clear();
        ops().dev_image(pg, 50, 100, 3, c.height, c.n, levels.data(), even);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<int>(window_log.size()), c.cells);
        int previous = 0;
        for (const std::string& line : window_log) {
            const int entry = std::atoi(line.c_str() + line.rfind('k') + 1);
            EXPECT_GT(entry, previous) << line;
            EXPECT_LE(entry, 254) << line;
            previous = entry;
        }
    }
}

TEST_F(Screen, ImageLevelsAreInterpolatedIntoEntriesOneTo254)
{
    open(1050, 800);
    // The cells run from level 0 to the middle of the last interval (2.5),
    // the last cell reaching the top of the strip.
    const float positions[] = {0.0f, 1.0f / 3, 2.0f / 3, 1.0f};
    const unsigned char levels[] = {0, 0, 255, 255};
    ops().dev_image(pg, 10, 100, 2, 200, 3, levels, positions);
    // Rows of the strip from its bottom (page row 100 is pixel row 699).
    auto entry_at = [this](int strip_row, int column = 10) {
        return page_image.row(800 - 100 - 1 - strip_row)[column];
    };
    EXPECT_EQ(entry_at(0), 1) << "white is entry 1";
    EXPECT_EQ(entry_at(50), 1);
    EXPECT_NEAR(entry_at(100), 128, 3) << "half way between the levels at positions 1/3 and 2/3";
    EXPECT_EQ(entry_at(150), 254) << "black is entry 254";
    EXPECT_EQ(entry_at(199), 254);
    for (int r = 1; r < 200; ++r)
        EXPECT_GE(entry_at(r), entry_at(r - 1)) << r;
    EXPECT_EQ(entry_at(0, 11), 1);
    EXPECT_EQ(entry_at(0, 12), 0) << "two columns wide";

    // One cell shows the mean of its levels; positions that are not numbers
    // reach no pixel as garbage.
    const unsigned char pair[] = {0, 255};
    ops().dev_image(pg, 30, 100, 1, 1, 1, pair, positions);
    EXPECT_EQ(page_image.row(699)[30], 128);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float broken[] = {nan, nan, nan, nan};
    ops().dev_image(pg, 40, 100, 1, 300, 3, levels, broken);
    ops().dev_image(pg, 41, 100, 1, 300, 3, levels, nullptr);
    for (int r = 0; r < 800; ++r)
        EXPECT_LE(page_image.row(r)[40], 255);
    EXPECT_EQ(page_image.row(699)[41], 1);
    EXPECT_EQ(page_image.row(400)[41], 254);
}

// How far from level the pixel's colour lies on the map: the distance to the
// nearest level that shows exactly that colour, or 256 when none does.
int level_distance(const rgb_colour& shown, int map, int level)
{
    int distance = 256;
    for (int v = 0; v < 256; ++v)
        if (colour_on_map(map, v) == shown)
            distance = std::min(distance, std::abs(v - level));
    return distance;
}

// Plots on one page each keep their map, and a page of one map has the
// palette of that map alone.
TEST_F(Screen, EachPlotsMapColoursItsStripsOnOnePage)
{
    std::int8_t* const bpar = run.params.bpar;
    run.settings.use_color = 1;
    bpar[bp::cmap] = 2;
    open(1050, 800);
    const std::vector<palette_colour> magma_alone(palette, palette + palette_size);
    struct strip_case {
        int map, level, column;
    };
    const strip_case strips[] = {{1, 200, 10}, {2, 200, 20}, {4, 60, 30}, {0, 100, 40}, {3, 150, 50}};
    for (const strip_case& c : strips) {
        bpar[bp::cmap] = static_cast<std::int8_t>(c.map);
        const std::vector<unsigned char> levels(3, static_cast<unsigned char>(c.level));
        ops().dev_image(pg, c.column, 100, 4, 200, 2, levels.data(), nullptr);
    }
    // Earlier strips keep their colours as later maps take their shares: five
    // maps have entries some 5 levels apart.
    for (const strip_case& c : strips)
        EXPECT_LE(level_distance(shown_at(c.column + 1, 650), c.map, c.level), 5) << "map " << c.map;
    ops().dev_fill_rect(pg, 70, 100, 2, 2);
    EXPECT_EQ(page_image.row(699)[70], 255) << "black keeps its entry";

    ops().dev_new_page(pg);
    bpar[bp::cmap] = 2;
    const unsigned char levels[3] = {200, 200, 200};
    ops().dev_image(pg, 10, 100, 4, 200, 2, levels, nullptr);
    for (int i = 0; i < palette_size; ++i)
        ASSERT_TRUE(palette[i].red == magma_alone[i].red && palette[i].green == magma_alone[i].green &&
                    palette[i].blue == magma_alone[i].blue)
            << "entry " << i;
    EXPECT_EQ(page_image.row(650)[11], static_cast<int>(200 * 253 / 255.0 + 0.5) + 1)
        << "the whole range again";
    ops().dev_close(pg, 1);
    bpar[bp::cmap] = 0;
}

// In colour a page keeps entries of its own for the colours of marks: the
// strips drawn before keep their colours as the image entries shrink, each
// mark shows its colour (a colour past the kept entries the nearest kept
// one), a map that comes later takes its share beside them, and the next
// page has the palette of its map alone again.
TEST_F(Screen, ColourMarksTakeEntriesOfTheirOwnOnTheirPage)
{
    std::int8_t* const bpar = run.params.bpar;
    run.settings.use_color = 1;
    bpar[bp::cmap] = 2;
    open(1050, 800);
    ASSERT_TRUE(pg.device.colour_marks);
    const std::vector<palette_colour> magma_alone(palette, palette + palette_size);
    struct strip_case {
        int map, level, column;
    };
    auto draw = [&](const strip_case& c) {
        bpar[bp::cmap] = static_cast<std::int8_t>(c.map);
        const std::vector<unsigned char> levels(3, static_cast<unsigned char>(c.level));
        ops().dev_image(pg, c.column, 100, 4, 200, 2, levels.data(), nullptr);
    };
    // The top levels have the entries that the marks take.
    const strip_case strips[] = {{2, 255, 10}, {2, 250, 20}, {1, 250, 30}, {2, 0, 40}};
    draw(strips[0]);
    draw(strips[1]);
    const rgb_colour blue{0, 114, 178}, vermillion{213, 94, 0}, green{0, 158, 115}, rose{200, 100, 100};
    const struct {
        rgb_colour colour, shown;
        int column;
    } marks[] = {
        {blue, blue, 100},
        {vermillion, vermillion, 110},
        {{255, 255, 255}, {255, 255, 255}, 120},
        {{}, {}, 130},
        {green, green, 140},
        {rose, rose, 150},
        {{1, 160, 110}, green, 160},
        {blue, blue, 170},
    };
    for (const auto& m : marks) {
        pg.core->sweep.mark = m.colour;
        ops().dev_fill_rect(pg, m.column, 100, 4, 4);
    }
    pg.core->sweep.mark = vermillion;
    const int xs[] = {200, 300}, ys[] = {300, 300};
    ops().dev_polyline(pg, 2, xs, ys, 0.03);
    pg.core->sweep.mark = {};
    draw(strips[2]);
    draw(strips[3]);
    for (const strip_case& c : strips)
        EXPECT_LE(level_distance(shown_at(c.column + 1, 650), c.map, c.level), 3)
            << "map " << c.map << " level " << c.level;
    for (const auto& m : marks)
        EXPECT_EQ(shown_at(m.column + 1, 698), m.shown) << "column " << m.column;
    EXPECT_EQ(shown_at(250, 500), vermillion) << "the line";

    ops().dev_new_page(pg);
    draw({2, 200, 10});
    for (int i = 0; i < palette_size; ++i)
        ASSERT_TRUE(palette[i].red == magma_alone[i].red && palette[i].green == magma_alone[i].green &&
                    palette[i].blue == magma_alone[i].blue)
            << "entry " << i;
    ops().dev_close(pg, 1);
    bpar[bp::cmap] = 0;
}

// A band of 8 columns with the given dot values.
struct band {
    std::vector<unsigned char> bytes;
    explicit band(int rows) : bytes(8 * static_cast<std::size_t>(rows), 0) {}
    band& dot(int row, int column, int value)
    {
        bytes[8 * static_cast<std::size_t>(row) + column] = static_cast<unsigned char>(value);
        return *this;
    }
};

TEST_F(Screen, BandDotsLandWhereARectangleOfTheSameDotDoes)
{
    for (int rotate = 0; rotate <= 1; ++rotate) {
        SCOPED_TRACE(rotate ? "turned" : "normal");
        open(640, 640, rotate);
        const band empty(0);
        ops().dev_raster(pg, empty.bytes.data(), 0);  // still counts as band 0
        band b(640);
        b.dot(0, 3, 7).dot(300, 0, 200);
        ops().dev_raster(pg, b.bytes.data(), static_cast<int>(b.bytes.size()));
        // Band 1 covers columns 8 to 15: the dots are (11, 0) and (8, 300).
        const int x[] = {11, 8}, y[] = {0, 300}, v[] = {7, 200};
        for (int i = 0; i < 2; ++i) {
            const int column = rotate ? y[i] : x[i];
            const int row = rotate ? x[i] : 640 - 1 - y[i];
            EXPECT_EQ(page_image.row(row)[column], v[i]) << "the palette entry is the dot value";
            ops().dev_fill_rect(pg, x[i], y[i], 1, 1);
            EXPECT_EQ(page_image.row(row)[column], 255);
        }
        EXPECT_EQ(inked_pixels(pg).count, 2);
    }
}

TEST_F(Screen, TheFirstBandOfAPageClearsIt)
{
    open(640, 480);
    ops().dev_fill_rect(pg, 0, 0, 100, 100);
    const band empty(0);
    ops().dev_raster(pg, empty.bytes.data(), 0);
    EXPECT_EQ(inked_pixels(pg).count, 0) << "band 0 of the first page";
    ops().dev_fill_rect(pg, 0, 0, 100, 100);
    ops().dev_raster(pg, empty.bytes.data(), 0);
    EXPECT_EQ(inked_pixels(pg).count, 100 * 100) << "later bands leave the page";
    ops().dev_new_page(pg);
    ops().dev_raster(pg, empty.bytes.data(), 0);
    EXPECT_EQ(inked_pixels(pg).count, 0) << "band 0 of the next page";
}

TEST_F(Screen, BandsOfFewerBitsAssembleTheirPlanes)
{
    open(640, 480);
    pg.device.bits_per_dot = 2;  // two plane bytes a row, the most significant first
    const unsigned char bytes[] = {0x80, 0x80, 0x00, 0x40, 0x20, 0x00};
    ops().dev_raster(pg, bytes, 6);
    EXPECT_EQ(page_image.row(479)[0], 3);
    EXPECT_EQ(page_image.row(478)[1], 1);
    EXPECT_EQ(page_image.row(477)[2], 2);
    EXPECT_EQ(inked_pixels(pg).count, 3);
}

}  // namespace
