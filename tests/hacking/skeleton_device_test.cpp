// HACKING.md's skeleton output device, through the test build of the device
// table that lists it: selected by its kind, it receives the page's objects
// as the plot core sweeps past them, one page end per page and one close.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "base.h"
#include "devices/devices.h"
#include "engine.h"
#include "parameters.h"
#include "plot.h"

namespace {

class SkeletonDevice : public ::testing::Test {
  protected:
    void SetUp() override
    {
        engine_reset();
        // The process id keeps runs of this test in other builds apart.
        path_ = ::testing::TempDir() + "skeleton-device-" + std::to_string(getpid()) + ".txt";
        ASSERT_TRUE(open_output(path_.c_str()));
        run_settings.device_kind = device_skeleton;
    }
    void TearDown() override
    {
        run_settings.device_kind = device_screen;
        std::remove(path_.c_str());
    }
    std::string trace()
    {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string path_;
};

TEST_F(SkeletonDevice, ReceivesEachObjectOnceAPageEndAndTheClose)
{
    plot_begin();
    EXPECT_EQ(plot_device.xdpi, 100);
    plot_rect(100, 200, 50, 60);
    const double xs[] = {1.0, 2.0, 3.0};
    const double ys[] = {1.0, 2.0, 1.5};
    plot_polyline(3, xs, ys, 0.02);
    plot_end_page();
    plot_begin();
    plot_rect(900, 100, 10, 10);
    close_plot(false);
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
    plot_begin();
    plot_set_image_positions(positions);
    plot_advance_to(40);
    plot_image(levels, 2, 100, 300, 3);
    close_plot(false);
    EXPECT_NE(trace().find("image 40 100 3 300 2 first 10 last 250\n"), std::string::npos) << trace();
}

}  // namespace
