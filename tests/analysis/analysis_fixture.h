// Shared scaffolding for the analysis tests: a recording held in memory
// behind the fetch pointer, a logging plot device, and captured messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis.h"
#include "engine.h"
#include "parameters.h"
#include "plot.h"
#include "sdf.h"

namespace analysis_test {

struct rect {
    int x, y, width, height;
    bool operator==(const rect&) const = default;
};

inline std::vector<int> recording;    // samples behind the fetch
inline std::vector<rect> rects;       // what the device drew
inline std::vector<int> close_flags;  // dev_close calls

inline int memory_sample(int index)
{
    if (index < 0 || index >= static_cast<int>(recording.size()))
        return dc_nominal;
    return recording[index];
}

inline void log_rect(int x, int y, int w, int h)
{
    rects.push_back({x, y, w, h});
}
inline void log_close(int flag)
{
    close_flags.push_back(flag);
}

// A fresh run: default parameters, a recording of the given samples at fs,
// an open plot on a vector device of dpi_x by dpi_y dots per inch, and the
// messages going to a temporary file.
class AnalysisFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_parameters();
        reset_sdf_state();
        reset_analysis();
        run_settings.debug_level = 0;
        messages_ = std::tmpfile();
        ASSERT_NE(messages_, nullptr);
        run_settings.message_stream = messages_;
        rects.clear();
        close_flags.clear();
        ASSERT_TRUE(allocate_analysis_buffers());
    }
    void TearDown() override
    {
        close_plot(true);
        run_settings.message_stream = stderr;
        std::fclose(messages_);
        reset_sdf_state();
        dc_nominal = 0;
        recording.clear();
    }

    static void use_recording(std::vector<int> samples, float fs)
    {
        recording = std::move(samples);
        sdf_state.sample_rate = fs;
        sdf_state.sample_count = static_cast<int>(recording.size());
        sdf_state.read_sample = memory_sample;
    }

    static void open_plot(int dpi_x, int dpi_y)
    {
        plot_device_t d{};
        d.xdpi = dpi_x;
        d.ydpi = dpi_y;
        d.xdots = 11 * dpi_x;
        d.ydots = 8 * dpi_y;
        d.bits_per_dot = 1;
        d.dot_size = 1.0 / dpi_x;
        d.dev_fill_rect = log_rect;
        d.dev_close = log_close;
        plot_open_device(d);
        plot_is_open = true;
        begin_xdpi = dpi_x;
        begin_ydpi = dpi_y;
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

  private:
    std::FILE* messages_ = nullptr;
};

}  // namespace analysis_test
