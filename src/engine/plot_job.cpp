// Placeholder until the plot job driver lands: a job draws nothing.
#include "engine.h"

double page_x = 0.0;

void run_plot_job(int) { page_x = 0.0; }
void discard_plot_records() {}
