"""The reference of mirano and wmirano: the one source of the manual pages,
the README's reference section and the extension block of --help.

tools/make_reference.py turns it into docs/mirano.1, docs/wmirano.1, the part
of README.md between the reference markers and src/engine/long_option_help.inc;
tests/release/reference_test.py checks that those are current and that every
parameter, long option, device name and file kind of the program is here.

Text is plain, with `code` for names the user types and *emphasis* for
placeholders; the generator turns both into man-page and Markdown markup.
Each entry marked available=False describes something not built yet: it is
left out of everything generated.
"""

VERSION = "2.54"
DATE = "2026-12-21"

# ------------------------------------------------------------------ mirano

NAME = "plot speech spectrograms from parameter files and recordings"

SYNOPSIS = [
    "mirano [-options] [param=value] mrp_file [arg1 arg2 ...]",
    "mirano [-options] [param=value] sd_file",
]

DESCRIPTION = [
    "mirano draws one landscape page per plot: a grey-scale spectrogram of a "
    "recording with waveform and energy panels beneath it, framed and labelled "
    "time and frequency axes, an optional date stamp, and free annotation "
    "(polylines with arrowheads and text) anywhere on the page.",
    "A page is described by a parameter file (`.mrp`): `name=value` settings, "
    "`file` lines that each plot one recording with the settings in force, and "
    "annotation lines. *mrp_file* names the parameter file; in it `%1` .. `%9` "
    "stand for *arg1* .. *arg9*. A recording (*sd_file*) may also be named "
    "directly: when a file `template.mrp` exists in the current directory it is "
    "run with `%1` naming the recording, otherwise the recording is plotted with "
    "the default settings. A name that does not exist is tried with `.mrp` added.",
    "The same parameter file and recording always give the same page. Messages "
    "and the usage text go to standard error; `--help` and `--version` answer on "
    "standard output, where otherwise only the page goes.",
]

# (form, meaning); the single-letter options of the usage text.
OPTIONS = [
    ("-P*name*", "Output device, chosen by the first device name that is a prefix "
     "of *name* (see the devices below); a name that matches none says so in one line "
     "and selects the screen. `-p` is the same."),
    ("-o *F*", "Write the output to file *F*. It is created when the run starts; "
     "if it cannot be created the run stops with status 1. Given twice, the "
     "first file is left empty. Without `-P`, the extension of *F* chooses the "
     "device, in upper or lower case: `.pdf` PDF, `.svg` SVG, `.eps` and `.ps` "
     "PostScript, `.emf` EMF, `.png` the screen's PNG page; a `-P` option always wins."),
    ("-a", "A text file named on the command line is an ASCII list of samples, "
     "not a parameter file."),
    ("-c", "Colour output on the devices that have it."),
    ("-d", "Debug print: name=value lines of the analyses (repeat for more)."),
    ("-h *N*", "Header size in bytes of a headerless recording, when *N* is a "
     "positive integer (sets `head`)."),
    ("-t *N*", "Trailer size in bytes of a headerless recording, when *N* is a "
     "positive integer (sets `tail`)."),
    ("-r *N*", "Sample rate to use instead of the file's, in samples per second, "
     "when *N* is a positive integer (sets `rate`)."),
    ("-nh", "Take every recording as headerless 16-bit samples."),
    ("-n", "Network printer connected to the output: accepted, no effect."),
    ("-q", "Quiet: no analysis summaries (`--quiet` says only errors and warnings)."),
    ("*param*=*value*", "Set a parameter, as a line of a parameter file does."),
]

OPTIONS_NOTE = ("Single-letter options that are not listed are ignored, and the "
                "rest of an option word after its letter is ignored except after "
                "`-P`; an option that takes a value consumes the next word.")

# Long options, in the order of the program's table (--help lists them so): our
# extensions, which the single-letter parser would ignore, so
# no older command line changes meaning. name, value placeholder (None: takes
# none), the line --help prints, a longer text for the manual and the README.
LONG_OPTIONS = [
    dict(name="help", value=None, help="print this text",
         text="Print the usage text and then this list of extensions on standard output, and exit "
              "with status 0."),
    dict(name="version", value=None, help="print the version",
         text="Print the version on standard output and exit with status 0."),
    dict(name="size", value="WxH", help="the screen page (PNG) in pixels, 16 to 10000 a side; default 1050x800",
         text="The screen page (the PNG page) in pixels, *W* by *H*, each from 16 to 10000; the dots per inch "
              "follow from it (*W* / 10.5 and *H* / 8). The default is 1050x800, 100 dots per inch. A bad value "
              "is refused with one line and exit status 2."),
    dict(name="bands", value="FILE", help="write the third-octave band lines (wrfile=1) to FILE as CSV",
         text="Write the third-octave band levels that `wrfile=1` lists to *FILE* instead of standard error, "
              "as CSV and only them: a header row of the band centre frequencies in Hz, then one row per "
              "analysis frame with the time of the frame's centre in seconds and the levels to 0.01 dB "
              "(empty above half the sample rate, -400 for a silent frame). A *FILE* that cannot be created, "
              "or that the run reads or writes its page to, ends the run before it starts with status 1."),
    dict(name="crop", value=None, help="trim the PDF, SVG, PNG and EPS page to the drawn area and a margin of 0.1 in",
         text="Trim the page to what is drawn on it plus a margin of 0.1 inch: the PDF, SVG and PNG pages, and "
              "the bounding box of the EPS page when it goes to a file named with `-o`. Without it every "
              "format keeps its whole page."),
    dict(name="quiet", value=None, help="say only errors and warnings on standard error",
         text="Write only errors and warnings on standard error: no type-detection lines, no "
              "*KIND* `file:` line, no MAT listing, no analysis summaries, no `page` *N* `written to` "
              "lines and no echo of `MIRANO`, so a batch job's log holds only what went wrong. The band "
              "lines of `wrfile=1` are still written (to *FILE* with `--bands`). `-q` only drops the "
              "summaries."),
    dict(name="figsize", value="WxH[unit]",
         help="the figure devices' page (and the cropped figure) at this size: in (default), cm, mm or pt",
         text="Make the page of the figure devices (`-Ppdf`, `-Psvg`, `-Peps`, `-Ppng`) *W* by *H*, in inches "
              "unless a unit follows: `in`, `cm`, `mm` or `pt` (`--figsize=12x6cm`), from 36 points a side up to "
              "the page, 756 by 576 points (10.5 by 8 inches). Text, ticks and line widths keep their sizes; the panels' lengths (`xlen`, and `ylen`, "
              "`elen` and `wlen` of the panels shown, the gaps between them kept) are fitted so that the drawn "
              "area and the `--crop` margin of 0.1 inch fill the page within 0.25 point, and the drawing is "
              "centred on it; the page is so with or without `--crop`. Texts and arrows placed in page inches "
              "stay where they are. A size too small for the labels (less than 0.1 inch left for the panels) is "
              "refused with one line and exit status 2, as is a bad value; on the other devices it is ignored "
              "with one line."),
    dict(name="dpi", value="N", help="the dots per inch of the -Ppng figure, 10 to 1200; default 300",
         text="The resolution of the `-Ppng` figure, a whole number from 10 to 1200 (default 300): the PNG is "
              "the page (or the `--crop` or `--figsize` box) at *N* dots per inch, and its pHYs chunk says so. "
              "A bad value is refused with one line and exit status 2."),
    dict(name="font", value="FAMILY",
         help="the figure devices' font (fontconfig); default DejaVu Sans; stroke: the stroke font",
         text="The font family in which the figure devices (`-Ppdf`, `-Psvg`, `-Peps`, `-Ppng`) set all text: axis titles, "
              "tick numbers, message text, the date stamp. fontconfig finds it (`fc-list` shows what is "
              "installed; a family it lacks is replaced by its nearest match, with a warning). The default, "
              "DejaVu Sans (fonts-dejavu-core), has the IPA letters and diacritics; the SIL fonts "
              "\"Charis SIL\" and \"Doulos SIL\" (fonts-sil-charis, fonts-sil-doulos) are the phoneticians' "
              "choice. A string with a character that the family lacks is set whole in DejaVu Sans, with a "
              "warning once a run. A PDF page embeds a subset of the font and keeps its text selectable and searchable "
              "(`pdftotext` gives the labels back). Sizes, angles and alignment are those of the stroke font: "
              "the size parameters give the capital height; a line weight (`lablwt`, `annlwt`, `msglwt`) of "
              "1.5 or more takes the family's bold face. `--font=stroke` keeps the stroke font on the figure "
              "devices, as on every other device."),
    dict(name="time-label", value="TEXT", help="the time axis title in place of \"time, sec\"",
         text="The title under the time axis, in place of \"time, sec\" (or the unit the axis uses), for "
              "instance `--time-label=\"Zeit (s)\"`; UTF-8. In a parameter file the line `tlabel \"`*TEXT*`\"` "
              "sets it from there on."),
    dict(name="freq-label", value="TEXT", help="the frequency axis title in place of \"frequency, kHz\"",
         text="The title beside the frequency axis, in place of \"frequency, kHz\" (and \"place, kHz\" on a "
              "cochlear place axis), for instance `--freq-label=\"Frequency (kHz)\"`; UTF-8. In a parameter "
              "file the line `flabel \"`*TEXT*`\"` sets it from there on. The tick numbers stay in kHz."),
    dict(name="tracks", value="FILE",
         help="write the pitch, formant and intensity tracks to FILE as CSV, a row per pitch frame",
         text="Write the voice tracks of every FFT spectrogram panel to *FILE* as CSV: the header row "
              "`time_s,f0_hz,f1_hz,b1_hz,f2_hz,b2_hz,f3_hz,b3_hz,intensity_db`, then one row per pitch frame "
              "(floor `pfloor`, ceiling `pceil`) whose time lies in the panel's time range: its time in "
              "seconds from the recording's start (6 decimals), F0 in Hz (empty where the frame is "
              "unvoiced), the first three formants and their bandwidths in Hz of the formant frame nearest "
              "that time (empty where that frame has fewer, or none lies within half its step), and the "
              "intensity in dB re 2e-5 Pa of the nearest intensity frame (a 16-bit full scale is 1 Pa), "
              "all to 3 decimals. The tracks are worked out whether or not `pitch`, `formants` or `intens` "
              "draws them. A *FILE* that cannot be created, or that the run reads or writes its page to, "
              "ends the run before it starts with status 1; one whose writes fail ends it with status 1 "
              "and one line."),
    dict(name="textgrid", value="FILE",
         help="draw the tiers of the TextGrid FILE beneath the spectrogram, on its time axis",
         text="Draws the annotation tiers of a Praat TextGrid file beneath every spectrogram panel, on the "
              "panel's time axis: the long or short text format, in UTF-8 (with or without a byte-order mark) "
              "or UTF-16 (with its mark), interval and point tiers, any number of them. Each tier is a framed "
              "row 3 `annsiz` high with its name at the left (shrunk and cut short to stay on the page); interval labels stand centred in their "
              "intervals, shrunk to 0.6 of `annsiz` and then cut short when they do not fit; point labels "
              "stand at their times between two ticks. A boundary is a line through the row on the column "
              "where the spectrogram draws its time; with `tierln=1` it runs through the panels above too. "
              "Each page draws the tiers over its own time range, so `tpage`, `tmin` and `tmax` cut them "
              "with the spectrogram. The time numbers and title stand below the rows: raise `yllc` to make "
              "room for several tiers (a row that would push them, or itself, off the page is left out). Labels in UTF-8: the "
              "figure devices set them in the font (IPA with DejaVu Sans or `--font`), the others in the "
              "stroke font. A file that cannot be read, or is malformed, gives one line naming the file, "
              "the line and what was expected there, for instance \"TextGrid file a.TextGrid, line 12: "
              "expected a number (an interval's end)\", exit status 2, and no tiers. In a parameter file "
              "the line `textgrid \"`*FILE*`\"` [*tier* ...] does the same from there on, with only the "
              "tiers named, top to bottom in that order (a name with blanks in quotes); a tier the file "
              "lacks is named in one line and no tiers are drawn; `textgrid \"\"` draws none again."),
]

LONG_OPTIONS_NOTE = ("A long option that is unknown, lacks its value (or is given an empty one) or has one "
                     "it does not take stops the run with one line such as "
                     "\"unknown option --xyz; see --help\" and exit status 2.")

ENVIRONMENT = [
    ("MIRANO", "Options and settings that lead every command line, for instance "
     "`MIRANO=\"-q -Pps\"`. The variable is echoed as `MIRANO=`*value* on standard "
     "error (not under `--quiet`); its words are split at blanks and tabs; file names in it are "
     "forgotten, and the command line overrides what it sets."),
    ("SOURCE_DATE_EPOCH", "A moment in whole seconds since 1970-01-01 00:00 UTC, from 0 to 253402300799 "
     "(the end of the year 9999), for reproducible files: every date the run writes (the date stamp of "
     "`date`, `%d` in parameter files, the PostScript `%%CreationDate` and the PDF creation date) is that "
     "moment in UTC instead of the local time of the clock, so the same command gives the same bytes on "
     "every device whenever it runs. Empty is the same as unset; any other value stops the run before "
     "it writes anything, with one line such as \"SOURCE_DATE_EPOCH=abc: give whole seconds since "
     "1970-01-01 00:00 UTC, from 0 to 253402300799\" and exit status 2."),
]

# ---------------------------------------------------------- parameter files

PARAMETER_FILES = [
    "A parameter file is read top to bottom, one command per line (up to 255 "
    "characters; a longer line is read in pieces). Settings stay in force for "
    "the rest of the file, so one file can plot several recordings with "
    "different settings. The lines are told apart in this order:",
]

LINE_FORMS = [
    ("`;` after any blanks", "A comment."),
    ("`tlabel \"`*text*`\"`, `flabel \"`*text*`\"`", "The title of the time axis, or of the frequency "
     "axis, from here on in place of \"time, sec\" or \"frequency, kHz\" (`--time-label`, `--freq-label`); "
     "`\"\"` puts the usual title back. `tlabel=0` and `flabel=0` still leave the title out."),
    ("`textgrid \"`*file*`\"` [*tier* ...]", "The tiers of a TextGrid file beneath the spectrogram "
     "panels from here on, all of them or those named, in that order (`--textgrid`); `textgrid \"\"` "
     "draws none again."),
    ("a line holding `\"`", "A text message: *x* *y* `\"`*text*`\"` letters the "
     "text at *x*, *y* inches from the lower-left corner of the page, in the style "
     "of `msgsiz`, `msgang`, `msglwt`, `mhal`, `mval` and `mxtnt`."),
    ("a line holding `=`", "An assignment *name*`=`*value* (one per line). Names "
     "are matched on their first four characters with upper case folded, so "
     "`cont=0.7` and `CONTRAST=0.7` both set `contrast`; a name that matches "
     "nothing changes nothing and says \"unknown parameter *name*\". The value ends "
     "at the first character that is not part of a number, so `contrast=0.7 ; darker` "
     "sets 0.7; a value with more than blanks or a `;` comment after its number says "
     "so (`fmax=5k` sets 5 and says \"fmax=5k: not a number\"). Each such line is said "
     "once a run, for assignments on the command line, in `MIRANO` and in parameter files."),
    ("`file` *name*", "Plot the recording *name* with the settings in force. "
     "`sdfile`, `ilsfile` and `tsdfile` are the same (only four characters are "
     "compared); the kind of data is always detected from the file."),
    ("`plot` *x1 y1 x2 y2* ...", "A polyline through the points, in inches from "
     "the lower-left corner of the page, `pltlwt` wide, with arrowheads as "
     "`aronum`, `arosiz`, `arowid` and `arotip` say."),
    ("`data plot` *t1 f1 t2 f2* ...", "A polyline in the coordinates of a spectrogram panel, drawn "
     "as a `plot` line is: each *t* a time in seconds from the recording's start (whatever `tmin` "
     "says, so on a page of a `tpage` plot too), each *f* a frequency in Hz, placed where the "
     "spectrogram draws them: the time at the middle of the strip that shows the spectrum of that "
     "time, the frequency where the linear, octave or cochlear-place axis puts it. A coordinate "
     "written with `in` after it (`9.5in`) is in inches on the page, as on the other lines. The panel "
     "is the last one plotted on the current page (a `file` line with `newpage=0`, then the `data` "
     "lines); a `data` line read while no panel stands on the page (before the `file` line, as with "
     "the other annotation) is kept and drawn on the next panel plotted. Outside the panel the same "
     "mapping goes on beyond its edges; a line with a token that is not a coordinate, or a frequency "
     "the axis cannot place (0 or less on an octave axis), is ignored."),
    ("`data` *t f* `\"`*text*`\"`", "A text message at time *t* and frequency *f* of the panel, in "
     "the style of the text lines and with the coordinates of `data plot`."),
    ("anything else", "Ignored, as are empty lines."),
]

SUBSTITUTIONS = [
    ("%0", "word 0: the parameter file as named on the command line"),
    ("%1 .. %9", "the words after it on the command line; a missing one is "
     "replaced by nothing, with \"WARNING: don't have arg #n\""),
    ("%d", "the current date and time"),
    ("%p", "the current page number"),
    ("%%", "a percent sign"),
]

TEMPLATE = ("When a recording is named directly as the only word and a file "
            "`template.mrp` exists in the current directory, the template is run "
            "as the parameter file with `%1` naming the recording; with a further "
            "word after the recording, or without a template, the recording is "
            "plotted with the defaults.")

PARAMETER_FILE_EXAMPLE = """\
; two views of one recording
fmax=5000          ; top of the frequency axis, Hz
bandwidth=300      ; wideband analysis: formants
tlabel "Zeit (s)"  ; a time axis title of one's own
file %1
bandwidth=45       ; narrowband analysis: harmonics
file %1
aronum=1
plot 1.0 7.6 1.8 7.2
2.5 7.7 "Demo page"
; an arrow at 1.25 s and 2000 Hz of the next plot, and a label at 1 s
data plot 10.1in 4.4in 1.25 2000
data 1.0 3000 "[a]"
file %1"""

# -------------------------------------------------------------- parameters
# name, default as printed, meaning. Lengths and positions are in inches on the
# landscape page (x from the left edge, y from the bottom edge), frequencies in
# Hz, times in seconds.

BYTE_PARAMETERS = [
    ("aronum", "0", "Arrowheads on polylines: 0 none, 1 at the last point, 2 at both ends, -1 at the first point only."),
    ("aswv", "1", "Non-zero: the waveform panel is scaled to the sample range found; 0: to the full range of the sample width."),
    ("bits", "0", "Sample width in bits (8 to 16) assumed for waveform scaling; other values judge it from the data."),
    ("date", "0", "Non-zero: the date and time the parameter file was started is lettered at the lower right of the page; 2 or more: the recording's name too, at the lower left."),
    ("eaxis", "1", "Draw the energy panel's axis."),
    ("elabel", "1", "Draw the energy panel's label."),
    ("fannot", "1", "Number the frequency-axis ticks."),
    ("faxis", "1", "Draw the frequency axis."),
    ("flabel", "1", "Draw the frequency-axis label."),
    ("ftpi", "64", "Coarsest frame spacing allowed, in frames per inch."),
    ("ftpw", "64", "Frames asked for per window width (a frame every window width / `ftpw` samples); 0 or less: `ftpi` alone."),
    ("grid", "1", "Draw frequency grid lines over the spectrogram."),
    ("hfemph", "1", "High-frequency emphasis of the analysed signal."),
    ("invwav", "0", "Draw the waveform upside down."),
    ("mfft", "0", "FFT size as a power of two (2 to the `mfft`); 0 or less: chosen from the window width."),
    ("mhal", "1", "Horizontal alignment of message text about its point."),
    ("mval", "4", "Vertical alignment of message text about its point."),
    ("mxtnt", "0", "Non-zero: a rectangle is drawn around message text."),
    ("newpage", "1", "Non-zero: each plot ends its page when it is finished; 0: the page stays open for what follows, so several plots share it."),
    ("nflim", "1", "Non-zero: the frequency range is clamped to 0 .. half the sample rate."),
    ("nlpc", "0", "Order of the linear-prediction spectrum (up to 40); 0: the plain FFT spectrum."),
    ("over", "0", "Accepted and stored; nothing acts on it."),
    ("periodic", "0", "Non-zero: sample positions outside the recording wrap around it."),
    ("prenrg", "1", "Plot the energy panel."),
    ("prspec", "1", "Plot the spectrogram panel."),
    ("prwave", "1", "Plot the waveform panel."),
    ("rmdc", "0", "Remove the mean (DC) from each analysed frame."),
    ("sign", "0", "With `bits`: the samples are signed."),
    ("swap", "0", "Swap the byte order of the samples of a headerless file."),
    ("tannot", "1", "Number the time-axis ticks."),
    ("taxis", "1", "Draw the time axis."),
    ("tlabel", "1", "Draw the time-axis label."),
    ("toba", "1", "Third-octave band set: non-zero ANSI bands, 0 equal bands."),
    ("waxis", "1", "Draw the waveform panel's axis."),
    ("window", "2", "Analysis window: 0 rectangular, 1 Hamming, 2 Blackman. Shares its first four letters with `windwidth`: setting either sets both."),
    ("wlabel", "1", "Draw the waveform panel's label."),
    ("wrfile", "0", "Non-zero: the third-octave band levels of every analysis frame are written out as text."),
    ("cmap", "0", "With `-c`, the colours of the spectrogram: 0 the blue-green-red scale, 1 viridis, 2 magma, "
     "3 cividis, 4 inverted grey (silence black); any other value counts as 0. Maps 1 to 4 rise steadily in "
     "lightness, so they stay readable printed in grey. An extension, after the other byte parameters."),
    ("tabs", "0", "Non-zero: the time axis is numbered in time from the recording's start, so a plot from "
     "`tmin=0.6` reads 0.6 onwards and page 2 of a `tpage=2` plot reads 2 to 4; its ticks then fall on "
     "whole multiples of their spacing in that time. 0: every page is numbered from 0 at its left edge. "
     "An extension, after `cmap`."),
    ("cbar", "0", "Non-zero: a level bar stands right of each FFT spectrogram panel drawn with `dbrange` above 0, "
     "0.1 inch beyond its frequency ticks: 0.15 inch wide, as tall as the panel, shaded as the spectrogram "
     "is (grey, or the colour map with `-c`), with ticks numbered in dB re full scale (`annsiz` numbers, "
     "every 1, 2 or 5 times a power of ten dB, at most about 7 of them, 1.5 number heights apart at "
     "least) and `dBFS` above it. The page position moves past its numbers, so a panel placed after it "
     "on the same page starts to their right. Without `dbrange` there is no bar and one line says so; "
     "likewise when its numbers would run off the page. A time-step file's panel has no level in dB: "
     "no bar, and one line says so. An extension."),
    ("dbfix", "0", "Non-zero: the top of the dB scale (`dbrange`) is `dbmax`, so that figures of different "
     "recordings share one scale; 0: the top is the loudest shown level of the panel. An extension."),
    ("pitch", "0", "Non-zero: the pitch track (autocorrelation, floor `pfloor`, ceiling `pceil`, a frame every "
     "0.75 / `pfloor` seconds) over each FFT spectrogram panel, on an axis of its own: linear from `pfloor` "
     "(the panel's foot) to `pceil` (its top), ticks and numbers in Hz right of the panel and `Hz` above "
     "them; a level bar (`cbar`) then stands right of these numbers. 1: a dot per voiced frame; 2: a line "
     "joining neighbouring voiced frames. Each frame stands at its time's column as the spectrogram's "
     "spectra do. On the figure devices (`-Ppdf`, `-Psvg`, `-Peps`, `-Ppng`), and on EMF, "
     "PostScript and the screen (its PNG pages and the window) with `-c`, the pitch marks are blue (RGB 0 114 178), each dot in a white frame, the line "
     "on a white casing; elsewhere "
     "they are black filled squares (or a black line) in a white ring cut into the spectrogram (with `-c`, "
     "a ring of the colour map's last colour), so that they show on dark cells on every device. An "
     "extension."),
    ("formants", "0", "*N* from 1: the first *N* formants of each frame (Burg, 5 formants up to 5500 Hz, "
     "a 25 ms window, a frame every 6.25 ms) as dots over each FFT spectrogram panel on its frequency "
     "axis (linear, octave or place): where the pitch marks are in colour, vermillion (RGB 213 94 0) "
     "dots in white frames; elsewhere open black squares in the pitch marks' white ring, told apart from "
     "the filled pitch dots by their shape. An extension."),
    ("intens", "0", "Non-zero: the energy panel shows the intensity contour (minimum pitch 100 Hz, mean "
     "subtracted, a frame every 8 ms) as a trace in place of its bars, on the panel's scale (`emin` to "
     "`emax`, dB re a full-scale square wave), so that its axis still reads the levels; bluish green (RGB 0 "
     "158 115) where the pitch marks are in colour, else black. An extension."),
    ("tierln", "0", "Non-zero: the boundaries and points of the tiers (`--textgrid`, `textgrid` lines) are "
     "drawn as lines through the spectrogram, waveform and energy panels too, on the same columns as in "
     "the tier rows. An extension."),
]

FLOAT_PARAMETERS = [
    ("agcsp", "0.5", "Exponent of the automatic gain control applied to each spectrogram frame."),
    ("annlwt", "1.0", "Line weight of tick numbers."),
    ("annsiz", "0.08", "Character height of tick numbers."),
    ("arosiz", "0.15", "Arrowhead length; 0 or less: no arrowheads."),
    ("arotip", "0.2", "Depth of the arrowhead's notch, as a fraction of `arosiz`."),
    ("arowid", "0.75", "Width of the arrowhead's base, as a fraction of `arosiz`; 0 or less: no arrowheads."),
    ("axlnwd", "0.01", "Axis line width."),
    ("bandwidth", "400", "Analysis bandwidth from which the window width is derived (wideband about 300, narrowband about 45); 0 or less: a 4096-sample window."),
    ("contrast", "0.5", "Grey-scale contrast of the spectrogram."),
    ("darkness", "0.5", "Grey-scale darkness of the spectrogram."),
    ("eeps", "200", "Energy values per second of the energy panel; replaced by ten per inch of the page when it gives fewer than 1 or more than 100 per inch."),
    ("elen", "0.25", "Height of the energy panel."),
    ("ellc", "5.75", "Lower edge of the energy panel."),
    ("emax", "0", "Top of the energy scale, in dB."),
    ("emin", "-40", "Bottom of the energy scale, in dB."),
    ("enrm", "0.1", "Accepted and stored; nothing acts on it."),
    ("fgrid", "1000", "Spacing of the frequency grid lines."),
    ("fint", "1000", "Spacing of the numbered frequency ticks."),
    ("floor", "100", "Grey-scale floor of the spectrogram."),
    ("fmax", "8000", "Top of the frequency range."),
    ("fmin", "0", "Bottom of the frequency range."),
    ("foct", "0", "Octaves of a logarithmic frequency axis; 0 or less: a linear axis."),
    ("fpma", "0", "Frequency-to-place map constant a, in kHz; with `fpma` and `fpmb` both above 0 a recording gets a cochlear place axis."),
    ("fpmb", "0", "Frequency-to-place map constant b (the map uses b / 100)."),
    ("fpmc", "0", "Frequency-to-place map constant c."),
    ("head", "-1", "Header size in bytes of a headerless recording; negative counts as 0. Also set by `-h`."),
    ("lablwt", "1.0", "Line weight of labels."),
    ("labsiz", "0.1", "Character height of labels."),
    ("msgang", "0", "Angle of message text, in degrees counter-clockwise."),
    ("msglwt", "1.0", "Line weight of message text."),
    ("msgsiz", "0.1", "Character height of message text."),
    ("pltlwt", "1.0", "Line weight of polylines and arrowheads, in units of 0.02 inch."),
    ("rate", "0", "Sample rate to use instead of the file's; 0 or less: the file's own. Also set by `-r`."),
    ("tail", "0", "Trailer size in bytes of a headerless recording. Also set by `-t`."),
    ("ticsiz", "0.08", "Tick length."),
    ("tmax", "0", "End of the time range; 0 or less: the end of the recording."),
    ("tmin", "0", "Start of the time range."),
    ("token", "1.0", "Which token of an ILS token file is read."),
    ("tpage", "0", "Time covered by one page when `newpage` is non-zero, so a long recording fills several pages; 0 or less: the whole range on one page."),
    ("windwidth", "0", "Analysis window width in seconds; 0: derived from `bandwidth`. Setting it also sets `window` (see there)."),
    ("wlen", "1.0", "Height of the waveform panel."),
    ("wllc", "6.25", "Lower edge of the waveform panel."),
    ("xlen", "8.5", "Width of the plot panels."),
    ("xllc", "1.25", "Left edge of the plot panels."),
    ("xpage", "11", "Accepted and stored; the page size comes from the device."),
    ("ylen", "4.5", "Height of the spectrogram panel."),
    ("yllc", "1.0", "Lower edge of the spectrogram panel."),
    ("ypage", "8", "Accepted and stored; nothing acts on it."),
    ("tint", "0", "Spacing of the numbered time ticks, in seconds (as `fint` is for frequency); 0: chosen "
     "from the print rate. Between the numbered ticks stand ticks at a tenth, a fifth or half of it, the "
     "finest that stays 0.1 inch apart, and the numbers get the decimals the spacing needs (`tint=0.25` "
     "gives 0.25, 0.50, ...). A value that is not positive, or whose numbers would stand closer than "
     "0.05 inch (or two dots), is said once and the automatic spacing kept. An extension, after `ypage`."),
    ("dbrange", "0", "Dynamic range of the spectrogram's shades in dB; 0: the shades come from `agcsp`, `floor`, "
     "`contrast` and `darkness`. Above 0 these four have no effect on an FFT or linear-prediction "
     "spectrogram: a bin of level L (dB re full scale) gets the shade 255 t(q), rounded, where q = (L - "
     "(top - `dbrange`)) / `dbrange` held to 0 .. 1 (0 white or the colour map's start, 255 full "
     "shade), t the device's tone curve (none but on the LaserJet); so levels at top - `dbrange` and below "
     "are white, at top and above full shade, and linear in dB between. The top is `dbmax` with `dbfix`, "
     "otherwise the loudest shown level of the panel. Full scale (0 dB) is the peak bin of a sine of full "
     "amplitude, 2^15 (2^(`bits` - 1) when `bits` is 8 .. 16), at a bin's centre, whatever the window, "
     "its width and the FFT size: a bin's level is 10 log10(P / (A S / 2)^2), P its power, A the full "
     "amplitude, S the sum of the window's values. A tone between two bins reads up to 3.9 dB "
     "(rectangular), 1.8 dB (Hamming) or 1.1 dB (Blackman) lower, less with a larger `mfft`. With `hfemph` "
     "the first difference raises a tone of frequency f by 20 log10(2 sin(pi f / fs)) dB (0 dB at fs / 6); "
     "`hfemph=0` shows the recording's own levels. A linear-prediction spectrum (`nlpc`) is an envelope: "
     "its scale gives a white signal the level the FFT spectrum with the same window gives it on average; "
     "a pure tone's peak height there depends on the order, not on its level. Below 0 or beyond 500 (a "
     "value too large for a float reads as infinite) refuses the plot in one line (status 2). Time-step "
     "files keep `contrast` and `darkness`. "
     "An extension."),
    ("dbmax", "0", "With `dbfix`, the top of the dB scale in dB re full scale (a full-scale sine's peak is 0); "
     "beyond -500 .. 500 refuses the plot in one line (status 2). An extension."),
    ("pfloor", "75", "The pitch floor in Hz, for `pitch` and `--tracks`: no candidate below it, the window spans "
     "three of its periods and frames are 0.75 / `pfloor` seconds apart; the foot of the pitch axis. A "
     "floor the analysis cannot use (not above 0, or a window longer than the transform takes) refuses "
     "the plot in one line (status 2). An extension, after `dbmax`."),
    ("pceil", "600", "The pitch ceiling in Hz, for `pitch` and `--tracks`: no candidate above it; the top of "
     "the pitch axis. Not above `pfloor` refuses the plot in one line (status 2). An extension."),
]

# The parameters beyond the older tables, as --help lists them after the
# devices: the form to type and the line --help prints.
EXTENSION_PARAMETERS = [
    dict(form="cmap=N", help="colours of -c: 0 blue-green-red, 1 viridis, 2 magma, 3 cividis, 4 inverted grey"),
    dict(form="tabs=1", help="number the time axis from the recording's start, not each page's"),
    dict(form="tint=S", help="spacing in seconds of the numbered time ticks; 0 automatic"),
    dict(form="dbrange=DB", help="shades linear in dB, DB below the top (0: contrast and darkness)"),
    dict(form="dbfix=1", help="the top of the dB scale is dbmax (else the panel's loudest level)"),
    dict(form="dbmax=DB", help="with dbfix=1: the top of the dB scale, in dB re full scale"),
    dict(form="cbar=1", help="a level bar in dBFS right of the spectrogram (needs dbrange)"),
    dict(form="pitch=1", help="the pitch track over the spectrogram, its Hz axis on the right; 2: a line"),
    dict(form="formants=N", help="the first N formants of each frame as dots over the spectrogram"),
    dict(form="intens=1", help="the intensity contour in the energy panel, in place of its bars"),
    dict(form="pfloor=HZ", help="the pitch floor (default 75 Hz) of pitch=1 and --tracks"),
    dict(form="pceil=HZ", help="the pitch ceiling (default 600 Hz) of pitch=1 and --tracks"),
    dict(form="tierln=1", help="the tier boundaries also through the panels above the tiers"),
]

PARAMETERS_NOTE = ("Byte parameters hold whole numbers from -128 to 127 (a larger "
                   "value keeps its low eight bits: `ftpi=200` stores -56); float "
                   "parameters hold real numbers. Lengths and positions are in "
                   "inches on the landscape page (x from the left edge, y from the "
                   "bottom edge), frequencies in Hz, times in seconds.")

# ------------------------------------------------------------------ formats
# kind name as printed in "NAME file: path", what it is, how it is known.
# Listed in the order in which the content is tested.

FORMATS_NOTE = ("The kind of a file is decided from its content, never from its "
                "extension, and named on standard error (\"WAV file: speech.wav\"). "
                "Every recording is read as its first channel at 16 bits. The tests "
                "run in this order, and the first that accepts decides:")

FORMATS = [
    dict(kind="MRP", what="parameter file",
         how="its first 512 bytes are ASCII or well-formed UTF-8 text (a byte-order mark before its first line is skipped); only for the word on the command line, and not under `-a`"),
    dict(kind="TSD", what="time-step data: the output of a cochlear model, naming its stimulus recording",
         how="the magic number 0x74736400, in either byte order, and a header it can read"),
    dict(kind="ILS", what="ILS sampled data",
         how="header word 62 is -32000 in either byte order, in a file without a WAV header"),
    dict(kind="TOK", what="ILS file with a token directory (`token` chooses the token)",
         how="an ILS header whose word 63 is 11111"),
    dict(kind="CSRE", what="CSRE sampled data", how="the text CSRE40 ending in a zero byte, in a 516-byte header"),
    dict(kind="MAT", what="level-4 MAT file: the first real vector, or first channel of a matrix of up to 8 "
         "channels, is the recording, at the rate of a scalar `rate`, `samplerate`, `fs`, `Fs` or `srate` before it",
         how="a level-4 header and its name as the first matrix"),
    dict(kind="WAV", what="WAV, RIFX, RF64 and BW64: integer PCM of 1 to 64 bits, IEEE float, A-law and mu-law; "
         "ADPCM, GSM and other compressed WAV through libsndfile",
         how="RIFF, RIFX, RF64 or BW64 and then WAVE"),
    dict(kind="SND", what="SND/AU audio: mu-law, 8- to 32-bit integers, float",
         how="starts with .snd (big-endian) or dns., or the DEC words .sd\\0 and \\0ds., and has an encoding it reads"),
    dict(kind="LST", what="ASCII list of sample values",
         how="a text file named on a `file` line, or on the command line with `-a`"),
    dict(kind="SNDFILE", what="FLAC, Ogg Vorbis and Opus, MP3, AIFF and AIFC, CAF, W64 and every other format "
         "libsndfile knows; up to 2^26 samples are decoded into memory, a longer FLAC or PCM file block by "
         "block, and a longer Ogg or MP3 file is refused with one line that asks for it as FLAC or WAV",
         how="libsndfile opens it, looking at the content only"),
    dict(kind="NOH", what="headerless 16-bit samples (`head`, `tail`, `swap`, `rate`); "
         "without `rate` the sample rate is asked for on standard input",
         how="any other file that exists, and every file under `-nh`"),
]

# ------------------------------------------------------------------ devices
# names (as -P takes them), what is written, resolution, where it goes.

DEVICES_NOTE = ("`-P` takes the first name of this list that is a prefix of its "
                "word, so `-Pps2x` is `ps2`; a word that matches none selects the "
                "screen.")

DEVICES = [
    dict(names=["co"], what="the screen, the device when no `-P` is given: in mirano an indexed-colour PNG page, grey or in colour with `-c`",
         resolution="1050 by 800 pixels, 100 dpi (`--size`)",
         output="`-o`, else NAME.png in the current directory (NAME from the word that names the file, its extension replaced); later pages add -2, -3, ... before the extension", available=True),
    dict(names=["emf", "emf1", "emf2", "emf3"], what="Enhanced Metafile, an 11 by 8 inch page",
         resolution="100 dpi (`emf`, `emf1`), 200 dpi (`emf2`), 300 dpi (`emf3`)",
         output="`-o` (needed: the header is rewritten at the end; later pages add -2, -3, ... before the extension)",
         available=True),
    dict(names=["lj", "ljd", "lj1", "lj3", "ljq"], what="HP LaserJet raster (PCL)",
         resolution="75 dpi (`ljd`), 150 dpi (`lj`, `lj1`), 300 dpi (`lj3`, `ljq`)",
         output="`-o`, or standard output when it is not a terminal", available=True),
    dict(names=["ip"], what="Imagen impress raster", resolution="300 dpi",
         output="`-o`, or standard output when it is not a terminal", available=True),
    dict(names=["pdf"], what="PDF through Cairo, the page upright, one PDF page for each page the plot ends",
         resolution="vector; the spectrogram an image of one column per analysis strip",
         output="`-o`, or standard output when it is not a terminal", available=True),
    dict(names=["svg"], what="SVG through Cairo, the page upright, one file a page",
         resolution="vector; the spectrogram an image of one column per analysis strip",
         output="`-o` (later pages add -2, -3, ... before the extension), or standard output (the first "
                "page only) when it is not a terminal", available=True),
    dict(names=["eps"], what="Encapsulated PostScript through Cairo, the page upright as it stands (for LaTeX), one "
         "file a page; the bounding box is the page, or with `--crop` the drawn area and its margin",
         resolution="vector; the spectrogram an image of one column per analysis strip",
         output="`-o` (later pages add -2, -3, ... before the extension), or standard output (the first "
                "page only) when it is not a terminal; a file named `.eps` without `-P` still takes `-Pps`",
         available=True),
    dict(names=["png"], what="PNG through Cairo: smooth RGB, the page upright, one file a page",
         resolution="300 dpi, or `--dpi`",
         output="`-o` (later pages add -2, -3, ... before the extension), or standard output (the first "
                "page only) when it is not a terminal; a file named `.png` without `-P` still takes the screen's PNG",
         available=True),
    dict(names=["ps", "ps1", "ps2", "ps3", "ps4"], what="Encapsulated PostScript, one page after another",
         resolution="300 dpi (every variant gives the same output)",
         output="`-o`, or standard output when it is not a terminal", available=True),
]

# ------------------------------------------------------------- exit status

EXIT_STATUS = [
    ("0", "The run was sound (warnings such as a missing `%n` argument leave it "
     "0), or it printed the usage text, `--help` or `--version`."),
    ("1", "A fatal condition: the output file cannot be created or written, an "
     "invalid device, memory that cannot be allocated."),
    ("2", "A parameter file or recording named in the run could not be opened or "
     "read, the analysis set-up refused a plot (for instance \"invalid time "
     "range\" or \"window width is greater than FFT width\"), a long option "
     "was unknown or had a bad value, or the page had nowhere to go (a printer "
     "page for a terminal, EMF without `-o`)."),
]

EXIT_STATUS_NOTE = ("A run goes on past a file it cannot read or a plot it "
                    "refuses, and writes every page it can; the status then says "
                    "what happened.")

# ---------------------------------------------------------------- messages
# What a user meets, with the status that follows. (situation, message, status)

DIAGNOSTICS = [
    ("a file that does not exist", "can't open file NAME", "2"),
    ("a recording whose content cannot be read", "can't open file NAME", "2"),
    ("a time range that holds no samples (`tmin` at or after `tmax` or the end)", "invalid time range", "2"),
    ("a window wider than the FFT (`windwidth` or `bandwidth` against `mfft`)", "window width is greater than FFT width", "2"),
    ("an output file that cannot be created", "can't open output file NAME", "1"),
    ("an unknown long option", "unknown option --NAME; see --help", "2"),
    ("an assignment whose name matches no parameter (`fmx=5000`)", "unknown parameter fmx", "0"),
    ("an assignment whose value is not only a number (`fmax=5k`, which sets 5)", "fmax=5k: not a number", "0"),
    ("text with a character the stroke font lacks (IPA, letters beyond ASCII) on a stroke-font device: once a run, "
     "naming the first such character by its code XXXX and itself C; it and every other is drawn as an open box",
     "*** Warning: the stroke font has no U+XXXX \"C\": drawn as a box; -Ppdf, -Psvg, -Peps and -Ppng set it in a real font",
     "0"),
    ("a string with a character that the `--font` family lacks (the first such, once a run)",
     "*** Warning: font \"Nimbus Roman\" has no U+XXXX \"C\": its text is set in \"DejaVu Sans\"", "0"),
    ("a `--font` family that fontconfig does not have",
     "*** Warning: font \"Charis SIL\" not found: text is set in \"DejaVu Sans\"", "0"),
    ("a `-P` name that matches no device", "-Pdpf: no such device; the screen is used (see --help)", "0"),
    ("PostScript, LaserJet or impress output without `-o` on a terminal",
     "PostScript output is not for a terminal: use -o FILE, or redirect standard output", "2"),
    ("`SOURCE_DATE_EPOCH` set to anything but whole seconds",
     "SOURCE_DATE_EPOCH=abc: give whole seconds since 1970-01-01 00:00 UTC, from 0 to 253402300799", "2"),
]

# ---------------------------------------------------------------- examples
# (what, command). Commands are run as they stand by the whole-system test,
# from a directory holding the examples.

EXAMPLES = [
    ("Plot a recording with the default settings, as Encapsulated PostScript:",
     "mirano -Pps -o speech.eps speech.wav"),
    ("Plot it with a parameter file that names it as `%1`:",
     "mirano -Pps -o wideband.eps wideband.mrp speech.wav"),
    ("Change a setting on the command line, and say only what goes wrong:",
     "mirano --quiet -Pps -o narrow.eps bandwidth=45 fmax=5000 speech.wav"),
    ("Plot the first second only:",
     "mirano -q -Pps -o first.eps tmax=1 speech.wav"),
    ("Write the page as a PNG picture, speech.png, at twice the resolution:",
     "mirano -q --size=2100x1600 speech.wav"),
    ("The third-octave band levels of every frame as CSV, beside the page:",
     "mirano -q -Pps -o speech.eps --bands=speech-bands.csv wrfile=1 speech.wav"),
    ("The cochlear-model page of a time-step file, which names its stimulus recording:",
     "mirano -q -Pps -o cochlear.eps cochlear.mrp"),
    ("A figure for a paper: a PDF page trimmed to the drawing:",
     "mirano -q -Ppdf --crop -o figure.pdf speech.wav"),
    ("A figure of 12 by 6 cm as upright EPS, for LaTeX:",
     "mirano -q -Peps --figsize=12x6cm -o figure.eps speech.wav"),
    ("The same figure as a PNG picture at 600 dpi:",
     "mirano -q -Ppng --figsize=12x6cm --dpi=600 -o figure.png speech.wav"),
    ("A PDF figure with German axis titles, its text in DejaVu Serif:",
     "mirano -q -Ppdf --font=\"DejaVu Serif\" --time-label=\"Zeit (s)\" --freq-label=\"Frequenz (kHz)\" -o figure-de.pdf speech.wav"),
    ("An SVG page in the viridis colour map:",
     "mirano -q -c -Psvg -o figure.svg cmap=1 speech.wav"),
    ("An Enhanced Metafile page at 300 dpi, for a word processor:",
     "mirano -q -Pemf3 -o speech.emf speech.wav"),
    ("PostScript on standard output, into a pipe or file:",
     "mirano -q -Pps speech.wav > speech-page.eps"),
]

FILES = [
    ("template.mrp", "in the current directory: the settings for a recording named directly"),
    ("/usr/share/doc/mirano/examples/", "the example gallery: parameter files for wideband, narrowband and "
     "LPC spectrograms, octave and cochlear-place axes, several plots on a page, multi-page jobs, "
     "annotation, third-octave band levels and a cochlear-model page, with the recording speech.wav and "
     "the time-step file speech.tsd they plot (under /usr/local when installed from source)"),
]

SEE_ALSO = ["wmirano(1)", "gs(1)", "parallel(1)"]

# ----------------------------------------------------------------- wmirano

WMIRANO_NAME = "show, read out, play and print speech spectrograms in a window"

WMIRANO_SYNOPSIS = ["wmirano [-options] [param=value] [mrp_file [arg1 arg2 ...] | sd_file]"]

WMIRANO_DESCRIPTION = [
    "wmirano is the window application of mirano(1): it runs the same engine "
    "with the same command line, parameter files, formats and parameters, and "
    "shows the page in its window instead of writing a file, with read-outs of "
    "what lies under the mouse. Given arguments, it plots them at start-up.",
    "The options, long options, the `MIRANO` variable, the parameter-file "
    "language, the parameters and the formats are those of mirano(1).",
    "The window opens at 7/8 of the screen's width with the page's 10.5 by 8 "
    "inch aspect and can be resized: the page follows the window and is "
    "plotted again once the size has settled.",
]

WMIRANO_SECTIONS = [
    ("Commands", [
        ("File > Open (Ctrl+O)", "Plot a parameter file or a recording; a recording in a folder that holds "
         "`template.mrp` is plotted by that template. Dropping a file on the window opens it too, and the "
         "working directory becomes the file's folder."),
        ("File > Edit (Ctrl+E)", "Open the parameter file in the text editor (`VISUAL`, else `EDITOR`, else "
         "xdg-open) or the recording in the wave editor (`MIRANO_WAVE_EDITOR`, else xdg-open), as one "
         "argument, never through a shell."),
        ("File > Print (Ctrl+P)", "Print the page, turned to landscape, at the printer's resolution."),
        ("File > Export (Ctrl+S)", "Write the page as PostScript, EMF, PNG, PDF or SVG, chosen by the "
         "dialog's filter; under \"All Files\" the extension decides (.emf, .png, .pdf, .svg, anything else "
         "PostScript). The export has the settings and recordings the window shows, the whole recording "
         "rather than a zoomed view."),
        ("View > Copy (Ctrl+C)", "Put the page on the clipboard as a picture."),
        ("View > Replot (Ctrl+R)", "Draw the page again."),
        ("View > Color (Ctrl+V)", "Switch between grey and a blue-green-red palette."),
        ("F1", "The About box."),
        ("Go > Previous page, Next page (Page Up, Page Down)", "Move between the pages of a plot of many "
         "pages; the window shows the first, and the status line names the page shown (\"page 2 of 5\")."),
        ("Go > Zoom to selection (Z)", "Plot the selected time range across the whole time axis, at full "
         "resolution (the run with `tmin`, `tmax` and `tabs=1` added), its time numbers, like the read-outs, "
         "giving times in the recording. Ctrl and the mouse wheel zoom as well: "
         "forward to the selection, or without one by half about the time under the pointer; backward out "
         "by two."),
        ("Go > Back (Backspace)", "Show the view before the last zoom."),
        ("Go > Whole recording (Home)", "Show the whole recording."),
        ("Go > Scroll left, Scroll right (Left, Right)", "Move a zoomed view by a quarter of its length; the "
         "scroll bar below the page moves it anywhere in the recording."),
        ("Go > Play selection or view (Space)", "Play the selection, or the view when nothing is selected, "
         "through the default ALSA device, with a red cursor line that moves across the page and stops where "
         "playback stops. Space again, Esc (Go > Stop playback) or any other command stops it."),
        ("Go > Copy read-outs as table (Ctrl+Shift+C)", "Put on the clipboard, as tab-separated text, a line "
         "of column names and a line with the selection's start, end and duration and the time, frequency "
         "and level at the last left click (s, Hz, dB; a field is empty where there is nothing to give)."),
        ("Go > Copy read-out line (Ctrl+L)", "Put the status line, as shown, on the clipboard."),
        ("Go > Plot settings (Ctrl+T)", "Choose the band (wide, 300 Hz, or narrow, 45 Hz), the maximum "
         "frequency, the dynamic range and the colour map; each one chosen adds its word (`bandwidth`, "
         "`fmax`, `dbrange`, `cmap`) after the program name of every plot and export, so a parameter file "
         "that sets it itself still wins. They are kept for the next start, in "
         "~/.config/mirano/wmirano.ini."),
    ]),
    ("Mouse", [
        ("left click", "Show the time, frequency and level (on a spectrogram), the time and sample value (on a "
         "waveform), or the page position in inches, in the status line at the top of the page; the line is "
         "also written on standard output."),
        ("left drag", "Select the time range dragged across (shaded), for Zoom, Play and Copy read-outs; the "
         "status line shows its start, end and length."),
        ("right click", "Play the recording of the plot under the pointer, in any format mirano reads, through "
         "the default ALSA device."),
    ]),
    ("Failures", [
        ("a run that fails", "A file that cannot be read, or an export file that cannot be created, leaves the "
         "window as it was and shows the engine's message in the status line."),
    ]),
]

WMIRANO_ENVIRONMENT = [
    ("MIRANO", "As for mirano(1): options and settings that lead every command line."),
    ("VISUAL, EDITOR", "The text editor of File > Edit."),
    ("MIRANO_WAVE_EDITOR", "The wave editor of File > Edit."),
    ("SOURCE_DATE_EPOCH", "As for mirano(1): the fixed moment, in UTC, of every date the run writes."),
]

WMIRANO_FILES = [
    ("template.mrp", "in a recording's folder: the settings for a recording opened by name"),
    ("~/.config/mirano/wmirano.ini", "the plot settings, kept from one start to the next (under "
     "`XDG_CONFIG_HOME` when it is set)"),
]

WMIRANO_SEE_ALSO = ["mirano(1)"]
