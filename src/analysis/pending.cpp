// Placeholders until the cochlear spectrograph and the third-octave bands
// land: they draw and write nothing.
#include "analysis.h"

void cochlear_spectrograph() {}
void write_band_header() {}
void write_band_line() {}
