// The EPS device: the exact text it writes, and Ghostscript's rendering of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "device_list.h"
#include "devices.h"
#include "plot_fixture.h"

namespace {

// The expected prologue is compared character for character, so it must agree with the title and
// date that open_postscript sets. Its figures tie in with the rendering tests: the box is 576 by
// 756 points, and a scale of 0.24 makes one unit 1/300 inch, which gives 2400 by 3150 pixels.
const char* const header_text = "%!PS-Adobe-2.0 EPSF-2.0\n"
                                "%%Title: notes.mrp\n"
                                "%%Creator: MIRANO version 2.54 \n"
                                "%%CreationDate: Tue Dec 15 06:29:18 2026\n"
                                "%%BoundingBox: 18 18 594 774\n"
                                "%%Pages: 1\n"
                                "%%EndComments\n"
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
                                "/S {setlinewidth stroke} bind def\n"
                                "%%CreationDate: Tue Dec 15 06:29:18 2026\n"
                                "%%EndPrologue\n"
                                "%%BeginSetup\n"
                                "18 774 translate 270 rotate % landscape\n"
                                "0.240000 0.240000 scale\n"
                                "0 setgray 1 setlinejoin 1 setlinecap\n"
                                "%%EndSetup\n"
                                "%%Page: 1 1\n";

// A newline at the end of the text adds no empty last entry, so the line counts in the tests are
// exact.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text after the header, which must lead the output.
std::string body_of(const std::string& output)
{
    // A mismatch here is recorded without stopping, because a function that returns a value cannot
    // use ASSERT. The output must be at least as long as the header, or the substr below throws.
    EXPECT_EQ(output.substr(0, std::string(header_text).size()), header_text);
    return output.substr(std::string(header_text).size());
}

// The drawing of a one-page file that has been closed: its body without the
// closing showpage and end comment.
std::string page_body(const std::string& output)
{
    const std::string end = "showpage\n%%EOF\n";
    std::string body = body_of(output);
    EXPECT_GE(body.size(), end.size());
    // The min keeps the subtraction from wrapping around when the body is shorter than the ending,
    // so a truncated output fails the comparison instead of throwing.
    EXPECT_EQ(body.substr(body.size() - std::min(body.size(), end.size())), end);
    body.resize(body.size() - std::min(body.size(), end.size()));
    return body;
}

// The members are built in the order run, pg, streams, and each takes the one before it, so that
// order must stay. A test that needs a second output declares its own captured_streams on the same
// pg and then calls open_postscript again.
class PostScriptTest : public ::testing::Test {
  protected:
    void SetUp() override { open_postscript(0); }
    void open_postscript(int use_color)
    {
        pg.title = "notes.mrp";
        // The date brings its own newline; the header has just one line break after it.
        pg.date_text = "Tue Dec 15 06:29:18 2026\n";
        run.settings.use_color = use_color;
        run.settings.device_kind = device_postscript;
        run.settings.device_variant = 3;
        // The init function has to match device_kind and be in place before plot_open is called.
        pg.device_init = device_init_of(device_postscript);
        plot_open(pg);
    }
    // The operations of the open device.
    const device_ops& ops() const { return *pg.device.ops; }
    // Closes the output and checks that Ghostscript renders it.
    grey_image finish_and_render()
    {
        // The page must be finished first: only then does the output hold the showpage and end
        // comment that page_body expects.
        plot_finish(pg);
        grey_image image;
        std::string log;
        EXPECT_TRUE(render_eps(streams.output(), image, &log)) << log;
        // Rendering successfully is not enough; Ghostscript must not print a single message
        // either.
        EXPECT_EQ(log, "");
        return image;
    }
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
};

TEST_F(PostScriptTest, RectangleLineAndItsInk)
{
    ops().dev_fill_rect(pg, 100, 200, 12, 5);
    const grey_image image = finish_and_render();
    // R takes its operands from the top of the stack: moveto uses 100 200, then the three rlineto
    // use 12 0, 0 5 and -12 0, and fill closes the fourth side. That is why the last side is
    // written first.
    EXPECT_EQ(page_body(streams.output()), "-12 0 0 5 12 0 100 200 R\n");
    ASSERT_EQ(image.width, 2400);
    ASSERT_EQ(image.height, 3150);
    // Landscape dot (X, Y) is the pixel at column Y, row X.
    EXPECT_EQ(image.ink(200, 100, 204, 111), 5 * 12);
    // The bounds of ink are inclusive: 200 to 204 is 5 columns and 100 to 111 is 12 rows. The same
    // count in a window ten pixels wider on each side shows that nothing spills over the edges.
    EXPECT_EQ(image.ink(190, 90, 214, 121), 5 * 12);
}

TEST_F(PostScriptTest, PolylineStepsAndWidth)
{
    const int xs[3] = {10, 20, 20};
    const int ys[3] = {10, 10, 30};
    // The width is in inches: 0.01 at 300 dots per inch gives the 3 before S. After the starting
    // point come relative steps, so (10,10) to (20,10) is 10 0 and on to (20,30) is 0 20.
    ops().dev_polyline(pg, 3, xs, ys, 0.01);
    // A single point has no segment to stroke and must add nothing to the output.
    ops().dev_polyline(pg, 1, xs, ys, 0.01);
    finish_and_render();
    EXPECT_EQ(page_body(streams.output()), "10 10 M 10 0 L 0 20 L 3 S\n");
}

TEST_F(PostScriptTest, LongPolylineBreaksLinesAtSixtyFourCharacters)
{
    std::vector<int> xs, ys;
    for (int i = 0; i < 60; ++i) {
        xs.push_back(100 + 37 * i);
        // Alternating between 100 and 1234 gives steps of 1134 and -1134, so the numbers differ in
        // length and the breaks do not fall at a regular place.
        ys.push_back(i % 2 == 0 ? 100 : 1234);
    }
    ops().dev_polyline(pg, 60, xs.data(), ys.data(), 0.02);
    finish_and_render();
    const std::vector<std::string> lines = lines_of(page_body(streams.output()));
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 13), "100 100 M 37 ");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (i + 1 == lines.size()) {
            ASSERT_EQ(line.substr(line.size() - 5), "L 6 S");
            // The width and S follow the last step without counting towards the limit, so they are
            // cut off before the length is checked.
            line.resize(line.size() - 3);
        }
        EXPECT_LE(line.size(), 64u) << line;
        // Every line must be longer than 48 characters, the last one included, so another number
        // of points could leave a short last line and fail here.
        EXPECT_GT(line.size() + 16, 64u) << "lines are filled before they break";
    }
}

TEST_F(PostScriptTest, ImageSampleCountsFollowWholeInchesOfHeight)
{
    struct row {
        int height, n, samples;
    };
    // Both 1500 and 1650 dots hold five whole inches, and at 100 samples an inch both give 500.
    // For 600 dots that would be only 200, so the 300 levels set the count.
    const row rows[] = {{1500, 64, 500}, {1650, 64, 500}, {100, 64, 100}, {600, 300, 300}, {7, 3, 3}};
    // An image of n intervals takes n + 1 levels, so the largest row, with n = 300, needs 301.
    std::vector<unsigned char> levels(301, 128);
    for (const row& r : rows) {
        SCOPED_TRACE(r.height);
        captured_streams local{pg};
        open_postscript(0);
        ops().dev_image(pg, 10, 20, 2, r.height, r.n, levels.data(), nullptr);
        ops().dev_close(pg, 1);
        const std::vector<std::string> lines = lines_of(page_body(local.output()));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "/gs_str " + std::to_string(r.samples) + " string def");
        EXPECT_EQ(lines[1].substr(0, lines[1].find('[')), "1 " + std::to_string(r.samples) + " 8 ");
        std::size_t hex = 0;
        for (std::size_t i = 2; i < lines.size(); ++i) {
            // A full line is 64 digits, or 32 samples. The last line may be shorter and is
            // compared with itself here; the total below pins its length.
            EXPECT_EQ(lines[i].size(), i + 1 < lines.size() ? 64u : lines[i].size());
            hex += lines[i].size();
        }
        EXPECT_EQ(hex, 2u * r.samples);
        // This rounds up to whole lines: 500 samples fill 15 lines of 32 and leave 20 for a
        // sixteenth.
        EXPECT_EQ(lines.size() - 2, (r.samples + 31u) / 32u);
    }
}

TEST_F(PostScriptTest, ImageMatrixSamplesAndStringDeclaredOnce)
{
    const unsigned char levels[3] = {0, 128, 255};
    const float positions[3] = {0.0f, 0.5f, 1.0f};
    ops().dev_image(pg, 10, 20, 2, 1500, 2, levels, positions);
    ops().dev_image(pg, 12, 20, 2, 1500, 2, levels, positions);
    finish_and_render();
    const std::vector<std::string> lines = lines_of(page_body(streams.output()));
    // One declaration, then twice a matrix line with 16 lines of samples, which puts the second
    // matrix at index 18.
    ASSERT_EQ(lines.size(), 2u + 16u + 1u + 16u);
    EXPECT_EQ(lines[0], "/gs_str 500 string def");
    // The matrix maps dots to samples: 1/2 for a strip 2 dots wide, 500/1500 = 0.3333 along its
    // height, and the origin scaled likewise, -10/2 = -5.0 and -20/3 = -6.7.
    EXPECT_EQ(lines[1], "1 500 8 [0.5000 0 0 0.3333 -5.0 -6.7] GS");
    EXPECT_EQ(lines[18], "1 500 8 [0.5000 0 0 0.3333 -6.0 -6.7] GS") << "no second declaration";
    // Each level stands at its own position: the bottom sample is level 0
    // (white), and the top sample, at the last position, is the top level.
    EXPECT_EQ(lines[2].substr(0, 4), "FFFE");
    EXPECT_EQ(lines[17].substr(lines[17].size() - 4), "2B00");
}

TEST_F(PostScriptTest, ColourSamplesRunFromBlueThroughGreenToRed)
{
    open_postscript(1);
    struct row {
        unsigned char level;
        const char* hex;
    };
    // The scale bends at level 128. At 127 green is 2 * 127 = 254 (FE) and blue the remaining 1;
    // at 255 red is 2 * 127 = 254 and green the remaining 1.
    const row rows[] = {{0, "0000FF"}, {127, "00FE01"}, {128, "00FF00"}, {255, "FE0100"}};
    for (const row& r : rows) {
        // With all 16 levels equal, any sample shows the colour of the level, whatever the
        // interpolation.
        const std::vector<unsigned char> levels(16, r.level);
        captured_streams local{pg};
        open_postscript(1);
        ops().dev_image(pg, 0, 0, 1, 30, 15, levels.data(), nullptr);
        ops().dev_close(pg, 1);
        const std::vector<std::string> lines = lines_of(page_body(local.output()));
        ASSERT_EQ(lines.size(), 2u + 2u) << "15 samples, 12 to a line";
        EXPECT_EQ(lines[1].substr(lines[1].size() - 3), " CS");
        // A colour sample takes six digits, so 12 samples make 72 and the remaining 3 make 18.
        EXPECT_EQ(lines[2].size(), 72u);
        EXPECT_EQ(lines[2].substr(0, 6), r.hex) << int(r.level);
        EXPECT_EQ(lines[3].size(), 18u);
    }
}

// Marks drawn in a colour through the core: in colour in their own graphics
// state with -c, black (as every mark was) without; the black ones as ever.
TEST_F(PostScriptTest, ColouredMarksKeepTheirColourOnlyInColour)
{
    const struct {
        int use_color;
        const char* body;
    } cases[] = {
        {0, "30 30 M 30 0 L 3 S\n-12 0 0 5 12 0 100 200 R\n-12 0 0 5 12 0 200 200 R\n"},
        {1, "gsave 0 0 1 setrgbcolor 30 30 M 30 0 L 3 S grestore\n"
            "gsave 0 0.251 0 setrgbcolor -12 0 0 5 12 0 100 200 R grestore\n-12 0 0 5 12 0 200 200 R\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use_color);
        captured_streams local{pg};
        open_postscript(c.use_color);
        EXPECT_EQ(plot_draws_colour(pg), c.use_color != 0);
        // plot_polyline takes inches, so 0.1 becomes dot 30, whereas plot_rect below takes dots.
        // The green level 64 is written as 64/255 = 0.251.
        const double xs[2] = {0.1, 0.2}, ys[2] = {0.1, 0.1};
        plot_colour(pg, {0, 0, 255});
        plot_polyline(pg, 2, xs, ys, 0.01);
        plot_colour(pg, {0, 64, 0});
        plot_rect(pg, 100, 200, 12, 5);
        // The empty colour goes back to plain black, so the last rectangle has no gsave around it
        // even in the colour case.
        plot_colour(pg, {});
        plot_rect(pg, 200, 200, 12, 5);
        plot_finish(pg);
        EXPECT_EQ(page_body(local.output()), c.body);
        grey_image image;
        std::string log;
        EXPECT_TRUE(render_eps(local.output(), image, &log)) << log;
        EXPECT_EQ(image.ink(200, 100, 204, 111), 5 * 12) << "the dark green rectangle is drawn";
    }
}

TEST_F(PostScriptTest, GreyImageInkFillsItsStrip)
{
    const unsigned char black[2] = {255, 255};
    const unsigned char white[2] = {0, 0};
    ops().dev_image(pg, 300, 300, 30, 600, 1, black, nullptr);
    ops().dev_image(pg, 330, 300, 30, 600, 1, white, nullptr);
    const grey_image image = finish_and_render();
    // The window stays two or three dots inside the strip and holds 596 by 26 = 15496 pixels.
    // Asking for more than 14875 leaves some room for how the image is rasterised.
    EXPECT_GT(image.ink(302, 302, 897, 327), 595 * 25);
    EXPECT_EQ(image.ink(302, 332, 897, 357), 0);
    EXPECT_EQ(image.ink(302, 280, 897, 297), 0);
}

TEST_F(PostScriptTest, PagesAndClose)
{
    ops().dev_new_page(pg);
    ops().dev_close(pg, 1);
    // Not even the header appears, so it is written no earlier than the first mark.
    EXPECT_EQ(streams.output(), "%%EOF\n") << "a plot that draws nothing";

    captured_streams local{pg};
    open_postscript(0);
    ops().dev_fill_rect(pg, 1, 2, 3, 4);
    ops().dev_new_page(pg);
    // A second page end with nothing drawn in between must not count as a page; the expected
    // trailer says 2.
    ops().dev_new_page(pg);
    ops().dev_fill_rect(pg, 1, 2, 3, 4);
    ops().dev_close(pg, 1);
    // The count comes at the end, and each page sets itself up after its
    // comment: showpage resets the graphics state.
    const std::string setup = "18 774 translate 270 rotate % landscape\n0.240000 0.240000 scale\n"
                              "0 setgray 1 setlinejoin 1 setlinecap\n";
    std::string header = header_text;
    header.replace(header.find("%%Pages: 1"), 10, "%%Pages: (atend)");
    // With several pages the setup section stays but is empty, and its three lines move behind the
    // first page comment.
    header.replace(header.find(setup), setup.size(), "");
    header += setup;
    const std::string output = local.output();
    ASSERT_EQ(output.substr(0, header.size()), header);
    EXPECT_EQ(output.substr(header.size()),
              "-3 0 0 4 3 0 1 2 R\nshowpage\n%%Page: 2 2\n" + setup +
                  "-3 0 0 4 3 0 1 2 R\nshowpage\n%%Trailer\n%%Pages: 2\n%%EOF\n");
}

// The pages of a file as a page selector finds them by their comments: the
// text before the first page, and each page up to the next or the trailer.
struct eps_pages {
    std::string prologue;
    std::vector<std::string> pages;
    std::vector<std::string> numbers;  // each page's "%%Page:" line
};

eps_pages split_pages(const std::string& text)
{
    eps_pages split;
    std::string* part = &split.prologue;
    for (const std::string& line : lines_of(text)) {
        // The space after the colon matters: it keeps the "%%Pages:" count in the prologue from
        // being taken for a page.
        if (line.rfind("%%Page: ", 0) == 0) {
            split.numbers.push_back(line);
            split.pages.emplace_back();
            // The pointer is taken again after each emplace_back, since growing the vector can
            // move the strings.
            part = &split.pages.back();
        } else if (line == "%%Trailer") {
            break;
        }
        *part += line + "\n";
    }
    return split;
}

TEST_F(PostScriptTest, EveryPageIsCountedAndStandsAlone)
{
    // A one-page file keeps its single count and no trailer.
    ops().dev_fill_rect(pg, 100, 100, 10, 10);
    ops().dev_new_page(pg);
    ops().dev_close(pg, 1);
    // Closing after the page has already ended must not write a second showpage.
    EXPECT_EQ(body_of(streams.output()), "-10 0 0 10 10 0 100 100 R\nshowpage\n%%EOF\n");

    captured_streams local{pg};
    open_postscript(0);
    const unsigned char black[2] = {255, 255};
    for (int page = 0; page < 3; ++page) {
        // The squares start at rows 100, 600 and 1100, a different place on each page, so a mark
        // from another page would show up below.
        ops().dev_fill_rect(pg, 100 + 500 * page, 100, 40, 40);
        ops().dev_image(pg, 100 + 500 * page, 1000, 40, 40, 1, black, nullptr);
        ops().dev_new_page(pg);
    }
    ops().dev_close(pg, 1);
    const std::string output = local.output();
    const eps_pages split = split_pages(output);
    EXPECT_NE(split.prologue.find("%%Pages: (atend)\n"), std::string::npos);
    EXPECT_NE(output.find("%%Trailer\n%%Pages: 3\n%%EOF\n"), std::string::npos);
    EXPECT_EQ(split.numbers, (std::vector<std::string>{"%%Page: 1 1", "%%Page: 2 2", "%%Page: 3 3"}));
    ASSERT_EQ(split.pages.size(), 3u);
    // Each page alone after the prologue shows its own square.
    for (int page = 0; page < 3; ++page) {
        grey_image image;
        std::string log;
        ASSERT_TRUE(render_eps(split.prologue + split.pages[page] + "%%EOF\n", image, &log)) << log;
        for (int other = 0; other < 3; ++other) {
            // Each mark is 40 by 40 dots, so it is either there with 1600 pixels or wholly absent.
            const int on_page = other == page ? 1600 : 0;
            const int r = 100 + 500 * other;
            EXPECT_EQ(image.ink(100, r, 139, r + 39), on_page)
                << "page " << page + 1 << ", square " << other + 1;
            EXPECT_EQ(image.ink(1000, r, 1039, r + 39), on_page)
                << "page " << page + 1 << ", image " << other + 1;
        }
    }
    // Ghostscript's own page selection (which places later pages without the
    // crop offset) finds the square and the image on page 2.
    grey_image second;
    ASSERT_TRUE(render_eps_page(output, 2, second));
    // The count runs over the whole image because the position is shifted here; the total also
    // rules out marks from the other pages.
    EXPECT_EQ(second.ink(0, 0, second.width, second.height), 2 * 1600);
}

TEST_F(PostScriptTest, EveryOutputGetsItsOwnHeaderWhateverTheVariant)
{
    std::string outputs[2];
    for (int variant : {2, 3}) {
        captured_streams local{pg};
        open_postscript(0);
        // The variant is set after open_postscript, which sets it to 3, and the device is then
        // opened again. Nothing has been drawn in between, so the output still has a single
        // header.
        run.settings.device_variant = variant;
        plot_open(pg);
        plot_rect(pg, 100, 100, 50, 50);
        plot_advance(pg, 200);
        plot_finish(pg);
        outputs[variant - 2] = local.output();
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(body_of(outputs[0]), "-50 0 0 50 50 0 100 100 R\nshowpage\n%%EOF\n");
}

TEST_F(PostScriptTest, DrawingWithTheOutputClosedWritesNothing)
{
    streams.close_output();
    plot_rect(pg, 100, 100, 50, 50);
    ops().dev_fill_rect(pg, 1, 2, 3, 4);
    // Together with the first plot_rect these make 513 rectangles, one more than the 512 in the
    // message, which must appear just once.
    for (int i = 0; i < 512; ++i)
        plot_rect(pg, 1000, i, 1, 1);
    plot_advance(pg, 300);
    plot_end_page(pg);
    plot_finish(pg);
    // Aborting after the finish is part of the check: it must add neither output nor a message.
    plot_abort(pg);
    EXPECT_EQ(streams.messages(), "Overlay limit exceeded: 512\n") << "messages still go out";
}

}  // namespace
