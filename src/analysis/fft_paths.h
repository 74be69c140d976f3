// fft_real by the vector paths that a set of processor features allows, for
// the tests. Inside the analysis subsystem only.
#pragma once

#include "cpu_features.h"

// fft_real of x through the widest path that cpu (a set from cpu_features.h)
// allows: eight lanes with AVX2, four otherwise; in work areas of its own.
int fft_real(const cpu_features& cpu, float* x, int n);
