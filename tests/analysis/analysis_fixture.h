// Shared scaffolding for the analysis tests: the states of one engine's
// analysis (run, recording, page and the spectral state over them), a
// recording held in memory behind the fetch pointer, a logging plot device,
// and captured messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis.h"
#include "outcome_check.h"
#include "parameters.h"
#include "plot.h"
#include "sdf.h"

namespace analysis_test {

struct rect {
    int x, y, width, height;
    bool operator==(const rect&) const = default;
};

inline std::vector<int> samples;      // behind the fetch
inline std::vector<rect> rects;       // what the device drew
inline std::vector<int> close_flags;  // dev_close calls

inline int memory_sample(recording& rec, int index)
{
    if (index < 0 || index >= static_cast<int>(samples.size()))
        return rec.dc_nominal;
    return samples[index];
}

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

// A fresh run: default parameters, a recording of the given samples at fs,
// an open plot on a vector device of dpi_x by dpi_y dots per inch, and the
// messages going to a temporary file.
class AnalysisFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        run.settings.debug_level = 0;
        messages_ = std::tmpfile();
        ASSERT_NE(messages_, nullptr);
        run.settings.message_stream = messages_;
        rects.clear();
        close_flags.clear();
        ASSERT_TRUE(succeeded(allocate_analysis_buffers(sp)));
    }
    void TearDown() override
    {
        if (pg.plot_is_open)
            plot_abort(pg);
        run.settings.message_stream = stderr;
        std::fclose(messages_);
        samples.clear();
    }

    void use_recording(std::vector<int> values, float fs)
    {
        samples = std::move(values);
        rec.sample_rate = fs;
        rec.sample_count = static_cast<int>(samples.size());
        rec.read_sample = memory_sample;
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

    // Everything written to message_stream so far.
    std::string messages() const
    {
        std::fflush(messages_);
        std::string text;
        std::rewind(messages_);
        char buf[512];
        size_t k;
        while ((k = std::fread(buf, 1, sizeof buf, messages_)) > 0)
            text.append(buf, k);
        return text;
    }

    // The states an engine owns for its analysis, fresh for each test.
    run_state run;
    recording rec{run};
    page_state pg{run};
    spectral_state sp{run, rec, pg};
    // The parameters, as the tests set them.
    std::int8_t* bpar = run.params.bpar;
    float* fpar = run.params.fpar;

  private:
    std::FILE* messages_ = nullptr;
};

}  // namespace analysis_test
