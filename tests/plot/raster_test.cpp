// The raster page engine: error diffusion, pens, bit blocks and the split of
// long lines, seen through a raster device that keeps the dots of its bands.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plot_core.h"
#include "plot_fixture.h"
#include "raster.h"

namespace {

// The dots the bands put on the page: one byte per dot (its grey level on an
// 8-bit band, 1 for a set dot on a 1-bit band), column-major. The instance of
// the raster device that keeps them.
struct dot_page : device_data {
    dot_page(int x, int y, int b) : xdots(x), ydots(y), bits(b), dots(static_cast<std::size_t>(x) * y) {}
    int xdots = 0, ydots = 0, bits = 1;
    int bands = 0;
    std::vector<unsigned char> dots;
    int at(int x, int y) const { return dots[static_cast<std::size_t>(x) * ydots + y]; }
    int row_count(int y, int x0, int x1) const
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += at(x, y) != 0;
        return n;
    }
    int total() const
    {
        int n = 0;
        for (unsigned char d : dots)
            n += d != 0;
        return n;
    }
};
void keep_band(page_state& pg, const unsigned char* bytes, int count)
{
    dot_page& page = static_cast<dot_page&>(*pg.device_data);
    // The band covers columns X - 8 .. X - 1 as the sweep emits it.
    const int first = plot_column(pg) - 8;
    for (int r = 0; r * page.bits < count && r < page.ydots; ++r)
        for (int c = 0; c < 8; ++c) {
            const int x = first + c;
            if (x < 0 || x >= page.xdots)
                continue;
            const unsigned char d = page.bits == 8 ? bytes[8 * r + c] : (bytes[r] >> (7 - c)) & 1;
            page.dots[static_cast<std::size_t>(x) * page.ydots + r] |= d;
        }
    ++page.bands;
}

void no_op(page_state&) {}
void no_close(page_state&, int) {}

constexpr device_ops keeping_ops = {.dev_close = no_close, .dev_raster = keep_band, .dev_new_page = no_op};

// A raster device of the given resolution and page, keeping its dots.
void open_raster(page_state& pg, int dpi = 300, int xdots = 3150, int ydots = 2400, int bits = 1)
{
    pg.device_data = std::make_unique<dot_page>(xdots, ydots, bits);
    plot_open_device(pg, {
                             .xdpi = dpi,
                             .ydpi = dpi,
                             .xdots = xdots,
                             .ydots = ydots,
                             .bits_per_dot = bits,
                             .dot_size = 1.0 / dpi,
                             .ops = &keeping_ops,
                         });
}

class RasterTest : public ::testing::Test {
  protected:
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
    // The dots of the raster device open on pg.
    const dot_page& page() const { return static_cast<const dot_page&>(*pg.device_data); }
};

TEST_F(RasterTest, ErrorDiffusionSetsLevelDotsInEvery256AlongARow)
{
    for (int level : {0, 1, 64, 128, 200, 255}) {
        SCOPED_TRACE(level);
        open_raster(pg, 300, 3150, 64);
        const unsigned char levels[2] = {static_cast<unsigned char>(level),
                                         static_cast<unsigned char>(level)};
        plot_set_image_positions(pg, nullptr);
        for (int c = 0; c < 1024; ++c) {
            plot_image(pg, levels, 1, 0, 64, 1);
            plot_advance(pg, 1);
        }
        plot_advance(pg, 16);
        for (int y = 0; y < 64; ++y) {
            const int set = page().row_count(y, 0, 1024);
            EXPECT_LE(std::abs(set - 4 * level), 1) << "row " << y;
        }
    }
}

TEST_F(RasterTest, RandomStartResidualsBreakUpRowsAndRestartWithEachPlot)
{
    std::vector<unsigned char> first;
    for (int plot = 0; plot < 2; ++plot) {
        open_raster(pg, 300, 3150, 64);
        const unsigned char levels[2] = {100, 100};
        for (int c = 0; c < 64; ++c) {
            plot_image(pg, levels, 1, 0, 64, 1);
            plot_advance(pg, 1);
        }
        plot_advance(pg, 8);
        if (plot == 0)
            first = page().dots;
        else
            EXPECT_EQ(page().dots, first) << "the same plot gives the same dots";
    }
    int same_as_row_0 = 0;
    for (int y = 1; y < 64; ++y) {
        bool same = true;
        for (int x = 0; x < 64; ++x)
            same = same && page().at(x, y) == page().at(x, 0);
        same_as_row_0 += same;
    }
    EXPECT_LT(same_as_row_0, 16) << "rows do not all start in step";
}

TEST_F(RasterTest, EightBitBandWritesLevelsOneToTwoFiftyFour)
{
    open_raster(pg, 100, 1100, 40, 8);
    const unsigned char levels[3] = {0, 128, 255};
    const float positions[3] = {0.0f, 0.5f, 1.0f};
    plot_set_image_positions(pg, positions);
    plot_image(pg, levels, 2, 10, 21, 1);
    plot_advance(pg, 16);
    EXPECT_EQ(page().at(0, 10), 1) << "level 0";
    EXPECT_EQ(page().at(0, 20), 128) << "level 128: trunc((254 * 128 + 128) / 256) + 1";
    EXPECT_EQ(page().at(0, 9), 0);
    EXPECT_EQ(page().at(0, 31), 0);
    plot_set_image_positions(pg, nullptr);
}

// The instance of a device that keeps its first band.
struct first_band_kept : device_data {
    std::vector<unsigned char> band;
};
void keep_first_band(page_state& pg, const unsigned char* bytes, int count)
{
    std::vector<unsigned char>& first_band = static_cast<first_band_kept&>(*pg.device_data).band;
    if (first_band.empty())
        first_band.assign(bytes, bytes + count);
}
constexpr device_ops first_band_ops = {
    .dev_close = no_close, .dev_raster = keep_first_band, .dev_new_page = no_op};

TEST_F(RasterTest, FourBitBandWritesThePlanesOfEachLevel)
{
    // 4 bits per dot: plane k takes (256 << (3 - k)) / 12 of the level plus
    // its offset of 21, so 255 sets planes 0, 1 and 3 and 0 sets plane 3,
    // whatever the residual (0 to 15 at 4 bits).
    pg.device_data = std::make_unique<first_band_kept>();
    plot_open_device(pg, {.xdpi = 100,
                          .ydpi = 100,
                          .xdots = 1100,
                          .ydots = 4,
                          .bits_per_dot = 4,
                          .dot_size = 0.01,
                          .ops = &first_band_ops});
    const unsigned char black[2] = {255, 255};
    const unsigned char white[2] = {0, 0};
    plot_image(pg, black, 1, 0, 2, 1);
    plot_advance(pg, 1);
    plot_image(pg, white, 1, 0, 2, 1);
    plot_rect(pg, 2, 3, 1, 1);
    plot_advance(pg, 7);
    const std::vector<unsigned char>& first_band = static_cast<first_band_kept&>(*pg.device_data).band;
    ASSERT_EQ(first_band.size(), 16u);
    const std::vector<unsigned char> expected = {
        0x80, 0x80, 0x00, 0xC0,  // row 0: column 0 black, column 1 white
        0x80, 0x80, 0x00, 0xC0,  // row 1
        0x00, 0x00, 0x00, 0x00,  // row 2
        0x20, 0x20, 0x20, 0x20,  // row 3: a rectangle at column 2 is in every plane
    };
    EXPECT_EQ(first_band, expected);
}

TEST_F(RasterTest, ImageColumnWritesItsBandColumnOnly)
{
    open_raster(pg, 100, 1100, 40, 8);
    const unsigned char levels[3] = {0, 100, 200};
    const float positions[3] = {0.0f, 0.5f, 1.0f};
    plot_set_image_positions(pg, positions);
    render_image_column(pg, levels, 2, -2, 7, 5);  // rows -2 .. 4; those below 0 are not written
    plot_set_image_positions(pg, nullptr);
    // Row i of the strip stands at t = i / 6 and lies on page row i - 2: up to
    // t = 0.5 (page row 1) the strip runs from level 0 towards 100, and
    // above it the second-highest level stays, as the search ends at the
    // last level.
    const int expected[5] = {66, 100, 100, 100, 100};  // levels at page rows 0 .. 4
    for (int r = 0; r < 5; ++r) {
        const int level = expected[r];
        EXPECT_EQ(pg.core->sweep.band[8 * r + 5], (254 * level + 128) / 256 + 1) << "row " << r;
        for (int c = 0; c < 8; ++c) {
            if (c != 5) {
                EXPECT_EQ(pg.core->sweep.band[8 * r + c], 0);
            }
        }
    }
    EXPECT_EQ(pg.core->sweep.band[8 * 5 + 5], 0);
}

TEST_F(RasterTest, ImageStripSpanningTwoBandsWritesBothInOrder)
{
    open_raster(pg, 100, 1100, 40, 8);
    const unsigned char levels[2] = {255, 255};
    plot_advance(pg, 6);
    plot_image(pg, levels, 1, 5, 3, 3);  // columns 6, 7 and 8
    plot_advance(pg, 8);
    EXPECT_EQ(page().bands, 1);
    EXPECT_EQ(page().at(5, 5), 0);
    EXPECT_EQ(page().at(6, 5), 254);
    EXPECT_EQ(page().at(7, 5), 254);
    EXPECT_EQ(page().at(8, 5), 0) << "the third column belongs to the next band";
    plot_advance(pg, 8);
    for (int y = 5; y < 8; ++y)
        EXPECT_EQ(page().at(8, y), 254);
    EXPECT_EQ(page().at(9, 5), 0);
    EXPECT_EQ(page().at(8, 4), 0);
    EXPECT_EQ(page().at(8, 8), 0);
}

TEST_F(RasterTest, StripAboveThePageIsSqueezedIntoIt)
{
    open_raster(pg, 100, 1100, 40, 8);
    const unsigned char levels[3] = {0, 255, 255};
    const float positions[3] = {0.0f, 0.5f, 1.0f};
    plot_set_image_positions(pg, positions);
    plot_image(pg, levels, 2, 20, 100, 1);
    plot_advance(pg, 16);
    plot_set_image_positions(pg, nullptr);
    EXPECT_EQ(page().at(0, 19), 0);
    EXPECT_EQ(page().at(0, 20), 1) << "the bottom level at the bottom row";
    EXPECT_EQ(page().at(0, 39), 254) << "cut, the top row would show a fifth of the strip, about 97";
}

TEST_F(RasterTest, RectanglesCoverTheirColumnsAndRowsAcrossBands)
{
    open_raster(pg, 300, 3150, 100);
    plot_rect(pg, 5, 10, 10, 3);
    plot_rect(pg, 20, 95, 2, 30);  // rows above the page are dropped
    plot_advance(pg, 40);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 100; ++y) {
            const bool expected = (x >= 5 && x < 15 && y >= 10 && y < 13) || (x >= 20 && x < 22 && y >= 95);
            ASSERT_EQ(page().at(x, y), expected ? 1 : 0) << x << "," << y;
        }
}

TEST_F(RasterTest, PenFootprints)
{
    struct row {
        int dpi;
        double width;
        std::vector<pen_offset> footprint;
    };
    const row rows[] = {
        {300, 0.012, {{-1, 0}, {0, -1}, {0, 0}, {0, 1}, {1, 0}}},  // the corners fall outside
        {300, 1.0 / 300, {{0, 0}}},                                // no wider than a dot
        {300, 0.001, {{0, 0}}},
        {75, 0.012, {{0, 0}}},                                   // the same width is one dot at 75 dpi
        {300, 2.5 / 300, {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}}},  // an even pen, shifted half a dot
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dpi << " dpi, " << r.width << " in");
        open_raster(pg, r.dpi, 3150, 2400);
        const pen_shape pen = set_pen(pg, r.width);
        EXPECT_EQ(std::vector<pen_offset>(pen.footprint, pen.footprint + pen.footprint_count), r.footprint);
        EXPECT_EQ(pen.edge_count, pen.footprint_count) << "no offset of a small pen has all 8 neighbours";
    }
}

TEST_F(RasterTest, WidePenStampsItsEdgeAlongTheLineAndIsCutAtTheLimit)
{
    open_raster(pg);
    const pen_shape wide = set_pen(pg, 0.05);  // 14 dots across
    EXPECT_GT(wide.footprint_count, 140);      // about pi * 7 * 7
    EXPECT_LT(wide.edge_count, wide.footprint_count / 2) << "interior offsets are not edge";
    for (int i = 0; i < wide.footprint_count; ++i)
        EXPECT_LE(std::hypot(wide.footprint[i].dx, wide.footprint[i].dy), 7.5);
    const pen_shape huge = set_pen(pg, 1.0);
    EXPECT_EQ(huge.footprint_count, 1024);
    EXPECT_EQ(huge.edge_count, 256);
}

TEST_F(RasterTest, PenLineStampsTheEdgeAndEndsWithTheFootprint)
{
    open_raster(pg);
    // A horizontal line with the plus-shaped pen, from dot 100 to dot 110.
    const double xs[2] = {100.0 / 300, 110.0 / 300};
    const double ys[2] = {100.0 / 300, 100.0 / 300};
    plot_polyline(pg, 2, xs, ys, 0.012);
    EXPECT_EQ(overlay_count(pg), 1);
    plot_advance(pg, 136);
    for (int x = 90; x < 120; ++x)
        for (int y = 95; y < 105; ++y) {
            const bool expected =
                (y == 100 && x >= 99 && x <= 111) || ((y == 99 || y == 101) && x >= 100 && x <= 110);
            ASSERT_EQ(page().at(x, y), expected ? 1 : 0) << x << "," << y;
        }
}

TEST_F(RasterTest, LongDiagonalsAreCutIntoPiecesOfAQuarterSquareInch)
{
    struct row {
        double x0, y0, x1, y1;
        int blocks;
    };
    const row rows[] = {
        {0.5, 0.5, 3.5, 3.5, 8},  // 9 square inches: 3 halvings
        {1, 1, 6, 1, 1},          // horizontal: one thin block
        {1, 1, 1, 6, 1},          // vertical
        {1, 1, 1.5, 1.5, 1},      // exactly 0.25 square inch
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1);
        open_raster(pg);
        const double xs[2] = {r.x0, r.x1};
        const double ys[2] = {r.y0, r.y1};
        plot_polyline(pg, 2, xs, ys, 0.01);
        EXPECT_EQ(overlay_count(pg), r.blocks);
        plot_advance_to(pg, 3144);
        // The line is continuous: every column it crosses has a dot on it.
        for (int x = static_cast<int>(300 * r.x0) + 1; x < static_cast<int>(300 * r.x1); ++x) {
            const double t = (x / 300.0 - r.x0) / (r.x1 - r.x0);
            const int y = static_cast<int>(300 * (r.y0 + t * (r.y1 - r.y0)) + 0.5);
            ASSERT_TRUE(page().at(x, y) || page().at(x, y - 1) || page().at(x, y + 1)) << x << "," << y;
        }
    }
    EXPECT_EQ(streams.messages(), "");
}

TEST_F(RasterTest, BitBlockOffThePageWarnsAndIsStillDrawn)
{
    open_raster(pg);
    const double xs[2] = {0.0, 0.2};
    const double ys[2] = {1.0, 1.0};
    plot_polyline(pg, 2, xs, ys, 0.012);
    EXPECT_EQ(streams.messages(), "*** Warning: bit block off page\n");
    plot_advance(pg, 80);
    EXPECT_EQ(page().row_count(300, 0, 70), 62) << "columns 0 to 61: the pen's left dot is off the page";
}

TEST_F(RasterTest, LinesFarOffThePageRegisterNothing)
{
    open_raster(pg);
    const double xs[3] = {-1e6, -2e6, 5.0};
    const double ys[3] = {1e6, 3e6, 4.0};
    plot_polyline(pg, 3, xs, ys, 0.01);
    EXPECT_LE(overlay_count(pg), 40) << "only pieces near the page become bit blocks";
    EXPECT_LE(streams.messages().size(), 40 * std::string("*** Warning: bit block off page\n").size());
}

TEST_F(RasterTest, TextIsOneBitBlockInsideItsBox)
{
    open_raster(pg);
    plot_text(pg, 1.0, 1.0, "A");
    EXPECT_EQ(overlay_count(pg), 1);
    plot_advance_to(pg, 3144);
    // The apex of the A at (325, 360) and its left foot at (302, 300).
    EXPECT_TRUE(page().at(325, 360));
    EXPECT_TRUE(page().at(302, 300));
    const int ink = page().total();
    EXPECT_GT(ink, 200);
    int outside = 0;
    for (int x = 0; x < 3150; x += 1)
        for (int y = 0; y < 2400; ++y)
            if (page().at(x, y) && (x < 290 || x > 365 || y < 272 || y > 390))
                ++outside;
    EXPECT_EQ(outside, 0);
}

TEST_F(RasterTest, FailedBlocksAreReportedAndDrawNothing)
{
    open_raster(pg);
    for (int i = 0; i < 512; ++i)
        plot_rect(pg, 3000, i, 1, 1);
    const double xs[2] = {1.0, 1.1};
    const double ys[2] = {1.0, 1.0};
    plot_polyline(pg, 2, xs, ys, 0.01);
    EXPECT_EQ(streams.messages(), "Overlay limit exceeded: 512\n*** Warning: failed to get overlay\n");

    captured_streams local{pg};
    open_raster(pg);
    plot_text(pg, 1.0, 1.0, std::string(20000, 'M').c_str());  // a box far too large for one block
    EXPECT_EQ(local.messages(), "*** Warning: Bit block allocation error\n");
    EXPECT_EQ(overlay_count(pg), 0);
}

}  // namespace
