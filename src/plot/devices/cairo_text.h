// Real fonts on the Cairo page: the family the run asks for (--font, DejaVu
// Sans by default, which covers IPA), found through fontconfig and set by
// Cairo with FreeType, so that a PDF page embeds a subset of it and keeps
// the text searchable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cairo_library.h"

struct cairo_font_face_deleter {
    void operator()(cairo_font_face_t* f) const { cairo_api().cairo_font_face_destroy(f); }
};
using cairo_font_face_ptr = std::unique_ptr<cairo_font_face_t, cairo_font_face_deleter>;

// The family's regular and bold faces, found once per device instance.
struct page_fonts {
    bool looked = false;
    cairo_font_face_ptr regular;
    cairo_font_face_ptr bold;
    double cap_ratio = 0.73;  // the regular face's capital height in ems
    // The default family's faces, for strings the family cannot set whole,
    // when it is another; and whether the run has said so.
    cairo_font_face_ptr fallback_regular;
    cairo_font_face_ptr fallback_bold;
    bool fallback_said = false;
};

// The default family: it has the IPA letters and diacritics.
inline constexpr char default_font_family[] = "DejaVu Sans";

// Finds the faces of family (empty: the default) unless found already.
// Returns a line to say when fontconfig had to take another family for it,
// else an empty string.
std::string find_page_fonts(page_fonts& fonts, const std::string& family);

// A string laid out in one face: its glyphs and clusters from the origin on
// the baseline, x to the right and y down, in points.
struct set_string {
    cairo_font_face_t* face = nullptr;  // owned by page_fonts
    double em = 0;                      // the font size in points
    std::string text;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    cairo_text_cluster_flags_t cluster_flags = cairo_text_cluster_flags_t(0);
    cairo_text_extents_t extents{};  // of the ink and the advance
};

// Lays out text at em points in face; false when Cairo cannot.
bool set_text(cairo_font_face_t* face, double em, const std::string& text, set_string& out);

// The first character of a laid-out string that its face has no glyph for
// (as its UTF-8 bytes), or an empty string when it has them all.
std::string first_missing(const set_string& s);

// The bounding box of the string's outlines drawn as show_set_string draws
// them, on the page in points: false when it has no ink.
bool set_string_ink(const set_string& s, double x, double y, double angle, double& x0, double& y0, double& x1,
                    double& y1);

// Draws a laid-out string with its origin at the current point's place,
// rotated by angle (radians, clockwise on the page as y runs down).
void show_set_string(cairo_t* cr, const set_string& s, double x, double y, double angle);
