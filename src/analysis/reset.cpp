// The one reset of the analysis state, run at the start of every run so that
// nothing of one run's plots reaches the next.
#include "analysis.h"

void reset_analysis()
{
    analysis_state_t kept{};
    kept.frame_buffer = analysis.frame_buffer;
    kept.window_table = analysis.window_table;
    kept.spectrum_buffer = analysis.spectrum_buffer;
    analysis = kept;
    setup = setup_results_t{};
    wave = wave_scan_t{};
    stimulus = stimulus_scan_t{};
    spectrograph.sample_position = 0;
    cochlear = cochlear_state_t{};
    close_band_file(false);
    page_x = 0.0;
    freq_axis = freq_axis_t{};
    reset_axis_state();
}
