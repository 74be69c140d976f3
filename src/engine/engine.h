// The engine entry, its run settings, the parameter-file interpreter and the
// plot job driver: what the rest of the system may call or read of subsystem 1.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "parameters.h"

// ---------------------------------------------------------------- run settings

// Device kinds selected with -P.
enum device_kinds : int {
    device_screen = 0,
    device_emf = 1,
    device_laserjet = 2,
    device_impress = 3,
    device_postscript = 4,
};

// One instance for the process. The counters (ascii_input, use_color,
// no_header, network_printer) and device_variant survive from run to run.
struct run_settings_t {
    std::FILE* message_stream = stderr;  // every engine message goes here
    int device_kind = device_screen;     // 0..4, reset at each run
    int device_variant = 0;              // set together with device_kind by -P
    std::FILE* output_file = nullptr;    // -o; closed at the end of each run
    signed char debug_level = 0;         // -d, one count per occurrence
    signed char verbose = 1;             // cleared by -q
    int ascii_input = 0;                 // -a
    int use_color = 0;                   // -c
    int no_header = 0;                   // -nh
    int network_printer = 0;             // -n; counted, nothing acts on it
};
extern run_settings_t run_settings;

// Argument words: word 0 is the file to run, words 1.. are %1 .. %9.
constexpr int max_arg_words = 16;
extern std::vector<std::string> arg_words;  // always max_arg_words entries
extern int arg_count;

struct printer_entry {
    const char* name;
    int kind;
    int variant;
};
constexpr int printer_table_size = 16;
extern const printer_entry printer_table[printer_table_size];

// Exit statuses a run can end with.
constexpr int exit_ok = 0;
constexpr int exit_fatal = 1;

// Runs one argument vector to completion and returns the exit status the
// console program should end with: 0 after a run or after the usage text, 1
// after a fatal condition (output file, device kind, allocation). Never ends
// the process itself, whatever the vector holds.
int run_engine(int argc, const char* const* argv);

// Applies one vector (element 0, the program name, is skipped). Returns false
// when an output file could not be created; the message has been written and
// the fatal status recorded.
bool parse_arguments(int argc, const char* const* argv);

// Ends the plot and closes output_file. interrupted: abort instead of finishing.
void close_plot(bool interrupted);

// Writes the usage text to message_stream.
void print_usage();

// Fatal conditions deep inside a run (invalid device kind, allocation failure)
// record their exit status here; the interpreter then stops reading and
// run_engine returns the status. engine_status() is 0 while the run is sound.
void engine_fail(int status);
int engine_status();
// Clears the fatal status; run_engine does so at the start of every run.
void engine_clear_status();

// ------------------------------------------------------------ interpreter

enum file_types : int {
    type_parameter_file = 0,
    type_sampled_data = 1,
    type_time_step = 2,
    type_headerless = 7,
};

struct interpreter_state_t {
    std::string date_text;   // 24-character local date and time plus '\n'
    std::string given_path;  // word 0 as received, trailing blanks/CR/LF removed
    std::string work_path;   // the path actually opened
    std::string sdf_path;    // the sampled-data file of the current or last plot
    int file_type = 0;       // type of the current file (file_types)
    int word0_type = 0;      // type guess_file_type gave for word 0
    int file_kind = 0;       // detailed kind (file_kinds, sdf.h)
};
extern interpreter_state_t interp;

// Runs the parameter file (or sampled-data file) named by word 0.
void run_parameter_file(const std::string& path);

// Rewrites %0..%9, %%, %d and %p in one line. The line may grow.
void substitute_arguments(std::string& line);

// Replaces the extension of the last path component (from its first full
// stop), or appends it; an empty extension removes it.
void replace_extension(std::string& path, const std::string& extension);

// The current local date and time in the 24-character form, no newline.
std::string current_date_text();

// ------------------------------------------------------------ plot jobs

// Page position in inches: 0 when a job starts and after each page end inside
// a job; above 0 once an analysis has drawn on the current page.
extern double page_x;

enum freq_axis_kinds : int {
    axis_linear = 0,
    axis_octave = 1,
    axis_place = 2,
};

// The frequency axis of the current plot, read by the axes and the read-outs.
struct freq_axis_t {
    int freq_axis_kind = axis_linear;
    int freq_label_code = 0;  // precision code of the axis numbers, 0..3
    float axis_low = 0;       // axis range in axis units: Hz, thousandths of an
    float axis_high = 0;      // octave above f_low, or place units
    float map_a = 0;          // place p = log10(f / map_a + map_c) / map_b
    float map_b = 0;
    float map_c = 0;
};
extern freq_axis_t freq_axis;

// Normalised position (0 bottom, 1 top) of each shown bin or channel plus one;
// a fixed array, so strips still pending keep a valid pointer.
constexpr int freq_position_capacity = 8194;
extern float freq_positions[freq_position_capacity];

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
    float peak_power = 0;
    float sample_rate = 0;
};
constexpr std::size_t max_plot_records = 64;
extern std::vector<plot_record> plot_records;

// Plots interp.sdf_path with the current parameters.
void run_plot_job(int file_type);

// Appends a record of the current plot; nothing when 64 are held.
void add_plot_record();

// Stores power (rounded to single precision) as the peak of the last record.
void set_record_peak(double power);

// Empties the list of plot records.
void discard_plot_records();

// ------------------------------------------------------------ annotation

// A polyline line; it starts at its keyword.
void draw_polyline_command(const char* line);

// A text message line; it starts at its first non-blank character.
void draw_text_command(const char* line);
