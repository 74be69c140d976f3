// The voice tracks of the recording being plotted: worked out once a plot
// from its samples, and written, with --tracks=FILE, as CSV rows on the
// pitch frames' times.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis.h"
#include "analysis_failures.h"
#include "base.h"
#include "failure.h"
#include "panels.h"
#include "parameters.h"
#include "plot.h"
#include "plot_failures.h"
#include "sdf.h"

namespace {

constexpr int csv_formants = 3;  // F1 .. F3 in the file

void note_result(band_file_t& file, int result)
{
    if (result < 0 && file.error == 0)
        file.error = errno != 0 ? errno : EIO;
}

// The recording's working values about their nominal zero, as a fraction
// of the 16-bit full scale (which is 1 Pa to the formant and intensity
// analyses, as to readers of 16-bit files that scale them to -1 .. 1).
// As doubles, or as floats for the pitch.
template <typename Sample> std::vector<Sample> recording_samples(panel_state& ps)
{
    recording& rec = *ps.sp->rec;
    const double nominal = rec.dc_nominal;
    std::vector<Sample> x(static_cast<std::size_t>(std::max(rec.sample_count, 0)));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<Sample>((read_sample(rec, static_cast<int>(i)) - nominal) / 32768.0);
    return x;
}

bool tracks_drawn(const panel_state& ps)
{
    const auto& bpar = ps.sp->run->params.bpar;
    return bpar[bp::pitch] != 0 || bpar[bp::formants] != 0 || bpar[bp::intens] != 0;
}

// The index of the frame of a track nearest time t, or -1 when t lies more
// than half a step outside its frames.
template <typename Track> long nearest_frame(const Track& track, double t)
{
    const frame_grid& g = track.grid;
    if (track.frames.empty() || !(g.step > 0))
        return -1;
    const double at = std::round((t - g.first) / g.step);
    if (!(at >= 0) || at > static_cast<double>(track.frames.size() - 1))
        return -1;
    return static_cast<long>(at);
}

void write_header(band_file_t& file)
{
    note_result(file,
                std::fputs("time_s,f0_hz,f1_hz,b1_hz,f2_hz,b2_hz,f3_hz,b3_hz,intensity_db\n", file.file));
    file.header_set = 0;
}

void write_row(band_file_t& file, const voice_tracks_t& t, const pitch_frame& p)
{
    std::FILE* out = file.file;
    note_result(file, std::fprintf(out, "%.6f,", p.time));
    if (p.f0 > 0)
        note_result(file, std::fprintf(out, "%.3f", p.f0));
    const long fi = nearest_frame(t.formants, p.time);
    for (int k = 0; k < csv_formants; ++k) {
        if (fi >= 0 && k < t.formants.frames[static_cast<std::size_t>(fi)].count) {
            const formant_value& v = t.formants.frames[static_cast<std::size_t>(fi)].formants[k];
            note_result(file, std::fprintf(out, ",%.3f,%.3f", v.frequency, v.bandwidth));
        } else {
            note_result(file, std::fputs(",,", out));
        }
    }
    const long ii = nearest_frame(t.intensity, p.time);
    if (ii >= 0)
        note_result(file,
                    std::fprintf(out, ",%.3f\n", t.intensity.frames[static_cast<std::size_t>(ii)].level));
    else
        note_result(file, std::fputs(",\n", out));
}

}  // namespace

outcome prepare_voice_tracks(panel_state& ps)
{
    voice_tracks_t& t = ps.tracks;
    t = voice_tracks_t{};
    spectral_state& sp = *ps.sp;
    if (!tracks_drawn(ps) && ps.track_file.file == nullptr)
        return {};
    if (sp.time_step_file) {
        run_state& run = *sp.run;
        const char* line = "pitch, formants, intens, --tracks: a time-step file has no voice tracks";
        if (run.params.reported_faults.insert(line).second)
            std::fprintf(run.settings.message_stream, "%s\n", line);
        return {};
    }
    const auto& fpar = sp.run->params.fpar;
    const double fs = sp.rec->sample_rate;
    pitch_settings pitch;
    pitch.floor = fpar[fp::pfloor];
    pitch.ceiling = fpar[fp::pceil];
    if (outcome f = check_pitch_settings(pitch, fs))
        return f;
    // Only the tracks the page draws, or all of them for the file.
    const auto& bpar = sp.run->params.bpar;
    const bool all = ps.track_file.file != nullptr;
    const bool formants = all || bpar[bp::formants] > 0;
    const bool intensity = all || (bpar[bp::intens] != 0 && bpar[bp::prenrg] != 0);
    const std::vector<double> x =
        formants || intensity ? recording_samples<double>(ps) : std::vector<double>{};
    if (all || bpar[bp::pitch] != 0) {
        const std::vector<float> xf =
            x.empty() ? recording_samples<float>(ps) : std::vector<float>(x.begin(), x.end());
        if (outcome f = track_pitch(xf.data(), static_cast<long>(xf.size()), fs, pitch, t.pitch))
            return f;
    }
    if (formants)
        if (outcome f = analyse_formants(x, fs, formant_settings{}, t.formants))
            return f;
    if (intensity)
        if (outcome f = analyse_intensity(x, fs, intensity_settings{}, t.intensity))
            return f;
    t.computed = true;
    return {};
}

void request_track_file(panel_state& ps, const char* path)
{
    ps.track_request = path;
}

const std::string& requested_track_file(const panel_state& ps)
{
    return ps.track_request;
}

outcome open_track_file(panel_state& ps, const char* path)
{
    if (outcome f = close_track_file(ps))
        return f;
    if (outcome f = open_csv_file(*ps.pg, ps.track_file, path))
        return f;
    write_header(ps.track_file);
    return {};
}

outcome close_track_file(panel_state& ps, bool keep)
{
    ps.track_request.clear();
    if (ps.track_file.file == nullptr)
        return {};
    const std::string path = ps.track_file.path;
    if (const int error = close_csv_file(ps.track_file, keep); error != 0)
        return analysis_fail(analysis_failure::track_file_unwritten, path.c_str(), std::strerror(error));
    return {};
}

void write_track_rows(panel_state& ps)
{
    const voice_tracks_t& t = ps.tracks;
    if (ps.track_file.file == nullptr || !t.computed)
        return;
    const setup_results_t& setup = ps.sp->setup;
    for (const pitch_frame& p : t.pitch.frames)
        if (p.time >= setup.t_start && p.time < setup.t_stop)
            write_row(ps.track_file, t, p);
}
