// The PDF and SVG devices: what real consumers read in their pages, where the
// drawing lands, pages and files, colour maps and --crop.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../text_count.h"
#include "device_list.h"
#include "devices.h"
#include "vector_fixture.h"

namespace {

struct vector_device {
    const char* name;
    int kind;
    const char* file;  // the first page's file
};
const vector_device devices[] = {
    {"pdf", device_pdf, "page.pdf"},
    {"svg", device_svg, "page.svg"},
};

class CairoDevice : public testing::Test {
  protected:
    void SetUp() override
    {
        dir = make_temp_dir();
        messages = std::tmpfile();
        run.settings.message_stream = messages;
    }
    void TearDown() override
    {
        close_output(pg);
        std::fclose(messages);
        std::system(("rm -rf " + dir).c_str());
    }
    // Opens the device on a fresh file in the test's directory.
    void open(const vector_device& d)
    {
        close_output(pg);
        ASSERT_EQ(message_of(open_output(pg, path(d.file).c_str())), "");
        pg.title = "notes.mrp";
        pg.date_text = "Tue Dec 15 06:29:18 2026\n";
        run.settings.device_kind = d.kind;
        pg.device_init = device_init_of(d.kind);
        plot_open(pg);
    }
    // The operations of the open device.
    const device_ops& ops() const { return *pg.device.ops; }
    // Closes the device and the file.
    void close()
    {
        ops().dev_close(pg, 1);
        close_output(pg);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string page_path(const vector_device& d, int page) const
    {
        return d.kind == device_pdf ? path(d.file) : page_file_name(path(d.file), page);
    }
    // Checks the file of a page with its consumers and renders it.
    rgb_image render(const vector_device& d, int page = 1, int dpi = 300)
    {
        rgb_image image;
        std::string log;
        const std::string file = page_path(d, page);
        if (d.kind == device_pdf) {
            EXPECT_TRUE(pdf_checks(file, &log)) << log;
            EXPECT_TRUE(render_pdf(file, page, dpi, image, &log)) << log;
        } else {
            EXPECT_TRUE(svg_parses(file, &log)) << log;
            EXPECT_TRUE(render_svg(file, dpi, image, &log)) << log;
        }
        return image;
    }
    std::string message_text()
    {
        std::fflush(messages);
        std::rewind(messages);
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, messages)) > 0)
            text.append(buffer, n);
        return text;
    }

    run_state run;
    page_state pg{run};
    std::string dir;
    std::FILE* messages = nullptr;
};

// Inked pixels of an upright page in the box of landscape dots x0..x1, y0..y1.
int ink(const rgb_image& image, int x0, int y0, int x1, int y1)
{
    return image.as_eps_page().ink(y0, x0, y1, x1);
}

// The darkness in that box counted in whole black pixels, so that the
// antialiased edges of a line count by how much they are covered.
double darkness(const rgb_image& image, int x0, int y0, int x1, int y1)
{
    const grey_image page = image.as_eps_page();
    double sum = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            sum += (255 - page.at(y, x)) / 255.0;
    return sum;
}

TEST_F(CairoDevice, RectanglesLinesAndStripsLandWhereThePostScriptPageHasThem)
{
    for (const vector_device& d : devices) {
        SCOPED_TRACE(d.name);
        open(d);
        EXPECT_EQ(pg.device.xdots, 3150);
        EXPECT_EQ(pg.device.ydots, 2400);
        ops().dev_fill_rect(pg, 100, 200, 12, 5);
        const int xs[3] = {1000, 1600, 1600};
        const int ys[3] = {1000, 1000, 1500};
        ops().dev_polyline(pg, 3, xs, ys, 0.01);
        const unsigned char black[2] = {255, 255};
        ops().dev_image(pg, 300, 300, 30, 600, 1, black, nullptr);
        close();
        const rgb_image image = render(d);
        // The landscape page stands upright at 300 dpi.
        ASSERT_EQ(image.width, 3150);
        ASSERT_EQ(image.height, 2400);
        EXPECT_EQ(ink(image, 100, 200, 111, 204), 60);
        EXPECT_EQ(ink(image, 90, 190, 121, 214), 60);
        // The line 0.01 in wide is 3 dots thick, with round ends.
        EXPECT_NEAR(darkness(image, 1300, 990, 1300, 1010), 3.0, 0.2);
        EXPECT_NEAR(darkness(image, 1590, 1250, 1610, 1250), 3.0, 0.2);
        EXPECT_GT(ink(image, 1600, 1500, 1602, 1502), 0);
        // The strip fills its 30 by 600 dots.
        EXPECT_GT(ink(image, 301, 301, 328, 898), 28 * 598 - 10);
        EXPECT_EQ(ink(image, 280, 280, 299, 920) + ink(image, 331, 280, 350, 920), 0);
    }
}

TEST_F(CairoDevice, StripSamplesStayBlocksOfOneLevelInThePdf)
{
    open(devices[0]);
    // 1500 dots of 500 samples, each 3 dots, running from white to black
    // over the lower two thirds.
    const unsigned char levels[3] = {0, 255, 255};
    ops().dev_image(pg, 600, 300, 60, 1500, 2, levels, nullptr);
    close();
    const rgb_image image = render(devices[0]);
    const grey_image page = image.as_eps_page();
    int levels_seen = 0, last = -1;
    for (int y = 300; y < 1800; y += 3) {
        const int v = page.at(y, 630);
        EXPECT_EQ(page.at(y + 1, 630), v) << y;
        EXPECT_EQ(page.at(y + 2, 630), v) << y;
        levels_seen += v != last ? 1 : 0;
        last = v;
    }
    EXPECT_GT(levels_seen, 200) << "the samples keep their own levels";
    EXPECT_GT(page.at(305, 630), 250);
    EXPECT_LT(page.at(1795, 630), 5);
}

// Neighbouring strips become one image with a column each, whatever order
// they come in, so that no renderer shows seams between them; the page looks
// as the EPS does, where a later strip paints over a dot drawn before it.
TEST_F(CairoDevice, NeighbouringStripsBecomeOneImage)
{
    for (const vector_device& d : devices) {
        SCOPED_TRACE(d.name);
        open(d);
        const unsigned char black[2] = {255, 255}, grey[2] = {128, 128}, white[2] = {0, 0};
        ops().dev_image(pg, 300, 300, 5, 600, 1, black, nullptr);
        ops().dev_fill_rect(pg, 306, 500, 2, 2);    // under the white strip, drawn before it
        ops().dev_fill_rect(pg, 312, 900, 2, 100);  // partly above the strips: stays
        ops().dev_image(pg, 310, 300, 5, 600, 1, grey, nullptr);
        ops().dev_image(pg, 305, 300, 5, 600, 1, white, nullptr);
        ops().dev_image(pg, 600, 300, 5, 600, 1, black, nullptr);  // not a neighbour
        close();
        if (d.kind == device_pdf) {
            const std::string plain = path("plain.pdf");
            ASSERT_EQ(run_command("qpdf --qdf --object-streams=disable " + path(d.file) + " " + plain), 0);
            EXPECT_EQ(count_of(read_file(plain), "/Subtype /Image"), 2);
        } else {
            EXPECT_EQ(count_of(read_file(path(d.file)), "<image "), 2);
        }
        const grey_image page = render(d).as_eps_page();
        const struct {
            int x, y, grey;
        } pixels[] = {{302, 400, 0}, {307, 400, 255}, {307, 501, 255}, {312, 400, 127},
                      {313, 950, 0}, {313, 990, 0},   {602, 400, 0}};
        for (const auto& p : pixels)
            EXPECT_NEAR(page.at(p.y, p.x), p.grey, 3) << p.x << "," << p.y;
    }
}

TEST_F(CairoDevice, SvgAsksRenderersForNearestNeighbourImages)
{
    open(devices[1]);
    const unsigned char levels[3] = {0, 255, 255};
    ops().dev_image(pg, 600, 300, 60, 1500, 2, levels, nullptr);
    close();
    const std::string svg = read_file(path("page.svg"));
    const std::size_t root = svg.find("<svg ");
    ASSERT_NE(root, std::string::npos);
    const std::string element = svg.substr(root, svg.find('>', root) - root);
    EXPECT_NE(element.find("image-rendering=\"optimizeSpeed\""), std::string::npos) << element;
    EXPECT_NE(element.find("width=\"756pt\" height=\"576pt\""), std::string::npos) << element;
    EXPECT_NE(svg.find("<image "), std::string::npos) << "the strip stays an image";
    const grey_image page = render(devices[1]).as_eps_page();
    EXPECT_GT(page.at(310, 630), 240);
    EXPECT_LT(page.at(1790, 630), 15);
}

TEST_F(CairoDevice, PdfHasOnePagePerPageEndThatFollowedDrawing)
{
    const vector_device& pdf = devices[0];
    open(pdf);
    ops().dev_fill_rect(pg, 100, 100, 50, 50);
    ops().dev_new_page(pg);
    ops().dev_new_page(pg);
    ops().dev_fill_rect(pg, 1000, 100, 50, 50);
    close();
    EXPECT_EQ(pdf_page_count(path("page.pdf")), 2);
    EXPECT_GT(ink(render(pdf, 1), 100, 100, 149, 149), 2400);
    EXPECT_EQ(ink(render(pdf, 1), 1000, 100, 1049, 149), 0);
    EXPECT_GT(ink(render(pdf, 2), 1000, 100, 1049, 149), 2400);

    // A plot that draws nothing is still a valid file: one blank page.
    open(pdf);
    ops().dev_new_page(pg);
    close();
    EXPECT_EQ(pdf_page_count(path("page.pdf")), 1);
    EXPECT_EQ(ink(render(pdf, 1), 0, 0, 3149, 2399), 0);
    EXPECT_EQ(message_text(), "");
}

TEST_F(CairoDevice, SvgWritesOneNumberedFileAndOneMessagePerPage)
{
    const vector_device& svg = devices[1];
    open(svg);
    for (int page = 0; page < 3; ++page) {
        ops().dev_fill_rect(pg, 100 + 500 * page, 100, 50, 50);
        ops().dev_new_page(pg);
    }
    ops().dev_new_page(pg);
    close();
    EXPECT_EQ(message_text(), "page 1 written to " + path("page.svg") + "\npage 2 written to " +
                                  path("page-2.svg") + "\npage 3 written to " + path("page-3.svg") + "\n");
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const rgb_image image = render(svg, page);
        EXPECT_GT(ink(image, 100 + 500 * (page - 1), 100, 149 + 500 * (page - 1), 149), 2400);
        EXPECT_EQ(ink(image, 0, 0, 3149, 2399), 2500) << "only its own page's square";
    }
    EXPECT_FALSE(std::ifstream(path("page-4.svg")).good());

    open(svg);
    close();
    EXPECT_TRUE(svg_parses(path("page.svg"))) << "a blank page";
}

TEST_F(CairoDevice, PageFilesNumberBeforeTheExtensionOfTheLastComponent)
{
    const struct {
        const char* path;
        int page;
        const char* file;
    } cases[] = {
        {"out.svg", 1, "out.svg"},     {"out.svg", 2, "out-2.svg"}, {"dir.d/out", 3, "dir.d/out-3"},
        {"a.b.svg", 12, "a.b-12.svg"}, {".hidden", 2, ".hidden-2"}, {"x/y.z/", 2, "x/y.z/-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page_file_name(c.path, c.page), c.file) << c.path << " " << c.page;
}

TEST_F(CairoDevice, ColourMapsColourTheStripsOfBothDevices)
{
    for (const vector_device& d : devices) {
        for (int map = 0; map <= 4; ++map) {
            SCOPED_TRACE(std::string(d.name) + " cmap " + std::to_string(map));
            run.settings.use_color = 1;
            run.params.bpar[bp::cmap] = static_cast<std::int8_t>(map);
            open(d);
            const unsigned char levels[3] = {200, 200, 200};
            ops().dev_image(pg, 300, 300, 30, 300, 2, levels, nullptr);
            close();
            const rgb_colour shown = render(d, 1, 100).at(105, 800 - 150);
            const rgb_colour expected = colour_of(pg, 200);
            EXPECT_NEAR(shown.r, expected.r, 1);
            EXPECT_NEAR(shown.g, expected.g, 1);
            EXPECT_NEAR(shown.b, expected.b, 1);
        }
        // Without colour the strip is grey, whatever the map.
        run.settings.use_color = 0;
        open(d);
        const unsigned char levels[3] = {200, 200, 200};
        ops().dev_image(pg, 300, 300, 30, 300, 2, levels, nullptr);
        close();
        EXPECT_EQ(render(d, 1, 100).at(105, 800 - 150), (rgb_colour{55, 55, 55})) << d.name;
    }
}

// The file carries the run's date, not the moment it was written, so that
// the same plot gives the same bytes.
TEST_F(CairoDevice, PdfSameDrawingSameBytes)
{
    std::string files[2];
    for (std::string& file : files) {
        open(devices[0]);
        ops().dev_fill_rect(pg, 100, 100, 50, 50);
        const unsigned char levels[2] = {0, 255};
        ops().dev_image(pg, 300, 300, 30, 300, 1, levels, nullptr);
        close();
        file = read_file(path("page.pdf"));
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_NE(files[0].find("/CreationDate (20261215062918"), std::string::npos);
    EXPECT_NE(files[0].find("/Title (notes.mrp)"), std::string::npos);
}

// The title pdfinfo reads from the file (as UTF-8); empty when it fails.
std::string pdf_title(const std::string& file)
{
    std::string log;
    if (run_command("pdfinfo '" + file + "'", &log) != 0)
        return std::string();
    const std::size_t at = log.find("Title:");
    if (at == std::string::npos)
        return std::string();
    const std::size_t start = log.find_first_not_of(' ', at + 6);
    return log.substr(start, log.find('\n', start) - start);
}

// Names that are not UTF-8, or hold control characters, still give the page,
// with a title that says as much of the name as it can.
TEST_F(CairoDevice, PdfTitleOfAnyNameKeepsThePage)
{
    const std::string replaced = "\xEF\xBF\xBD";
    struct name_case {
        const char* what;
        std::string title, shown;
    };
    const name_case cases[] = {
        {"Latin-1", "b\xE9t.mrp", "b" + replaced + "t.mrp"},
        {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5.mrp",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5.mrp"},
        {"controls", "a\tb\x7F\xC2\x85.mrp", "a?b??.mrp"},
        {"overlong", "\xC0\xAFx", replaced + replaced + "x"},
        {"surrogate", "\xED\xA0\x80", replaced + replaced + replaced},
        {"past U+10FFFF", "\xF4\x90\x80\x80", replaced + replaced + replaced + replaced},
        {"cut short", "x\xE2\x82", "x" + replaced + replaced},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.what);
        open(devices[0]);
        pg.title = c.title;
        ops().dev_fill_rect(pg, 100, 100, 50, 50);
        close();
        EXPECT_EQ(pdf_page_count(path("page.pdf")), 1);
        EXPECT_GT(ink(render(devices[0]), 100, 100, 149, 149), 2400);
        EXPECT_EQ(pdf_title(path("page.pdf")), c.shown);
        EXPECT_EQ(message_text(), "");
    }
}

TEST_F(CairoDevice, CropTrimsThePageToTheDrawnAreaAndItsMargin)
{
    run.settings.crop = true;
    for (const vector_device& d : devices) {
        SCOPED_TRACE(d.name);
        open(d);
        ops().dev_fill_rect(pg, 300, 300, 600, 300);
        close();
        // Dots 270..930 by 270..630 with the 0.1 in margin, in whole points:
        // 64..224 from the left and 424..512 from the top.
        if (d.kind == device_pdf) {
            double width = 0, height = 0;
            ASSERT_TRUE(pdf_page_size(path(d.file), 1, width, height));
            EXPECT_EQ(width, 160);
            EXPECT_EQ(height, 88);
        } else {
            EXPECT_NE(read_file(path(d.file)).find("width=\"160pt\" height=\"88pt\""), std::string::npos);
        }
        // At 72 dpi one pixel is one point: the rectangle keeps 8 points of
        // page on every side.
        const rgb_image image = render(d, 1, 72);
        ASSERT_EQ(image.width, 160);
        ASSERT_EQ(image.height, 88);
        const struct {
            int column, row, red;
        } pixels[] = {{7, 40, 255}, {8, 40, 0}, {151, 40, 0}, {152, 40, 255},
                      {80, 7, 255}, {80, 8, 0}, {80, 79, 0},  {80, 80, 255}};
        for (const auto& p : pixels)
            EXPECT_EQ(image.at(p.column, p.row).r, p.red) << p.column << "," << p.row;
    }
}

TEST_F(CairoDevice, CropKeepsTheWholePageWhenNothingOnItIsDrawn)
{
    run.settings.crop = true;
    for (const vector_device& d : devices) {
        SCOPED_TRACE(d.name);
        open(d);
        ops().dev_fill_rect(pg, 5000, 100, 50, 50);  // off the page
        ops().dev_new_page(pg);
        close();
        const rgb_image image = render(d, 1, 72);
        EXPECT_EQ(image.width, 756);
        EXPECT_EQ(image.height, 576);
    }
}

}  // namespace
