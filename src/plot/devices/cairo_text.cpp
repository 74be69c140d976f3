// Real fonts for the Cairo page: fontconfig finds the family's faces, Cairo
// lays strings out in them and draws them with their clusters, so that a PDF
// maps every glyph back to its characters.
#include "cairo_text.h"

#include <strings.h>

namespace {

struct pattern_deleter {
    void operator()(FcPattern* p) const { cairo_api().FcPatternDestroy(p); }
};
using pattern_ptr = std::unique_ptr<FcPattern, pattern_deleter>;

struct scaled_font_deleter {
    void operator()(cairo_scaled_font_t* f) const { cairo_api().cairo_scaled_font_destroy(f); }
};
using scaled_font_ptr = std::unique_ptr<cairo_scaled_font_t, scaled_font_deleter>;

struct font_options_deleter {
    void operator()(cairo_font_options_t* o) const { cairo_api().cairo_font_options_destroy(o); }
};
using font_options_ptr = std::unique_ptr<cairo_font_options_t, font_options_deleter>;

// Outlines as drawn, without hinting, so that a string measures the same on
// every surface and at every size.
font_options_ptr plain_options()
{
    font_options_ptr options(cairo_api().cairo_font_options_create());
    cairo_api().cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_api().cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    return options;
}

// Sets cr to draw s with its baseline's start at (x, y), turned by angle.
void place_set_string(cairo_t* cr, const set_string& s, double x, double y, double angle)
{
    cairo_api().cairo_translate(cr, x, y);
    cairo_api().cairo_rotate(cr, angle);
    cairo_api().cairo_set_font_face(cr, s.face);
    cairo_api().cairo_set_font_size(cr, s.em);
    const font_options_ptr options = plain_options();
    cairo_api().cairo_set_font_options(cr, options.get());
}

scaled_font_ptr scaled(cairo_font_face_t* face, double em)
{
    cairo_matrix_t size;
    cairo_matrix_t identity;
    cairo_api().cairo_matrix_init_scale(&size, em, em);
    cairo_api().cairo_matrix_init_identity(&identity);
    const font_options_ptr options = plain_options();
    scaled_font_ptr font(cairo_api().cairo_scaled_font_create(face, &size, &identity, options.get()));
    if (cairo_api().cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return font;
}

// The face fontconfig matches for the family and weight; its pattern's
// family is put in matched.
cairo_font_face_ptr match_face(const std::string& family, int weight, std::string* matched)
{
    pattern_ptr pattern(cairo_api().FcPatternCreate());
    if (pattern == nullptr)
        return nullptr;
    cairo_api().FcPatternAddString(pattern.get(), FC_FAMILY,
                                   reinterpret_cast<const FcChar8*>(family.c_str()));
    cairo_api().FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
    cairo_api().FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    cairo_api().FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    pattern_ptr match(cairo_api().FcFontMatch(nullptr, pattern.get(), &result));
    if (match == nullptr)
        return nullptr;
    FcChar8* name = nullptr;
    if (matched != nullptr &&
        cairo_api().FcPatternGetString(match.get(), FC_FAMILY, 0, &name) == FcResultMatch)
        *matched = reinterpret_cast<const char*>(name);
    cairo_font_face_ptr face(cairo_api().cairo_ft_font_face_create_for_pattern(match.get()));
    if (cairo_api().cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return face;
}

}  // namespace

std::string find_page_fonts(page_fonts& fonts, const std::string& family)
{
    if (fonts.looked)
        return std::string();
    fonts.looked = true;
    const std::string wanted = family.empty() ? std::string(default_font_family) : family;
    std::string matched;
    fonts.regular = match_face(wanted, FC_WEIGHT_REGULAR, &matched);
    fonts.bold = match_face(wanted, FC_WEIGHT_BOLD, nullptr);
    if (strcasecmp(wanted.c_str(), default_font_family) != 0) {
        fonts.fallback_regular = match_face(default_font_family, FC_WEIGHT_REGULAR, nullptr);
        fonts.fallback_bold = match_face(default_font_family, FC_WEIGHT_BOLD, nullptr);
    }
    if (fonts.regular == nullptr)
        return "*** Warning: no font found for \"" + wanted + "\": its text is left out\n";
    if (const scaled_font_ptr unit = scaled(fonts.regular.get(), 1.0)) {
        cairo_text_extents_t h;
        cairo_api().cairo_scaled_font_text_extents(unit.get(), "H", &h);
        if (h.y_bearing < -0.2 && h.y_bearing > -1.5)
            fonts.cap_ratio = -h.y_bearing;
    }
    if (strcasecmp(matched.c_str(), wanted.c_str()) != 0)
        return "*** Warning: font \"" + wanted + "\" not found: text is set in \"" + matched + "\"\n";
    return std::string();
}

bool set_text(cairo_font_face_t* face, double em, const std::string& text, set_string& out)
{
    const scaled_font_ptr font = scaled(face, em);
    if (font == nullptr)
        return false;
    cairo_glyph_t* glyphs = nullptr;
    int glyph_count = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int cluster_count = 0;
    cairo_text_cluster_flags_t flags = cairo_text_cluster_flags_t(0);
    const cairo_status_t status = cairo_api().cairo_scaled_font_text_to_glyphs(
        font.get(), 0, 0, text.data(), static_cast<int>(text.size()), &glyphs, &glyph_count, &clusters,
        &cluster_count, &flags);
    if (status != CAIRO_STATUS_SUCCESS)
        return false;
    out.face = face;
    out.em = em;
    out.text = text;
    out.glyphs.assign(glyphs, glyphs + glyph_count);
    out.clusters.assign(clusters, clusters + cluster_count);
    out.cluster_flags = flags;
    cairo_api().cairo_glyph_free(glyphs);
    cairo_api().cairo_text_cluster_free(clusters);
    cairo_api().cairo_scaled_font_glyph_extents(font.get(), out.glyphs.data(), glyph_count, &out.extents);
    return true;
}

bool set_string_ink(const set_string& s, double x, double y, double angle, double& x0, double& y0, double& x1,
                    double& y1)
{
    // Unbounded: an image surface drops the glyphs that lie off it.
    cairo_surface_t* surface = cairo_api().cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t* cr = cairo_api().cairo_create(surface);
    place_set_string(cr, s, x, y, angle);
    cairo_api().cairo_glyph_path(cr, s.glyphs.data(), static_cast<int>(s.glyphs.size()));
    cairo_api().cairo_identity_matrix(cr);
    cairo_api().cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    const bool ok = cairo_api().cairo_status(cr) == CAIRO_STATUS_SUCCESS && x1 > x0 && y1 > y0;
    cairo_api().cairo_destroy(cr);
    cairo_api().cairo_surface_destroy(surface);
    return ok;
}

std::string first_missing(const set_string& s)
{
    std::size_t byte = 0, glyph = 0;
    for (const cairo_text_cluster_t& c : s.clusters) {
        for (int g = 0; g < c.num_glyphs; ++g)
            if (glyph + g < s.glyphs.size() && s.glyphs[glyph + g].index == 0)
                return s.text.substr(byte, static_cast<std::size_t>(c.num_bytes));
        byte += static_cast<std::size_t>(c.num_bytes);
        glyph += static_cast<std::size_t>(c.num_glyphs);
    }
    return std::string();
}

void show_set_string(cairo_t* cr, const set_string& s, double x, double y, double angle)
{
    cairo_api().cairo_save(cr);
    place_set_string(cr, s, x, y, angle);
    cairo_api().cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_api().cairo_show_text_glyphs(cr, s.text.data(), static_cast<int>(s.text.size()), s.glyphs.data(),
                                       static_cast<int>(s.glyphs.size()), s.clusters.data(),
                                       static_cast<int>(s.clusters.size()), s.cluster_flags);
    cairo_api().cairo_restore(cr);
}
