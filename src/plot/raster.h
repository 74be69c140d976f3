// The raster page engine: what the plot core rasterises into the band on
// devices without vector operations, the pens and the bit blocks of lines.
// Its records are pg.core->raster.
#pragma once

#include "plot_core.h"

// Rasterises an overlay that intersects the band being emitted; a is the
// sweep column minus the overlay's first column minus 8.
void rasterise_overlay(page_state& pg, overlay_t& overlay, int a);

// Forgets the current bit block and the pen, and restarts the dither's
// generator: the start of every run.
void reset_raster(page_state& pg);

// Fills the dither row with random start residuals (0 .. 255 >> bits per
// dot); new_plot restarts the generator at its fixed seed.
void fill_dither_row(page_state& pg, bool new_plot);

// Writes one column of an image strip of n + 1 levels, rows y to
// y + height - 1, into band column c, carrying the error residual of each row
// in the dither row. Rows outside the page are not written.
void render_image_column(page_state& pg, const unsigned char* levels, int n, int y, int height, int c);

// Sets the bounding box in dots for the next alloc_bit_block.
void set_bounding_box(page_state& pg, int xmin, int xmax, int ymin, int ymax);
// Registers a bit block over the bounding box widened by a pen of width w
// inches and makes it the current one; 0 on success, 1 without an overlay, 3
// when its bits are not had (each after its warning).
int alloc_bit_block(page_state& pg, double w);
// A line in page dots with the current pen into the current bit block.
void pen_line(page_state& pg, int x0, int y0, int x1, int y1);
// A line in inches drawn with a pen of width w, split until small.
void raster_segment(page_state& pg, double x0, double y0, double x1, double y1, double w);

// The pen of width w inches on the current device (pen_offset, plot_core.h):
// its footprint and the offsets of its edge, in footprint order.
struct pen_shape {
    const pen_offset* footprint = nullptr;
    int footprint_count = 0;
    const pen_offset* edge = nullptr;
    int edge_count = 0;
};
pen_shape set_pen(page_state& pg, double w);
// Forgets the cached pen and the current bit block (part of reset_raster).
void reset_pen(page_state& pg);
