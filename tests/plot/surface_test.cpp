// The page image's drawing surface: clipping, lines without their last
// pixel, round pens, and lines with far-off ends.
#include <gtest/gtest.h>

#include <string>

#include "surface.h"

namespace {

struct box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    int count = 0;
};

box inked(const page_image_t& image)
{
    box b;
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c)
            if (image.row(r)[c] != 0) {
                ++b.count;
                b.left = std::min(b.left, c), b.right = std::max(b.right, c);
                b.top = std::min(b.top, r), b.bottom = std::max(b.bottom, r);
            }
    return b;
}

class Surface : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(resize_page_image(image, 64, 48));
        s = image_surface(image);
        s.fill_rect(s.context, 0, 0, 64, 48, 0);
    }
    page_image_t image;
    draw_surface s;
};

TEST_F(Surface, RectanglesAreClippedToTheImage)
{
    s.fill_rect(s.context, -5, -5, 3, 2, 7);
    s.fill_rect(s.context, 60, 40, 1000, 1000, 9);
    s.fill_rect(s.context, 10, 10, 10, 20, 9);  // empty: no columns
    s.set_pixel(s.context, 64, 0, 9);
    s.set_pixel(s.context, -1, 5, 9);
    const box b = inked(image);
    EXPECT_EQ(b.count, 3 * 2 + 4 * 8);
    EXPECT_EQ(image.row(0)[0], 7);
    EXPECT_EQ(image.row(1)[2], 7);
    EXPECT_EQ(image.row(47)[63], 9);
}

TEST_F(Surface, LinesLeaveOutTheirLastPixel)
{
    struct line_case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;
    };
    const line_case cases[] = {
        {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}}, {6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},         {5, 9, 5, 6, {{5, 9}, {5, 8}, {5, 7}}},
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}}, {7, 7, 7, 7, {}},
    };
    for (const line_case& c : cases) {
        SetUp();
        s.line(s.context, c.x0, c.y0, c.x1, c.y1, 1, 255);
        SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) + "," +
                     std::to_string(c.y1));
        EXPECT_EQ(inked(image).count, static_cast<int>(c.pixels.size()));
        for (const auto& [x, y] : c.pixels)
            EXPECT_EQ(image.row(y)[x], 255) << x << "," << y;
    }
}

TEST_F(Surface, WidePensAreRoundAndCentredOnTheLine)
{
    struct pen_case {
        int width;
        box expected;  // of a horizontal line from (20, 20) to (40, 20)
    };
    const pen_case cases[] = {
        {1, {20, 20, 39, 20, 20}},
        {2, {19, 19, 39, 20, 42}},
        {3, {19, 19, 40, 21, 66}},
        {5, {18, 18, 41, 22, 0}},
    };
    for (const pen_case& c : cases) {
        SetUp();
        s.line(s.context, 20, 20, 40, 20, c.width, 255);
        const box b = inked(image);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(b.left, c.expected.left);
        EXPECT_EQ(b.top, c.expected.top);
        EXPECT_EQ(b.right, c.expected.right);
        EXPECT_EQ(b.bottom, c.expected.bottom);
        if (c.expected.count > 0) {
            EXPECT_EQ(b.count, c.expected.count);
        }
    }
    // A single stamp of a 5-pixel pen is a disc: its corners stay white.
    SetUp();
    s.line(s.context, 30, 30, 31, 30, 5, 255);
    EXPECT_EQ(image.row(28)[28], 0);
    EXPECT_EQ(image.row(28)[30], 255);
    EXPECT_EQ(image.row(30)[28], 255);
    EXPECT_EQ(image.row(32)[32], 0);
}

TEST_F(Surface, LinesWithFarOffEndsDrawTheirVisiblePart)
{
    s.line(s.context, -100000000, 5, 100000000, 5, 1, 255);
    s.line(s.context, 10, -100000000, 10, 100000000, 3, 200);
    s.line(s.context, -100000000, -100000000, -100000000, 100000000, 3, 200);  // wholly outside
    int row5 = 0, column10 = 0;
    for (int c = 0; c < image.width; ++c)
        row5 += image.row(5)[c] != 0;
    for (int r = 0; r < image.height; ++r)
        column10 += image.row(r)[10] == 200;
    EXPECT_EQ(row5, image.width);
    EXPECT_EQ(column10, image.height);
    EXPECT_EQ(inked(image).count, image.width - 3 + 3 * image.height);
}

TEST(PageImage, StorageGrowsAndIsKept)
{
    page_image_t image;
    ASSERT_TRUE(resize_page_image(image, 100, 50));
    const unsigned char* first = image.pixels.get();
    ASSERT_TRUE(resize_page_image(image, 50, 100));
    EXPECT_EQ(image.pixels.get(), first) << "the same size again reuses the storage";
    EXPECT_EQ(image.width, 50);
    EXPECT_EQ(image.height, 100);
    EXPECT_FALSE(resize_page_image(image, -1, 5));
    EXPECT_EQ(image.width, 0);
}

}  // namespace
