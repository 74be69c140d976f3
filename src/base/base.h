// What every layer of an engine reads: the run settings and the argument
// words, the status of a run and the parameter store, gathered in one
// run_state, and the file types (the kinds are the sampled-data subsystem's,
// sdf.h). The interpreter's paths are the engine's (engine.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "parameters.h"

// ---------------------------------------------------------------- run settings

// --figsize: the page of the figure devices at a size of the caller's, the
// panels' lengths fitted so that the drawn area and the --crop margin fill
// it. The engine fits in runs that measure the first page and write nothing.
struct figure_fit_t {
    double width = 0, height = 0;              // --figsize in points; 0: none; reset at each run
    double x_scale = 1, y_scale = 1;           // the panels' widths and heights times these
    double x_shift = 0, y_shift = 0;           // and moved by these, in inches
    bool measuring = false;                    // a run that measures: the figure devices write nothing
    bool measured = false;                     // ink_width, ink_height hold the first drawn page's
    double ink_left = 0, ink_bottom = 0;       // the first page's drawn area, in points
    double ink_width = 0, ink_height = 0;      // from the page's lower left corner
    double panel_width = 0, panel_height = 0;  // the fitted panels of the first plot, inches
};

// Samples a caller holds in memory under a name: a run that names the file
// reads these as a 16-bit mono recording at this rate and opens no file.
struct given_samples {
    std::string name;
    std::vector<std::int16_t> samples;
    double rate = 0;
};

// The settings of one engine. The counters (ascii_input, use_color,
// no_header, network_printer) and device_variant survive from run to run.
struct run_settings_t {
    std::FILE* message_stream = stderr;  // every engine message goes here
    int device_kind = 0;                 // the screen (device_screen, device_list.h); reset at each run
    int device_variant = 0;              // set together with device_kind by -P
    bool device_named = false;           // a -P option was given; reset at each run
    std::FILE* output_file = nullptr;    // -o; closed at the end of each run
    bool crop = false;                   // --crop, reset at each run
    signed char debug_level = 0;         // -d, one count per occurrence
    signed char verbose = 1;             // cleared by -q
    bool quiet = false;                  // --quiet, reset at each run (see inform)
    int ascii_input = 0;                 // -a
    int use_color = 0;                   // -c
    int no_header = 0;                   // -nh
    int network_printer = 0;             // -n; counted, nothing acts on it
    int figure_dpi = 300;                // --dpi, the Cairo PNG's resolution; reset at each run
    figure_fit_t figure;                 // --figsize
    // Text: the figure devices' font family (--font; empty: the default,
    // "stroke": the stroke font) and the axis titles the user set (--time-label,
    // --freq-label, or their parameter-file lines; empty: the usual titles).
    // All reset at each run.
    std::string font;
    std::string time_label;
    std::string freq_label;
    // Kept from run to run, set by the engine's caller: where the file-type
    // marks go (standard error for the console program), and samples given
    // in memory (nullptr: none).
    std::FILE* mark_stream = stderr;
    const given_samples* given = nullptr;
};

// Argument words: word 0 is the file to run, words 1.. are %1 .. %9.
constexpr int max_arg_words = 16;

// Exit statuses a run can end with.
constexpr int exit_ok = 0;
constexpr int exit_fatal = 1;
constexpr int exit_incomplete = 2;

// How the run stands: a fatal status, the notes of unreadable input and
// refused plots, and where the first error message ended.
struct run_status {
    int fatal = 0;
    bool incomplete = false;  // a file could not be read, or a plot was refused
    long first_error_end = -1;
};

// ------------------------------------------------------------ file types

enum file_types : int {
    type_parameter_file = 0,
    type_sampled_data = 1,
    type_time_step = 2,
    type_headerless = 7,
};

// What every layer of one engine reads and writes below the engine itself:
// the settings, the parameters, the status and the argument words. Each
// engine owns one; nothing of it is shared.
struct run_state {
    run_settings_t settings;
    parameter_store params;
    run_status status;
    std::vector<std::string> arg_words = std::vector<std::string>(max_arg_words);  // always max_arg_words
    int arg_count = 0;
};

// The samples the caller gave for path, or nullptr when it gave none under
// that name.
inline const given_samples* given_for(const run_state& run, const std::string& path)
{
    const given_samples* given = run.settings.given;
    return given != nullptr && given->name == path ? given : nullptr;
}

// Writes an informational line (printf format) to the message stream, unless
// --quiet asked for errors and warnings only. Informational are the type
// detection, the "KIND file: path" line, the MAT file's listing, the "page N
// written to" lines and the echo of the MIRANO variable; the analysis
// summaries are -q's (verbose), which --quiet clears too.
[[gnu::format(printf, 2, 3)]] void inform(const run_state& run, const char* format, ...);

// Conditions that stop a run (invalid device kind, allocation failure: 1; an
// unknown long option: 2) record their exit status here; the interpreter then
// stops reading and run_engine returns the status. engine_status() is 0 while
// the run may go on.
void engine_fail(run_state& run, int status);
int engine_status(const run_state& run);
// A parameter file or recording that could not be opened or read, and a plot
// that the analysis set-up refused, are noted where their message is written;
// the run goes on, and ends with status 2 unless a fatal status was recorded.
void engine_note_unreadable(run_state& run);
void engine_note_refused(run_state& run);
// The status the run ends with: the fatal status, else 2 after a note, else 0.
int engine_exit_status(const run_state& run);
// Where the message stream stood (std::ftell) when the run first recorded a
// fatal status or a note: the end of its first error message, which every
// such call follows. -1 before that, or when the stream cannot tell.
long engine_first_error_end(const run_state& run);
// Clears the fatal status and the notes; run_engine does so at the start of
// every run.
void engine_clear_status(run_state& run);
