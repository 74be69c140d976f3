/* libmirano: the engine of the mirano speech-spectrogram plotter as a C
 * library. Link with `pkg-config --cflags --libs mirano`.
 *
 * An engine runs the console program's argument vectors: the same pages,
 * messages and exit statuses. It can keep every file it would write in
 * memory, read recordings held in memory, and hand back the numbers of the
 * spectrogram it draws.
 *
 * Conventions. Every function that takes an engine accepts NULL there and
 * then does nothing and returns 1 (a fatal status). No function ends the
 * process or lets a C++ exception out; a failure inside the library that is
 * not the run's own returns 1. Engines share nothing: each thread may run its
 * own engine at the same time as the others; one engine runs one call at a
 * time. Memory handed to the caller is freed with the matching mirano_free*
 * function.
 */
#ifndef MIRANO_H
#define MIRANO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The program's version text, "2.54" (static storage). */
const char* mirano_version(void);

/* An engine: one run at a time; engines share nothing, so each thread may
 * run its own at once. mirano_create returns NULL when memory ran out.
 * mirano_destroy accepts NULL. */
typedef struct mirano_engine mirano_engine;
mirano_engine* mirano_create(void);
void mirano_destroy(mirano_engine* eng);

/* Where the engine's messages go. fn NULL: standard error, as the console
 * program (the default). Otherwise each message's bytes (whole lines, the
 * last ending in '\n'; one call a line) go to fn with user, during the
 * call that makes them, and nothing goes to standard error, including the
 * file-type marks the console program prints ("guess_file_type: ...").
 * Holds for every later call of eng until set again. */
typedef void (*mirano_message_fn)(void* user, const char* text, size_t length);
void mirano_set_messages(mirano_engine* eng, mirano_message_fn fn, void* user);

/* Runs the argument vector (argv[0] the program's name, argc >= 1, no
 * element NULL) exactly as the console program does: same files written,
 * same message bytes, same exit status: 0 after a sound run, 1 after a
 * fatal condition, 2 when an input could not be read, a plot was refused or
 * a long option was bad. The MIRANO environment variable is read as the
 * console program reads it. A bad argument (NULL eng or argv, argc < 1, a
 * NULL element) returns 1 and runs nothing. The settings the console
 * program keeps from run to run of one engine stay in eng. */
int mirano_run(mirano_engine* eng, int argc, const char* const* argv);

/* One file a run made, kept in memory. */
typedef struct mirano_file {
    char* name;          /* the path the console run would have written;
                            "-" for the page it writes to standard output */
    unsigned char* data; /* its bytes */
    size_t size;
} mirano_file;
typedef struct mirano_files {
    mirano_file* files; /* in the order the run wrote them */
    size_t count;
} mirano_files;

/* Runs the argument vector as mirano_run, but every file the run would
 * write (the pages of any device, one file or one a page, and --tracks and
 * --bands CSV) is kept in memory in out instead; nothing is written to disk
 * and no temporary file is made. A device that writes to standard output
 * when no -o names a file (PostScript, LaserJet, impress and the figure
 * devices) has its page kept under the name "-", whether or not standard
 * output is a terminal. A file the console run would have removed (a failed
 * run's page) is not kept. Returns the run's exit status; out holds what
 * was made even when it is not 0 (out is emptied first; on a bad argument
 * it is left empty). Free with mirano_free_files, which accepts NULL and
 * an emptied out.
 *
 * The bytes are the console program's, whatever the process drew before
 * and whatever other threads draw at the same time. */
int mirano_plot_memory(mirano_engine* eng, int argc, const char* const* argv, mirano_files* out);
void mirano_free_files(mirano_files* out);

/* Samples given by the caller: until cleared (samples NULL), a run of eng
 * that names `name` as its sampled-data file (word 0, or a `file` line of a
 * parameter file) reads these samples at this rate as if from a 16-bit
 * mono file of that name, and opens no file. The page's title is the name,
 * so the samples of a WAV file given under the WAV's name plot the same
 * page. The engine copies the samples. Returns 0, or 1 when memory ran out,
 * or when eng or name is NULL, samples is NULL with count above 0, or rate
 * is not a finite number above 0. samples NULL (count 0) clears them. */
int mirano_set_samples(mirano_engine* eng, const char* name, const int16_t* samples, size_t count,
                       double rate);

/* Reads a recording as a run reads it: the first channel, 16 bits, and its
 * rate (the argument words are the run's options that matter, such as
 * "-r N", "-h N", "-nh", "-a"; argc 0 for none, and argv may then be NULL).
 * The samples are the working values the analysis reads. *samples is
 * allocated with malloc (free with mirano_free; NULL when count is 0).
 * Returns 0, or 2 with a message when the file could not be read, or the
 * status of a bad option; 1 on a bad argument (NULL eng, path or outputs)
 * or when memory ran out. The samples set with mirano_set_samples under
 * path are read back as they were given. */
int mirano_read(mirano_engine* eng, const char* path, int argc, const char* const* argv, int16_t** samples,
                size_t* count, double* rate);
void mirano_free(void* p);

/* The numbers of the run's first spectrogram panel (FFT or all-pole; the
 * cochlear spectrograph has none): frame f's centre times[f] (s from the
 * recording's start), bin b's frequency frequencies[b] (Hz), and level
 * levels[f * bins + b] in dB re full scale as the page's set-up computes
 * them (its window, FFT size, step, fmin, fmax, pre-emphasis, LPC when
 * set). The run draws its page as usual but keeps it in memory and drops
 * it. Returns the run's exit status; 2 with a message when the run made no
 * spectrogram (out then empty). Free with mirano_free_levels.
 *
 * How the numbers are made, so that another program can make them again:
 *   rate   the recording's sample rate; W = window_width, N = fft_width.
 *   frame  k_f = times[f] * rate is a whole number (the sample the frame is
 *          centred on); frame f is the W samples x[k_f - W/2 + i],
 *          i = 0 .. W-1 (W/2 rounded down), samples before the recording's
 *          start or past its end reading 0 (a signed recording; rmdc=1
 *          reads its measured mean). A frame is taken every frame_step
 *          columns of the panel, the columns advancing by the page's time
 *          per column rounded to whole samples, so the times are those of
 *          the columns that start a frame.
 *   input  hfemph=1: y[0] = x[0], y[i] = x[i] - x[i-1]; otherwise y = x
 *          (minus the measured mean with rmdc=1). In single precision.
 *   window window 0: rectangular (all 1); 1: Hamming
 *          w[i] = 0.54 + 0.46 cos(2 pi (i - W/2) / (W - 1)); 2: Blackman
 *          w[i] = 0.42 + 0.5 cos(2 pi (i - W/2) / (W - 1))
 *                 + 0.08 cos(2 pi (2i - 2(W/2)) / (W - 1)),
 *          W/2 rounded down (the window peaks at i = W/2), each in double
 *          precision and stored in single; W = 1: w[0] = 1.
 *   power  P_k = |X_k|^2 with X_k = sum_i y[i] w[i] exp(-2 pi j k i / N),
 *          the frame zero-padded to N (a single-precision FFT).
 *   level  10 log10(P_k / reference), where reference = (F/2 sum_i w[i])^2,
 *          the power of a full-scale sine at a bin's centre, F = 2^(bits-1)
 *          (the parameter bits, 8 to 16; else 2^15); -400 where P_k is
 *          below 1e-40. With nlpc > 0 P_k is the all-pole spectrum
 *          g / |A_k|^2 of the frame (no window; order nlpc) and the
 *          reference is the power a white signal has on the FFT's scale
 *          with the same window, reference * W / sum_i w[i]^2.
 *   bins   frequencies[b] = (b0 + b) * (rate / N) in single precision,
 *          b0 = round(f_low / (rate / N)), f_low and the count of bins as
 *          the set-up takes them from fmin and fmax; levels of bins at or
 *          above N/2 + 1 read -400. */
typedef struct mirano_levels {
    size_t frames;
    size_t bins;
    double* times;
    double* frequencies;
    float* levels;
    /* Added beside the numbers: how they were made (see above). */
    int window_width; /* W, samples */
    int fft_width;    /* N */
    int window;       /* 0 rectangular, 1 Hamming, 2 Blackman */
    int frame_step;   /* columns of the panel per frame */
    double rate;      /* the recording's sample rate, Hz */
    double reference; /* the power that reads 0 dB */
} mirano_levels;
int mirano_spectrogram(mirano_engine* eng, int argc, const char* const* argv, mirano_levels* out);
void mirano_free_levels(mirano_levels* out);

/* The reference text of the parameters and long options, one per line
 * ("name=VALUE  meaning" for a parameter, "--name=VALUE  meaning" for a
 * long option), the same as --help lists: for the Python module's
 * docstrings. Static storage. */
const char* mirano_parameter_help(void);

#ifdef __cplusplus
}
#endif
#endif
