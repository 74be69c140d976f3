// The plot core: device record, sweep, overlays and page control.
#pragma once

// Set by plot_begin once a plot is open; close_plot clears it.
extern bool plot_is_open;

// Opens the plot if none is open.
void plot_begin();
// Ends the current page.
void plot_end_page();
// Finishes the plot at the end of a run.
void plot_finish();
// Abandons the plot after an interruption.
void plot_abort();
// The number of the page being drawn, counted from 1.
int page_number();
