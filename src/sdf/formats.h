// The format readers and their probes, and the table that ties each file
// kind to its probe, its reader and its fetch operation. Inside the
// sampled-data subsystem only (tests and fuzz targets use it too).
#pragma once

#include <cstdint>
#include <cstdio>

// One row per file kind, in probe order. probe returns the kind it accepts
// (it may refine its own row's kind, as the ILS probe does for TOK) or -1;
// a row without a probe is found by another row's probe.
struct sdf_format {
    int kind;
    int (*probe)(const char* path);
    int (*reader)();
    int (*fetch)(int index);
    // Reads a stretch of samples in one go (see read_sample_run); null
    // when the kind has no such path.
    int (*run)(int first, int n, std::int16_t* out);
};
extern const sdf_format sdf_formats[];
extern const int sdf_format_count;

// The row of a kind, or nullptr.
const sdf_format* find_format(int kind);

// Describes mono 16-bit samples from byte offset on, in the file's own order
// or swapped: the layout of ILS, CSRE, headerless and list files.
void set_int16_layout(std::int64_t offset, int swap);

// ILS and token files.
// Reads the first 512 bytes of f into header (file byte order) and returns
// the 16-bit words read; notes the token directory of a token file.
int read_ils_header(std::FILE* f, std::uint8_t (&header)[512]);
int ils_probe(const char* path);
int read_ils();
// The marker of a token file that the ILS probe saw last (word 63).
extern bool ils_token_marker;

// CSRE.
int csre_probe(const char* path);
int read_csre();

// MAT level 4.
int mat_header_test(const char* path);
int mat_probe(const char* path);
int read_mat();
double read_mat_value(std::FILE* f, int precision, int swap);

// WAV.
int wav_probe(const char* path);
int read_wav();

// SND: the probe also takes the header's values into sdf_state.
int snd_header_test(std::FILE* f);
int snd_probe(const char* path);
int read_snd();

// ASCII lists.
int lst_probe(const char* path);
int read_lst();

// Headerless 16-bit files.
int noh_probe(const char* path);
int read_headerless();
