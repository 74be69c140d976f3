// The analysis state of one engine, made over its run and recording.
#include "analysis.h"

spectral_state::spectral_state(run_state& run_, recording& rec_) : run(&run_), rec(&rec_) {}
