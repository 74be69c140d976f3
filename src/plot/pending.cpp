// Placeholder until the plot core lands: nothing is drawn.
#include <cstddef>

#include "plot.h"

// Answers the plot calls with empty bodies and fixed values; the only state changed here is the
// open flag, which plot_begin sets.
plot_device_t plot_device;
int plot_width = 1050;
int plot_height = 800;
int begin_xdpi = 300;
int begin_ydpi = 300;
bool plot_is_open = false;

void plot_open() {}
void plot_open_device(const plot_device_t&) {}
// The flag stays set after plot_finish and plot_abort, whose bodies are empty.
void plot_begin() { plot_is_open = true; }
void plot_end_page() {}
void plot_finish() {}
void plot_abort() {}
int page_number() { return 1; }
// The factor is fixed and does not follow begin_xdpi. The cast cuts towards zero: 0.005 inches
// gives 1.5, hence 1, and -0.005 gives -1.
int x_to_dots(double inches) { return static_cast<int>(300 * inches); }
int y_to_dots(double inches) { return static_cast<int>(300 * inches); }
double get_dot_size() { return 1.0 / 300; }
double tone_curve(double x) { return x; }
void set_tone_curve(float, float, float) {}
void plot_advance(int) {}
void plot_advance_to(int) {}
// Stays 0 whatever was passed to plot_advance or plot_advance_to.
int plot_column() { return 0; }
int overlay_count() { return 0; }
void plot_rect(int, int, int, int) {}
void plot_image(const unsigned char*, int, int, int, int) {}
void plot_set_image_positions(const float*) {}
void plot_polyline(int, const double*, const double*, double) {}
void text_align(int, int) {}
void text_weight(double) {}
void text_size(double) {}
void text_direction(double, double) {}
void text_box(int) {}
void plot_text(double, double, const char*) {}
// Zero for every string, whatever text_size was given.
double text_width(const char*) { return 0; }
void reset_text_settings() {}
void write_bytes(const void*, std::size_t) {}
void write_text(const char*) {}
void flush_output() {}
void rewind_output() {}
