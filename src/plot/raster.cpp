// Rasterising into the band: rectangles, bit blocks and image strips on
// devices without vector operations, with one-dimensional error diffusion of
// grey levels along each row of dots.
#include "raster.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// ORs the 8 dots m (band column c is bit 0x80 >> c) into row r of the band.
void or_row(page_state& pg, int r, unsigned char m)
{
    if (m == 0)
        return;
    sweep_state_t& sweep = pg.core->sweep;
    const int bits = pg.device.bits_per_dot;
    if (bits == 1) {
        sweep.band[r] |= m;
        return;
    }
    if (bits == 8) {
        unsigned char* row = sweep.band.get() + 8 * static_cast<std::size_t>(r);
        for (int c = 0; c < band_columns; ++c)
            if (m & (0x80 >> c))
                row[c] = 255;
        return;
    }
    // 2 or 4 bits: the dots go into every plane.
    unsigned char* planes = sweep.band.get() + static_cast<std::size_t>(bits) * r;
    for (int k = 0; k < bits; ++k)
        planes[k] |= m;
}

// The rows of an overlay that lie on the page.
struct row_range {
    int first = 0, end = 0;
};
row_range page_rows(const page_state& pg, int y, int height)
{
    const long long low = y;
    const long long high = static_cast<long long>(y) + height;
    row_range r;
    r.first = static_cast<int>(low < 0 ? 0 : low);
    r.end = static_cast<int>(high > pg.device.ydots ? pg.device.ydots : high);
    return r;
}

void rasterise_rect(page_state& pg, overlay_t& o, int a)
{
    unsigned char m = 0;
    for (int c = 0; c < band_columns; ++c)
        if (a + c >= 0 && a + c < o.width)
            m |= static_cast<unsigned char>(0x80 >> c);
    const row_range rows = page_rows(pg, o.y, o.height);
    for (int r = rows.first; r < rows.end; ++r)
        or_row(pg, r, m);
    o.done = 1;
}

// The 8 dots of a bit block row that fall on band columns 0..7: block
// columns a .. a + 7, which straddle two bytes when the band is not on the
// block's 8-dot grid (after the sweep has wrapped).
unsigned char block_byte(const unsigned char* row, int bytes_per_row, int a)
{
    if (a >= 0 && a % 8 == 0)
        return a / 8 < bytes_per_row ? row[a / 8] : 0;
    const int k = a >= 0 ? a / 8 : -((7 - a) / 8);
    const int s = a - 8 * k;
    const unsigned hi = k >= 0 && k < bytes_per_row ? row[k] : 0;
    const unsigned lo = k + 1 >= 0 && k + 1 < bytes_per_row ? row[k + 1] : 0;
    return static_cast<unsigned char>((hi << s | lo >> (8 - s)) & 0xFF);
}

void rasterise_bit_block(page_state& pg, overlay_t& o, int a)
{
    if (o.bytes != nullptr && o.count > 0) {
        const row_range rows = page_rows(pg, o.y, o.height);
        for (int r = rows.first; r < rows.end; ++r) {
            const unsigned char* row = o.bytes.get() + static_cast<std::size_t>(r - o.y) * o.count;
            or_row(pg, r, block_byte(row, o.count, a));
        }
    }
    o.done = 1;
}

// Grey conversion of 2 and 4 bits per dot: divisor and offset.
struct grey_planes {
    int divisor, offset;
};
grey_planes planes_of(int bits)
{
    return bits == 2 ? grey_planes{3, 0} : grey_planes{12, 21};
}

// The normalised position of level j: the shared positions, or even spacing
// when there are none.
float position(const float* p, int j, int n)
{
    return p != nullptr ? p[j] : static_cast<float>(j) / static_cast<float>(n);
}

// The rows of a strip on the page: a strip reaching above the page is
// squeezed into it, not cut.
int squeezed_height(const page_state& pg, int y, int height)
{
    return static_cast<long long>(y) + height > pg.device.ydots ? pg.device.ydots - y : height;
}

// The taps of the h rows of a strip, found by a search that never goes back
// within the column. Consecutive strips share their positions and height,
// so the taps are kept and worked out again only when those change.
const std::vector<row_tap>& row_taps(page_state& pg, int n, int h)
{
    row_taps_t& cache = pg.core->raster.row_taps;
    const float* p = pg.core->sweep.image_positions;
    if (cache.n == n && cache.h == h && cache.positions.same(p, n))
        return cache.taps;
    cache.n = n;
    cache.h = h;
    cache.positions.keep(p, n);
    cache.taps.resize(static_cast<std::size_t>(h));
    int j = 1;
    for (int i = 0; i < h; ++i) {
        const float t = h > 1 ? static_cast<float>(i) / static_cast<float>(h - 1) : 0.0f;
        while (j < n && position(p, j, n) < t)
            ++j;
        float g = 0.0f;
        if (j < n) {
            const float span = position(p, j, n) - position(p, j - 1, n);
            g = span <= 0 ? 0.0f : (position(p, j, n) - t) / span;
            g = !(g >= 0.0f) ? 0.0f : g > 1.0f ? 1.0f : g;
        }
        cache.taps[static_cast<std::size_t>(i)] = {j, g};
    }
    return cache.taps;
}

// The strip's level at each of its h rows before the dither is added.
void strip_levels(page_state& pg, const unsigned char* levels, int n, int h, short* out)
{
    const std::vector<row_tap>& taps = row_taps(pg, n, h);
    for (int i = 0; i < h; ++i) {
        const row_tap& t = taps[static_cast<std::size_t>(i)];
        // The dither residual is a whole number, so trunc(v + D) is
        // trunc(v) + D.
        out[i] = t.j < n ? static_cast<short>(levels[t.j] * (1 - t.g) + levels[t.j - 1] * t.g)
                         : static_cast<short>(levels[t.j - 1]);
    }
}

// Diffuses band columns c0 .. c1 - 1 of rows y .. y + h - 1 with levels v,
// column after column, carrying each row's residual from one column to the
// next and on in the dither row.
void diffuse_columns(page_state& pg, const short* v, int y, int h, int c0, int c1)
{
    const int bits = pg.device.bits_per_dot;
    unsigned char* band = pg.core->sweep.band.get();
    unsigned char* dither = pg.core->sweep.dither.get();
    const int first = y < 0 ? -y : 0;
    if (bits == 1) {
        for (int i = first; i < h; ++i) {
            const int row = y + i;
            int e = dither[row];
            unsigned char set = 0;
            for (int c = c0; c < c1; ++c) {
                e += v[i];
                if (e >= 256) {
                    set |= static_cast<unsigned char>(0x80 >> c);
                    e -= 256;
                }
            }
            band[row] |= set;
            dither[row] = static_cast<unsigned char>(e);
        }
        return;
    }
    for (int c = c0; c < c1; ++c) {
        const unsigned char mask = static_cast<unsigned char>(0x80 >> c);
        for (int i = first; i < h; ++i) {
            const int row = y + i;
            int e = v[i] + dither[row];
            if (bits == 8) {
                band[8 * static_cast<std::size_t>(row) + c] =
                    static_cast<unsigned char>((254 * e + 128) / 256 + 1);
                e = 0;
            } else {
                const grey_planes gp = planes_of(bits);
                e += gp.offset;
                unsigned char* planes = band + static_cast<std::size_t>(bits) * row;
                for (int k = 0; k < bits; ++k) {
                    const int threshold = (256 << (bits - k - 1)) / gp.divisor;
                    if (e >= threshold) {
                        planes[k] |= mask;
                        e -= threshold;
                    }
                }
            }
            dither[row] = static_cast<unsigned char>(e % 256);
        }
    }
}

// A strip's columns in this band; its row levels are worked out at its first
// column and kept with the overlay for the others.
void rasterise_image(page_state& pg, overlay_t& o, int a)
{
    if (o.bytes == nullptr || o.count < 0)
        return;
    const int h = squeezed_height(pg, o.y, o.height);
    if (h <= 0)
        return;
    if (o.rows == nullptr) {
        o.rows.reset(new (std::nothrow) short[static_cast<std::size_t>(h)]);
        if (o.rows == nullptr)
            return;
        strip_levels(pg, o.bytes.get(), o.count, h, o.rows.get());
    }
    // Strip columns a .. a + 7 that exist fall on band columns c0 .. c1 - 1.
    const int c0 = a < 0 ? -a : 0;
    const int c1 = o.width - a < band_columns ? o.width - a : band_columns;
    if (c0 < c1)
        diffuse_columns(pg, o.rows.get(), o.y, h, c0, c1);
}

}  // namespace

void reset_raster(page_state& pg)
{
    reset_pen(pg);
    pg.core->raster.dither_generator = {};
    pg.core->sweep.band_inked = false;
}

void fill_dither_row(page_state& pg, bool new_plot)
{
    dither_generator_t& dither_generator = pg.core->raster.dither_generator;
    if (new_plot)
        dither_generator = {};
    const int bits = pg.device.bits_per_dot;
    const unsigned divisor = bits > 0 && bits <= 8 ? 256u >> bits : 256u;
    for (int r = 0; r < pg.device.ydots; ++r)
        pg.core->sweep.dither[r] = static_cast<unsigned char>(dither_generator.next() % divisor);
}

void rasterise_overlay(page_state& pg, overlay_t& overlay, int a)
{
    switch (overlay.kind) {
    case overlay_rect: rasterise_rect(pg, overlay, a); break;
    case overlay_bit_block: rasterise_bit_block(pg, overlay, a); break;
    case overlay_image: rasterise_image(pg, overlay, a); break;
    default: break;
    }
}

void render_image_column(page_state& pg, const unsigned char* levels, int n, int y, int height, int c)
{
    if (levels == nullptr || n < 0 || c < 0 || c >= band_columns)
        return;
    const int h = squeezed_height(pg, y, height);
    if (h <= 0)
        return;
    std::vector<short> v(static_cast<std::size_t>(h));
    strip_levels(pg, levels, n, h, v.data());
    diffuse_columns(pg, v.data(), y, h, c, c + 1);
}
