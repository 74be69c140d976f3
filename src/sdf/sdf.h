// Sampled-data input: type detection, the recording with its block cache and
// sample fetch, the format readers, and the time-step data reader. All the
// state lives in a recording that its owner (an engine, a test) holds; two
// recordings never share anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base.h"
#include "failure.h"
#include "file_kinds.h"

// ------------------------------------------------------------ files

// Closes a stdio file when its owner goes.
struct file_closer {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using stdio_handle = std::unique_ptr<std::FILE, file_closer>;

// ------------------------------------------------------------ type detection

// Decides the detailed kind of the path's file (file_kinds), stored in kind,
// and returns the file type (0, 1, 2 or 7). data_only non-zero forbids the answer "parameter file". Writes the
// line "guess_file_type: fn=... ft=..." to standard error. Never fails.
int guess_file_type(const run_state& run, const char* path, int data_only, int& kind);

// True when the file opens and its first 512 bytes (or all of it, when
// shorter) are bytes 1..127 or well-formed UTF-8 characters. An empty file is text; a file that cannot be opened
// is not.
bool is_text_file(const char* path);

// Runs the sampled-data probes in order on the path; the first that accepts
// stores its kind in kind. When none accepts, kind is left as it was.
void probe_sampled_data(const char* path, int& kind);

// ------------------------------------------------------------ opening

// What an open of a recording (open_sdf, the readers) or of a time-step file
// (open_tsd) returns. The layer writes none of its failures: the caller writes
// failure, when there is one, and the line of its own that says_all tells it.
//   opened                      the file is open and the recording filled;
//   not opened, no failure      the open failed without a word: the caller
//                               writes its own line ("can't open ...");
//   not opened, failure         the failure's message says why; unless
//                               says_all, the caller adds its own line after
//                               it (and goes on as for a silent failure);
//   ... and says_all            the message is everything: the caller adds
//                               nothing, and a recording gets no page.
// open_tsd's failures always carry a message that says all.
struct open_result {
    bool opened = false;
    outcome failure;
    bool says_all = false;

    explicit operator bool() const { return opened; }
};

// The results an open builds.
inline open_result open_done()
{
    return {true, std::nullopt, false};
}
inline open_result open_silent_failure()
{
    return {};
}
// A failure after which the caller adds its own line.
inline open_result open_failed(failure f)
{
    return {false, std::move(f), false};
}
// A failure whose message says everything.
inline open_result open_refused(failure f)
{
    return {false, std::move(f), true};
}

// ------------------------------------------------------------ the recording

// How samples are stored on disk; fixes the bytes per sample, the block
// length and the conversion to the 16-bit working value.
enum sample_types : int {
    sample_none = 0,  // no samples can be read
    sample_int8,
    sample_mulaw8,
    sample_uint8,
    sample_int16,
    sample_int32,       // 4-byte signed integers, trunc(value * float_scale)
    sample_float32,     // IEEE single, trunc(value * float_scale)
    sample_float64,     // IEEE double, trunc(value * float_scale)
    sample_int24,       // 3-byte integers, read as their upper 16 bits
    sample_int32_high,  // 4-byte integers, read as their upper 16 bits
    sample_uint16,      // 2-byte unsigned integers, scaled like int32
    sample_alaw8,       // G.711 A-law bytes
    sample_int40_high,  // 5- to 8-byte integers, read as their upper 16 bits
    sample_int48_high,
    sample_int56_high,
    sample_int64_high,
};

// A decoder that stands in for the file (the codec library's files): it
// fills block_buffer by block number. Owned by the recording, released by
// close_sdf.
struct sdf_decoder;
struct decoder_closer {
    void operator()(sdf_decoder* d) const;
};
using decoder_handle = std::unique_ptr<sdf_decoder, decoder_closer>;

// The most interleaved channels a recording may have.
constexpr int max_channels = 65535;

// Bytes of file data in one block.
constexpr int block_bytes = 512;
// Working values a block can hold.
constexpr int block_values = block_bytes / 2;

struct recording;

// What describes the open file: the part of a recording that close_sdf puts
// back to "no recording". The path and the kind that open_sdf opens are the
// recording's own (path, kind), set by its owner before each open.
struct open_recording {
    int sample_count = 0;                          // samples in the recording
    float sample_rate = 0.0f;                      // samples per second
    int sample_type = sample_none;                 // sample_types
    int bytes_per_sample = 0;                      // from sample_type
    int block_length = 0;                          // samples per block, from sample_type
    int channels = 1;                              // interleaved channels; the first is read
    int recorded_channels = 0;                     // channels of the recording, when not channels
    int frame_bytes = 0;                           // bytes from one sample to the next
    int byte_swap = 0;                             // the file holds multi-byte values big-endian
    std::int64_t data_offset = 0;                  // byte offset of sample 0
    int header_bytes = 0;                          // bytes before the first sample (headerless, ILS)
    int trailer_bytes = 0;                         // bytes after the last sample (headerless)
    double float_scale = 1.0;                      // factor for floating-point (and int32) samples
    int clip_values = 0;                           // out-of-range values clip instead of keeping low bits
    stdio_handle descriptor;                       // open for binary reading while in use (not LST)
    decoder_handle decoder;                        // set instead of descriptor for decoded files
    std::int16_t block_buffer[block_values] = {};  // working values of the cached block
    int cached_block = -1;                         // block held in block_buffer; -1 after every open
    int cached_valid = 0;                          // working values of that block read from the file
    // Indexes [cache_first, cache_end) of the recording that block_buffer
    // holds as read from the file, so that read_sample can answer them
    // without a call.
    int cache_first = 0;
    int cache_end = 0;
    std::vector<std::int16_t> memory_samples;  // LST files only: every sample
    // The file's bytes [window_offset, window_offset + window_valid) as read
    // from descriptor window_file in one call, from which read_block takes
    // its blocks; window_short when the read stopped at the end of the file.
    std::vector<std::uint8_t> window;
    const std::FILE* window_file = nullptr;
    std::int64_t window_offset = 0;
    std::size_t window_valid = 0;
    bool window_short = false;
    // The fetch of the current file: block_fetch or memory_fetch, chosen by
    // open_sdf. Returns the working value of sample index; positions outside
    // the recording give dc_nominal, or wrap when the parameter periodic is set
    // (block fetch only).
    int (*read_sample)(recording& rec, int index) = nullptr;
    // The stretch read of the current file (block_fetch_run or
    // memory_fetch_run), or null: see read_sample_run.
    int (*read_run)(recording& rec, int first, int n, std::int16_t* out) = nullptr;
};

// Bytes of a time-step data file's header.
constexpr int tsd_header_bytes = 984;

// The header fields the plot job driver and the cochlear spectrograph use,
// valid after a successful read_tsd_header.
struct tsd_header_t {
    std::uint8_t raw[tsd_header_bytes] = {};  // in host order after the swaps
    int data_offset = 0;                      // byte position of record 0
    int format_code = 0;                      // ifrmt
    std::string stimulus_path;                // the stimulus sampled-data file
    float sample_interval = 0.0f;             // seconds per model sample
    float map_constants[3] = {};              // frequency-to-place map a, b, c
    int samples_per_step = 0;
    int steps = 0;   // time steps the header claims
    int values = 0;  // values per time step (n)
};

// The open time-step data file; beside the open recording, so that the
// stimulus recording can be open at the same time.
struct time_step_file {
    stdio_handle tsd_descriptor;     // the file, open for binary reading
    int tsd_big_endian = 0;          // the magic showed a big-endian file
    int tsd_data_offset = 0;         // byte position of record 0
    int values_per_step = 0;         // n
    int record_bytes = 0;            // 4n
    int step_count = 0;              // time steps that can be read
    float step_seconds = 0.0f;       // duration of one time step
    std::vector<float> step_buffer;  // the record read last (n values)
    int buffered_step = -1;          // index of the record in step_buffer
    float first_value = 0.0f;        // value 0 of the record read last
    tsd_header_t header;
};

// The token directory of an ILS token file, met by the last header read.
struct token_directory {
    int layout = 0;  // directory word 0: positive when the token layout applies
    int length = 0;  // L, samples per token
    int number = 0;  // the token asked for, from the parameter token
};

// The most samples of the first channel that the codec reader decodes into
// memory by default: 2^26 (128 MiB, 23 minutes at 48 kHz).
constexpr std::int64_t default_memory_bound = std::int64_t{1} << 26;

// Everything of the sampled-data layer for one owner: the open recording,
// the time-step file, the value of silence and the settings of the readers.
// It reads the run's parameters, settings and paths through run.
struct recording : open_recording {
    explicit recording(run_state& owner) : run(&owner) {}
    recording(const recording&) = delete;
    recording& operator=(const recording&) = delete;

    run_state* run;
    // The file the next open reads and its kind (file_kinds): set before
    // open_sdf and open_tsd, kept by close_sdf and reset_sdf_state.
    std::string path;
    int kind = 0;
    time_step_file tsd;
    // The value that stands for silence in the current recording: 0 for
    // signed, 2^(bits - 1) for unsigned samples. The waveform scan sets it;
    // 0 until the first scan. Positions outside the recording read as it.
    int dc_nominal = 0;
    // Where ask_sample_rate reads its answer; standard input unless changed,
    // and nullptr when there is none (the window application): the rate is
    // then 0. A setting of the owner: reset_sdf_state keeps it.
    std::FILE* sample_rate_input = stdin;
    // The most samples of the first channel that read_sndfile decodes into
    // memory. Longer recordings are decoded block by block when their codec
    // seeks cheaply and refused otherwise. A setting of the owner (tests
    // lower it): reset_sdf_state keeps it.
    std::int64_t memory_bound = default_memory_bound;
    // The token directory of the last ILS header read.
    token_directory directory;
};

// The working value of sample index: from the cached block when it holds
// the index, otherwise through the current fetch operation. Callers must not
// call it before a successful open_sdf.
inline int read_sample(recording& rec, int index)
{
    const unsigned offset = static_cast<unsigned>(index) - static_cast<unsigned>(rec.cache_first);
    if (offset < static_cast<unsigned>(rec.cache_end - rec.cache_first))
        return rec.block_buffer[offset];
    return rec.read_sample(rec, index);
}

// For a caller that reads a long stretch in order: the working values of
// samples first .. first + n - 1, all inside the recording, into out[0 .. n).
// Returns how many of them, from out[0] on, the file (or the list in memory)
// holds: those are the values read_sample gives. The caller reads the rest
// with read_sample (silence past the end of a file shorter than its header
// says). 0 when the current file has no stretch read. The block cache is
// left alone.
inline int read_sample_run(recording& rec, int first, int n, std::int16_t* out)
{
    return rec.read_run != nullptr ? rec.read_run(rec, first, n, out) : 0;
}

// The two fetch operations open_sdf chooses from, and their stretch reads.
int block_fetch(recording& rec, int index);
int memory_fetch(recording& rec, int index);
int block_fetch_run(recording& rec, int first, int n, std::int16_t* out);
int memory_fetch_run(recording& rec, int first, int n, std::int16_t* out);

// Opens rec.path according to rec.kind (the kind guess_file_type or
// probe_sampled_data gave for this path) and fills the recording; a failure leaves no file open (see
// open_result). A special or empty file is refused (says_all) whatever its
// kind. Selects the fetch operation, also on failure, for every kind that has
// a reader. Writes nothing but the sample-rate prompt of ask_sample_rate.
open_result open_sdf(recording& rec);

// True when path names something other than a regular file (a directory,
// a pipe, a device): opening or reading it could block or mislead, so the
// type tests never open it.
bool special_file(const char* path);

// Writes "channel 1 of C" for a recording of C > 1 channels on a verbose run.
void note_channel_read(const recording& rec);

// Why path cannot be a recording, a stimulus or a time-step file, or
// nullptr when it may be one (a missing file is left to the open): it is
// a special file, or an empty one, which holds nothing to read. Looks at
// the file's type and size only.
const char* unreadable_input(const char* path);

// Ends the use of the recording: frees memory_samples, closes descriptor,
// and puts the open_recording part back to no recording (sample_count 0
// ...), so that nothing of this file reaches the next. Leaves rec.path,
// rec.kind, read_sample and the rest of the recording alone.
void close_sdf(recording& rec);

// The reset of the whole layer: closes the recording and the time-step file
// and puts the recording back to a fresh one (the start of a run, tests).
// It keeps run and the owner's settings sample_rate_input and memory_bound.
void reset_sdf_state(recording& rec);

// ------------------------------------------------------------ helpers for the readers

// The failure "can't read PATH: why" for the file being opened, which says
// all (open_refused).
open_result refuse_recording(const recording& rec, const char* why);

// Sets bytes_per_sample, frame_bytes and block_length from sample_type and
// channels (none leaves them). A block holds at most 512 bytes of file data.
void set_block_geometry(recording& rec);

// Reads block n of the open file into block_buffer as working values and
// returns the number of whole samples read; 0 (cache untouched) when nothing
// could be read.
int read_block(recording& rec, int n);

// For float32 and float64 data: 32767 / the largest magnitude among the first
// count samples at offset, or 1.0 when there is none. Other types give 1.0.
double peak_scale(std::FILE* descriptor, int sample_type, std::int64_t offset, std::int64_t count, int swap);

// Writes "samples/second: " to the message stream and reads one line from
// rec.sample_rate_input as a decimal number (no number, end of input or no
// input stream: 0).
float ask_sample_rate(recording& rec);

// The sample rate by the usual rule: the parameter rate when above 0, else the
// header's rate when above 0, else ask_sample_rate.
float choose_sample_rate(recording& rec, double header_rate);

// The 16-bit value of a G.711 mu-law byte (-32124 .. 32124).
int mulaw_decode(std::uint8_t byte);
// The 16-bit value of a G.711 A-law byte (-32256 .. 32256).
int alaw_decode(std::uint8_t byte);

// Byte order: swap the bytes of each 16-bit word, or reverse those of each
// 4-byte or 8-byte word, of the count words at data.
void swap_words16(void* data, std::size_t count);
void reverse_words32(void* data, std::size_t count);
void reverse_words64(void* data, std::size_t count);

// ------------------------------------------------------------ time-step data

// The time-step test used by guess_file_type: opens the path and checks its
// header. Every non-empty file that fails costs a "???" line on stderr
// (unless the run is quiet); the other rejections write to the run's
// message stream.
bool is_tsd_file(const run_state& run, const char* path);
// The same test on the first size bytes of a file.
bool tsd_header_test(const run_state& run, const std::uint8_t* head, std::size_t size);

// Reads and checks the header of rec.tsd.tsd_descriptor into rec.tsd.header,
// setting step_count, values_per_step and record_bytes. Nothing when the
// header is good; otherwise the failure of an open of the file
// (rec.path), which says all.
outcome read_tsd_header(recording& rec);

// Opens rec.path as a time-step data file, leaving it open for
// read_step. A failure closes the file and always carries its message,
// "ERROR :  can't open PATH" included (says_all). Writes nothing.
open_result open_tsd(recording& rec);

// Closes the time-step data file and releases its record buffer.
void close_tsd(recording& rec);

// The n values of time step i, value 0 cleared to 0 and kept in first_value.
// The same index again, or an index outside 0..step_count-1, returns the
// record read last (zeros when none). nullptr when the record cannot be read.
const float* read_step(recording& rec, int i);
