// The panels of the page: the set-up over the open plot, the sweep of a
// spectrograph's panel with its waveform and energy bars, the axes, the date
// stamp, and the band lines with their file. They draw the analysis's numbers
// through the plot core; everything they keep between calls lives in one
// panel_state, which each engine owns beside the spectral state it draws.
#pragma once

#include <cstdio>
#include <string>

#include "analysis.h"
#include "base.h"
#include "pitch.h"
#include "voice_tracks.h"
#include "failure.h"
#include "plot.h"
#include "sdf.h"
#include "tiers.h"

// ------------------------------------------------------------ state

// Timing of the energy values, restarted at column 0 of each panel.
struct energy_timing_t {
    double interval = 0.01;  // seconds between energy values
    double full = 1.0;       // energy of a full-scale frame
    double next_time = 0.0;
    int next_column = 0;
};

// The CSV destination of the band lines, when one is open.
struct band_file_t {
    std::FILE* file = nullptr;
    std::string path;
    int header_set = -1;         // toba of the last header row: 0 EQUAL, 1 ANSI; -1 none
    int error = 0;               // errno of the first failed write, reported at close
    replacement_file replacing;  // the file as opened, under a temporary name
};

// Opens path as a CSV file of the run into csv, under a temporary name;
// the plot core's refusal of the path, or output_unopened.
outcome open_csv_file(page_state& pg, band_file_t& csv, const char* path);
// Closes an open csv: put in place when keep and nothing failed, otherwise
// removed. Returns the errno of the first failed write or of the close, 0
// when sound; csv is empty after.
int close_csv_file(band_file_t& csv, bool keep);

// What the axes carry from the panel's opening to its columns: line widths,
// the time unit and tick steps, and the tick and grid columns reached.
struct axis_state_t {
    int lx = 1, ly = 1;  // line widths in dots
    int unit_index = 1;
    bool one_decimal = true;
    int tick_multiplier = 1;
    double tick_step = 0.1;
    double number_step = 0.1;
    double last_number_time = 0;
    int tick_counter = 0;
    int next_tick_column = 0;
    double tick_time = 0;
    int next_grid_column = 0;
    double grid_time = 0;
    double title_column = 0;
    double number_row = 0;
    double widest_number = 0;
    double number_right = 0;  // where the last time number drawn ends, in inches
    double time_origin = 0;   // seconds the numbers add to page time: t_start with tabs, else 0
    int decimals = 1;         // of the time numbers
};

// Everything of the panels for one engine: the spectral state whose numbers
// they draw, the page they draw on, and the axis, energy and band file state.
// The last spectrogram panel a sweep drew: where its first column stood on
// the page and the time of each column, for annotation placed in the panel's
// own time; its rows are the set-up's.
struct swept_panel_t {
    bool swept = false;
    int page = 0;               // the page number it was drawn on
    int first_column = 0;       // dots from the page's left edge
    int columns = 0;            // dots
    double t_start = 0;         // seconds from the recording's start, at the first column
    double column_seconds = 0;  // the time each column moves on by
    int strip_columns = 1;      // the columns of one spectrum's strip, from its time on
};

// The voice tracks of the recording being plotted, worked out once a plot
// when a track is drawn or written, and where the sweep has got to in them.
struct voice_tracks_t {
    bool computed = false;
    pitch_track pitch;
    formant_track formants;
    intensity_track intensity;
    std::size_t next_pitch = 0;       // the first pitch frame not yet drawn
    std::size_t next_formant = 0;     // the first formant frame not yet drawn
    std::size_t next_pitch_line = 0;  // colour marks: the first pitch segment not yet in colour
    int intensity_row = -1;           // the energy panel row of the last column's intensity; -1 none
    double right_edge = 0;            // inches: where the pitch axis's numbers end; 0 none
};

struct panel_state {
    panel_state(spectral_state& sp, page_state& pg);
    panel_state(const panel_state&) = delete;
    panel_state& operator=(const panel_state&) = delete;

    spectral_state* sp;
    page_state* pg;

    axis_state_t axis;
    energy_timing_t energy;
    band_file_t band_file;
    std::string band_request;  // --bands=FILE, opened when the run starts
    swept_panel_t last_panel;
    voice_tracks_t tracks;
    band_file_t track_file;     // --tracks=FILE, the voice tracks as CSV
    std::string track_request;  // --tracks=FILE, opened when the run starts
    // The annotation tiers drawn beneath each spectrogram panel, as the
    // engine chose them; none when tiers_shown is false.
    bool tiers_shown = false;
    std::vector<tier> tiers;
    // With tierln, the page columns of the boundaries still to be drawn
    // through the panels as the sweep reaches them, in order.
    std::vector<int> tier_lines;
    std::size_t next_tier_line = 0;
};

// Puts the axis and energy state and the band request back to their start
// and drops an open band file (as a failed run would).
void reset_panels(panel_state& ps);

// ------------------------------------------------------------ set-up

// The page's layout as the set-up takes it: the open plot's dots per inch,
// the device's page and its tone curve.
page_layout layout_of(const page_state& pg);

// Opens the plot if none is open and derives the set-up over its layout
// (analysis_setup). Returns, writing nothing, the first failure met:
// no_memory, a failure of plot_begin, or the set-up's refusal; nothing when
// the plot can be drawn.
outcome panel_setup(panel_state& ps);

// ------------------------------------------------------------ waveform and energy

// Registers the waveform bar of column c (w = window_width, step = samples
// the frame advances after this column).
void waveform_column(panel_state& ps, int c, int w, int step);

// Registers the energy bar of column c; column 0 restarts the energy timing.
void energy_column(panel_state& ps, int c, int w);

// ------------------------------------------------------------ spectrographs

// What a spectrograph draws in the panel sweep both share.
struct panel_sweep {
    void (*summary)(panel_state& ps, int w, float fs);  // the verbose run's summary lines
    void (*opened)(panel_state& ps);                    // after the first axes, or nullptr
    // The spectrogram's part of column c; used: the signal seconds the frame
    // has moved on.
    void (*column)(panel_state& ps, int c, double used);
    void (*energy)(panel_state& ps, int c, int w);  // the energy panel's part of column c
    int strip_columns = 1;                          // the columns each spectrum's strip covers
};
// Draws the panel of the current plot column by column, with the time
// ticks, grid, waveform and energy panels beside the spectrogram and the
// axes around it, moving the frame on by each column's time. Returns
// panel_accepted's refusal when the panel cannot be drawn. A fault of the
// drawing stays on the page (pg.fault) and ends the columns.
outcome sweep_panel(panel_state& ps, const panel_sweep& s);

// Draws the FFT spectrogram panel of the page window starting at setup.t_start.
// Returns the refusal when the panel cannot be drawn (it starts left of the
// page position, or the window width is not positive), as sweep_panel.
outcome fft_spectrograph(panel_state& ps);

// Draws the cochlear spectrogram panel of a time-step data file for the page
// window starting at setup.t_start; the stimulus recording feeds the
// waveform panel. Returns the refusal when the panel cannot be drawn (as
// fft_spectrograph).
outcome cochlear_spectrograph(panel_state& ps);

// ------------------------------------------------------------ tiers

// The height in inches that the tier rows take beneath the spectrogram, the
// gap above them included; 0 without tiers. The time axis numbers and title
// stand below them.
double tier_block_height(const panel_state& ps);

// Registers the tiers beneath the panel about to be swept, over its time
// range, before its axes (so that the banded devices, which take the page
// column by column, get all of it): a framed row each, its name at the left,
// interval labels centred (shrunk or clipped to fit), point labels with
// ticks, the boundaries through the row. With tierln=1 it lists the
// boundaries' columns for tier_line_column. strip_columns: the columns of one
// spectrum's strip, whose middle a time stands on.
void draw_tiers(panel_state& ps, int strip_columns);

// With tierln=1, the boundaries that start at the sweep's column, drawn
// through the spectrogram, waveform and energy panels over the column's
// image.
void tier_line_column(panel_state& ps);

// The date (and with mode 2 or more the file name) at the foot of the page.
void draw_date_stamp(panel_state& ps, int mode);

// Brings grey_column up to date for the time step under the column at x
// seconds past t_start (cochlear_levels) and registers its image strip.
void cochlear_column(panel_state& ps, double x);

// The stimulus trace of column c in the energy panel: the vertical segment
// from the previous value's row to the row of the stimulus value of the
// record read last, so the bars join into a trace; column 0 starts at row 0.
void stimulus_trace_column(panel_state& ps, int c);

// ------------------------------------------------------------ levels in dB

// The top of the dB scale for the FFT panel about to be drawn, when the
// scale is on and its top is not fixed: the loudest shown level of the
// panel's frames, found by walking them once as the sweep will.
void settle_level_top(panel_state& ps);

// cbar: the level bar right of the spectrogram panel just drawn, its ticks
// numbered in dB re full scale, and the page position moved past it. Says
// once a run, in one line, why there is none: no dB scale or no room on the
// page; and for a time-step file, that dbrange and cbar do not apply.
void draw_level_bar(panel_state& ps);

// ------------------------------------------------------------ band lines

// Third-octave band levels: the header once per panel, then one line per
// frame, as text on message_stream, or as CSV rows when a band file is open.
void write_band_header(panel_state& ps);
void write_band_line(panel_state& ps);

// --bands=FILE: notes the path of a CSV file for the band lines, to open
// when the run starts; the last one given wins. reset_panels forgets it.
void request_band_file(panel_state& ps, const char* path);
// The path requested; empty when none.
const std::string& requested_band_file(const panel_state& ps);
// Sends the band lines to a CSV file of their own (created or emptied).
// Returns, writing nothing, the failure of an open band file closed first
// (band_file_unwritten), the plot core's refusal of the path (output_is_input:
// a file the run reads), or the plot core's output_unopened with the path
// when the file cannot be created; nothing when it is open.
outcome open_band_file(panel_state& ps, const char* path);
// Closes the band file, if open; without keep, a file written under a
// temporary name is removed and its target stays as it was. Returns
// band_file_unwritten (fatal) when a write or the close failed.
outcome close_band_file(panel_state& ps, bool keep = true);

// ------------------------------------------------------------ axes

// Mode 1: registers the panel's frames, scales and titles and advances the
// sweep to the panel's left edge. Any mode recomputes the axis line widths.
void draw_axes(panel_state& ps, int mode);
// Registers the next time tick and number when column i is the next tick column.
void time_ticks(panel_state& ps, int i);
// Registers one column of grid dots when column i is the next grid column.
void grid_dots(panel_state& ps, int i);
// Registers the time number for t seconds under the panel.
void time_number(panel_state& ps, double t);
// Puts the tick counter, tick and grid columns and times back to 0; with
// tabs or tint set, it also sets up the time scale and, with tabs, puts the
// tick time and counter on the last tick of recording time before the panel.
void reset_axis_state(panel_state& ps);

// ------------------------------------------------------------ voice tracks

// Works out the pitch (floor pfloor, ceiling pceil), formant and intensity
// tracks of the whole recording when the parameters draw one or a track file
// is open, and forgets those of the last plot. A time-step file has none.
// Returns the pitch settings' refusal or no_memory; nothing otherwise.
outcome prepare_voice_tracks(panel_state& ps);

// The track dots, line and trace of column c of the panel being swept: the
// frames whose dots start at this column are drawn now, so that every
// device meets them ahead of its sweep.
void voice_track_column(panel_state& ps, int c);
// The intensity contour in the energy panel's column c, on its dB scale (re
// a full-scale square wave), joined into a trace; it takes the bars' place.
void intensity_column(panel_state& ps, int c);
// The halos of the track marks in the spectrogram strip of columns c ..
// c + width - 1 (n + 1 levels): the levels under each mark and a ring about
// it set to white (on the colour devices, to the colour map's end), so that
// the black marks stand out on dark cells.
void clear_track_halos(panel_state& ps, int c, int width, unsigned char* levels, int n);
// The pitch axis right of the panel just swept, ticks and numbers in Hz.
void draw_pitch_axis(panel_state& ps);
// The normalised height (0 bottom .. 1 top) of frequency f on the panel's
// frequency axis, as its rows stand; NaN where the axis has no such f.
double frequency_fraction(const spectral_state& sp, double f);
// The same from the axis and the set-up's range (f_low, f_high, octave_span),
// for a caller that kept them from a panel drawn earlier.
double frequency_fraction(const freq_axis_t& axis, double f_low, double f_high, double octave_span, double f);

// --tracks=FILE: as the band file, a CSV file of the voice tracks, requested
// before the run, opened when it starts and closed at its end. Its rows are
// the pitch frames of each panel's time range, with the nearest formant and
// intensity frames.
void request_track_file(panel_state& ps, const char* path);
const std::string& requested_track_file(const panel_state& ps);
outcome open_track_file(panel_state& ps, const char* path);
outcome close_track_file(panel_state& ps, bool keep = true);
void write_track_rows(panel_state& ps);
