// The geometry of the screen device's image strips, kept from strip to strip.
#include "screen_cells.h"

#include <algorithm>

#include "plot_core.h"

namespace {

// table[k] * (1 - f) + table[k + 1] * f at p = k + f; positions at or beyond
// entry n give entry n, positions at or below 0 entry 0.
double interp(const float* table, int n, double p)
{
    if (!(p < n))
        return table[n];
    if (p <= 0)
        return table[0];
    const int k = static_cast<int>(p);
    const double f = p - k;
    return table[k] * (1.0 - f) + table[k + 1] * f;
}

// The same reading of the levels as a tap: evaluated as
// level[j] * w0 + level[j + 1] * w1, it gives interp's value to the bit.
cell_tap tap_at(int n, double p)
{
    if (!(p < n))
        return {n, 1.0, 0.0};
    if (p <= 0)
        return {0, 1.0, 0.0};
    const int k = static_cast<int>(p);
    const double f = p - k;
    return {k, 1.0 - f, f};
}

// Cell i spans the samples at L i / D and L (i + 1) / D and has its middle
// sample at (i + 0.5) L / D; its rows end where the next cell's begin. A
// cell without rows is left out.
void build(strip_geometry& g, int y, int height, int n, int cells, const float* positions, int page_rows)
{
    g.cells.clear();
    const double L = n - 0.5, D = cells - 1;
    double lower_p = 0.0;
    bool follows_on = false;  // the cell before was kept
    int y0 = guarded_int(height * strip_position(positions, n, 0.0) + y + 0.5);
    for (int i = 0; i < cells; ++i) {
        const double p1 = L * (i + 1) / D;
        const double hi = i == cells - 1 ? 1.0 : strip_position(positions, n, p1);
        const int y1 = guarded_int(height * hi + y + 0.5);
        const bool kept = y1 > y0;
        if (kept) {
            const long long H = page_rows;
            const int top = static_cast<int>(std::clamp(H - y1, 0LL, H));
            const int bottom = static_cast<int>(std::clamp(H - y0, 0LL, H));
            g.cells.push_back({tap_at(n, lower_p), tap_at(n, (i + 0.5) * L / D), tap_at(n, p1), y0, y1, top,
                               std::max(bottom - top, 0), follows_on});
        }
        follows_on = kept;
        lower_p = p1;
        y0 = y1;
    }
}

}  // namespace

double strip_position(const float* positions, int n, double p)
{
    if (positions != nullptr)
        return interp(positions, n, p);
    return n > 0 ? std::clamp(p, 0.0, static_cast<double>(n)) / n : 0.0;
}

const strip_geometry& strip_cells(strip_cell_cache& cache, int y, int height, int n, int cells,
                                  const float* positions, int page_rows)
{
    if (cache.y == y && cache.height == height && cache.n == n && cache.cells == cells &&
        cache.page_rows == page_rows && cache.positions.same(positions, n))
        return cache.geometry;
    cache.y = y;
    cache.height = height;
    cache.n = n;
    cache.cells = cells;
    cache.page_rows = page_rows;
    cache.positions.keep(positions, n);
    build(cache.geometry, y, height, n, cells, positions, page_rows);
    return cache.geometry;
}
