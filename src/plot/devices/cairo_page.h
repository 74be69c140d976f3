// The page of the Cairo devices (PDF and SVG): the landscape page at 300 dots
// to the inch, standing upright. Drawing is recorded for the page in hand and
// replayed onto the file's surface at the page end, whole or trimmed to the
// drawn area (--crop).
#pragma once

#include <cairo.h>

// Where the replayed page lies: its size in points and the offset of the
// recorded page within it.
struct page_frame {
    double width = 0, height = 0;
    double x = 0, y = 0;
};

// Forgets any recorded page and takes the colour flag from use_color. Run by
// the devices' initialisations.
void cairo_page_reset();

// The drawing operations of the plot device, recorded for the current page.
void cairo_page_image(int x, int y, int width, int height, int n, const unsigned char* levels,
                      const float* positions);
void cairo_page_polyline(int n, const int* xs, const int* ys, double width);
void cairo_page_fill_rect(int x, int y, int width, int height);

// True when something has been drawn since the last replay.
bool cairo_page_drawn();

// The frame of the current page: the whole page, or with --crop the drawn
// area and its margin, in whole points.
page_frame cairo_page_frame();

// Draws the recorded page onto target, placed by frame. An empty page draws
// nothing. join: runs of rectangles, and of lines of one width, become one
// path each, which makes an SVG file much smaller (one element for a run)
// and a PDF file larger (Cairo then writes rectangles as general paths).
void cairo_page_replay(cairo_t* target, const page_frame& frame, bool join);
// Drops the recorded page and starts a new one. Cairo may read the images of
// the page until the target's page is shown, so only after that.
void cairo_page_clear();

// Reports a surface that Cairo could not finish (memory, a broken image):
// one line naming the format and Cairo's reason, and the fatal status.
// Write errors are the output module's to report. True when all is well.
bool cairo_page_check(cairo_surface_t* surface, const char* format);

// A Cairo write function that sends the bytes to the output file.
cairo_status_t cairo_page_write(void* closure, const unsigned char* data, unsigned int length);
