// Cursor read-outs: what lies under the pointer on the last run's plots, and
// the file of the plot a right click plays. No Qt here: the window turns the
// pointer into page dots and draws the texts these procedures return.
#pragma once

#include <string>

struct plot_record;

// The read-outs' sampled-data file: the path opened last, empty when none.
extern std::string readout_file;

// Closes the read-outs' file (when one is open) and forgets its name. Called
// before every engine run, which shares the one open recording.
void close_readout_file();

// Opens path as the read-outs' file unless it is already. False when it
// cannot be opened (readout_file is then empty).
bool open_readout_file(const std::string& path);

// The sample value at time t; 0 for an empty path, before any file could be
// read, or when the file cannot be opened.
int value_at(const std::string& path, double t, double rate);

// The power spectrum at time t and frequency f, interpolated between bins,
// of a frame of W samples in an FFT of N points; 0 when it cannot be had.
double level_at(const std::string& path, double t, double f, double rate, int W, int N);

std::string format_time(double seconds);
std::string format_frequency(double hz);

// True once a plot has opened a device (something to read out).
bool readout_ready();

// The first plot record whose time axis spans page column x with non-empty
// time and spectrogram ranges; nullptr when none does.
const plot_record* record_at(int x);

// The read-out text at page position (x, y) in dots (y from the bottom), not
// yet padded; empty before the first plot. A spectrogram without a peak
// power (a cochlear plot) reads time and frequency only.
std::string readout_text(int x, int y);

// The status text of a right click on a plot of path: "sdf = %s ", the path
// shortened from the left behind "..." so that the whole fits the status line.
std::string playback_text(const std::string& path);

// The status line for text: at most 79 characters, padded with blanks to 70.
// A longer text loses characters from the left behind an ellipsis ("...").
std::string status_line(const std::string& text);
