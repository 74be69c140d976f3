// One engine run for the window: the vector as argument words, the status it
// ended with and the message that tells why it failed.
#pragma once

#include <string>
#include <vector>

struct engine;

struct engine_result {
    int status = 0;
    // The line of the run's first error (the first message before a note or
    // a fatal status); the last non-empty line written to stderr when the
    // run recorded none.
    std::string message;
};

// Runs eng on words (word 0 is the program name). Everything the run writes
// to its messages still reaches stderr, and the line of its first error is
// kept.
engine_result run_vector(engine& eng, const std::vector<std::string>& words);
