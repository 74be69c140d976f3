// The drawing library's functions that the figure devices call, and the
// font library's that find their fonts, from the libraries opened when a
// run first opens a figure device: a run of the other devices never loads
// them, nor the many libraries they bring.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <string>

// Every function the devices call is listed here, once: a call of one that is
// not does not link, as the engine does not link the libraries themselves.
#define MIRANO_CAIRO_CALLS(X)                \
    X(cairo_create)                          \
    X(cairo_destroy)                         \
    X(cairo_fill)                            \
    X(cairo_fill_extents)                    \
    X(cairo_font_face_destroy)               \
    X(cairo_font_face_status)                \
    X(cairo_font_options_create)             \
    X(cairo_font_options_destroy)            \
    X(cairo_font_options_set_hint_metrics)   \
    X(cairo_font_options_set_hint_style)     \
    X(cairo_ft_font_face_create_for_pattern) \
    X(cairo_glyph_free)                      \
    X(cairo_glyph_path)                      \
    X(cairo_identity_matrix)                 \
    X(cairo_image_surface_create)            \
    X(cairo_image_surface_get_data)          \
    X(cairo_image_surface_get_height)        \
    X(cairo_image_surface_get_stride)        \
    X(cairo_line_to)                         \
    X(cairo_matrix_init)                     \
    X(cairo_matrix_init_identity)            \
    X(cairo_matrix_init_scale)               \
    X(cairo_move_to)                         \
    X(cairo_paint)                           \
    X(cairo_pattern_create_for_surface)      \
    X(cairo_pattern_destroy)                 \
    X(cairo_pattern_set_filter)              \
    X(cairo_pattern_set_matrix)              \
    X(cairo_pdf_surface_create_for_stream)   \
    X(cairo_pdf_surface_set_metadata)        \
    X(cairo_pdf_surface_set_size)            \
    X(cairo_ps_surface_create_for_stream)    \
    X(cairo_ps_surface_set_eps)              \
    X(cairo_recording_surface_create)        \
    X(cairo_rectangle)                       \
    X(cairo_restore)                         \
    X(cairo_rotate)                          \
    X(cairo_save)                            \
    X(cairo_scale)                           \
    X(cairo_scaled_font_create)              \
    X(cairo_scaled_font_destroy)             \
    X(cairo_scaled_font_glyph_extents)       \
    X(cairo_scaled_font_status)              \
    X(cairo_scaled_font_text_extents)        \
    X(cairo_scaled_font_text_to_glyphs)      \
    X(cairo_set_font_face)                   \
    X(cairo_set_font_options)                \
    X(cairo_set_font_size)                   \
    X(cairo_set_line_cap)                    \
    X(cairo_set_line_join)                   \
    X(cairo_set_line_width)                  \
    X(cairo_set_source)                      \
    X(cairo_set_source_rgb)                  \
    X(cairo_show_page)                       \
    X(cairo_show_text_glyphs)                \
    X(cairo_status)                          \
    X(cairo_status_to_string)                \
    X(cairo_stroke)                          \
    X(cairo_surface_destroy)                 \
    X(cairo_surface_finish)                  \
    X(cairo_surface_flush)                   \
    X(cairo_surface_mark_dirty)              \
    X(cairo_surface_status)                  \
    X(cairo_surface_write_to_png_stream)     \
    X(cairo_svg_surface_create_for_stream)   \
    X(cairo_svg_surface_restrict_to_version) \
    X(cairo_text_cluster_free)               \
    X(cairo_translate)

#define MIRANO_FONTCONFIG_CALLS(X) \
    X(FcConfigSubstitute)          \
    X(FcDefaultSubstitute)         \
    X(FcFontMatch)                 \
    X(FcPatternAddInteger)         \
    X(FcPatternAddString)          \
    X(FcPatternCreate)             \
    X(FcPatternDestroy)            \
    X(FcPatternGetString)

struct cairo_calls {
#define MIRANO_CAIRO_ENTRY(name) decltype(&::name) name = nullptr;
    MIRANO_CAIRO_CALLS(MIRANO_CAIRO_ENTRY)
    MIRANO_FONTCONFIG_CALLS(MIRANO_CAIRO_ENTRY)
#undef MIRANO_CAIRO_ENTRY
    std::string why_not;  // empty when every function is there
};

// The libraries' functions, found on the first call (thread-safely) and the
// same for the rest of the process; every one is null, and why_not says
// why, when a library or one of them is missing. A device checks why_not
// when it opens (cairo_page_loaded) and calls them after that.
const cairo_calls& cairo_api();
