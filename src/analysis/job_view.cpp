// The analysis state of one engine, made over its run, recording and page.
#include "analysis.h"

spectral_state::spectral_state(run_state& run_, recording& rec_, page_state& pg_)
    : run(&run_), rec(&rec_), pg(&pg_)
{}
