// Lines on raster devices: a circular pen stamped into bit blocks, and long
// lines cut into pieces so that no bit block grows with a line's length.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "base.h"
#include "raster.h"

namespace {

// A pen so wide that its footprint is cut off at the limit needs no scan
// beyond this many dots across.
constexpr int pen_scan_limit = 1024;
// Bit blocks larger than this are refused as an allocation failure: a page
// of 300 dpi dots is under 1 MB.
constexpr long long block_byte_limit = 16LL << 20;
// Pieces of a raster line cover at most this area in square inches.
constexpr double piece_area = 0.25;

void warn(const page_state& pg, const char* text)
{
    std::fputs(text, pg.run->settings.message_stream);
}

int pen_dots(double extra, int dpi)
{
    return std::max(1, std::min(pen_scan_limit, guarded_int(extra * dpi + 1)));
}

// The footprint is built in ascending (dx, dy) order, so it can be searched.
bool in_footprint(const pen_cache_t& pen, int dx, int dy)
{
    const auto before = [](const pen_offset& a, const pen_offset& b) {
        return a.dx != b.dx ? a.dx < b.dx : a.dy < b.dy;
    };
    return std::binary_search(pen.footprint, pen.footprint + pen.footprint_count, pen_offset{dx, dy}, before);
}

void build_footprint(pen_cache_t& pen, const plot_device_t& device, double w)
{
    const double extra = w - device.dot_size;
    const int nx = pen_dots(extra, device.xdpi);
    const int ny = pen_dots(extra, device.ydpi);
    pen.footprint_count = 0;
    if (nx > 1 || ny > 1) {
        const int ex = nx % 2 == 0 ? 1 : 0;
        const int ey = ny % 2 == 0 ? 1 : 0;
        const double xd = device.xdpi, yd = device.ydpi;
        const double diameter = extra * xd * yd;
        const double limit = std::trunc(diameter * diameter + 1);
        for (int dx = -(nx / 2); dx <= nx / 2 && pen.footprint_count < pen_footprint_limit; ++dx) {
            for (int dy = -(ny / 2); dy <= ny / 2 && pen.footprint_count < pen_footprint_limit; ++dy) {
                const double u = 2.0 * dx + ex, v = 2.0 * dy + ey;
                if (u * u * yd * yd + v * v * xd * xd < limit)
                    pen.footprint[pen.footprint_count++] = {dx, dy};
            }
        }
    }
    if (pen.footprint_count == 0)
        pen.footprint[pen.footprint_count++] = {0, 0};
}

void build_edge(pen_cache_t& pen)
{
    pen.edge_count = 0;
    for (int i = 0; i < pen.footprint_count && pen.edge_count < pen_edge_limit; ++i) {
        const pen_offset o = pen.footprint[i];
        bool inside = true;
        for (int ddx = -1; ddx <= 1 && inside; ++ddx)
            for (int ddy = -1; ddy <= 1 && inside; ++ddy)
                if ((ddx != 0 || ddy != 0) && !in_footprint(pen, o.dx + ddx, o.dy + ddy))
                    inside = false;
        if (!inside)
            pen.edge[pen.edge_count++] = o;
    }
}

// Rounds down (up) to the 8-dot grid, also for negative values.
int grid_floor(int v)
{
    return v >= 0 ? v - v % 8 : -((-v + 7) / 8) * 8;
}
int grid_mod(int v)
{
    return v - grid_floor(v);
}
long long grid_ceil(long long v)
{
    const long long r = ((v % 8) + 8) % 8;
    return r == 0 ? v : v + 8 - r;
}

// Sets the dots of the pen's offsets around (u, v) in the current block.
void stamp(const overlay_t& block, const pen_offset* offsets, int count, int u, int v)
{
    unsigned char* bits = block.bytes.get();
    for (int i = 0; i < count; ++i) {
        const int x = u + offsets[i].dx;
        const int y = v + offsets[i].dy;
        if (x < 0 || y < 0 || x >= block.width || y >= block.height)
            continue;
        bits[static_cast<std::size_t>(y) * block.count + x / 8] |=
            static_cast<unsigned char>(0x80 >> (x % 8));
    }
}

// Whether the segment's dots could reach the page: a piece wholly beyond it
// (with a margin for the pen and the sweep's last band) is never drawn.
bool near_page(const plot_device_t& device, double x0, double y0, double x1, double y1, double w)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    const double margin = (std::isfinite(w) ? std::fabs(w) : 0.0) + 1.0;
    const double page_w = static_cast<double>(device.xdots) / device.xdpi;
    const double page_h = static_cast<double>(device.ydots) / device.ydpi;
    return std::max(x0, x1) >= -margin && std::min(x0, x1) <= page_w + margin &&
           std::max(y0, y1) >= -margin && std::min(y0, y1) <= page_h + margin;
}

}  // namespace

void reset_pen(page_state& pg)
{
    pg.core->raster.pen.valid = false;
    pg.core->raster.current_block = {};
}

pen_shape set_pen(page_state& pg, double w)
{
    pen_cache_t& pen = pg.core->raster.pen;
    const plot_device_t& device = pg.device;
    const bool same = pen.valid && pen.width == w && pen.xdpi == device.xdpi && pen.ydpi == device.ydpi &&
                      pen.dot_size == device.dot_size;
    if (!same) {
        // The cache also holds the device's resolution: the same width makes
        // another pen on another device.
        build_footprint(pen, device, w);
        build_edge(pen);
        pen.valid = true;
        pen.width = w;
        pen.xdpi = device.xdpi;
        pen.ydpi = device.ydpi;
        pen.dot_size = device.dot_size;
    }
    return {pen.footprint, pen.footprint_count, pen.edge, pen.edge_count};
}

void set_bounding_box(page_state& pg, int xmin, int xmax, int ymin, int ymax)
{
    pg.core->raster.bounding_box = {xmin, xmax, ymin, ymax};
}

int alloc_bit_block(page_state& pg, double w)
{
    const dot_box& bounding_box = pg.core->raster.bounding_box;
    current_block_t& current_block = pg.core->raster.current_block;
    overlay_t* o = get_overlay(pg);
    if (o == nullptr) {
        warn(pg, "*** Warning: failed to get overlay\n");
        return 1;
    }
    set_pen(pg, w);
    const int r = guarded_int(pg.device.xdpi * w * 0.5 + 1);
    long long xmin = static_cast<long long>(bounding_box.xmin) - r;
    long long xmax = static_cast<long long>(bounding_box.xmax) + r;
    long long ymin = static_cast<long long>(bounding_box.ymin) - r;
    long long ymax = static_cast<long long>(bounding_box.ymax) + r;
    if (xmin < 0 || ymin < 0 || ymax > pg.device.ydots)
        warn(pg, "*** Warning: bit block off page\n");
    o->phase = grid_mod(static_cast<int>(xmin));
    o->row_offset = grid_mod(static_cast<int>(ymin));
    xmin = grid_floor(static_cast<int>(xmin));
    ymin = grid_floor(static_cast<int>(ymin));
    xmax = grid_ceil(xmax);
    ymax = grid_ceil(ymax);
    const long long width = std::max(0LL, xmax - xmin);
    const long long height = std::max(0LL, ymax - ymin);
    const long long size = width / 8 * height;
    if (size > block_byte_limit)
        o->bytes.reset();
    else
        o->bytes.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(size)]());
    if (o->bytes == nullptr) {
        warn(pg, "*** Warning: Bit block allocation error\n");
        drop_last_overlay(pg);
        current_block = {};
        return 3;
    }
    o->kind = overlay_bit_block;
    o->done = 0;
    o->count = static_cast<int>(width / 8);
    o->x = static_cast<int>(xmin);
    o->y = static_cast<int>(ymin);
    o->width = static_cast<int>(width);
    o->height = static_cast<int>(height);
    current_block = {o, o->bytes.get()};
    return 0;
}

void pen_line(page_state& pg, int x0, int y0, int x1, int y1)
{
    const pen_cache_t& pen = pg.core->raster.pen;
    const current_block_t& current_block = pg.core->raster.current_block;
    const overlay_t* block = current_block.overlay;
    if (block == nullptr || block->kind != overlay_bit_block || block->bytes.get() != current_block.bits ||
        block->bytes == nullptr)
        return;
    const int us = x0 - block->x, vs = y0 - block->y;
    const int ue = x1 - block->x, ve = y1 - block->y;
    // A line within the block is at most its size in steps; farther points
    // come from callers that did not register a block around them.
    const long long reach = 2LL * (block->width + block->height) + 16;
    if (std::llabs(static_cast<long long>(ue) - us) > reach ||
        std::llabs(static_cast<long long>(ve) - vs) > reach)
        return;
    const int sx = ue >= us ? 1 : -1, sy = ve >= vs ? 1 : -1;
    const int dx = std::abs(ue - us), dy = std::abs(ve - vs);
    int u = us, v = vs;
    if (dx == dy) {
        while (u != ue) {
            stamp(*block, pen.edge, pen.edge_count, u, v);
            u += sx;
            v += sy;
        }
    } else if (dx > dy) {
        int e = 0, acc = 0;
        while (u != ue) {
            stamp(*block, pen.edge, pen.edge_count, u, v);
            if (e > acc) {
                acc += dx - e;
                e = 0;
                v += sy;
            }
            u += sx;
            e += dy;
        }
    } else {
        int e = 0, acc = 0;
        while (v != ve) {
            stamp(*block, pen.edge, pen.edge_count, u, v);
            if (e > acc) {
                acc += dy - e;
                e = 0;
                u += sx;
            }
            v += sy;
            e += dx;
        }
    }
    stamp(*block, pen.footprint, pen.footprint_count, ue, ve);
}

void raster_segment(page_state& pg, double x0, double y0, double x1, double y1, double w)
{
    if (!near_page(pg.device, x0, y0, x1, y1, w))
        return;
    const double xl = std::min(x0, x1), xh = std::max(x0, x1);
    const double yl = std::min(y0, y1), yh = std::max(y0, y1);
    if ((xh - xl) * (yh - yl) > piece_area) {
        const double xm = 0.5 * (x0 + x1), ym = 0.5 * (y0 + y1);
        raster_segment(pg, x0, y0, xm, ym, w);
        raster_segment(pg, xm, ym, x1, y1, w);
        return;
    }
    set_bounding_box(pg, x_round_dots(pg, xl), x_round_dots(pg, xh), y_round_dots(pg, yl),
                     y_round_dots(pg, yh));
    if (alloc_bit_block(pg, w) == 0)
        pen_line(pg, x_round_dots(pg, x0), y_round_dots(pg, y0), x_round_dots(pg, x1), y_round_dots(pg, y1));
}
