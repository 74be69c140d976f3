// Inside the plot core: the overlay records and the sweep state shared by
// the sweep, the drawing calls, text and the raster page engine.
#pragma once

#include <array>
#include <cmath>
#include <memory>

#include "plot.h"

enum overlay_kinds : unsigned char {
    overlay_bit_block = 0,
    overlay_rect = 1,
    overlay_polyline = 2,
    overlay_image = 3,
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
    std::unique_ptr<unsigned char[]> bytes;  // image levels or bit block bits
    std::unique_ptr<int[]> points;           // polyline: n x values, then n y values
    std::unique_ptr<short[]> rows;           // image on a raster device: its level at each row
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
};
extern sweep_state_t sweep;

// True when a device is open; before the first open it writes the message
// that no overlay can be had.
bool drawing_accepted();
// A free overlay record, counted live, or nullptr after its message (no
// device, limit reached, allocation failure). Its data is empty.
overlay_t* get_overlay();
// Returns the overlay last obtained with get_overlay to the free records.
void drop_last_overlay();

// Registers a polyline overlay of n >= 2 points in dots.
void add_polyline_overlay(int n, const int* xs, const int* ys, double width);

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
inline int x_round_dots(double inches)
{
    return guarded_int(plot_device.xdpi * inches + 0.5);
}
inline int y_round_dots(double inches)
{
    return guarded_int(plot_device.ydpi * inches + 0.5);
}
