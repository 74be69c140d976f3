// The sweep, its bands and the overlay life cycle, seen from a recording device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot_core.h"
#include "plot_fixture.h"

namespace {

using log_t = std::vector<std::string>;

class SweepTest : public ::testing::Test {
  protected:
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
};

TEST_F(SweepTest, BandHandsOverImageStripsBeforeRectanglesAndPolylines)
{
    open_recording_device(pg);
    const unsigned char levels[2] = {10, 20};
    const double xs[2] = {0.0, 0.01};
    const double ys[2] = {1.0, 1.0};
    plot_rect(pg, 0, 10, 4, 5);
    plot_polyline(pg, 2, xs, ys, 0.0205);
    plot_image(pg, levels, 1, 0, 10, 2);
    plot_rect(pg, 1, 50, 2, 2);
    plot_advance(pg, 8);
    EXPECT_TRUE(device_log(pg).empty()) << "objects reach the device a band after the sweep passed them";
    plot_advance(pg, 8);
    EXPECT_EQ(device_log(pg), (log_t{"image 0 0 2 10 n=1", "rect 0 10 4 5", "polyline 2 0,300 3,300 w=0.020",
                                     "rect 1 50 2 2"}));
}

TEST_F(SweepTest, ObjectReachesDeviceOneBandAfterItsLastColumn)
{
    struct row {
        int x, width, emitted_at;
    };
    const row rows[] = {{0, 1, 16}, {0, 7, 16}, {0, 8, 24}, {0, 16, 32}, {5, 3, 24}, {20, 1, 32}};
    for (const row& r : rows) {
        open_recording_device(pg);
        plot_rect(pg, r.x, 0, r.width, 1);
        int emitted = -1;
        while (emitted < 0 && plot_column(pg) < 100) {
            plot_advance(pg, 1);
            if (!device_log(pg).empty())
                emitted = plot_column(pg);
        }
        EXPECT_EQ(emitted, r.emitted_at) << "rect at " << r.x << " width " << r.width;
    }
}

TEST_F(SweepTest, LastPartialBandIsNeverEmitted)
{
    open_recording_device(pg, {.log_raster = true});
    plot_rect(pg, 3130, 0, 5, 1);  // last column 3134: drawn
    plot_rect(pg, 3131, 0, 5, 1);  // last column 3135: never reaches the device
    plot_advance_to(pg, 3150);
    int bands = 0;
    for (const std::string& line : device_log(pg))
        bands += line == "raster 0";
    EXPECT_EQ(bands, 3144 / 8) << "empty bands go out with count 0";
    EXPECT_EQ(plot_column(pg), 3150);
    plot_end_page(pg);
    EXPECT_EQ(std::count(device_log(pg).begin(), device_log(pg).end(), "rect 3130 0 5 1"), 1);
    EXPECT_EQ(std::count(device_log(pg).begin(), device_log(pg).end(), "rect 3131 0 5 1"), 0);
    EXPECT_EQ(device_log(pg).back(), "new_page");
    EXPECT_EQ(overlay_count(pg), 0);
}

TEST_F(SweepTest, OverlayLimitDropsTheCallAndRecoversOnceTheSweepPasses)
{
    open_recording_device(pg);
    for (int i = 0; i < 512; ++i)
        plot_rect(pg, 0, i, 1, 1);
    EXPECT_EQ(overlay_count(pg), 512);
    plot_rect(pg, 0, 600, 1, 1);
    EXPECT_EQ(streams.messages(), "Overlay limit exceeded: 512\n");
    EXPECT_EQ(overlay_count(pg), 512);
    plot_advance(pg, 16);
    EXPECT_EQ(device_log(pg).size(), 512u) << "every rectangle is drawn once";
    EXPECT_EQ(device_log(pg).front(), "rect 0 0 1 1");
    plot_advance(pg, 8);
    EXPECT_EQ(overlay_count(pg), 0) << "drawn overlays are removed at the next band";
    plot_rect(pg, 40, 0, 1, 1);
    EXPECT_EQ(overlay_count(pg), 1);
}

TEST_F(SweepTest, RegistrationBehindTheSweepDrawsOnVectorDevicesOnly)
{
    open_recording_device(pg);
    plot_advance(pg, 100);
    plot_rect(pg, 10, 10, 5, 5);
    plot_advance(pg, 4);
    EXPECT_EQ(device_log(pg), (log_t{"rect 10 10 5 5"}));

    open_recording_device(pg, {.vector_ops = false});
    plot_advance(pg, 100);
    plot_rect(pg, 10, 10, 5, 5);
    plot_advance(pg, 16);
    EXPECT_EQ(overlay_count(pg), 0) << "marked done without being drawn, then removed";
}

TEST_F(SweepTest, ZeroSizedRectanglesAndImagesRegisterNothing)
{
    open_recording_device(pg);
    const unsigned char levels[2] = {0, 0};
    plot_rect(pg, 0, 0, 0, 5);
    plot_rect(pg, 0, 0, 5, 0);
    plot_rect(pg, 0, 0, -1, 5);
    plot_image(pg, levels, 1, 0, 0, 1);
    plot_image(pg, levels, 1, 0, 10, 0);
    const double one[1] = {1.0};
    plot_polyline(pg, 1, one, one, 0.02);
    EXPECT_EQ(overlay_count(pg), 0);
}

TEST_F(SweepTest, PageEndSweepsOnCountsPagesAndDropsWhatIsLeft)
{
    open_recording_device(pg);
    EXPECT_EQ(page_number(pg), 1);
    plot_advance(pg, 10);
    plot_rect(pg, 3140, 0, 2, 2);  // never reached on this page
    plot_end_page(pg);
    EXPECT_EQ(device_log(pg), (log_t{"new_page"}));
    EXPECT_EQ(page_number(pg), 2);
    EXPECT_EQ(plot_column(pg), 0);
    EXPECT_EQ(overlay_count(pg), 0);

    // A page end with the sweep at column 0 and nothing pending counts no page.
    plot_end_page(pg);
    EXPECT_EQ(page_number(pg), 2);
    EXPECT_EQ(device_log(pg), (log_t{"new_page", "new_page"}));

    // The column count wraps past the page width, and the page number follows.
    plot_advance(pg, 3160);
    EXPECT_EQ(page_number(pg), 3);
    EXPECT_EQ(plot_column(pg), 3160 - 3150);
}

TEST_F(SweepTest, PageEndDrawsAnnotationOnAPageTheSweepHasNotEntered)
{
    open_recording_device(pg);
    const double xs[2] = {1.0, 5.0};
    const double ys[2] = {1.0, 1.0};
    plot_polyline(pg, 2, xs, ys, 0.02);
    plot_end_page(pg);
    EXPECT_EQ(device_log(pg), (log_t{"polyline 2 300,300 1500,300 w=0.020", "new_page"}));
    EXPECT_EQ(page_number(pg), 2);
}

TEST_F(SweepTest, FinishCompletesWhatIsBehindAndDiscardsWhatIsAhead)
{
    open_recording_device(pg);
    plot_advance(pg, 100);
    plot_rect(pg, 50, 0, 3, 3);    // behind the sweep
    plot_rect(pg, 104, 0, 3, 3);   // ahead of the band in progress
    plot_rect(pg, 2000, 0, 3, 3);  // far ahead
    plot_finish(pg);
    EXPECT_EQ(device_log(pg), (log_t{"rect 50 0 3 3", "close 1"}));
    EXPECT_EQ(overlay_count(pg), 0);

    // With the sweep at column 0, pending annotation is drawn before the close.
    open_recording_device(pg);
    plot_rect(pg, 2000, 0, 3, 3);
    plot_finish(pg);
    EXPECT_EQ(device_log(pg), (log_t{"rect 2000 0 3 3", "close 1"}));

    open_recording_device(pg);
    plot_finish(pg);
    EXPECT_EQ(device_log(pg), (log_t{"close 1"}));

    open_recording_device(pg);
    plot_rect(pg, 0, 0, 3, 3);
    plot_abort(pg);
    EXPECT_EQ(device_log(pg), (log_t{"close 0"}));
}

TEST_F(SweepTest, FinishEndsWithAnObjectWiderThanThePage)
{
    open_recording_device(pg);
    plot_advance(pg, 20);
    plot_rect(pg, 0, 0, 100000, 3);
    plot_finish(pg);
    EXPECT_EQ(device_log(pg).back(), "close 1");
    EXPECT_EQ(overlay_count(pg), 0);
}

TEST_F(SweepTest, AdvanceToATargetPastTheWrapEnds)
{
    open_recording_device(pg);
    plot_advance_to(pg, 5000);
    EXPECT_EQ(page_number(pg), 2);
    plot_advance_to(pg, -5);
    plot_advance(pg, -3);
    EXPECT_EQ(page_number(pg), 2);
}

TEST_F(SweepTest, DrawingBeforeTheFirstOpenIsRefused)
{
    // The page is fresh: no device was ever opened on it.
    const double xs[2] = {1.0, 2.0};
    plot_rect(pg, 0, 0, 5, 5);
    plot_polyline(pg, 2, xs, xs, 0.02);
    plot_advance(pg, 20);
    plot_finish(pg);
    EXPECT_EQ(streams.messages(), "Bit mask initialization error\nBit mask initialization error\n");
    EXPECT_EQ(overlay_count(pg), 0);
}

TEST_F(SweepTest, InvalidDeviceKindIsFatalAndLaterDrawingDoesNothing)
{
    open_recording_device(pg);
    plot_rect(pg, 0, 0, 5, 5);
    // The engine finds no initialisation for kind 7.
    pg.run->settings.device_kind = 7;
    pg.device_init = nullptr;
    pg.plot_is_open = false;
    const outcome begun = plot_begin(pg);
    EXPECT_EQ(message_of(begun), "Invalid printer selection: 7\n");
    ASSERT_TRUE(begun);
    EXPECT_EQ(begun->kind, failure_kind::fatal);
    EXPECT_EQ(streams.messages(), "") << "the engine writes the failure";
    EXPECT_TRUE(pg.plot_is_open);
    const double xs[2] = {1.0, 2.0};
    plot_rect(pg, 0, 0, 5, 5);
    plot_polyline(pg, 2, xs, xs, 0.02);
    plot_text(pg, 1, 1, "text");
    plot_advance(pg, 100);
    plot_advance_to(pg, 200);
    plot_end_page(pg);
    plot_finish(pg);
    plot_abort(pg);
    EXPECT_EQ(overlay_count(pg), 0);
    EXPECT_EQ(streams.messages(), "");
    EXPECT_FALSE(pg.fault) << "nothing drawn, no fault";
    EXPECT_EQ(message_of(plot_begin(pg)), "") << "the plot counts as open";
    EXPECT_EQ(streams.output(), "");
}

}  // namespace
