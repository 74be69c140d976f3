// Placeholder until the waveform scan lands.
#include "analysis.h"

int dc_nominal = 0;
