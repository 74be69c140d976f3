// The LaserJet and impress drivers: their exact byte streams, and our own
// decoders turning them back into the landscape page that was drawn.
#include <gtest/gtest.h>

#include <string>

#include "byte_output.h"
#include "device_list.h"
#include "devices.h"
#include "plot_fixture.h"
#include "printer_decode.h"

namespace {

// The expected streams below are written out as literals rather than built by the driver, so a
// change of even one byte in a header fails the tests that compare whole streams.
const std::string pcl_header_300 = "\033E\033&l0E\033*t300R\033*r0A";
// A line with no set dot is still sent, as a count of 1 and a single zero byte. The zero is
// appended as a char because a C string literal would end at it.
const std::string empty_pcl_line = std::string("\033*b1W") + '\0';
const std::string impress_header = "@document(language impress)";

int occurrences(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

std::string repeat(const std::string& piece, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

// Member order matters: the page refers to the run and the capture to the page, so they are built
// in this order and torn down in reverse.
class PrinterTest : public ::testing::Test {
  protected:
    // Puts the kind and variant into the run's settings before plot_open. Tests may call it again
    // on the same page once the previous plot is finished.
    void open(int kind, int variant)
    {
        run.settings.device_kind = kind;
        run.settings.device_variant = variant;
        pg.device_init = device_init_of(kind);
        plot_open(pg);
    }
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
};

TEST(BandTransposition, EveryDotGoesToItsLineAndBit)
{
    // Random bands of every length up to a few row groups, against the
    // definition: bit j of line c is band column c of landscape row j.
    unsigned seed = 7;
    for (int count = 0; count <= 41; ++count) {
        std::vector<unsigned char> band(static_cast<std::size_t>(count));
        for (unsigned char& b : band) {
            // The fixed seed makes a failing band repeatable, and the unsigned product simply
            // wraps. The byte comes from bits 16 to 23, as the low bits of such a generator repeat
            // after short periods.
            seed = seed * 1103515245u + 12345u;
            b = static_cast<unsigned char>(seed >> 16);
        }
        // Seven bytes hold 56 dots, while the longest band has 41 and needs six bytes, so the
        // check also covers dots past the band's end, which must stay clear.
        constexpr int stride = 7;
        std::vector<unsigned char> lines(8 * stride, 0);
        transpose_band(band.data(), count, lines.data(), stride);
        for (int c = 0; c < 8; ++c)
            for (int j = 0; j < 8 * stride; ++j) {
                // The test of j against count comes first, as it keeps band[j] from being read
                // past the band's end.
                const bool expected = j < count && (band[j] & (0x80 >> c));
                const bool got = lines[c * stride + j / 8] & (0x80 >> (j % 8));
                ASSERT_EQ(got, expected) << "count " << count << " line " << c << " dot " << j;
            }
    }
}

TEST_F(PrinterTest, OutputWithoutBandsIsTheCloseAlone)
{
    open(device_laserjet, 3);
    plot_finish(pg);
    EXPECT_EQ(streams.output(), "\033E");

    captured_streams impress{pg};
    open(device_impress, 0);
    plot_finish(pg);
    // Neither driver's header appears here: it goes out with the first band, not at the opening.
    EXPECT_EQ(impress.output(), "\xff");
}

TEST_F(PrinterTest, PclHeaderNamesTheResolutionAndEveryBandGivesEightLines)
{
    struct row {
        int variant;
        const char* resolution;
    };
    for (const row& r : {row{0, "\033*t75R"}, row{1, "\033*t150R"}, row{3, "\033*t300R"}}) {
        SCOPED_TRACE(r.variant);
        captured_streams local{pg};
        open(device_laserjet, r.variant);
        plot_advance(pg, 16);
        plot_finish(pg);
        const std::string expected =
            std::string("\033E\033&l0E") + r.resolution + "\033*r0A" + repeat(empty_pcl_line, 16) + "\033E";
        EXPECT_EQ(local.output(), expected);
    }
}

TEST_F(PrinterTest, PclLineEndsAtItsLastSetDot)
{
    open(device_laserjet, 3);
    plot_rect(pg, 0, 2399, 1, 1);  // the top row of the page, band column 0
    plot_rect(pg, 2, 0, 1, 9);     // rows 0 to 8 in band column 2
    plot_advance(pg, 8);
    plot_finish(pg);
    // Row 2399 is 8 * 299 + 7, so the dot is the lowest bit of byte 299 and the line needs all 300
    // bytes.
    std::string line0 = "\033*b300W" + std::string(299, '\0') + '\x01';
    // Nine rows fill one byte and the top bit of a second; the trailing zero bytes are left out.
    std::string line2 = std::string("\033*b2W") + '\xff' + '\x80';
    const std::string expected =
        pcl_header_300 + line0 + empty_pcl_line + line2 + repeat(empty_pcl_line, 5 + 8) + "\033E";
    EXPECT_EQ(streams.output(), expected) << "the finish sweeps one more band to remove the drawn rectangles";
}

TEST_F(PrinterTest, PclPageIs393BandsAndEndsWithAFormFeed)
{
    open(device_laserjet, 3);
    plot_rect(pg, 100, 100, 10, 10);
    plot_end_page(pg);
    plot_end_page(pg);  // a page without bands sends no form feed
    plot_finish(pg);
    const std::string out = streams.output();
    // Each of the 393 bands gives eight lines, 3144 in all, empty ones included.
    EXPECT_EQ(occurrences(out, "\033*b"), 3144);
    EXPECT_EQ(out.substr(out.size() - 3), "\f\033E");
    // Counting the byte works because the square's rows 100 to 109 give only 0x0F and 0xFC as line
    // data, never a form feed's 0x0C.
    EXPECT_EQ(occurrences(out, "\f"), 1);
}

TEST_F(PrinterTest, ImpressPatchLineSendsRunsOfNonEmptyPatches)
{
    open(device_impress, 0);
    plot_rect(pg, 0, 96, 1, 1);    // patch 3, line 0
    plot_rect(pg, 9, 130, 1, 1);   // patch 4, line 9
    plot_rect(pg, 31, 288, 2, 1);  // patch 9, lines 31 and, in the next patch line, 32
    plot_advance(pg, 32);
    const std::string out = streams.output();
    std::string expected = impress_header;
    // Patches 3 and 4 are neighbours and share one command: 0x60 is dot 96, where patch 3 starts,
    // and the 2 is the number of patches. The explicit length keeps the zero byte in the string.
    expected += std::string("\x87\x00\x60\xeb\x0f\x02\x01", 7);
    // A patch is 32 lines of 4 bytes, so line n starts at byte 4 * n.
    std::string patch3(128, '\0'), patch4(128, '\0'), patch9(128, '\0');
    patch3[0] = '\x80';       // line 0, dot 96: the patch's first dot
    // Dot 130 is the third of patch 4, which starts at 128, hence 0x80 >> 2.
    patch4[4 * 9] = '\x20';   // line 9, dot 130: the patch's third dot
    patch9[4 * 31] = '\x80';  // line 31, dot 288
    expected += patch3 + patch4;
    // Patch 9 starts a new command at dot 288, 0x0120, because patches 5 to 8 are empty.
    expected += std::string("\x87\x01\x20\xeb\x0f\x01\x01", 7) + patch9;
    expected += std::string("\x8a\x00\x20", 3);
    EXPECT_EQ(out, expected);
    plot_finish(pg);
    const std::string closed = streams.output().substr(expected.size());
    EXPECT_EQ(closed, std::string("\x87\x01\x20\xeb\x0f\x01\x01", 7) + std::string(1, '\x80') +
                          std::string(127, '\0') + std::string("\x8a\x00\x20\xdb\xff", 5))
        << "the band collected at the close goes out before the page end";
}

TEST_F(PrinterTest, ImpressPageIs98PatchLinesAndOneBandAtThePageEnd)
{
    open(device_impress, 0);
    plot_end_page(pg);
    plot_rect(pg, 0, 0, 1, 1);
    plot_end_page(pg);
    plot_finish(pg);
    const std::string out = streams.output();
    ASSERT_EQ(out.substr(0, impress_header.size()), impress_header);
    const std::string body = out.substr(impress_header.size());
    const std::string first_line =
        std::string("\x87\x00\x00\xeb\x0f\x01\x01", 7) + '\x80' + std::string(127, '\0');
    const std::string step = std::string("\x8a\x00\x20", 3);
    // Empty patch lines send only their step. The 98 full ones take four bands each, and the
    // leftover band adds the 99th step.
    EXPECT_EQ(body, first_line + repeat(step, 99) + "\xdb" + "\xff")
        << "the first page end finds no bands; the second page sends 98 lines and the band left over";
}

TEST_F(PrinterTest, DecodersGiveBackTheDrawnPage)
{
    struct row {
        int kind, variant, dpi;
    };
    for (const row& r :
         {row{device_laserjet, 0, 75}, row{device_laserjet, 3, 300}, row{device_impress, 0, 300}}) {
        SCOPED_TRACE(r.kind * 10 + r.variant);
        captured_streams local{pg};
        open(r.kind, r.variant);
        // The page size is read after the opening, which sets it for the chosen device.
        const int xdots = pg.device.xdots, ydots = pg.device.ydots;
        plot_rect(pg, 10, 20, 30, 5);
        // This rectangle touches the page's last row, so a decoder or driver that loses the edge
        // dots shows up in the ink count.
        plot_rect(pg, xdots - 40, ydots - 3, 20, 3);
        const double xs[2] = {1.0, 2.0};
        const double ys[2] = {1.0, 2.0};
        plot_polyline(pg, 2, xs, ys, 0.02);
        plot_end_page(pg);
        // Columns 50 to 57 straddle two bands, and no page end follows: the finish alone must send
        // this page.
        plot_rect(pg, 50, 50, 8, 8);
        plot_finish(pg);
        const std::string out = local.output();
        const decoded_stream d =
            r.kind == device_laserjet ? decode_pcl(out, xdots, ydots) : decode_impress(out, xdots, ydots);
        // These two stop the test at once, since the pages are indexed below.
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.pages.size(), 2u);
        const decoded_page& p = d.pages[0];
        EXPECT_EQ(p.ink(10, 20, 40, 25), 30 * 5);
        EXPECT_EQ(p.ink(xdots - 40, ydots - 3, xdots - 20, ydots), 20 * 3);
        EXPECT_EQ(p.ink(0, 0, 10, ydots), 0);
        // The diagonal passes through (1.5, 1.5) inches.
        const int mid = static_cast<int>(1.5 * r.dpi);
        // The window is 5 by 5 dots around the midpoint, 112 at 75 dpi and 450 at 300, so at least
        // five dots must be set, as many as a one-dot diagonal leaves there.
        EXPECT_GT(p.ink(mid - 2, mid - 2, mid + 3, mid + 3), 4);
        EXPECT_EQ(d.pages[1].ink(0, 0, xdots, ydots), 64) << "the second page holds its square only";
    }
}

}  // namespace
