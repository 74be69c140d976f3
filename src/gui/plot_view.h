// The plot as the window shows it: the screen device's page, with the
// palette applied. The window repaints from it and recomputes nothing.
#pragma once

#include <QImage>

class QPainter;

// Gives the screen device a page of width by height pixels for the window
// (plot_width, plot_height) and starts it grey.
void plot_view_init(int width, int height);

// The current page as an image of the plot area's size.
QImage plot_view_image();

// Recomputes the palette from use_color.
void plot_view_palette();
