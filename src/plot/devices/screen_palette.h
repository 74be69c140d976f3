// The screen palette shared among the colour maps of a page: one map has
// every image entry; each further map on the same page takes an equal share.
#pragma once

// The image entries of one map: base .. base + span - 1, lowest level first.
struct image_entries {
    int base = 1;
    int span = 254;
};

// A page begins: its first strip's map will have the palette to itself.
void palette_begin_page();

// The entries of a strip on map (the palette's whole range without colour).
// A map new to the page takes its share; the image entries already on
// page_image move to their places in the smaller shares when image_on_page.
image_entries palette_entries(int map, bool image_on_page);
