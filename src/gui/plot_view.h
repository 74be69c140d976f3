// The plot as the window shows it: the screen device's page of an engine,
// with the palette applied. The window repaints from it and recomputes
// nothing.
#pragma once

#include <QImage>
#include <vector>

#include "engine.h"
#include "plot.h"

// Gives the screen device of pg a page of width by height pixels for the
// window (plot_width, plot_height) and starts it grey.
void plot_view_init(page_state& pg, int width, int height);

// Gives the screen's plot area a new size, for the next run.
void plot_view_resize(page_state& pg, int width, int height);

// The current page of pg as an image of the plot area's size.
QImage plot_view_image(const page_state& pg);

// Recomputes the palette of pg from its run's use_color.
void plot_view_palette(page_state& pg);

// What the window shows and reads out: the page's pixels and the palette
// they had (a page's colour maps and marks share it out anew), the plot
// records and the device's scale.
struct shown_page {
    std::vector<unsigned char> pixels;  // empty: no page yet
    std::vector<palette_colour> palette;
    int width = 0, height = 0;
    std::vector<plot_record> records;
    plot_device_t device;
};
shown_page keep_shown_page(const engine& eng);
// Puts a kept page back into eng, as the window showed it then.
void restore_shown_page(engine& eng, const shown_page& page);

// The pages of the last run, kept as each was finished, so that the window
// can show any of them. The pixels of the first max_kept_pages pages and of
// the page wanted are kept; of the others only the plot records, so that a
// run of many pages needs no more memory than a few: the window plots again
// to show one of those.
struct page_list {
    static constexpr int max_kept_pages = 32;
    engine* eng = nullptr;
    std::vector<shown_page> pages;  // pixels empty: not kept
    int current = 0;                // the page shown, from 0
    int wanted = 0;                 // the page to keep whatever its number
};
// Makes the screen device of *pages.eng hand every finished page of its page
// image to pages, with the plot records it was drawn with. A later page that
// kept no records (they are dropped as a new page of a job begins) reads out
// by the records of the page before, moved on by their time span.
void collect_pages(page_list& pages);
