// The grey levels of an image strip sampled along its height, shared by the
// vector devices that draw a strip as a column of samples or cells.
#pragma once

#include <vector>

#include "kept_positions.h"

struct page_state;

// Where the value at a fraction of a strip's height is read: levels j and j1
// weighted 1 - f and f.
struct image_tap {
    int j = 0, j1 = 0;
    double f = 0;
    double one_less = 1;  // 1 - f
};

// Samples over a strip of h dots with n + 1 levels: 100 per whole inch of
// height (the device's ydpi), at least n, and one per dot when that would be
// more than half the dots. Not positive: nothing to draw.
int strip_sample_count(const page_state& pg, int h, int n);

// The taps of the last strip, kept by the device that samples strips: the
// sample count, the level count and the positions they were made for.
struct strip_tap_cache {
    int m = -1, n = -1;
    kept_positions positions;
    std::vector<image_tap> taps;
    std::vector<double> level_values;  // the levels of the strip as doubles
};

// The taps of every sample of a strip of m samples: for sample i, entries
// 3i, 3i + 1 and 3i + 2 read its middle, its lower and its upper end.
// Consecutive strips share their positions and size, so the taps are kept
// in cache and rebuilt only when those change. positions may be null (even
// spacing). The reference stays valid until the next call with that cache.
const std::vector<image_tap>& strip_taps(strip_tap_cache& cache, int m, int n, const float* positions);

// The value of the strip at one tap.
double tap_value(const image_tap& tap, const unsigned char* levels);

// The level 0..255 of sample i: the mean of its three taps, rounded.
int strip_sample_level(const std::vector<image_tap>& taps, int i, const unsigned char* levels);

// strip_sample_level of every sample of the cache's last strip (its m
// samples of levels 0 .. n) into out, in one pass: the upper end of a sample
// is the lower end of the next, read once for both.
void strip_sample_levels(strip_tap_cache& cache, const unsigned char* levels, int* out);
