// The waveform scan: extremes, mean and variance of the recording over the
// job's time range, the sample format, the waveform scale and the offsets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "analysis.h"
#include "convert.h"
#include "base.h"
#include "parameters.h"
#include "sample_sums.h"
#include "sdf.h"

namespace {

// Samples the scan reads in one stretch.
constexpr int run_length = 1 << 15;

struct sample_stats {
    int first = 0, last = 0;  // index range first .. last - 1
    float low = 0, high = 0;
    float mean = 0;
    double variance = 0;
};

sample_stats measure_range(spectral_state& sp)
{
    recording& rec = *sp.rec;
    const setup_results_t& setup = sp.setup;
    sample_stats st;
    float fs = rec.sample_rate;
    st.first = trunc_to_int(fs * setup.t_start);
    if (st.first < 0)
        st.first = 0;
    st.last = trunc_to_int(setup.t_end * fs);
    if (st.last > rec.sample_count)
        st.last = rec.sample_count;

    double sum = 0.0, sumsq = 0.0;
    if (rec.read_sample != nullptr) {
        sample_sums sums;
        sums.low = sums.high = read_sample(rec, st.first);
        std::int64_t total = 0;
        std::vector<std::int16_t> run(run_length);
        for (int i = st.first, k = 0; i < st.last; i += k) {
            k = std::min(run_length, st.last - i);
            const int got = read_sample_run(rec, i, k, run.data());
            const std::uint64_t squares_before = sums.squares;
            add_sample_sums(run.data(), got, sums);
            sumsq = add_squares_in_order(sumsq, sums.squares - squares_before, run.data(), got);
            // What the stretch read did not give, one value at a time.
            for (int j = got; j < k; ++j) {
                const int v = read_sample(rec, i + j);
                sums.low = std::min(sums.low, v);
                sums.high = std::max(sums.high, v);
                total += v;
                sumsq += static_cast<double>(v) * v;
            }
        }
        // Every partial sum of at most 2^31 values of at most 2^15 is an
        // integer below 2^53, so adding them one by one in floating point
        // gives this exact total.
        sum = static_cast<double>(total + sums.sum);
        st.low = static_cast<float>(sums.low);
        st.high = static_cast<float>(sums.high);
    }
    int n = st.last - st.first;
    if (n > 0) {
        st.mean = static_cast<float>(sum / n);
        st.variance = sumsq / n - st.mean * st.mean;
    }
    return st;
}

// Sample width and signedness: from bits and sign when bits is 8 .. 16,
// otherwise guessed from the range and the mean of the data.
void choose_format(spectral_state& sp, float range, float mean)
{
    const auto& bpar = sp.run->params.bpar;
    wave_scan_t& wave = sp.wave;
    int bits = bpar[bp::bits];
    if (bits >= 8 && bits <= 16) {
        wave.sample_bits = bits;
        wave.sample_signed = bpar[bp::sign] != 0;
    } else if (range > 4096.0f || mean > 4096.0f) {
        wave.sample_bits = 16;
        wave.sample_signed = true;
    } else if (range > 256.0f || mean > 256.0f) {
        wave.sample_bits = 12;
        wave.sample_signed = mean < 1024.0f;
    } else {
        wave.sample_bits = 8;
        wave.sample_signed = mean < 64.0f;
    }
}

}  // namespace

void scan_waveform(spectral_state& sp)
{
    wave_scan_t& wave = sp.wave;
    int& dc_nominal = sp.rec->dc_nominal;
    sample_stats st = measure_range(sp);
    wave.agc_reference = 2.0 * sp.kernel.window_width * st.variance;
    float range = st.high - st.low;
    choose_format(sp, range, st.mean);

    if (sp.run->params.bpar[bp::aswv] != 0) {
        wave.wave_range = range > 0.0f ? range : 1.0f;
        wave.wave_low = st.low;
        wave.wave_high = st.high;
    } else {
        wave.wave_range = static_cast<float>(1 << wave.sample_bits);
        wave.wave_low = wave.sample_signed ? -wave.wave_range / 2 : 0.0f;
        wave.wave_high = wave.wave_low + wave.wave_range;
    }
    dc_nominal = wave.sample_signed ? 0 : 1 << (wave.sample_bits - 1);
    wave.last_wave_value = static_cast<float>(dc_nominal);
    wave.dc_measured = st.mean;

    if (sp.run->settings.debug_level != 0)
        std::fprintf(sp.run->settings.message_stream, "scnwav: wmn=%.0f wmx=%.0f wrn=%.0f wdc=%.1f ns=%d\n",
                     wave.wave_low, wave.wave_high, wave.wave_range, st.mean, st.last);
}
