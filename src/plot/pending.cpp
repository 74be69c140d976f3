// Placeholder until the plot core lands: nothing is drawn.
#include "plot.h"

bool plot_is_open = false;

void plot_begin() { plot_is_open = true; }
void plot_end_page() {}
void plot_finish() {}
void plot_abort() {}
int page_number() { return 1; }
