// The one reset of the analysis state, run at the start of every run so that
// nothing of one run's plots reaches the next.
#include <algorithm>
#include <utility>

#include "analysis.h"

void reset_analysis(spectral_state& sp)
{
    frame_kernel kept{};
    kept.frame_buffer = std::move(sp.kernel.frame_buffer);
    kept.window_table = std::move(sp.kernel.window_table);
    kept.spectrum_buffer = std::move(sp.kernel.spectrum_buffer);
    sp.kernel = std::move(kept);
    sp.setup = setup_results_t{};
    sp.wave = wave_scan_t{};
    sp.stimulus = stimulus_scan_t{};
    sp.spectrograph = spectrograph_state_t{};
    sp.cochlear = cochlear_state_t{};
    sp.page_x = 0.0;
    sp.freq_axis = freq_axis_t{};
    std::fill(std::begin(sp.freq_positions), std::end(sp.freq_positions), 0.0f);
    sp.tone = tone_curve_coefficients{};
}
