// The vector paths of fft_real one by one, for the tests. Inside the analysis
// subsystem only.
#pragma once

enum class fft_path { four_lanes, eight_lanes_avx2 };

// fft_real of x (n a power of two, 32 .. 32768) through one path; false, x
// untouched, when n is outside that range or the processor or the build
// lacks the path.
bool fft_real_by(fft_path path, float* x, int n);
