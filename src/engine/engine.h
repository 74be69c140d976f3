// The top of the system: the engine object, its entry, the parameter-file
// interpreter, the plot job driver and the annotation commands.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "base.h"
#include "device_list.h"
#include "devices.h"
#include "engine_failures.h"
#include "failure.h"
#include "panels.h"
#include "plot.h"
#include "sdf.h"

// ------------------------------------------------------------ plot records

// Where a plotted panel lies on the page and how its axes map, for the
// window's read-outs.
struct plot_record {
    std::string sdf_name;
    int axis_kind = 0;
    int spec_left = 0, spec_bottom = 0, spec_right = 0, spec_top = 0;  // dots
    int wave_bottom = 0, wave_top = 0;                                 // dots
    int fft_size = 0;
    int window_samples = 0;
    float t_start = 0, t_stop = 0;  // first page, s
    float f_low = 0, f_high = 0;    // Hz
    float octave_span = 0;
    float map_a = 0, map_b = 0, map_c = 0;
    float peak_power = 0;  // the largest FFT bin power; 0: none (a cochlear plot)
    float sample_rate = 0;
};
constexpr std::size_t max_plot_records = 64;

// ------------------------------------------------------------ interpreter paths

// The interpreter's paths and the types of its files. The engine hands each
// layer the part it reads: the recording its path and kind, the page its
// title and date, the analysis its stamp name and whether the job is a
// time-step file.
struct interpreter_state_t {
    std::string date_text;   // 24-character date and time of the run plus '\n'
    std::string given_path;  // word 0 as received, trailing blanks/CR/LF removed
    std::string title;       // word 0 as given_path first held it: the page title
    std::string work_path;   // the path actually opened
    std::string sdf_path;    // the sampled-data file of the current or last plot
    int file_type = 0;       // type of the current file (file_types)
    int word0_type = 0;      // type guess_file_type gave for word 0
    int file_kind = 0;       // detailed kind (file_kinds, sdf.h) guess_file_type gave

    // The moment SOURCE_DATE_EPOCH gave for the run's dates; none: the clock.
    std::optional<std::time_t> source_date;
};

// ------------------------------------------------------------ the engine

// Everything one run reads and writes: the run settings and parameters, the
// open recording, the page and its device, the analysis and the panels that
// draw it, and the engine's own records. Engines share nothing, so several
// may run at once, one per thread. The members are built in order, each on
// the ones before it.
struct engine {
    engine();
    engine(const engine&) = delete;
    engine& operator=(const engine&) = delete;

    run_state run;
    interpreter_state_t interp;
    recording rec{run};
    page_state pg{run};
    spectral_state sp{run, rec};
    panel_state panels{sp, pg};

    // The device initialisation of each kind, which the run stores in
    // pg.device_init before it plots: device_init_of, unless a test puts a
    // device of its own in.
    device_init_fn (*choose_device)(int kind) = device_init_of;

    // The panels of the page being drawn, at most max_plot_records.
    std::vector<plot_record> plot_records;
    // Set when a page of the current job has ended; the next page then
    // starts with no plot records.
    bool page_ended = false;
    // Data annotation lines read before a panel stood on the page, for the
    // next plot.
    std::vector<std::string> held_data_lines;
};

// ------------------------------------------------------------ failures

// Where every failure of a run is written, once: with a failure, writes its
// message to eng.run.settings.message_stream, records the status its kind
// stands for (fatal: 1, stop_usage: 2, both ending the run; unreadable and
// refused: the notes, the run going on) and returns true; without one,
// returns false and does nothing.
bool report(engine& eng, const outcome& o);
// The same on a run of its own that no engine holds (the window's read-outs).
bool report(run_state& run, const outcome& o);
// Takes the page's fault (pg.fault), if one is kept, and reports it: called
// where a drawing call returns to the engine, so that its message stands
// where the fault happened and the run stops where it stopped before.
bool report_page_fault(engine& eng);

// ------------------------------------------------------------ engine entry

// Runs one argument vector to completion and returns the exit status the
// console program should end with: 0 after a sound run, the usage text,
// --help or --version; 1 after a fatal condition (output file, device kind,
// allocation); 2 when a parameter file or recording named in the run could
// not be opened or read, the analysis set-up refused a plot, or a long option
// was unknown. Never ends the process itself, whatever the vector holds. The
// settings kept from run to run (the option counters, the plot area) stay in
// eng for its next run.
int run_engine(engine& eng, int argc, const char* const* argv);

// The same run on a fresh engine of its own: the console program's run.
int run_engine(int argc, const char* const* argv);

// The same run with the engine's messages written to messages, which the
// caller keeps open (the window passes a file of its own, so that nothing
// else on standard error is caught). The type-detection marks go to
// eng.run.settings.mark_stream (standard error unless the caller set it).
int run_engine_with_messages(engine& eng, std::FILE* messages, int argc, const char* const* argv);

// Puts every subsystem's state back to its start: the parameters, the fatal
// status, the argument words, the interpreter's paths, the plot records, the
// open recording, the analysis, its panels and the plot core, and the
// settings that hold for one run. The run settings that are kept from run to run (the option
// counters, the device variant, the message stream), the plot area and the
// window's screen settings, the recording's own settings and choose_device
// stay.
// run_engine calls it first; so may tests.
void engine_reset(engine& eng);

// Applies one vector (element 0, the program name, is skipped). Output files
// named with -o are only noted; the run opens them. Returns false when the
// run must not go on: a long option was unknown (status 2 recorded), or --help
// or --version has been answered (status 0). The messages have been written.
bool parse_arguments(engine& eng, int argc, const char* const* argv);
// Whether the vector holds --quiet where parse_arguments would apply it.
bool asks_quiet(int argc, const char* const* argv);
// The words of text (nullptr: none) between blanks and tabs.
std::vector<std::string> blank_separated_words(const char* text);

// Decides where this run's page goes, before word 0 runs: the screen's PNG
// files, or standard output for the file devices without -o. False, after one
// line and with the refused status recorded, when the device cannot write
// there.
bool route_output(engine& eng);

// Ends the plot and closes the output file. interrupted: abort instead of
// finishing.
void close_plot(engine& eng, bool interrupted);

// Writes the usage text to the engine's message stream.
void print_usage(const engine& eng);
// Writes the usage text to out (--help answers on standard output).
void write_usage(std::FILE* out);
// The parameters and long options of the reference, "FORM  MEANING" and
// "--NAME=VALUE  MEANING", one a line: what --help lists of them.
std::string reference_help_text();

// ------------------------------------------------------------ interpreter

// Runs the parameter file (or sampled-data file) named by word 0.
void run_parameter_file(engine& eng, const std::string& path);

// Rewrites %0..%9, %%, %d and %p in one line. The line may grow.
void substitute_arguments(const engine& eng, std::string& line);

// Replaces the extension of the last path component (from its first full
// stop), or appends it; an empty extension removes it.
void replace_extension(std::string& path, const std::string& extension);

// The run's date in the 24-character form, no newline: the moment
// SOURCE_DATE_EPOCH gave, in UTC, when read_source_date found one; otherwise
// the clock's local date and time.
std::string current_date_text(const engine& eng);

// Reads SOURCE_DATE_EPOCH into eng.interp.source_date (unset or empty: none).
// False, after one line and with status 2 recorded, when it is set to
// anything but whole seconds from 0 to the end of the year 9999.
bool read_source_date(engine& eng);

// ------------------------------------------------------------ plot jobs

// Plots the recording eng.interp.sdf_path with the current parameters.
void run_plot_job(engine& eng, int file_type);

// Appends a record of the current plot; nothing when 64 are held.
void add_plot_record(engine& eng);

// Stores power (rounded to single precision) as the peak of the last record.
void set_record_peak(engine& eng, double power);

// Empties the list of plot records.
void discard_plot_records(engine& eng);

// ------------------------------------------------------------ figure size

// --figsize=WxH[unit] (in, cm, mm, pt; inches when no unit is named) and
// --dpi=N: false after the one line of a value they cannot take.
bool set_figure_size(engine& eng, const char* value);
bool set_figure_dpi(engine& eng, const char* value);
// True when the vector or the MIRANO variable holds --figsize.
bool figure_size_asked(int argc, const char* const* argv);
// Measures the run of the vector, writing nothing, and fits the panels'
// lengths (eng.run.settings.figure) for the run that then writes the figure.
// figure_too_small when the labels leave the panels no room.
outcome fit_figure(engine& eng, int argc, const char* const* argv);
// Forgets the fit: the run after starts from the lengths set.
void forget_figure_fit(engine& eng);
// A run that measures: the page goes nowhere. False, the run stopping, when
// the run is not one to fit (no --figsize, or a device that is no figure's).
bool route_to_measure(engine& eng);
// One line when --figsize is given for a device that is no figure's.
void note_figure_size(engine& eng);

// For the life of a plot job, the panels' lengths and places as the fit has
// them, the gaps between the panels kept; those set come back at its end.
class fitted_panels {
  public:
    explicit fitted_panels(engine& eng);
    ~fitted_panels();
    fitted_panels(const fitted_panels&) = delete;
    fitted_panels& operator=(const fitted_panels&) = delete;

  private:
    static constexpr int rows[] = {fp::xllc, fp::xlen, fp::yllc, fp::ylen,
                                   fp::ellc, fp::elen, fp::wllc, fp::wlen};
    run_state& run;
    bool fitting = false;
    float saved[std::size(rows)] = {};
};

// ------------------------------------------------------------ annotation

// A polyline line; it starts at its keyword.
void draw_polyline_command(engine& eng, const char* line);

// An arrowhead at (x1, y1) of the segment from (x0, y0), in inches, with the
// arrow parameters.
void draw_arrowhead(engine& eng, double x0, double y0, double x1, double y1, double width);

// A text message line; it starts at its first non-blank character.
void draw_text_command(engine& eng, const char* line);

// The polyline of n points in inches, pltlwt wide, with the arrowheads
// aronum asks for; the plot is open.
void draw_annotation_polyline(engine& eng, int n, const double* xs, const double* ys);
// The text at (x, y) inches in the message style; opens the plot.
void draw_message(engine& eng, double x, double y, const std::string& text);

// Whether line (from its first non-blank character) is a data line: the
// keyword "data", then "plot" and coordinates, or two coordinates and a
// quoted text.
bool is_data_line(const char* line);

// --textgrid=FILE: the tiers of the TextGrid file beneath every spectrogram
// panel. A file that cannot be read is reported (status 2) and the run goes
// on without tiers; true.
bool set_textgrid(engine& eng, const char* path);

// A parameter-file line textgrid "FILE" [TIER ...] (a name in quotes when it
// holds blanks): the file's tiers, or those named in that order, beneath the
// panels from here on; textgrid "" draws none again. False when the line is
// not one; a file that cannot be read, or a tier it lacks, is reported and
// the tiers are off.
bool textgrid_command(engine& eng, const char* line);
// A data line: drawn at once in the coordinates of the panel on the page,
// or, with none there, held for the next plot. False when the line is no
// data line.
bool draw_data_command(engine& eng, const char* line);
// Draws the held data lines in the panel just set up, before its columns.
void draw_held_data_lines(engine& eng);
