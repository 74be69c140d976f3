// Shared scaffolding for the analysis tests: the states of one engine's
// analysis (run, recording and the spectral state over them), a recording
// held in memory behind the fetch pointer, and captured messages. No page:
// the panels' tests add one (panel_fixture.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis.h"
#include "outcome_check.h"
#include "parameters.h"
#include "sdf.h"

namespace analysis_test {

inline std::vector<int> samples;  // behind the fetch

inline int memory_sample(recording& rec, int index)
{
    if (index < 0 || index >= static_cast<int>(samples.size()))
        return rec.dc_nominal;
    return samples[index];
}

// A fresh run: default parameters, a recording of the given samples at fs,
// and the messages going to a temporary file.
class AnalysisFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        run.settings.debug_level = 0;
        messages_ = std::tmpfile();
        ASSERT_NE(messages_, nullptr);
        run.settings.message_stream = messages_;
        ASSERT_TRUE(succeeded(allocate_analysis_buffers(sp)));
    }
    void TearDown() override
    {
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
    spectral_state sp{run, rec};
    // The parameters, as the tests set them.
    std::int8_t* bpar = run.params.bpar;
    float* fpar = run.params.fpar;

  private:
    std::FILE* messages_ = nullptr;
};

}  // namespace analysis_test
