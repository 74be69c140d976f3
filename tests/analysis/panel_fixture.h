// Scaffolding for the tests of the panels: the analysis fixture with a page
// and the panel state over both, and a logging plot device.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "analysis_fixture.h"
#include "panels.h"
#include "plot.h"

namespace analysis_test {

struct rect {
    int x, y, width, height;
    bool operator==(const rect&) const = default;
};

inline std::vector<rect> rects;       // what the device drew
inline std::vector<int> close_flags;  // dev_close calls

inline void log_rect(page_state&, int x, int y, int w, int h)
{
    rects.push_back({x, y, w, h});
}
inline void log_close(page_state&, int flag)
{
    close_flags.push_back(flag);
}

// A vector device that logs its rectangles and its close.
inline constexpr device_ops logging_ops{.dev_fill_rect = log_rect, .dev_close = log_close};

// An analysis fixture with a page whose plot opens on a vector device of
// dpi_x by dpi_y dots per inch.
class PanelFixture : public AnalysisFixture {
  protected:
    void SetUp() override
    {
        AnalysisFixture::SetUp();
        rects.clear();
        close_flags.clear();
    }
    void TearDown() override
    {
        if (pg.plot_is_open)
            plot_abort(pg);
        AnalysisFixture::TearDown();
    }

    void open_plot(int dpi_x, int dpi_y)
    {
        plot_device_t d{};
        d.xdpi = dpi_x;
        d.ydpi = dpi_y;
        d.xdots = 11 * dpi_x;
        d.ydots = 8 * dpi_y;
        d.bits_per_dot = 1;
        d.dot_size = 1.0 / dpi_x;
        d.ops = &logging_ops;
        plot_open_device(pg, d);
        pg.plot_is_open = true;
        pg.begin_xdpi = dpi_x;
        pg.begin_ydpi = dpi_y;
    }

    page_state pg{run};
    panel_state ps{sp, pg};
};

}  // namespace analysis_test
