// Starts an editor on a file without a shell and without waiting for it.
#pragma once

#include "front_state.h"

// True when the program could be started; the file is its last argument, a
// relative one behind "./".
bool start_program(const program_call& call);
