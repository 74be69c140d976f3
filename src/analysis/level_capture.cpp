// The levels of a spectrogram's frames kept for the engine's caller, as the
// panel computes them: only when a capture is set.
#include "analysis.h"
#include "sdf.h"

void capture_frame_levels(spectral_state& sp)
{
    level_capture* capture = sp.capture;
    // A run that only measures the figure draws no page of its own.
    if (capture == nullptr || capture->closed || sp.run->settings.figure.measuring)
        return;
    const int n = shown_bin_count(sp);
    const float fs = sp.rec->sample_rate;
    const frame_kernel& kernel = sp.kernel;
    if (capture->times.empty()) {
        // The set-up's bin spacing, in single precision as it reckons.
        const float df = fs / static_cast<float>(kernel.fft_width);
        capture->frequencies.clear();
        capture->levels.clear();
        capture->rate = fs;
        capture->reference = full_scale_power(sp);
        capture->window_width = kernel.window_width;
        capture->fft_width = kernel.fft_width;
        capture->frame_step = sp.setup.frame_step;
        for (int j = 0; j < n; ++j)
            capture->frequencies.push_back(static_cast<double>(sp.setup.first_bin + j) * df);
    }
    const int w = kernel.window_width;
    const long centre = static_cast<long>(sp.spectrograph.sample_position) - w + w / 2;
    capture->times.push_back(fs > 0 ? static_cast<double>(centre) / fs : 0.0);
    const double reference = full_scale_power(sp);
    for (int j = 0; j < n && static_cast<std::size_t>(j) < capture->frequencies.size(); ++j) {
        const long bin = static_cast<long>(sp.setup.first_bin) + j;
        const double power = bin >= 0 && bin < kernel.bin_count ? kernel.spectrum_buffer[bin] : 0.0;
        capture->levels.push_back(static_cast<float>(level_of_power(power, reference)));
    }
}

void close_level_capture(spectral_state& sp)
{
    if (sp.capture != nullptr && !sp.capture->times.empty())
        sp.capture->closed = true;
}
