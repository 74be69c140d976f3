// Sampled-data input: type detection, the one open recording and its fetch.
#pragma once

// Decides interp.file_kind for the path and returns the file type (0, 1, 2 or
// 7). data_only non-zero forbids the answer "parameter file".
int guess_file_type(const char* path, int data_only);
