// Extremes and exact sums of a stretch of working values, for the waveform
// scan. Inside the analysis subsystem only (and its tests).
#pragma once

#include <cstdint>

#include "cpu_features.h"

struct sample_sums {
    int low = 0, high = 0;      // the caller sets both to a first value
    std::int64_t sum = 0;       // exact: |sum| < 2^15 * count
    std::uint64_t squares = 0;  // exact: < 2^30 * count
};

// Takes the n values at v into s: low and high, their sum and the sum of
// their squares, all in integers, so that the order of the values does not
// matter. Uses the processor's vector instructions where it has them.
void add_sample_sums(const std::int16_t* v, int n, sample_sums& s);

// The same by the paths that cpu allows (a set from cpu_features.h).
void add_sample_sums(const cpu_features& cpu, const std::int16_t* v, int n, sample_sums& s);

// Adds squares, a sum of n squares of working values, to the floating-point
// total as adding the squares one by one in order would: in one step while
// every partial total stays an exact integer (at most 2^53), otherwise value
// by value. Returns the new total.
double add_squares_in_order(double total, std::uint64_t squares, const std::int16_t* v, int n);
