// The plot core: the device record, the left-to-right sweep with its overlays
// and bands, page control, stroke-font text and the output helpers that the
// device drivers write through. Everything a page needs lives in one
// page_state; every procedure that reads or changes it takes it first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base.h"
#include "failure.h"
#include "plot_failures.h"
#include "screen.h"

struct page_state;

// ---------------------------------------------------------------- device

// A string to set in a real font, placed as the stroke font would place it:
// the baseline runs from the anchor along (up_b, -up_a); the device measures
// the string and moves the anchor back by shift times its width (0 left, 0.5
// centre, 1 right). Sizes and positions in inches.
struct text_run {
    std::string text;           // UTF-8
    double x = 0, y = 0;        // the anchor, on the baseline
    double shift = 0;           // of the width, towards the start
    double size = 0.2;          // capital height
    double up_a = 0, up_b = 1;  // the glyphs' up vector, normalised
    double weight = 1;          // the stroke weight factor
    bool box = false;           // a frame around the string ...
    double box_below = 0;       // ... from this far below the baseline
    double box_above = 0;       // ... to this far above it
};

// The operations of a device, one constant table per device. An empty
// operation is meaningful: a device without dev_image, dev_polyline and
// dev_fill_rect is a raster device. An operation, or an initialisation, that
// meets a failure keeps it on the page (set_fault) and writes nothing.
struct device_ops {
    // An image strip: lower-left corner (x, y), size in dots, n + 1 levels
    // (0 white .. 255 black) placed at the shared positions.
    void (*dev_image)(page_state& pg, int x, int y, int width, int height, int n, const unsigned char* levels,
                      const float* positions) = nullptr;
    // A polyline of n >= 2 points in dots; width in inches.
    void (*dev_polyline)(page_state& pg, int n, const int* xs, const int* ys, double width) = nullptr;
    // A solid black rectangle in dots.
    void (*dev_fill_rect)(page_state& pg, int x, int y, int width, int height) = nullptr;
    // End of the output: flag 1 from plot_finish, 0 from plot_abort.
    void (*dev_close)(page_state& pg, int flag) = nullptr;
    // One completed band of count bytes.
    void (*dev_raster)(page_state& pg, const unsigned char* bytes, int count) = nullptr;
    // A page end.
    void (*dev_new_page)(page_state& pg) = nullptr;
    // A string set in the device's own font, unless the run asks for the
    // stroke font (--font=stroke). Empty: every device draws text in the
    // stroke font.
    void (*dev_text)(page_state& pg, const text_run& run) = nullptr;
};
// The operations of no device: all empty.
inline constexpr device_ops no_device_ops{};

// The selected output device: its page geometry and its operations. Filled
// by the device's initialisation at plot_open.
struct plot_device_t {
    int xdpi = 0;                            // dots per inch along x
    int ydpi = 0;                            // dots per inch along y
    int xdots = 0;                           // page width in dots (sweep length)
    int ydots = 0;                           // page height in dots (band height)
    int bits_per_dot = 0;                    // bits per dot in the band buffer: 1, 2, 4 or 8
    double dot_size = 0;                     // one dot in inches; the minimum pen width
    const device_ops* ops = &no_device_ops;  // never null
    bool colour_marks = false;               // dev_fill_rect and dev_polyline draw in mark_colour
};

// What a device keeps from its initialisation to its close; each device
// derives its own and its initialisation puts it in pg.device_data.
struct device_data {
    virtual ~device_data() = default;
};

// A device's initialisation: fills pg.device (and may set the tone curve)
// and makes the device's instance in pg.device_data, replacing any before.
using device_init_fn = void (*)(page_state& pg);

// The plot core's own records (the sweep and its overlays, the raster pen,
// text settings, tone curve, output files and the run's files): plot_core.h.
struct page_core;

// ---------------------------------------------------------------- page state

// Everything one engine's page holds. Non-copyable; each engine owns one,
// and its run outlives it. A page destroyed with an output file still open
// under a temporary name removes that file; every other file is the run's to
// close.
// A file a run wrote to memory (page_state::files_in_memory): the name it
// would have had on disk ("-" for standard output) and its bytes.
struct memory_file {
    std::string name;
    std::vector<unsigned char> data;
};

struct page_state {
    explicit page_state(run_state& run);
    ~page_state();
    page_state(const page_state&) = delete;
    page_state& operator=(const page_state&) = delete;

    run_state* run;

    // The document's title and its date (24 characters of local date and
    // time plus '\n'), which the devices that write them read when they
    // begin; set by the engine.
    std::string title;
    std::string date_text;

    // The device record of the open plot.
    plot_device_t device;
    // The open device's instance, made by its initialisation.
    std::unique_ptr<::device_data> device_data;
    // The initialisation plot_open runs, set by the engine from the device
    // kind; nullptr when the kind names no device.
    device_init_fn device_init = nullptr;

    // Size in pixels of the screen's plot area, set by the window front end;
    // the screen device's page is this size.
    int plot_width = 1050;
    int plot_height = 800;
    // Dots per inch along x and y recorded by plot_begin when it opens a plot
    // (x_to_dots and y_to_dots of one inch); the analyses lay out with these.
    int begin_xdpi = 0;
    int begin_ydpi = 0;
    // Set by plot_begin once a plot is open; reset_plot clears it.
    bool plot_is_open = false;

    // The screen device's side of the front end, its palette and its page
    // (screen.h).
    screen_front_t screen_front;
    palette_colour palette[palette_size] = {};
    page_image_t page_image;

    // The first fault met inside a drawing call or a device operation
    // (plot_advance, plot_end_page, plot_finish, a device's page end ...),
    // which return nothing: kept until the engine takes it (take_fault) and
    // reports it. A device that stops after its fault stops as before.
    outcome fault;

    // The core's records; never null.
    std::unique_ptr<page_core> core;

    // Files kept in memory: while files_in_memory is set, every file the run
    // would write (the page files, standard output's page, the CSV files) is
    // written to memory instead and, when it would have been put in place,
    // appended to memory_files under the name it would have had. The caller
    // sets the flag and takes the files; resets leave both alone.
    bool files_in_memory = false;
    std::vector<memory_file> memory_files;
};

// Keeps f as the page's fault unless one is already kept: the first wins.
void set_fault(page_state& pg, failure f);
// The page's fault, if any, which the page then no longer keeps.
outcome take_fault(page_state& pg);

// ---------------------------------------------------------------- page

// Runs pg.device_init, allocates the band buffer and empties the overlay
// table; the sweep stands at column 0. Returns no_device (the run's
// device_kind) without an initialisation, no_band_buffer when the buffers
// cannot be had, or the fault that the initialisation kept in pg.fault
// (no_page_image), taken from it. After the first two every later drawing
// call does nothing until the next open; after the third drawing goes on, as
// before. Writes nothing but "Invalid page of %d by %d dots" for a device
// record that gives no page (drawing then does nothing; no status).
outcome plot_open(page_state& pg);
// Forgets any open plot, its overlays, the device record and instance, and
// puts the text settings and the tone curve back to their start: the start
// of every run.
void reset_plot(page_state& pg);
// As plot_open, with the given record in place of an initialisation (the
// caller puts any instance its operations need in pg.device_data).
outcome plot_open_device(page_state& pg, const plot_device_t& device);
// Opens the plot if none is open, records begin_xdpi and begin_ydpi, and
// marks the plot open, even when the open failed; returns plot_open's
// failure (nothing when a plot was open already).
outcome plot_begin(page_state& pg);
// The drawing calls below (and plot_advance, plot_rect ...) return nothing:
// a fault of a device operation they reach is kept in pg.fault, for the
// engine to take when the call returns to it. Lines written after the fault
// and before then stay written where they happen, ahead of the fault's
// message: the "page %d written to" line of a page whose file opened after
// the page before failed to close (or, SVG, whose surface failed), and any
// warning (overlay limit, text) or caller's line between drawing calls.
//
// Ends the current page: sweeps it to its end, tells the device and drops
// every overlay that is left.
void plot_end_page(page_state& pg);
// Finishes the plot: completes what the sweep has passed and closes the
// device (dev_close with 1).
void plot_finish(page_state& pg);
// Abandons the plot after an interruption (dev_close with 0 only).
void plot_abort(page_state& pg);
// The number of the page being drawn, counted from 1.
int page_number(const page_state& pg);
// True when anything was drawn since the last reset_plot.
bool plot_drew(const page_state& pg);

// Conversions of inches to dots along x and y, truncating.
int x_to_dots(const page_state& pg, double inches);
int y_to_dots(const page_state& pg, double inches);
// The device's dot size in inches.
double get_dot_size(const page_state& pg);
// The tone curve f(x) = ((c3 x + c2) x + c1) x; identity at each open.
double tone_curve(const page_state& pg, double x);
// The tone curve's coefficients c1, c2, c3.
std::array<float, 3> tone_coefficients(const page_state& pg);
// Sets the tone curve's coefficients (device initialisations).
void set_tone_curve(page_state& pg, float c1, float c2, float c3);

// ---------------------------------------------------------------- sweep

// Advances the sweep by k columns (k <= 0 does nothing), emitting each band
// of 8 columns as it completes.
void plot_advance(page_state& pg, int k);
// Advances the sweep until the current column reaches x.
void plot_advance_to(page_state& pg, int x);
// The current column of the sweep, in dots.
int plot_column(const page_state& pg);
// The number of live overlays.
int overlay_count(const page_state& pg);

// ---------------------------------------------------------------- drawing

// A black rectangle in dots; ignored when width or height is not positive.
void plot_rect(page_state& pg, int x, int y, int width, int height);
// An image strip of n + 1 levels (copied) at the current column, rows y to
// y + height - 1, width columns; ignored when width or height is not positive.
void plot_image(page_state& pg, const unsigned char* levels, int n, int y, int height, int width);
// The normalised positions (0 bottom .. 1 top, one per level) shared by all
// image strips; the caller keeps the array alive while strips are pending.
void plot_set_image_positions(page_state& pg, const float* positions);
// A polyline of n points in inches with a line width in inches; fewer than 2
// points draw nothing.
void plot_polyline(page_state& pg, int n, const double* xs, const double* ys, double width);
// True when the open device takes rectangles and lines as objects of its
// own, each handed over once the sweep has passed its right edge, so that
// it may also be drawn behind the sweep; false on a raster device, whose
// bands the core fills as it sweeps.
bool plot_draws_objects(const page_state& pg);

// ---------------------------------------------------------------- text

// Horizontal (0, 1 left; 2 centre; 3 right) and vertical (reference line
// 0..5; 4 is the baseline) alignment of the anchor point. Defaults 1 and 4.
void text_align(page_state& pg, int h, int v);
// Stroke weight factor; default 1.0.
void text_weight(page_state& pg, double w);
// Capital height in inches; default 0.2.
void text_size(page_state& pg, double s);
// The glyphs' up vector (a, b), normalised; the text runs along (b, -a).
// Both 0: a warning, and the direction stays. Default (0, 1).
void text_direction(page_state& pg, double a, double b);
// Nonzero: a rectangle is drawn around the text. Default 1.
void text_box(page_state& pg, int flag);
// Draws text (UTF-8) at (x, y) inches with the current settings: in the
// device's font where it has one (dev_text), else in the stroke font, which
// draws an open box for a character it lacks and says once per run which
// character that was.
void plot_text(page_state& pg, double x, double y, const char* text);
// The advance width of text in inches at the current size.
double text_width(const page_state& pg, const char* text);
// Puts the text settings back to their defaults.
void reset_text_settings(page_state& pg);

// ---------------------------------------------------------------- colour

// Red, green and blue bytes.
struct rgb_colour {
    unsigned char r = 0, g = 0, b = 0;
    friend bool operator==(const rgb_colour&, const rgb_colour&) = default;
};
// The colour of an image level (0 .. 255, clamped) on the map that the
// parameter cmap chooses: 0 the blue-green-red scale (0 blue, 128 green, 255
// red), 1 viridis, 2 magma, 3 cividis, 4 inverted grey (0 black, 255 white);
// any other value gives the blue-green-red scale. Devices colour an image
// with it wherever use_color asks for colour.
rgb_colour colour_of(const page_state& pg, int level);
// The colour of a level on the given map (as cmap chooses it).
rgb_colour colour_on_map(int map, int level);
// The map colour_of follows: cmap when it names a map (0 .. 4), else 0;
// while a device draws an image strip, the map of the plot that drew it.
int colour_map(const page_state& pg);
// The colour of the rectangles and lines drawn from now on (plot_rect,
// plot_polyline); black at each open. A device that draws no colour marks
// draws every one black, white ones too: ask plot_draws_colour first.
void plot_colour(page_state& pg, rgb_colour c);
// True when the open device draws rectangles and lines in their colour.
bool plot_draws_colour(const page_state& pg);
// While a device draws a rectangle or a line: its colour; else black.
rgb_colour mark_colour(const page_state& pg);

// ---------------------------------------------------------------- output

// Write to the descriptor of run.settings.output_file through the output
// buffer, bypassing the stream's own. Without an open output file nothing is
// written.
void write_bytes(page_state& pg, const void* bytes, std::size_t count);
void write_text(page_state& pg, const char* text);
// Drains the output buffer and flushes the output stream.
void flush_output(page_state& pg);
// Moves the output back to offset 0; false without an output file or when it
// cannot seek (a pipe, whose failure is remembered as a write error).
bool rewind_output(page_state& pg);
// The text with every control character (below 0x20, and 0x7F) replaced by
// '?': names written into file headers can then never end a header line.
std::string header_text(const std::string& text);
// Opens path as run.settings.output_file, replacing any open one (closed as
// close_output closes it). Returns output_is_input when the run has read
// that file, output_unopened when it cannot be created, unless a fatal
// status is recorded or a fault kept already (nothing then, as the file
// stays unopened), and before either the failure of closing the one
// replaced; the two messages, when both, in one failure.
outcome open_output(page_state& pg, const char* path);
// Makes an open stream (standard output) the output file, under a name for
// the messages; returns the failure of closing the one replaced.
outcome adopt_output(page_state& pg, std::FILE* file, const char* name);
// With files_in_memory: a file in memory stands for standard output, kept
// under the name "-"; output_unopened when none can be had, and before it
// the failure of closing the one replaced.
outcome adopt_memory_output(page_state& pg);
// The name of the open output file; empty when none is open.
const std::string& output_path(const page_state& pg);
// -o: notes a path to open when the run starts, after every argument is known.
void request_output(page_state& pg, const char* path);
// The paths requested so far, in order.
const std::vector<std::string>& requested_outputs(const page_state& pg);
// Opens the requested paths in order, each replacing the one before (which is
// left empty), and forgets them. Stops at the first failure of open_output
// and returns it.
outcome open_requested_outputs(page_state& pg);
// Forgets the requested paths without opening them.
void forget_requested_outputs(page_state& pg);
// True when the open output file was opened by its path (-o), not adopted.
bool output_is_named(const page_state& pg);
// True when the open output file can seek (a file, not a pipe).
bool output_is_seekable(const page_state& pg);
// The file of a page for devices that write one file per page: the path
// itself for page 1; for later pages -2, -3 ... before the extension of the
// last path component (out.svg, out-2.svg).
std::string page_file_name(const std::string& path, int page);
// Drains and closes run.settings.output_file, if open, and forgets it; a file
// written under a temporary name then replaces its target. When a write,
// flush, seek, the close or the rename failed, returns output_unwritten with
// the path and the system's reason.
outcome close_output(page_state& pg);
// As close_output, but a file written under a temporary name is removed and
// its target stays as it was: the end of a run that failed.
outcome abandon_output(page_state& pg);
// True when the open output file was opened by its path and is written under
// a temporary name: a regular file, beside which page files can be created.
bool output_can_number_pages(const page_state& pg);
// Where a file device's pages after the first go: files numbered after
// first_path (page_file_name), or, when first_path is empty, none, for the
// reason why_not. one_page is the reason when the output was not named.
struct later_pages {
    std::string first_path;
    std::string why_not;
};
later_pages later_pages_of_output(const page_state& pg, const char* one_page);
// True when the run's page goes to files written under a temporary name: an
// output file so opened, or the screen's page files.
bool run_writes_files(const page_state& pg);

// ---------------------------------------------------------------- run files

// Records a file that the run reads. Returns output_is_input when the run
// writes that file.
outcome note_input_file(page_state& pg, const std::string& path);
// True when the two paths name one file, or would create one file.
bool same_target(const std::string& a, const std::string& b);
// Forgets the files of the run: the start of every run.
void reset_run_files(page_state& pg);
// An output file being written: under a temporary name in the target's
// directory when the target is a regular file or does not exist (a symbolic
// link is then replaced, not written through), else (a device, a pipe, the
// standard output) the target itself.
struct replacement_file {
    std::FILE* file = nullptr;
    std::string target;     // set while a temporary stands for it
    std::string temporary;  // empty when the target is written directly
    int slot = -1;          // its entry in the process's table of temporaries, or -1
    // Set when the file is kept in memory: its bytes go to this list when it
    // is closed and kept (target its name).
    std::vector<memory_file>* memory = nullptr;
};
// What open_replacement did: opened the file, or not; refused holds
// output_is_input when the run has read that file. Not opened without a
// refusal: it cannot be created, and errno tells why.
struct replacement_opening {
    bool opened = false;
    outcome refused;
};
// Opens path for writing with the fopen mode.
replacement_opening open_replacement(page_state& pg, const std::string& path, const char* mode,
                                     replacement_file& file);
// Closes the file; with keep, a temporary is renamed over its target, else
// removed. Returns 0 or the errno of the failed close or rename.
//
// While a temporary is open its name stands in the one table that the whole
// process shares (run_files.cpp): a signal that ends the process (SIGINT,
// SIGTERM, SIGHUP) removes every temporary there before it ends, whichever
// engine made it.
int close_replacement(replacement_file& file, bool keep);
// Opens a file in memory, with no name on any file system, for writing with
// the fopen mode, kept under target when it is closed and kept. False, errno
// telling why, when none can be had.
bool open_memory_replacement(page_state& pg, const std::string& target, const char* mode,
                             replacement_file& file);
