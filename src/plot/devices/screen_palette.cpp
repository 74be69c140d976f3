// The screen palette: white, black and the image entries between them, in
// grey or on the colour maps of the page's plots.
#include "screen_palette.h"

#include <algorithm>

#include "base.h"
#include "plot.h"
#include "screen.h"

namespace {

constexpr int image_entry_count = palette_size - 2;

// The image entries of the page: all but white, black and the kept mark
// entries.
int image_entries_of(const palette_maps& page_maps)
{
    return image_entry_count - (page_maps.marks_kept ? palette_mark_limit : 0);
}

int span_of(int count, int entries = image_entry_count)
{
    return count <= 1 ? entries : entries / count;
}

// The entry of kept mark colour k.
int mark_entry(int k)
{
    return palette_size - 2 - k;
}

// The level shown by entry j of a share of span entries: the middle of the
// levels that image entries give it.
int share_level(int j, int span)
{
    return (j * 255 + (span - 1) / 2) / (span - 1);
}

// Entries 1 .. N - 1 for one map, or in grey without colour.
void fill_alone(page_state& pg, int map)
{
    palette_colour* const palette = pg.palette;
    const int bits_per_dot = pg.device.bits_per_dot;
    const int bits = bits_per_dot >= 1 && bits_per_dot <= 8 ? bits_per_dot : 8;
    const int N = (1 << bits) - 1;
    for (int e = 0; e < palette_size; ++e)
        palette[e] = {};
    palette[0] = {255, 255, 255};
    palette[N] = {0, 0, 0};
    const int h = N / 2;
    for (int i = 1; i < N; ++i) {
        if (pg.run->settings.use_color == 0) {
            const auto v = static_cast<unsigned char>(((N - i) * 255 - 255) / (N - 2));
            palette[i] = {v, v, v};
            continue;
        }
        if (map != 0) {
            const rgb_colour c = colour_on_map(map, share_level(i - 1, N - 1));
            palette[i] = {c.r, c.g, c.b};
            continue;
        }
        const int blue = i < h ? N - 2 * i : 0;
        const int red = i < h ? 0 : 2 * (i - h);
        const int green = N - blue - red;
        palette[i] = {static_cast<unsigned char>(red & 0xff), static_cast<unsigned char>(green & 0xff),
                      static_cast<unsigned char>(blue & 0xff)};
    }
}

// An equal share of the image entries for each of the page's maps.
void fill_shares(page_state& pg, const palette_maps& page_maps)
{
    palette_colour* const palette = pg.palette;
    const int span = span_of(page_maps.count, image_entries_of(page_maps));
    for (int e = 0; e < palette_size; ++e)
        palette[e] = {};
    palette[0] = {255, 255, 255};
    for (int s = 0; s < page_maps.count; ++s) {
        for (int j = 0; j < span; ++j) {
            const rgb_colour c = colour_on_map(page_maps.maps[s], share_level(j, span));
            palette[1 + s * span + j] = {c.r, c.g, c.b};
        }
    }
    for (int k = 0; k < page_maps.marks; ++k) {
        const rgb_colour c = page_maps.mark[k];
        palette[mark_entry(k)] = {c.r, c.g, c.b};
    }
}

// Moves every image entry on page_image from shares of from entries to
// shares of to entries, keeping its level as nearly as the share allows.
void move_page_entries(page_image_t& page_image, int shares, int from, int to)
{
    unsigned char moved[palette_size];
    for (int e = 0; e < palette_size; ++e)
        moved[e] = static_cast<unsigned char>(e);
    for (int e = 1; e <= shares * from; ++e) {
        const int s = (e - 1) / from;
        const int level = share_level((e - 1) % from, from);
        moved[e] = static_cast<unsigned char>(1 + s * to + (level * (to - 1) + 127) / 255);
    }
    for (int r = 0; r < page_image.height; ++r) {
        unsigned char* p = page_image.row(r);
        for (int c = 0; c < page_image.width; ++c)
            p[c] = moved[p[c]];
    }
}

}  // namespace

void palette_start(page_state& pg, palette_maps& page_maps)
{
    page_maps = {};
    page_maps.alone = colour_map(pg);
    fill_alone(pg, page_maps.alone);
}

void palette_begin_page(palette_maps& page_maps)
{
    // Shares and mark entries are given back: the next page's first map
    // fills the palette.
    if (page_maps.count > 1 || page_maps.marks_kept)
        page_maps.alone = -1;
    page_maps.count = 0;
    page_maps.marks = 0;
    page_maps.marks_kept = false;
}

image_entries palette_entries(page_state& pg, palette_maps& page_maps, int map, bool image_on_page)
{
    if (pg.run->settings.use_color == 0 || pg.device.bits_per_dot != 8)
        return {};
    const int entries = image_entries_of(page_maps);
    for (int s = 0; s < page_maps.count; ++s)
        if (page_maps.maps[s] == map)
            return {1 + s * span_of(page_maps.count, entries), span_of(page_maps.count, entries)};
    if (page_maps.count == 0) {
        page_maps.maps[0] = map;
        page_maps.count = 1;
        if (page_maps.marks_kept) {
            fill_shares(pg, page_maps);
            return {1, entries};
        }
        if (map != page_maps.alone) {
            page_maps.alone = map;
            fill_alone(pg, map);
        }
        return {};
    }
    if (page_maps.count == palette_map_limit)
        return {1, entries};
    if (image_on_page && pg.page_image.pixels != nullptr)
        move_page_entries(pg.page_image, page_maps.count, span_of(page_maps.count, entries),
                          span_of(page_maps.count + 1, entries));
    page_maps.maps[page_maps.count++] = map;
    fill_shares(pg, page_maps);
    const int span = span_of(page_maps.count, entries);
    return {1 + (page_maps.count - 1) * span, span};
}

int palette_mark_entry(page_state& pg, palette_maps& page_maps, rgb_colour c, bool image_on_page)
{
    for (int k = 0; k < page_maps.marks; ++k)
        if (page_maps.mark[k] == c)
            return mark_entry(k);
    if (!page_maps.marks_kept) {
        // The image entries shrink by the kept ones; the page's first map no
        // longer has the palette of its own.
        if (page_maps.count > 0 && image_on_page && pg.page_image.pixels != nullptr)
            move_page_entries(pg.page_image, page_maps.count, span_of(page_maps.count),
                              span_of(page_maps.count, image_entry_count - palette_mark_limit));
        page_maps.marks_kept = true;
        page_maps.alone = -1;
        if (page_maps.count > 0)
            fill_shares(pg, page_maps);
    }
    if (page_maps.marks < palette_mark_limit) {
        const int k = page_maps.marks++;
        page_maps.mark[k] = c;
        pg.palette[mark_entry(k)] = {c.r, c.g, c.b};
        return mark_entry(k);
    }
    int nearest = 0;
    long best = -1;
    for (int k = 0; k < page_maps.marks; ++k) {
        const rgb_colour m = page_maps.mark[k];
        const long d = (m.r - c.r) * (m.r - c.r) + (m.g - c.g) * (m.g - c.g) + (m.b - c.b) * (m.b - c.b);
        if (best < 0 || d < best)
            best = d, nearest = k;
    }
    return mark_entry(nearest);
}
