// The waveform scan: extremes, mean and variance of the recording over the
// job's time range, the sample format, the waveform scale and the offsets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <system_error>
#include <thread>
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

// A range of at least this many samples is scanned in parts on threads of
// their own (at most parallel_most), each through the stretch read, which
// reads at an offset and changes nothing in the recording.
constexpr int parallel_least = 1 << 21;
constexpr int parallel_most = 4;

// The largest total of squares that the floating-point sum, taken in order,
// holds exactly: up to it the sum of the parts gives the same total.
constexpr std::uint64_t exact_most = std::uint64_t{1} << 53;

struct scan_part {
    int first = 0, last = 0;
    sample_sums sums;
    bool any = false;   // sums holds at least one value
    bool whole = true;  // every stretch was read whole
};

void scan_part_in_stretches(recording& rec, scan_part& part)
{
    std::vector<std::int16_t> run(run_length);
    for (int i = part.first, k = 0; i < part.last && part.whole; i += k) {
        k = std::min(run_length, part.last - i);
        const int got = read_sample_run(rec, i, k, run.data());
        if (got < k) {
            part.whole = false;
            break;
        }
        if (!part.any) {
            part.sums.low = part.sums.high = run[0];
            part.any = true;
        }
        add_sample_sums(run.data(), got, part.sums);
    }
}

// The sums of first .. last - 1 by parts at once, into sums (whose extremes
// the caller has set), or false, with sums left alone, when the range is
// short, the file has no stretch read or some stretch came back short (a
// file shorter than its header says): the caller then scans in order.
bool parallel_sums(recording& rec, int first, int last, sample_sums& sums)
{
    const int parts = std::min(static_cast<int>(std::thread::hardware_concurrency()), parallel_most);
    if (parts < 2 || last - first < parallel_least || rec.read_run == nullptr)
        return false;
    std::vector<scan_part> part(static_cast<std::size_t>(parts));
    const std::int64_t n = last - first;
    for (int p = 0; p < parts; ++p) {
        part[p].first = first + static_cast<int>(n * p / parts);
        part[p].last = first + static_cast<int>(n * (p + 1) / parts);
    }
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(parts - 1));
    for (int p = 1; p < parts; ++p) {
        try {
            threads.emplace_back(scan_part_in_stretches, std::ref(rec), std::ref(part[p]));
        } catch (const std::system_error&) {
            // No thread to be had: this thread scans the part itself.
            scan_part_in_stretches(rec, part[p]);
        }
    }
    scan_part_in_stretches(rec, part[0]);
    for (std::thread& t : threads)
        t.join();
    sample_sums total = sums;
    for (const scan_part& q : part) {
        if (!q.whole)
            return false;
        if (!q.any)
            continue;
        total.low = std::min(total.low, q.sums.low);
        total.high = std::max(total.high, q.sums.high);
        total.sum += q.sums.sum;
        total.squares += q.sums.squares;
    }
    sums = total;
    return true;
}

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
    sample_sums in_parts;
    if (rec.read_sample != nullptr)
        in_parts.low = in_parts.high = read_sample(rec, st.first);
    if (rec.read_sample != nullptr && parallel_sums(rec, st.first, st.last, in_parts) &&
        in_parts.squares <= exact_most) {
        sum = static_cast<double>(in_parts.sum);
        sumsq = static_cast<double>(in_parts.squares);
        st.low = static_cast<float>(in_parts.low);
        st.high = static_cast<float>(in_parts.high);
    } else if (rec.read_sample != nullptr) {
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
