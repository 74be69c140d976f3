// What the C API's files share.
#pragma once

#include <vector>

#include "handle.h"

#define MIRANO_API extern "C" __attribute__((visibility("default")))

// Runs the vector with the engine's messages where the caller set them.
int run_vector_of(mirano_engine& m, int argc, const char* const* argv);
// The same run with every file kept in memory; the files it kept.
std::vector<memory_file> run_in_memory(mirano_engine& m, int argc, const char* const* argv, int& status);
