// Inside the plot core: the overlay records and the sweep state shared by
// the sweep, the drawing calls, text and the raster page engine, and the
// other records of a page that only the core reads (pg.core).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "kept_positions.h"
#include "plot.h"

enum overlay_kinds : unsigned char {
    overlay_bit_block = 0,
    overlay_rect = 1,
    overlay_polyline = 2,
    overlay_image = 3,
    overlay_text = 4,
};

// One object registered with the sweep and the columns it covers.
struct overlay_t {
    unsigned char kind = overlay_rect;
    unsigned char done = 0;                  // handed to its operation or rasterised
    int phase = 0;                           // image: band column at registration; bit block: column offset
    int row_offset = 0;                      // bit block only
    int count = 0;                           // image: n (n + 1 levels); bit block: bytes per row
    int x = 0;                               // first column covered
    int y = 0;                               // lowest row; polyline: number of points
    int width = 0;                           // columns covered
    int height = 0;                          // rows covered; polyline: line width in 1/1000 inch
    int map = 0;                             // image: the colour map in force when it was drawn
    rgb_colour colour;                       // rect and polyline
    std::unique_ptr<unsigned char[]> bytes;  // image levels or bit block bits
    std::unique_ptr<int[]> points;           // polyline: n x values, then n y values
    std::unique_ptr<short[]> rows;           // image on a raster device: its level at each row
    std::unique_ptr<text_run> text;          // text: the string for the device's font
};

constexpr int overlay_limit = 512;
constexpr int band_columns = 8;

struct sweep_state_t {
    bool ready = false;        // a device is open and usable
    bool masks_set = false;    // set by the first successful open
    bool drawn = false;        // a drawing was accepted since the reset
    int column = 0;            // X, the current column
    int band_column = 0;       // B, columns already advanced in this band
    bool final_sweep = false;  // F, set by plot_finish
    int page = 1;
    int limit_warned_page = 0;  // the page whose overlay limit was reported
    std::array<std::unique_ptr<overlay_t>, overlay_limit> slots;
    int live = 0;                           // live overlays occupy slots 0 .. live - 1
    std::unique_ptr<unsigned char[]> band;  // bits_per_dot * ydots bytes
    int band_bytes = 0;
    bool band_inked = false;                  // something was rasterised into the band since it was cleared
    std::unique_ptr<unsigned char[]> dither;  // ydots bytes
    unsigned char masks[band_columns] = {};
    const float* image_positions = nullptr;
    int strip_map = -1;  // the map of the image strip in the device's hands; -1 between strips
    rgb_colour pen;      // of the rectangles and lines drawn from now on
    rgb_colour mark;     // of the rectangle or line in the device's hands; black between them
};

// ---------------------------------------------------------------- raster

// The pen of width w inches on the current device: its footprint and the
// offsets of its edge, in footprint order.
struct pen_offset {
    int dx = 0, dy = 0;
    bool operator==(const pen_offset&) const = default;
};

constexpr int pen_footprint_limit = 1024;
constexpr int pen_edge_limit = 256;

// The last pen made, kept with the width and the device it was made for.
struct pen_cache_t {
    bool valid = false;
    double width = 0;
    int xdpi = 0, ydpi = 0;
    double dot_size = 0;
    pen_offset footprint[pen_footprint_limit];
    int footprint_count = 0;
    pen_offset edge[pen_edge_limit];
    int edge_count = 0;
};

struct dot_box {
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The block that pen_line draws into, and the bits it owned when it was
// registered: once the sweep has freed them the block is gone.
struct current_block_t {
    overlay_t* overlay = nullptr;
    const unsigned char* bits = nullptr;
};

// The dither's random source: a small generator of our own with a fixed
// seed, restarted at each plot, so that the same plot always gives the same
// dots.
struct dither_generator_t {
    static constexpr std::uint32_t seed = 0x2545F491u;
    std::uint32_t state = seed;
    std::uint32_t next()
    {
        // xorshift32
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Where each row of a strip reads its level: between levels j - 1 and j,
// weighted g and 1 - g (g = 0 at position j); j = n reads level n - 1 alone.
struct row_tap {
    int j = 1;
    float g = 0;
};
// The taps of the last strip height and positions, kept for the next strip.
struct row_taps_t {
    int n = -1, h = -1;
    kept_positions positions;
    std::vector<row_tap> taps;
};

struct raster_state_t {
    pen_cache_t pen;
    dot_box bounding_box;
    current_block_t current_block;
    dither_generator_t dither_generator;
    row_taps_t row_taps;
};

// ---------------------------------------------------------------- settings

struct text_settings_t {
    double size = 0.2;    // capital height in inches
    double weight = 1.0;  // stroke width factor
    double up_a = 0.0;    // glyphs' up vector; the text runs along (b, -a)
    double up_b = 1.0;
    int align_h = 1;
    int align_v = 4;
    int box = 1;
};

// Whether the run has said which character the stroke font lacked.
struct missing_note_t {
    bool said = false;
};

struct tone_curve_t {
    float c1 = 1.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;
};

// ---------------------------------------------------------------- files

// Bytes written and not yet drained to their file.
struct pending_output {
    std::FILE* file = nullptr;  // the file the held bytes belong to
    std::string bytes;
};

struct output_state_t {
    std::string path;            // as named with -o; empty for a file opened elsewhere
    int error = 0;               // errno of the first failure, 0 while all is well
    bool named = false;          // opened by its path, not adopted (standard output)
    replacement_file replacing;  // the file opened by its path
};

struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // as the run named it, for the message
};

// The files of a run by identity.
struct run_files_t {
    std::vector<file_identity> read;
    std::vector<file_identity> written;
};

// Where the screen's pages go.
struct page_files_t {
    std::string first_path;   // "" : no files
    bool first_open = false;  // output_file is page 1's file already
    int written = 0;
    bool numbered = true;  // later pages get files beside the first
};

// ---------------------------------------------------------------- the core

// The records of a page that only the core reads and writes.
struct page_core {
    sweep_state_t sweep;
    raster_state_t raster;
    text_settings_t text;
    missing_note_t missing;
    tone_curve_t tone;
    pending_output pending;
    output_state_t output;
    std::vector<std::string> requested;  // paths named with -o, in order, until the run opens them
    run_files_t run_files;
    page_files_t page_files;
};

// True when a device is open; before the first open it writes the message
// that no overlay can be had.
bool drawing_accepted(page_state& pg);
// A free overlay record, counted live, or nullptr after its message (no
// device, limit reached, allocation failure). Its data is empty.
overlay_t* get_overlay(page_state& pg);
// Returns the overlay last obtained with get_overlay to the free records.
void drop_last_overlay(page_state& pg);

// Registers a polyline overlay of n >= 2 points in dots.
void add_polyline_overlay(page_state& pg, int n, const int* xs, const int* ys, double width);

// Two failures met one after the other in one step, as one: the first's
// kind, and both messages in the order they were met. Either alone when the
// other is empty.
inline outcome in_turn(outcome first, outcome second)
{
    if (!first)
        return second;
    if (second)
        first->message += second->message;
    return first;
}

// A dot coordinate from a real value, guarded: NaN gives 0 and values are
// clamped to a range that later sums of dots cannot overflow.
inline int guarded_int(double value)
{
    constexpr double limit = 1.0e8;
    if (std::isnan(value))
        return 0;
    if (value > limit)
        return static_cast<int>(limit);
    if (value < -limit)
        return static_cast<int>(-limit);
    return static_cast<int>(value);
}

// Nearest dot along x and y: trunc(dpi * inches + 0.5).
inline int x_round_dots(const page_state& pg, double inches)
{
    return guarded_int(pg.device.xdpi * inches + 0.5);
}
inline int y_round_dots(const page_state& pg, double inches)
{
    return guarded_int(pg.device.ydpi * inches + 0.5);
}
