// The analysis buffers, allocated once for their state and kept.
#include <memory>
#include <new>

#include "analysis.h"
#include "analysis_failures.h"
#include "failure.h"

outcome allocate_analysis_buffers(spectral_state& sp)
{
    frame_kernel& k = sp.kernel;
    if (k.frame_buffer != nullptr)
        return {};
    k.frame_buffer.reset(new (std::nothrow) std::int32_t[frame_capacity]());
    k.window_table.reset(new (std::nothrow) float[frame_capacity]());
    k.spectrum_buffer.reset(new (std::nothrow) float[spectrum_capacity]());
    if (!k.frame_buffer || !k.window_table || !k.spectrum_buffer ||
        !reserve_fft_work(sp.fft, frame_capacity)) {
        k.frame_buffer.reset();
        k.window_table.reset();
        k.spectrum_buffer.reset();
        return analysis_fail(analysis_failure::no_memory);
    }
    return {};
}
