// The page as PNG: what the encoder writes, read back chunk by chunk and by
// libpng, and the numbered files of a run's pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plot_fixture.h"
#include "png_check.h"

namespace {

TEST(Png, PageImageAndPaletteReadBackExactly)
{
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
    page_image_t image;
    ASSERT_TRUE(resize_page_image(image, 37, 5));  // an odd width: rows are not padded
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c)
            image.row(r)[c] = static_cast<unsigned char>((r * 51 + c * 7) & 0xff);
    palette_colour colours[palette_size];
    for (int i = 0; i < palette_size; ++i)
        colours[i] = {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                      static_cast<unsigned char>(i * 3)};
    ASSERT_TRUE(write_png(pg, image, colours, palette_size));
    const std::string bytes = streams.output();
    EXPECT_EQ(png_chunk_problem(bytes), "");

    png_picture picture;
    ASSERT_TRUE(decode_png(bytes, picture));
    ASSERT_EQ(picture.width, 37);
    ASSERT_EQ(picture.height, 5);
    ASSERT_EQ(picture.palette.size(), 256u);
    for (int i = 0; i < palette_size; ++i) {
        EXPECT_EQ(picture.palette[i][0], colours[i].red);
        EXPECT_EQ(picture.palette[i][1], colours[i].green);
        EXPECT_EQ(picture.palette[i][2], colours[i].blue);
    }
    for (int r = 0; r < image.height; ++r)
        for (int c = 0; c < image.width; ++c)
            ASSERT_EQ(picture.entry(c, r), image.row(r)[c]) << c << "," << r;

    // The same image gives the same bytes: nothing depends on time.
    captured_streams again{pg};
    ASSERT_TRUE(write_png(pg, image, colours, palette_size));
    EXPECT_EQ(again.output(), bytes);
}

TEST(Png, AnEmptyImageIsRefused)
{
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
    page_image_t image;
    palette_colour colours[2];
    EXPECT_FALSE(write_png(pg, image, colours, 2));
    EXPECT_EQ(streams.output(), "");
}

TEST(PageFiles, LaterPagesAreNumberedBeforeTheExtension)
{
    const struct {
        const char* first;
        int page;
        const char* name;
    } cases[] = {
        {"speech.png", 1, "speech.png"},
        {"speech.png", 2, "speech-2.png"},
        {"speech.png", 12, "speech-12.png"},
        {"out/a.b.png", 3, "out/a.b-3.png"},
        {"dir.v2/page", 2, "dir.v2/page-2"},
        {".png", 2, ".png-2"},
        {"page", 2, "page-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page_file_name(c.first, c.page), c.name) << c.first << " page " << c.page;
}

TEST(PageFiles, EachPageGoesToItsFileWithOneLine)
{
    const std::string dir = make_temp_dir();
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
    close_output(pg);
    ASSERT_TRUE(resize_page_image(pg.page_image, 20, 10));
    std::fill_n(pg.page_image.pixels.get(), 200, 0);
    set_page_files(pg, dir + "/p.png", false);
    ASSERT_EQ(message_of(write_page_file(pg)), "");
    pg.page_image.row(3)[4] = 255;
    ASSERT_EQ(message_of(write_page_file(pg)), "");
    ASSERT_EQ(message_of(close_output(pg)), "");
    EXPECT_EQ(page_files_written(pg), 2);
    EXPECT_EQ(streams.messages(), "page 1 written to " + dir +
                                      "/p.png (20 by 10 pixels)\npage 2 written to " + dir +
                                      "/p-2.png (20 by 10 pixels)\n");
    png_picture first, second;
    ASSERT_TRUE(decode_png(read_file(dir + "/p.png"), first));
    ASSERT_TRUE(decode_png(read_file(dir + "/p-2.png"), second));
    EXPECT_EQ(first.entry(4, 3), 0);
    EXPECT_EQ(second.entry(4, 3), 255);
    EXPECT_EQ(pngcheck_problem(dir + "/p-2.png"), "");

    // A page whose file cannot be made is fatal, with the usual line, which
    // the engine writes; no later page gets a file.
    const std::string before = streams.messages();
    set_page_files(pg, dir + "/missing/p.png", false);
    const outcome unopened = write_page_file(pg);
    EXPECT_EQ(message_of(unopened), "can't open output file " + dir + "/missing/p.png\n");
    ASSERT_TRUE(unopened);
    EXPECT_EQ(unopened->kind, failure_kind::fatal);
    EXPECT_FALSE(write_page_file(pg));
    EXPECT_EQ(page_files_written(pg), 0);
    EXPECT_EQ(streams.messages(), before);
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
