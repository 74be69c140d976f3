// The analysis buffers and constants, allocated once and kept.
#include <cstdio>
#include <memory>
#include <new>

#include "analysis.h"
#include "base.h"

analysis_state_t analysis;

namespace {

struct buffer_owners {
    std::unique_ptr<std::int32_t[]> frame;
    std::unique_ptr<float[]> window;
    std::unique_ptr<float[]> spectrum;
};
buffer_owners owners;

}  // namespace

bool allocate_analysis_buffers()
{
    if (analysis.frame_buffer != nullptr)
        return true;
    owners.frame.reset(new (std::nothrow) std::int32_t[frame_capacity]());
    owners.window.reset(new (std::nothrow) float[frame_capacity]());
    owners.spectrum.reset(new (std::nothrow) float[spectrum_capacity]());
    if (!owners.frame || !owners.window || !owners.spectrum) {
        owners = {};
        std::fputs("memory allocation error!\n", run_settings.message_stream);
        engine_fail(exit_fatal);
        return false;
    }
    analysis.frame_buffer = owners.frame.get();
    analysis.window_table = owners.window.get();
    analysis.spectrum_buffer = owners.spectrum.get();
    return true;
}
