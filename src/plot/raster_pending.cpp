// Placeholder until the raster page engine lands: raster devices get no
// dots and bit blocks are never registered.
#include "raster.h"

void rasterise_overlay(overlay_t& overlay, int) { overlay.done = 1; }
void set_bounding_box(int, int, int, int) {}
int alloc_bit_block(double) { return 1; }
void pen_line(int, int, int, int) {}
void raster_segment(double, double, double, double, double) {}
