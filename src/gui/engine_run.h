// One engine run for the window: the vector as argument words, the status it
// ended with and the last line the engine wrote.
#pragma once

#include <string>
#include <vector>

struct engine_result {
    int status = 0;
    std::string last_message;  // last non-empty line written to stderr
};

// Closes the read-outs' file and runs the engine on words (word 0 is the
// program name). Everything written to stderr during the run still reaches
// stderr, and its last line is kept.
engine_result run_vector(const std::vector<std::string>& words);
