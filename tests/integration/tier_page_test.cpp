// Tiers on every device: a TextGrid's boundaries at the times of three tone
// bursts lie on the bursts' columns within half a dot, as the spectrogram
// draws them, on a time-step page too; tmin and pages cut the tiers with the
// panel, tierln draws the boundaries through the panels above, the rows
// leave the time numbers, title and labels their room, and a bad file draws
// nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "landscape_page.h"
#include "recording.h"

namespace {

using namespace page_reading;

constexpr int rate = 16000;
// The panel in inches: xllc, yllc, xlen and ylen; the bursts at 2 kHz.
constexpr double left = 1.25, bottom = 1.0, length = 8.0, height = 4.5, burst_hz = 2000;
constexpr double burst_times[] = {0.75, 1.25, 1.75};
// The first tier row: below the time ticks (ticsiz) and a gap of 0.03 in,
// 3 annsiz high; a line through it is read a quarter of the row below its top.
constexpr double row_top = bottom - 0.08 - 0.03, row_height = 3 * 0.08;
constexpr double row_sample = row_top - 0.25 * row_height;

// An interval tier with boundaries at the bursts (and one before tmin=0.5),
// and a point tier with a point where the recording is silent.
const char* const grid = "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n"
                         "0\n2.5\n<exists>\n2\n"
                         "\"IntervalTier\"\n\"words\"\n0\n2.5\n5\n"
                         "0\n0.3\n\"x\"\n0.3\n0.75\n\"a\"\n0.75\n1.25\n\"\u0283\u026a\u014b\"\n"
                         "1.25\n1.75\n\"a label far too long for its interval, which ends here: END\"\n"
                         "1.75\n2.5\n\"end\"\n"
                         "\"TextTier\"\n\"bell\"\n0\n2.5\n1\n2.2\n\"ding\"\n";

class TierPage : public testing::Test {
  public:
    void SetUp() override
    {
        dir = make_temp_dir();
        std::vector<std::int16_t> samples(static_cast<std::size_t>(2.5 * rate));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double g = 0;
            for (double b : burst_times)
                g += std::exp(-0.5 * std::pow((t - b) / 0.002, 2));
            samples[i] = static_cast<std::int16_t>(16000 * g * std::sin(2 * M_PI * burst_hz * t));
        }
        write_wav(dir + "/bursts.wav", samples, rate);
        write_file(dir + "/grid.TextGrid", grid);
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    int mirano(const std::string& arguments)
    {
        const std::string command = "cd " + dir + " && env -u MIRANO SOURCE_DATE_EPOCH=0 " + MIRANO_BINARY +
                                    " --quiet " + arguments + " > stdout.txt 2> messages.txt";
        const int status = std::system(command.c_str());
        messages = read_file(dir + "/messages.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The page of the parameter file's lines on the device; false on failure.
    bool page_of(const device_case& d, const std::string& lines, landscape& page)
    {
        write_file(dir + "/tiers.mrp", lines);
        EXPECT_EQ(mirano(std::string(d.option) + " -o " + d.file + " tiers.mrp"), 0) << messages;
        std::string log;
        const bool read = read_page(dir, d, page, log);
        EXPECT_TRUE(read) << log;
        return read && page.xdots > 0;
    }

    std::string dir;
    std::string messages;
};

// The middle of the darkest columns of a burst near the expected column, in
// the rows around the burst's frequency.
double burst_column(const landscape& page, int dpi, double expected)
{
    const int row = static_cast<int>((bottom + height * burst_hz / 8000.0) * dpi), reach = dpi / 20;
    auto darkness = [&](int x) {
        long sum = 0;
        for (int y = row - reach; y <= row + reach; ++y)
            sum += 255 - page.at(x, y);
        return sum;
    };
    const int x0 = static_cast<int>(expected) - dpi / 10, x1 = static_cast<int>(expected) + dpi / 10;
    int darkest = x0;
    for (int x = x0; x <= x1; ++x)
        if (darkness(x) > darkness(darkest))
            darkest = x;
    // The centroid of the columns at least half as dark as the darkest:
    // the middle of the burst's strips, whatever the dither of a 1-bit page.
    const long peak = darkness(darkest);
    double sum = 0, weight = 0;
    for (int x = x0; x <= x1; ++x)
        if (const long v = darkness(x); v >= peak / 2) {
            sum += static_cast<double>(v) * x;
            weight += static_cast<double>(v);
        }
    return weight > 0 ? sum / weight : -1000.0;
}

// The middle of the ink crossing row y within reach of column x; -1000 when
// there is none.
double line_middle(const landscape& page, int x, int y, int reach)
{
    double sum = 0;
    int count = 0;
    for (int d = -reach; d <= reach; ++d)
        if (page.at(x + d, y) < 128) {
            sum += x + d;
            ++count;
        }
    return count > 0 ? sum / count : -1000.0;
}

// A word of a PDF page as pdftotext lays it out: its text and its box in
// points, y down from the page's top.
struct pdf_word {
    std::string text;
    double x0, y0, x1, y1;
};

// The words of page n of the PDF, and the page's height in points.
std::vector<pdf_word> pdf_words(const std::string& pdf, int n, double& page_height)
{
    std::string xml;
    const std::string pages = " -f " + std::to_string(n) + " -l " + std::to_string(n) + " ";
    EXPECT_EQ(run_command("pdftotext -bbox" + pages + pdf + " -", &xml), 0);
    std::smatch m;
    page_height = std::regex_search(xml, m, std::regex("<page width=\"[0-9.]+\" height=\"([0-9.]+)\""))
                      ? std::stod(m[1])
                      : 0;
    const std::regex word("<word xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\" xMax=\"(-?[0-9.]+)\" "
                          "yMax=\"(-?[0-9.]+)\">([^<]*)</word>");
    std::vector<pdf_word> words;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back(
            {(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return words;
}

// A TextGrid of 2.5 s whose interval tiers are given as their names and
// their intervals' (start, end, label).
struct grid_interval {
    double start, end;
    std::string label;
};
std::string interval_grid(const std::vector<std::pair<std::string, std::vector<grid_interval>>>& tiers)
{
    std::string text = "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n0\n2.5\n<exists>\n" +
                       std::to_string(tiers.size()) + "\n";
    for (const auto& [name, intervals] : tiers) {
        text += "\"IntervalTier\"\n\"" + name + "\"\n0\n2.5\n" + std::to_string(intervals.size()) + "\n";
        for (const grid_interval& iv : intervals)
            text += std::to_string(iv.start) + "\n" + std::to_string(iv.end) + "\n\"" + iv.label + "\"\n";
    }
    return text;
}

const char* const panel = "xlen=8\ngrid=0\ntextgrid \"grid.TextGrid\"\n";

TEST_F(TierPage, BoundariesLieOnTheBurstsColumnsOnEveryDevice)
{
    for (const device_case& d : devices) {
        SCOPED_TRACE(d.option);
        landscape page;
        if (!page_of(d, std::string(panel) + "file bursts.wav\n", page))
            continue;
        const double seconds = length / 2.5;  // inches a second
        for (double t : burst_times) {
            SCOPED_TRACE(t);
            const double burst = burst_column(page, d.dpi, (left + seconds * t) * d.dpi);
            const double line =
                line_middle(page, static_cast<int>(burst), static_cast<int>(row_sample * d.dpi), d.dpi / 20);
            EXPECT_NEAR(burst, (left + seconds * t) * d.dpi, 3.0);
            EXPECT_NEAR(line, burst, 0.5);
        }
    }
}

TEST_F(TierPage, TminCutsTheTiersAndTierlnDrawsBoundariesThroughThePanels)
{
    const device_case& eps = devices[4];
    ASSERT_STREQ(eps.option, "-Pps");
    const int dpi = eps.dpi, row = static_cast<int>(row_sample * dpi);
    {  // tmin=0.5: the panel starts at 0.5 s; the boundary at 0.3 s is left out
        landscape page;
        ASSERT_TRUE(page_of(eps, std::string(panel) + "tmin=0.5\ntmax=2.5\nfile bursts.wav\n", page));
        const double seconds = length / 2.0;
        const double burst = burst_column(page, dpi, (left + seconds * 0.25) * dpi);
        EXPECT_NEAR(line_middle(page, static_cast<int>(burst), row, dpi / 20), burst, 0.5);
        const int frame = static_cast<int>(left * dpi);
        for (int x = frame + 5; x < burst - 10; ++x)
            ASSERT_GT(page.at(x, row), 128) << "ink at column " << x;
    }
    // The point at 2.2 s, where the spectrogram is white, with and without tierln.
    const int point = static_cast<int>((left + length / 2.5 * 2.2) * dpi);
    const int in_spectrogram = static_cast<int>((bottom + 0.5 * height) * dpi);
    for (int tierln : {0, 1}) {
        SCOPED_TRACE(tierln);
        landscape page;
        ASSERT_TRUE(page_of(
            eps, std::string(panel) + "tierln=" + std::to_string(tierln) + "\nfile bursts.wav\n", page));
        const double line = line_middle(page, point, in_spectrogram, dpi / 20);
        if (tierln)
            EXPECT_NEAR(line, point + 2, 3.0);
        else
            EXPECT_EQ(line, -1000.0);
    }
}

// A plot of two pages splits the tiers with its time: the second page's
// boundaries stand on its own bursts' columns.
TEST_F(TierPage, PagesSplitTheTiersWithTheTimeRange)
{
    const device_case second{"-Ppng", "page-2.png", reader::cairo_png, 300};
    write_file(dir + "/tiers.mrp", std::string(panel) + "tpage=1.25\nfile bursts.wav\n");
    ASSERT_EQ(mirano("-Ppng -o page.png tiers.mrp"), 0) << messages;
    landscape page;
    std::string log;
    ASSERT_TRUE(read_page(dir, second, page, log)) << log;
    const double seconds = length / 1.25;
    const int row = static_cast<int>(row_sample * second.dpi);
    const double burst = burst_column(page, second.dpi, (left + seconds * 0.5) * second.dpi);
    EXPECT_NEAR(burst, (left + seconds * 0.5) * second.dpi, 3.0);
    EXPECT_NEAR(line_middle(page, static_cast<int>(burst), row, second.dpi / 20), burst, 0.5);
    // Each page labels the intervals and points of its own time range: the
    // first 0 to 1.25 s, the second 1.25 to 2.5 s.
    ASSERT_EQ(mirano("-Ppdf -o pages.pdf tiers.mrp"), 0) << messages;
    const struct {
        const char* label;
        bool first, second;
    } labels[] = {{"\u0283\u026a\u014b", true, false},
                  {"far", false, true},
                  {"end", false, true},
                  {"ding", false, true},
                  {"x", true, false}};
    for (int n : {1, 2}) {
        double page_height = 0;
        const std::vector<pdf_word> words = pdf_words(dir + "/pages.pdf", n, page_height);
        for (const auto& l : labels) {
            const bool found = std::any_of(words.begin(), words.end(), [&](const pdf_word& w) {
                return w.text == l.label && w.y0 > page_height - 72 * row_top;
            });
            EXPECT_EQ(found, n == 1 ? l.first : l.second) << l.label << " on page " << n;
        }
    }
}

// The figure devices set the labels in the font: the PDF gives them back as
// text, IPA included, and a label too long for its interval cut short.
TEST_F(TierPage, LabelsAreTextOfThePdf)
{
    ASSERT_EQ(mirano("-Ppdf -o page.pdf xlen=8 --textgrid=grid.TextGrid bursts.wav"), 0) << messages;
    std::string text;
    ASSERT_EQ(run_command("pdftotext " + dir + "/page.pdf -", &text), 0);
    for (const char* label : {"words", "bell", "\u0283\u026a\u014b", "end", "ding"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    EXPECT_NE(text.find("a label far"), std::string::npos);
    EXPECT_EQ(text.find("END"), std::string::npos);
}

// --figsize fits the figure with its tier rows: their ink, the lowest of
// the page, keeps the margin of 0.1 in, as the panels' does without them.
TEST_F(TierPage, FigureSizeFitsTheTierRows)
{
    for (const char* tiers : {"", "--textgrid=grid.TextGrid "}) {
        SCOPED_TRACE(tiers);
        ASSERT_EQ(mirano(std::string("-Ppdf --figsize=6x4 -o page.pdf ") + tiers + "bursts.wav"), 0)
            << messages;
        rgb_image image;
        std::string log;
        ASSERT_TRUE(render_pdf(dir + "/page.pdf", 1, 100, image, &log)) << log;
        ASSERT_EQ(image.width, 600);
        ASSERT_EQ(image.height, 400);
        int top = image.height, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.at(x, y).r < 200) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_NEAR(top, 10, 1);
        EXPECT_NEAR(image.height - 1 - bottom, 10, 1);
    }
}

// A malformed file, a tier it lacks and a file that is not there are each
// named in one line with status 2, and the page is the page without tiers.
TEST_F(TierPage, ABadFileOrTierDrawsNoTiers)
{
    write_file(dir + "/bad.TextGrid", "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n0\nx\n");
    write_file(dir + "/plain.mrp", "xlen=8\nfile bursts.wav\n");
    ASSERT_EQ(mirano("-Pps -o plain.eps plain.mrp"), 0) << messages;
    const std::string plain = read_file(dir + "/plain.eps");
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"textgrid \"bad.TextGrid\"",
         "TextGrid file bad.TextGrid, line 5: expected a number (the grid's end)\n"},
        {"textgrid \"grid.TextGrid\" words syllables",
         "TextGrid file grid.TextGrid has no tier named \"syllables\"\n"},
        {"textgrid \"none.TextGrid\"", "can't read TextGrid file none.TextGrid: No such file or directory\n"},
        {"textgrid \"grid.TextGrid\"\ntextgrid \"\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        write_file(dir + "/plain.mrp", std::string("xlen=8\n") + c.line + "\nfile bursts.wav\n");
        EXPECT_EQ(mirano("-Pps -o page.eps plain.mrp"), c.message[0] ? 2 : 0);
        EXPECT_EQ(messages, c.message);
        EXPECT_TRUE(read_file(dir + "/page.eps") == plain) << "the page differs from the page without tiers";
    }
    // The long option, likewise.
    EXPECT_EQ(mirano("-Pps -o page.eps xlen=8 --textgrid=bad.TextGrid bursts.wav"), 2);
    EXPECT_EQ(messages, "TextGrid file bad.TextGrid, line 5: expected a number (the grid's end)\n");
}

// On a time-step page (a resonator bank's output on the bursts) the
// boundaries stand on the columns where the bursts ring, as on a spectrogram.
TEST_F(TierPage, BoundariesLieOnTheBurstsColumnsOfATimeStepPage)
{
    const std::string model = std::string("cd ") + dir + " && " + MIRANO_TIME_STEPS +
                              " --channels=40 --step=16 bursts.wav bursts.tsd";
    ASSERT_EQ(std::system(model.c_str()), 0) << model;
    const device_case& eps = devices[4];
    landscape page;
    ASSERT_TRUE(page_of(eps, std::string(panel) + "file bursts.tsd\n", page));
    const double seconds = length / 2.5;
    for (double t : burst_times) {
        SCOPED_TRACE(t);
        const double expected = (left + seconds * t) * eps.dpi;
        const int line = static_cast<int>(expected);
        const double boundary = line_middle(page, line, static_cast<int>(row_sample * eps.dpi), eps.dpi / 20);
        EXPECT_NEAR(boundary, expected, 1.0);
        // The ringing starts at the boundary: the panel is white a little
        // before it and dark just after it, across the channels.
        const auto ink = [&](int x) {
            long sum = 0;
            for (int y = static_cast<int>(bottom * eps.dpi) + 5;
                 y < static_cast<int>((bottom + height) * eps.dpi) - 5; ++y)
                sum += 255 - page.at(x, y);
            return sum;
        };
        const int step = eps.dpi / 100;  // dots of 0.01 in
        EXPECT_LT(ink(static_cast<int>(boundary) - 2 * step), ink(static_cast<int>(boundary) + 2 * step) / 4);
    }
}

// The time numbers and the time title stand below the tier rows and on the
// page: as many rows are drawn as leave them room, the others left out.
TEST_F(TierPage, TimeNumbersAndTitleStandBelowTheRows)
{
    const struct {
        int tiers;
        double yllc;
        int rows;
    } cases[] = {{1, 1.0, 1}, {2, 1.0, 2}, {4, 1.0, 2}, {4, 2.0, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tiers) + " tiers, yllc=" + std::to_string(c.yllc));
        std::vector<std::pair<std::string, std::vector<grid_interval>>> tiers;
        for (int k = 1; k <= c.tiers; ++k)
            tiers.push_back({"tier" + std::to_string(k), {{0, 2.5, "x"}}});
        write_file(dir + "/many.TextGrid", interval_grid(tiers));
        ASSERT_EQ(mirano("-Ppdf -o page.pdf xlen=8 yllc=" + std::to_string(c.yllc) +
                         " --textgrid=many.TextGrid bursts.wav"),
                  0)
            << messages;
        double page_height = 0;
        const std::vector<pdf_word> words = pdf_words(dir + "/page.pdf", 1, page_height);
        int names = 0;
        for (const pdf_word& w : words)
            names += w.text.rfind("tier", 0) == 0;
        EXPECT_EQ(names, c.rows);
        // The lowest row's foot, in points from the page's top.
        const double row_foot = page_height - 72 * (c.yllc - 0.08 - 0.03 - c.rows * row_height);
        std::vector<std::string> below;
        for (const pdf_word& w : words)
            if (std::regex_match(w.text, std::regex("[0-9]\\.[0-9]|time,|sec"))) {
                EXPECT_GT(w.y0, row_foot) << w.text << " overlaps the rows";
                EXPECT_LE(w.y1, page_height) << w.text << " runs off the page";
                below.push_back(w.text);
            }
        for (const char* text : {"0.0", "1.0", "2.0", "time,", "sec"})
            EXPECT_NE(std::find(below.begin(), below.end(), text), below.end()) << text << " is not drawn";
    }
}

// A tier's name stands left of its row; one longer than the margin is
// shrunk and cut so that it stays between the page's edge and the row.
TEST_F(TierPage, ALongTierNameStaysBetweenThePageEdgeAndItsRow)
{
    write_file(dir + "/long.TextGrid",
               interval_grid({{"a name far longer than the margin left of the panel", {{0, 2.5, "x"}}}}));
    ASSERT_EQ(mirano("-Ppdf -o page.pdf xlen=8 --textgrid=long.TextGrid bursts.wav"), 0) << messages;
    double page_height = 0;
    const std::vector<pdf_word> words = pdf_words(dir + "/page.pdf", 1, page_height);
    const double row_middle = page_height - 72 * (row_top - 0.5 * row_height);
    std::string name;
    for (const pdf_word& w : words)
        if (w.y0 < row_middle && w.y1 > row_middle && w.x1 < 72 * left) {
            EXPECT_GE(w.x0, 0.0) << w.text << " runs past the page's left edge";
            name += w.text + " ";
        }
    EXPECT_EQ(name.rfind("a name", 0), 0u) << name;
    EXPECT_EQ(name.find("panel"), std::string::npos) << name;
}

// Labels that fit their intervals once shrunk are all drawn: forty intervals
// of 28 to 32 ms, each labelled with a letter a little wider than its room
// (a label shrunk to its room's width once came out a hair wider and was cut
// to nothing).
TEST_F(TierPage, EveryLabelThatFitsShrunkIsDrawn)
{
    std::vector<grid_interval> intervals{{0, 0.5, ""}};
    double t = 0.5;
    for (int k = 0; k < 40; ++k) {
        const double length = 0.028 + 0.0001 * k;
        intervals.push_back({t, t + length, "k"});
        t += length;
    }
    intervals.push_back({t, 2.5, ""});
    write_file(dir + "/narrow.TextGrid", interval_grid({{"narrow", intervals}}));
    ASSERT_EQ(mirano("-Ppdf -o page.pdf xlen=8 --textgrid=narrow.TextGrid bursts.wav"), 0) << messages;
    double page_height = 0;
    int labels = 0;
    for (const pdf_word& w : pdf_words(dir + "/page.pdf", 1, page_height))
        if (w.y0 > page_height - 72 * row_top)
            for (char ch : w.text)
                labels += ch == 'k';
    EXPECT_EQ(labels, 40);
}

}  // namespace
