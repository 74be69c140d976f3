// The stroke font: per-code cell metrics and the glyph point list, generated
// by tools/make_font_table.py into font_table.cpp.
#pragma once

constexpr int font_char_count = 127;  // codes 0..126 have entries
constexpr int font_units = 21;        // units from baseline to cap line
constexpr int font_zero = 127;        // stored coordinate of the centre lines
constexpr int font_baseline = -9;     // baseline, units from the centre line
// Reference lines in units from the centre line: centre, top, cap line,
// centre, baseline, descender line.
constexpr int font_reference[6] = {0, 20, 12, 0, -9, -16};
constexpr unsigned char font_marker = 255;  // horizontal byte of a marker
constexpr unsigned char font_pen_up = 1;    // marker: ends a stroke
constexpr unsigned char font_end = 7;       // marker: ends a glyph

// Distance from the cell's left edge to the glyph's centre line, in units.
extern const signed char font_bearing[font_char_count];
// Width of the cell in units.
extern const signed char font_advance[font_char_count];
// 1-based number of each glyph's first pair; code c uses pairs
// font_first[c] to font_first[c + 1] - 1.
extern const short font_first[font_char_count + 1];
extern const int font_point_count;
// (vertical, horizontal) pairs, each the coordinate plus 127, vertical up.
extern const unsigned char font_points[][2];
