// HACKING.md's skeleton output device, through the test build of the device
// table that lists it: selected by its kind, it receives the page's objects
// as the plot core sweeps past them, one page end per page and one close.
// The test holds its own run and page and links the devices and the core.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "base.h"
#include "devices.h"
#include "plot.h"

namespace {

class SkeletonDevice : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps runs of this test in other builds apart.
        path_ = ::testing::TempDir() + "skeleton-device-" + std::to_string(getpid()) + ".txt";
        const outcome opened = open_output(pg, path_.c_str());
        ASSERT_FALSE(opened) << opened->message;
        run.settings.device_kind = device_skeleton;
        pg.device_init = device_init_of(device_skeleton);
        ASSERT_EQ(pg.device_init, skeleton_init);
    }
    void TearDown() override { std::remove(path_.c_str()); }
    // The end of the run's plot: the last page ends and the plot finishes.
    void close_plot()
    {
        plot_end_page(pg);
        plot_finish(pg);
        EXPECT_FALSE(pg.fault) << pg.fault->message;
        const outcome closed = close_output(pg);
        EXPECT_FALSE(closed) << closed->message;
    }
    std::string trace()
    {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    run_state run;
    page_state pg{run};
    std::string path_;
};

TEST_F(SkeletonDevice, ReceivesEachObjectOnceAPageEndAndTheClose)
{
    const outcome begun = plot_begin(pg);
    ASSERT_FALSE(begun) << begun->message;
    EXPECT_EQ(pg.device.xdpi, 100);
    plot_rect(pg, 100, 200, 50, 60);
    const double xs[] = {1.0, 2.0, 3.0};
    const double ys[] = {1.0, 2.0, 1.5};
    plot_polyline(pg, 3, xs, ys, 0.02);
    plot_end_page(pg);
    plot_begin(pg);
    plot_rect(pg, 900, 100, 10, 10);
    close_plot();
    EXPECT_EQ(trace(), "skeleton page 1050 by 800 dots\n"
                       "rect 100 200 50 60\n"
                       // The core hands a polyline over segment by segment.
                       "polyline 2 from 100 100 to 200 200 width 0.0200\n"
                       "polyline 2 from 200 200 to 300 150 width 0.0200\n"
                       "page 1\n"
                       "rect 900 100 10 10\n"
                       "page 2\n"
                       "close 1 after 2 pages\n");
}

TEST_F(SkeletonDevice, AnImageStripArrivesWithItsLevels)
{
    static const float positions[] = {0.0f, 0.5f, 1.0f};
    const unsigned char levels[] = {10, 128, 250};
    plot_begin(pg);
    plot_set_image_positions(pg, positions);
    plot_advance_to(pg, 40);
    plot_image(pg, levels, 2, 100, 300, 3);
    close_plot();
    EXPECT_NE(trace().find("image 40 100 3 300 2 first 10 last 250\n"), std::string::npos) << trace();
}

}  // namespace
