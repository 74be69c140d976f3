// The raster page engine's entry points used by the plot core on devices
// without vector operations.
#pragma once

#include "plot_core.h"

// Rasterises an overlay that intersects the band being emitted; a is the
// sweep column minus the overlay's first column minus 8.
void rasterise_overlay(overlay_t& overlay, int a);
// Sets the bounding box in dots for the next alloc_bit_block.
void set_bounding_box(int xmin, int xmax, int ymin, int ymax);
// Registers a bit block over the bounding box widened by a pen of width w
// inches; 0 on success, 1 without an overlay, 3 when its bits are not had.
int alloc_bit_block(double w);
// A line in page dots with the current pen into the current bit block.
void pen_line(int x0, int y0, int x1, int y1);
// A line in inches drawn with a pen of width w, split until small.
void raster_segment(double x0, double y0, double x1, double y1, double w);
