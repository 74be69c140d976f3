// The raster page engine: what the plot core rasterises into the band on
// devices without vector operations, the pens and the bit blocks of lines.
#pragma once

#include "plot_core.h"

// Rasterises an overlay that intersects the band being emitted; a is the
// sweep column minus the overlay's first column minus 8.
void rasterise_overlay(overlay_t& overlay, int a);

// Forgets the current bit block and the pen, and restarts the dither's
// generator: the start of every run.
void reset_raster();

// Fills the dither row with random start residuals (0 .. 255 >> bits per
// dot); new_plot restarts the generator at its fixed seed.
void fill_dither_row(bool new_plot);

// Writes one column of an image strip of n + 1 levels, rows y to
// y + height - 1, into band column c, carrying the error residual of each row
// in the dither row. Rows outside the page are not written.
void render_image_column(const unsigned char* levels, int n, int y, int height, int c);

// Sets the bounding box in dots for the next alloc_bit_block.
void set_bounding_box(int xmin, int xmax, int ymin, int ymax);
// Registers a bit block over the bounding box widened by a pen of width w
// inches and makes it the current one; 0 on success, 1 without an overlay, 3
// when its bits are not had (each after its warning).
int alloc_bit_block(double w);
// A line in page dots with the current pen into the current bit block.
void pen_line(int x0, int y0, int x1, int y1);
// A line in inches drawn with a pen of width w, split until small.
void raster_segment(double x0, double y0, double x1, double y1, double w);

// The pen of width w inches on the current device: its footprint and the
// offsets of its edge, in footprint order.
struct pen_offset {
    int dx = 0, dy = 0;
    bool operator==(const pen_offset&) const = default;
};
struct pen_shape {
    const pen_offset* footprint = nullptr;
    int footprint_count = 0;
    const pen_offset* edge = nullptr;
    int edge_count = 0;
};
pen_shape set_pen(double w);
// Forgets the cached pen and the current bit block (part of reset_raster).
void reset_pen();
