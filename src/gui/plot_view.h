// The plot as the window shows it: the screen device's page, with the
// palette applied. The window repaints from it and recomputes nothing.
#pragma once

#include <QImage>
#include <vector>

#include "engine.h"
#include "plot.h"

class QPainter;

// Gives the screen device a page of width by height pixels for the window
// (plot_width, plot_height) and starts it grey.
void plot_view_init(int width, int height);

// The current page as an image of the plot area's size.
QImage plot_view_image();

// Recomputes the palette from use_color.
void plot_view_palette();

// What the window shows and reads out: the page's pixels, the plot records
// and the device's scale.
struct shown_page {
    std::vector<unsigned char> pixels;  // empty: no page yet
    int width = 0, height = 0;
    std::vector<plot_record> records;
    plot_device_t device;
};
shown_page keep_shown_page();
// Puts a kept page back, as the window showed it then.
void restore_shown_page(const shown_page& page);
