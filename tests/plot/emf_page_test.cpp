// A whole EMF page against the PostScript page of the same plot: the EMF of
// the console program converted by emf2svg-conv and rendered by rsvg-convert,
// beside Ghostscript's rendering of the EPS, both at 300 dpi.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../integration/recording.h"
#include "plot_fixture.h"

namespace {

// The panel of the plot below (xlen 3 in, ylen 2 in at 300 dpi), in dots.
constexpr int x0 = 375, cols = 900, y0 = 300, h = 600;
constexpr int rate = 16000;
const char* const assignments = "date=0 xlen=3 ylen=2 grid=0";

// Reads a PNG as grey levels (0 black .. 255 white), row 0 at the top.
bool read_png_grey(const std::string& path, grey_image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return false;
    png.format = PNG_FORMAT_GRAY;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    const bool ok = png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

std::string run_mirano(const std::string& dir, const std::string& options, const std::string& out)
{
    const std::string command = "cd " + dir + " && env -u MIRANO " + MIRANO_BINARY + " -q " + options +
                                " -o " + out + " " + assignments + " tones.wav > messages.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << read_file(dir + "/messages.txt");
    return dir + "/" + out;
}

// A page in landscape dots, whichever renderer made it.
struct page_view {
    const grey_image* image = nullptr;
    bool eps = false;  // EPS: dot (X, Y) is pixel (Y, X); EMF: (X, 2399 - Y)
    int grey(int x, int y) const
    {
        const int column = eps ? y : x;
        const int row = eps ? x : 2399 - y;
        if (column < 0 || row < 0 || column >= image->width || row >= image->height)
            return 255;
        return image->at(column, row);
    }
    bool inked(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= 3150 || y >= 2400)
            return false;
        return grey(x, y) < 128;
    }
};

// The dot along the frequency axis at the middle of the darkest run of the
// panel in column x.
double darkest_dot(const page_view& page, int x)
{
    int darkest = 256;
    for (int y = y0 + 3; y < y0 + h - 3; ++y)
        darkest = std::min(darkest, page.grey(x, y));
    double sum = 0;
    int count = 0;
    for (int y = y0 + 3; y < y0 + h - 3; ++y)
        if (page.grey(x, y) <= darkest + 8) {
            sum += y;
            ++count;
        }
    return sum / count - y0;
}

bool ink_near(const page_view& page, int x, int y, int reach)
{
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy)
            if (page.inked(x + dx, y + dy))
                return true;
    return false;
}

// The fraction of one page's marks outside the panel that have ink of the
// other page within reach dots.
double marks_matched(const page_view& from, const page_view& to, int reach)
{
    int ink = 0, matched = 0;
    for (int x = 0; x < 3150; ++x)
        for (int y = 0; y < 2400; ++y) {
            if (x > x0 + 5 && x < x0 + cols - 5 && y > y0 + 5 && y < y0 + h - 5)
                continue;
            if (from.inked(x, y)) {
                ++ink;
                matched += ink_near(to, x, y, reach);
            }
        }
    return ink > 0 ? static_cast<double>(matched) / ink : 0.0;
}

class EmfPage : public testing::Test {
  protected:
    void SetUp() override { dir = make_temp_dir(); }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
    std::string dir;
};

// The EMF page must show the plot where the EPS shows it. The tones' rows
// must agree within 3 dots (a frequency bin of this plot is about 8 dots).
// Rectangles become lines with round ends on EMF, which reach up to half
// their thickness plus a dot beyond the rectangle, and text strokes are
// drawn by two renderers: 99% of each page's marks must lie within 3 dots of
// the other's.
TEST_F(EmfPage, EmfPageShowsThePostScriptPage)
{
    write_wav(dir + "/tones.wav", sweep_signal(2.0, rate, [](double t) { return t < 1.0 ? 1000.0 : 3000.0; }),
              rate);
    grey_image eps_image, emf_image;
    std::string log;
    ASSERT_TRUE(render_eps(read_file(run_mirano(dir, "-Pps", "page.eps")), eps_image, &log)) << log;
    const std::string emf = run_mirano(dir, "-Pemf3", "page.emf");
    const std::string convert = "emf2svg-conv -i " + emf + " -o " + dir +
                                "/page.svg && rsvg-convert -b white -f png -o " + dir + "/page.png " + dir +
                                "/page.svg";
    ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
    ASSERT_TRUE(read_png_grey(dir + "/page.png", emf_image));
    ASSERT_EQ(emf_image.width, 3300);
    ASSERT_EQ(emf_image.height, 2400);
    const page_view eps{&eps_image, true}, emf_page{&emf_image, false};

    int checked = 0;
    for (int c = 20; c < cols - 20; c += 10) {
        if (std::abs(c - cols / 2) < 20)
            continue;  // the frame that straddles the change of tone
        const double expected = (c < cols / 2 ? 1000.0 : 3000.0) / 8000.0 * h;
        const double on_eps = darkest_dot(eps, x0 + c);
        const double on_emf = darkest_dot(emf_page, x0 + c);
        EXPECT_NEAR(on_emf, on_eps, 3.0) << "column " << c;
        EXPECT_NEAR(on_emf, expected, 8.0) << "column " << c;
        ++checked;
    }
    EXPECT_GT(checked, 70);
    EXPECT_GT(marks_matched(eps, emf_page, 3), 0.99);
    EXPECT_GT(marks_matched(emf_page, eps, 3), 0.99);
}

}  // namespace

namespace {

std::uint32_t le32_at(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return v;
}

// Four pages of a 1 kHz and then a 3 kHz tone: one file each, named as PNG
// and SVG pages are, each a whole metafile that emf2svg-conv reads, the
// first page's tone low in its panel and the last page's high.
TEST_F(EmfPage, EachPageIsAFileOfItsOwn)
{
    write_wav(dir + "/tones.wav", sweep_signal(2.0, rate, [](double t) { return t < 1.0 ? 1000.0 : 3000.0; }),
              rate);
    run_mirano(dir, "-Pemf3 tpage=0.5", "page.emf");
    const std::string messages = read_file(dir + "/messages.txt");
    const std::vector<std::string> files = {"page.emf", "page-2.emf", "page-3.emf", "page-4.emf"};
    double rows[4] = {};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const std::string line = "page " + std::to_string(i + 1) + " written to " + files[i] + "\n";
        EXPECT_NE(messages.find(line), std::string::npos) << messages;
        const std::string emf = read_file(dir + "/" + files[i]);
        ASSERT_GT(emf.size(), 144u);
        EXPECT_EQ(le32_at(emf, 48), emf.size()) << "the header counts the file's own bytes";
        EXPECT_EQ(le32_at(emf, emf.size() - 20), 14u) << "it ends with its end-of-file record";
        const std::string svg = dir + "/page.svg", png = dir + "/page.png";
        const std::string convert = "emf2svg-conv -i " + dir + "/" + files[i] + " -o " + svg +
                                    " && rsvg-convert -b white -f png -o " + png + " " + svg;
        ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
        grey_image image;
        ASSERT_TRUE(read_png_grey(png, image));
        rows[i] = darkest_dot(page_view{&image, false}, x0 + cols / 2);
    }
    EXPECT_EQ(messages.find("page 5"), std::string::npos) << messages;
    EXPECT_NEAR(rows[0], 1000.0 / 8000.0 * h, 8.0);
    EXPECT_NEAR(rows[3], 3000.0 / 8000.0 * h, 8.0);
}

}  // namespace
