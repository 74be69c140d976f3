// The page of the Cairo devices (PDF, SVG, EPS and PNG): the landscape page at 300 dots
// to the inch, standing upright. Drawing is recorded for the page in hand and
// replayed onto the file's surface at the page end, whole or trimmed to the
// drawn area (--crop).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cairo_library.h"
#include "cairo_text.h"
#include "ink_box.h"
#include "plot.h"
#include "strip_samples.h"

// The program that made a figure, as the figure files name it.
constexpr char cairo_creator[] = "MIRANO version 2.54";

struct cairo_surface_deleter {
    void operator()(cairo_surface_t* s) const { cairo_api().cairo_surface_destroy(s); }
};
using cairo_surface_ptr = std::unique_ptr<cairo_surface_t, cairo_surface_deleter>;

enum class page_op_kind { rect, line, image, text };

// One drawing operation of the page, in points on the upright page with y
// running down from its top. Cairo surfaces keep what is painted from a
// source only while the source lives, so the page keeps its own list.
struct page_op {
    page_op_kind kind = page_op_kind::rect;
    double left = 0, top = 0, width = 0, height = 0;  // rect and image
    std::vector<double> points;                       // line: x, y pairs
    double line_width = 0;                            // line
    rgb_colour colour;                                // rect and line
    cairo_surface_ptr column;                         // image: 1 by m samples
    int x = 0, y = 0, w = 0, h = 0;                   // image: the strip in dots
    ink_box area;                                     // what the op covers, in dots
    std::unique_ptr<set_string> text;                 // text: the string, its origin at left, top
    double angle = 0;                                 // text: of the baseline, clockwise
};

// The page in hand as it has been recorded.
struct cairo_page {
    std::vector<page_op> ops;
    bool drawn = false;
    ink_box ink;
    bool colour = false;   // from use_color at the open
    strip_tap_cache taps;  // of the last image strip
    page_fonts fonts;      // found with the first text
};

// The instance of a Cairo device; each device derives its own from it.
struct cairo_device_data : device_data {
    cairo_page page;
};

// The recorded page of the open Cairo device.
cairo_page& cairo_page_of(page_state& pg);

// Takes the colour flag from use_color into the open device's fresh page,
// and marks the device as one that draws colour marks. Run by the devices' initialisations once their instance is in place.
void cairo_page_reset(page_state& pg);

// True when the drawing and font libraries could be opened. Otherwise keeps
// the failure on the page, for the output of format, and gives the page a
// device that draws nothing: the device's initialisation then returns.
bool cairo_page_loaded(page_state& pg, const char* format);

// The drawing operations of the plot device, recorded for the current page.
void cairo_page_image(page_state& pg, int x, int y, int width, int height, int n, const unsigned char* levels,
                      const float* positions);
void cairo_page_polyline(page_state& pg, int n, const int* xs, const int* ys, double width);
void cairo_page_fill_rect(page_state& pg, int x, int y, int width, int height);
// A string in the run's font (--font), placed and framed as the stroke font
// places it, its ink added to the page's.
void cairo_page_text(page_state& pg, const text_run& run);

// True when something has been drawn since the last replay.
bool cairo_page_drawn(page_state& pg);

// Where the replayed page lies: its size in points and the offset of the
// recorded page within it.
struct page_frame {
    double width = 0, height = 0;
    double x = 0, y = 0;
};

// The frame of the current page: the whole page, or with --crop the drawn
// area and its margin, in whole points; with --figsize the size asked for,
// the drawn area in its middle.
page_frame cairo_page_frame(page_state& pg);

// In a run that measures for --figsize, notes the size of the first page
// drawn and drops the page: true, and the device writes nothing of it.
bool cairo_page_measure(page_state& pg);

// Draws the recorded page onto target, placed by frame. An empty page draws
// nothing. join: runs of rectangles, and of lines of one width, become one
// path each, which makes an SVG file much smaller (one element for a run)
// and a PDF file larger (Cairo then writes rectangles as general paths).
void cairo_page_replay(page_state& pg, cairo_t* target, const page_frame& frame, bool join);
// Drops the recorded page and starts a new one. Cairo may read the images of
// the page until the target's page is shown, so only after that.
void cairo_page_clear(page_state& pg);

// Draws the recorded page onto a surface of one page (replay), finishes the
// surface and destroys it; its failure (cairo_page_check) when Cairo could
// not finish it.
outcome cairo_page_finish(page_state& pg, cairo_surface_t* surface, const page_frame& frame, bool join,
                          const char* format);

// The failure of a surface that Cairo could not finish (memory, a broken
// image): cairo_output, naming the format and Cairo's reason; nothing when
// all is well. Write errors are the output module's to return.
outcome cairo_page_check(cairo_surface_t* surface, const char* format);

// ------------------------------------------------- devices of one file a page

// The instance of a Cairo device that writes each page as a file of its own
// (SVG, EPS, PNG): the first page to the output file, later pages to files
// named with -2, -3 ... before the extension, each named in a message line.
// Standard output holds the first page only.
struct cairo_file_device : cairo_device_data {
    // Writes the page in hand, placed by frame, to the open output file; a
    // fault is kept on the page.
    void (*write_page)(page_state& pg, const page_frame& frame) = nullptr;
    const char* format = "";  // the format's name in messages
    std::string first_path;   // the output file's path, numbered for later pages
    std::string unnumbered;   // why later pages have no file, when they have none
    int pages = 0;            // pages ended, each a file unless it had nowhere to go
};

// Opens a device of one file a page: the page and the operations, and the
// instance, which writes each page with write_page, in place, with where its
// later pages go. A page end writes the page drawn; the close writes the
// last page, or one blank page when nothing was drawn, and no page when the
// plot is abandoned.
void cairo_files_init(page_state& pg, std::unique_ptr<cairo_file_device> device,
                      void (*write_page)(page_state& pg, const page_frame& frame), const char* format);
