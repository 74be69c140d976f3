// The sweep, its bands and the overlay life cycle, seen from a recording device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "plot_core.h"
#include "plot_fixture.h"

namespace {

using log_t = std::vector<std::string>;

class SweepTest : public ::testing::Test {
  protected:
    captured_streams streams;
};

TEST_F(SweepTest, BandHandsOverImageStripsBeforeRectanglesAndPolylines)
{
    open_recording_device();
    const unsigned char levels[2] = {10, 20};
    const double xs[2] = {0.0, 0.01};
    const double ys[2] = {1.0, 1.0};
    plot_rect(0, 10, 4, 5);
    plot_polyline(2, xs, ys, 0.0205);
    plot_image(levels, 1, 0, 10, 2);
    plot_rect(1, 50, 2, 2);
    plot_advance(8);
    EXPECT_TRUE(device_log.empty()) << "objects reach the device a band after the sweep passed them";
    plot_advance(8);
    EXPECT_EQ(device_log, (log_t{"image 0 0 2 10 n=1", "rect 0 10 4 5", "polyline 2 0,300 3,300 w=0.020",
                                 "rect 1 50 2 2"}));
}

TEST_F(SweepTest, ObjectReachesDeviceOneBandAfterItsLastColumn)
{
    struct row {
        int x, width, emitted_at;
    };
    const row rows[] = {{0, 1, 16}, {0, 7, 16}, {0, 8, 24}, {0, 16, 32}, {5, 3, 24}, {20, 1, 32}};
    for (const row& r : rows) {
        open_recording_device();
        plot_rect(r.x, 0, r.width, 1);
        int emitted = -1;
        while (emitted < 0 && plot_column() < 100) {
            plot_advance(1);
            if (!device_log.empty())
                emitted = plot_column();
        }
        EXPECT_EQ(emitted, r.emitted_at) << "rect at " << r.x << " width " << r.width;
    }
}

TEST_F(SweepTest, LastPartialBandIsNeverEmitted)
{
    open_recording_device({.log_raster = true});
    plot_rect(3130, 0, 5, 1);  // last column 3134: drawn
    plot_rect(3131, 0, 5, 1);  // last column 3135: never reaches the device
    plot_advance_to(3150);
    int bands = 0;
    for (const std::string& line : device_log)
        bands += line == "raster 0";
    EXPECT_EQ(bands, 3144 / 8) << "empty bands go out with count 0";
    EXPECT_EQ(plot_column(), 3150);
    plot_end_page();
    EXPECT_EQ(std::count(device_log.begin(), device_log.end(), "rect 3130 0 5 1"), 1);
    EXPECT_EQ(std::count(device_log.begin(), device_log.end(), "rect 3131 0 5 1"), 0);
    EXPECT_EQ(device_log.back(), "new_page");
    EXPECT_EQ(overlay_count(), 0);
}

TEST_F(SweepTest, OverlayLimitDropsTheCallAndRecoversOnceTheSweepPasses)
{
    open_recording_device();
    for (int i = 0; i < 512; ++i)
        plot_rect(0, i, 1, 1);
    EXPECT_EQ(overlay_count(), 512);
    plot_rect(0, 600, 1, 1);
    EXPECT_EQ(streams.messages(), "Overlay limit exceeded: 512\n");
    EXPECT_EQ(overlay_count(), 512);
    plot_advance(16);
    EXPECT_EQ(device_log.size(), 512u) << "every rectangle is drawn once";
    EXPECT_EQ(device_log.front(), "rect 0 0 1 1");
    plot_advance(8);
    EXPECT_EQ(overlay_count(), 0) << "drawn overlays are removed at the next band";
    plot_rect(40, 0, 1, 1);
    EXPECT_EQ(overlay_count(), 1);
}

TEST_F(SweepTest, RegistrationBehindTheSweepDrawsOnVectorDevicesOnly)
{
    open_recording_device();
    plot_advance(100);
    plot_rect(10, 10, 5, 5);
    plot_advance(4);
    EXPECT_EQ(device_log, (log_t{"rect 10 10 5 5"}));

    open_recording_device({.vector_ops = false});
    plot_advance(100);
    plot_rect(10, 10, 5, 5);
    plot_advance(16);
    EXPECT_EQ(overlay_count(), 0) << "marked done without being drawn, then removed";
}

TEST_F(SweepTest, ZeroSizedRectanglesAndImagesRegisterNothing)
{
    open_recording_device();
    const unsigned char levels[2] = {0, 0};
    plot_rect(0, 0, 0, 5);
    plot_rect(0, 0, 5, 0);
    plot_rect(0, 0, -1, 5);
    plot_image(levels, 1, 0, 0, 1);
    plot_image(levels, 1, 0, 10, 0);
    const double one[1] = {1.0};
    plot_polyline(1, one, one, 0.02);
    EXPECT_EQ(overlay_count(), 0);
}

TEST_F(SweepTest, PageEndSweepsOnCountsPagesAndDropsWhatIsLeft)
{
    open_recording_device();
    EXPECT_EQ(page_number(), 1);
    plot_advance(10);
    plot_rect(3140, 0, 2, 2);  // never reached on this page
    plot_end_page();
    EXPECT_EQ(device_log, (log_t{"new_page"}));
    EXPECT_EQ(page_number(), 2);
    EXPECT_EQ(plot_column(), 0);
    EXPECT_EQ(overlay_count(), 0);

    // A page end with the sweep at column 0 and nothing pending counts no page.
    plot_end_page();
    EXPECT_EQ(page_number(), 2);
    EXPECT_EQ(device_log, (log_t{"new_page", "new_page"}));

    // The column count wraps past the page width, and the page number follows.
    plot_advance(3160);
    EXPECT_EQ(page_number(), 3);
    EXPECT_EQ(plot_column(), 3160 - 3150);
}

TEST_F(SweepTest, PageEndDrawsAnnotationOnAPageTheSweepHasNotEntered)
{
    open_recording_device();
    const double xs[2] = {1.0, 5.0};
    const double ys[2] = {1.0, 1.0};
    plot_polyline(2, xs, ys, 0.02);
    plot_end_page();
    EXPECT_EQ(device_log, (log_t{"polyline 2 300,300 1500,300 w=0.020", "new_page"}));
    EXPECT_EQ(page_number(), 2);
}

TEST_F(SweepTest, FinishCompletesWhatIsBehindAndDiscardsWhatIsAhead)
{
    open_recording_device();
    plot_advance(100);
    plot_rect(50, 0, 3, 3);    // behind the sweep
    plot_rect(104, 0, 3, 3);   // ahead of the band in progress
    plot_rect(2000, 0, 3, 3);  // far ahead
    plot_finish();
    EXPECT_EQ(device_log, (log_t{"rect 50 0 3 3", "close 1"}));
    EXPECT_EQ(overlay_count(), 0);

    // With the sweep at column 0, pending annotation is drawn before the close.
    open_recording_device();
    plot_rect(2000, 0, 3, 3);
    plot_finish();
    EXPECT_EQ(device_log, (log_t{"rect 2000 0 3 3", "close 1"}));

    open_recording_device();
    plot_finish();
    EXPECT_EQ(device_log, (log_t{"close 1"}));

    open_recording_device();
    plot_rect(0, 0, 3, 3);
    plot_abort();
    EXPECT_EQ(device_log, (log_t{"close 0"}));
}

TEST_F(SweepTest, FinishEndsWithAnObjectWiderThanThePage)
{
    open_recording_device();
    plot_advance(20);
    plot_rect(0, 0, 100000, 3);
    plot_finish();
    EXPECT_EQ(device_log.back(), "close 1");
    EXPECT_EQ(overlay_count(), 0);
}

TEST_F(SweepTest, AdvanceToATargetPastTheWrapEnds)
{
    open_recording_device();
    plot_advance_to(5000);
    EXPECT_EQ(page_number(), 2);
    plot_advance_to(-5);
    plot_advance(-3);
    EXPECT_EQ(page_number(), 2);
}

TEST_F(SweepTest, DrawingBeforeTheFirstOpenIsRefused)
{
    sweep = {};
    plot_device = {};
    const double xs[2] = {1.0, 2.0};
    plot_rect(0, 0, 5, 5);
    plot_polyline(2, xs, xs, 0.02);
    plot_advance(20);
    plot_finish();
    EXPECT_EQ(streams.messages(), "Bit mask initialization error\nBit mask initialization error\n");
    EXPECT_EQ(overlay_count(), 0);
}

TEST_F(SweepTest, InvalidDeviceKindIsFatalAndLaterDrawingDoesNothing)
{
    open_recording_device();
    plot_rect(0, 0, 5, 5);
    run_settings.device_kind = 7;
    plot_is_open = false;
    plot_begin();
    EXPECT_EQ(streams.messages(), "Invalid printer selection: 7\n");
    EXPECT_EQ(engine_status(), exit_fatal);
    EXPECT_TRUE(plot_is_open);
    const double xs[2] = {1.0, 2.0};
    plot_rect(0, 0, 5, 5);
    plot_polyline(2, xs, xs, 0.02);
    plot_text(1, 1, "text");
    plot_advance(100);
    plot_advance_to(200);
    plot_end_page();
    plot_finish();
    plot_abort();
    EXPECT_EQ(overlay_count(), 0);
    EXPECT_EQ(streams.messages(), "Invalid printer selection: 7\n");
    EXPECT_EQ(streams.output(), "");
    plot_is_open = false;
    run_settings.device_kind = device_screen;
    engine_clear_status();
}

}  // namespace
