// The format readers and their probes, and the table that ties each file
// kind to its probe, its reader and its fetch operation. Inside the
// sampled-data subsystem only (tests and fuzz targets use it too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct recording;
struct open_result;

// Bytes of a file that the type detection reads once and hands to every
// probe: enough for every header that a probe looks at.
constexpr std::size_t probe_head_bytes = 4096;

// The start of a file as the type detection read it. Probes are pure: they
// look at these bytes (and the codec library's probe, which may need to read
// past a long tag, at the open file) and change nothing.
struct probe_input {
    const std::uint8_t* head = nullptr;  // the first bytes of the file
    std::size_t size = 0;                // bytes in head: all of a shorter file
    std::int64_t file_size = 0;          // bytes in the whole file
    std::FILE* file = nullptr;           // the open file, positioned anywhere; may be null
};

// One row per sampled-data kind, in probe order, generated from the list of
// file kinds. probe returns the kind it accepts (it may refine its own row's
// kind, as the ILS probe does for TOK) or -1; a row without a probe is found
// by another row's probe.
struct sdf_format {
    int kind;
    int (*probe)(const probe_input& in);
    // Opens the file as this kind (see open_result); open_sdf closes what a
    // failed reader leaves.
    open_result (*reader)(recording& rec);
    int (*fetch)(recording& rec, int index);
    // Reads a stretch of samples in one go (see read_sample_run); null
    // when the kind has no such path.
    int (*run)(recording& rec, int first, int n, std::int16_t* out);
};
extern const sdf_format sdf_formats[];
extern const int sdf_format_count;

// The row of a kind, or nullptr.
const sdf_format* find_format(int kind);

// The text test on the first bytes of a file: the first 512 (or all of a
// shorter head) are bytes 1..127 or well-formed UTF-8 (a character cut short
// where the head ends counts).
bool text_head(const std::uint8_t* head, std::size_t size);

// Runs every probe in order on the head; the kind of the first that accepts,
// or -1.
int probe_head(const probe_input& in);

// Reads the head of f (from its start) into buf, which holds
// probe_head_bytes, and describes it; false when the size cannot be told.
bool read_probe_input(std::FILE* f, std::uint8_t* buf, probe_input& in);

// Describes mono 16-bit samples from byte offset on, in the file's own order
// or swapped: the layout of ILS, CSRE, headerless and list files.
void set_int16_layout(recording& rec, std::int64_t offset, int swap);

// Opens the samples given in memory as the recording (given.cpp).
struct given_samples;
open_result read_given(recording& rec, const given_samples& given);

// ILS and token files.
// Reads the first 512 bytes of f into header (file byte order) and returns
// the 16-bit words read; notes the token directory of a token file in
// rec.directory.
int read_ils_header(recording& rec, std::FILE* f, std::uint8_t (&header)[512]);
int ils_probe(const probe_input& in);
open_result read_ils(recording& rec);

// CSRE.
int csre_probe(const probe_input& in);
open_result read_csre(recording& rec);

// MAT level 4: the header test looks at the first 20 bytes.
bool mat_header_test(const std::uint8_t* head, std::size_t size);
int mat_probe(const probe_input& in);
open_result read_mat(recording& rec);
double read_mat_value(std::FILE* f, int precision, int swap);

// WAV, RIFX, RF64 and BW64.
int wav_probe(const probe_input& in);
open_result read_wav(recording& rec);

// SND: the header of six 32-bit words.
struct snd_header {
    int byte_swap = 0;    // ".snd": the file is big-endian
    int sample_type = 0;  // from the encoding
    std::int64_t data_offset = 0;
    std::int32_t data_size = 0;
    std::int32_t rate = 0;
    std::int32_t channels = 0;
};
// Parses the first bytes of a file as an SND header; false when it is none,
// or its encoding or channel count cannot be read.
bool snd_header_test(const std::uint8_t* head, std::size_t size, snd_header& h);
int snd_probe(const probe_input& in);
open_result read_snd(recording& rec);

// Everything the codec library opens (FLAC, Ogg, MP3, AIFF, CAF, ...).
int sndfile_probe(const probe_input& in);
open_result read_sndfile(recording& rec);
// read_sndfile decodes at most rec.memory_bound samples into memory.

// Fills out with the working values of block n (length values) of the
// decoded file; returns how many it holds, 0 past the end or on an error.
struct sdf_decoder;
int decode_block(sdf_decoder& d, int n, std::int16_t* out, int length);

// ASCII lists.
int lst_probe(const probe_input& in);
open_result read_lst(recording& rec);

// Headerless 16-bit files.
int noh_probe(const probe_input& in);
open_result read_headerless(recording& rec);
