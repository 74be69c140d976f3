// The page position and the frequency axis of the current plot. The job driver
// sets them; the set-up, the spectrographs and the axes read them.
#include "analysis.h"

double page_x = 0.0;
freq_axis_t freq_axis;
float freq_positions[freq_position_capacity];
