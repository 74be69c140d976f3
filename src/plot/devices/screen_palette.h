// The screen palette shared among the colour maps of a page: one map has
// every image entry; each further map on the same page takes an equal share.
#pragma once

#include "plot.h"

struct page_state;

// The image entries of one map: base .. base + span - 1, lowest level first.
struct image_entries {
    int base = 1;
    int span = 254;
};

constexpr int palette_map_limit = 5;  // cmap 0 .. 4
// Entries kept for the colours of marks, just below black, on a page that
// draws a mark in a colour other than black and white.
constexpr int palette_mark_limit = 4;

// The maps of the page in hand, kept by the screen device.
struct palette_maps {
    int alone = 0;                     // the map that has the whole palette while count <= 1
    int maps[palette_map_limit] = {};  // the page's maps in the order of their first strip
    int count = 0;
    int marks = 0;                             // mark colours held, from entry 254 down
    rgb_colour mark[palette_mark_limit] = {};  // their colours
    bool marks_kept = false;                   // the page keeps the mark entries
};

// Fills pg.palette for the open device with the map colour_map gives alone,
// and starts maps afresh (make_palette).
void palette_start(page_state& pg, palette_maps& maps);

// A page begins: its first strip's map will have the palette to itself.
void palette_begin_page(palette_maps& maps);

// The entries of a strip on map (the palette's whole range without colour).
// A map new to the page takes its share; the image entries already on
// pg.page_image move to their places in the smaller shares when
// image_on_page.
image_entries palette_entries(page_state& pg, palette_maps& maps, int map, bool image_on_page);

// The entry of a mark's colour, neither black nor white: the page keeps
// palette_mark_limit entries from its first such mark on, the image entries
// on pg.page_image (when image_on_page) moving to the smaller shares; past
// the limit a colour takes the nearest kept one.
int palette_mark_entry(page_state& pg, palette_maps& maps, rgb_colour c, bool image_on_page);
