// The in-memory page image and the drawing surface that paints on it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "surface.h"

namespace {

constexpr int max_pen = 256;

// A round pen as one span of columns per row, relative to the pen's point.
// Even widths put the centre half a pixel up and to the left of it. Made for
// each line (a few rows for the usual widths); rows past `rows` are unset.
struct pen_shape {
    int width = 0;
    int top = 0;  // row offset of the first span
    int rows = 0;
    int left[max_pen];
    int right[max_pen];  // inclusive
};

// The pixels whose centres lie within half the width of the pen's centre;
// widths up to 3 are full squares.
void shape_pen(pen_shape& pen, int width)
{
    pen.width = width;
    const int lo = -(width / 2);
    const int hi = (width - 1) / 2;
    const double centre = 0.5 * (lo + hi);
    const double radius2 = 0.25 * width * width;
    pen.top = lo;
    pen.rows = hi - lo + 1;
    for (int r = 0; r < pen.rows; ++r) {
        const double dy = lo + r - centre;
        pen.left[r] = hi + 1;
        pen.right[r] = lo - 1;
        for (int dx = lo; dx <= hi; ++dx) {
            const double ex = dx - centre;
            if (ex * ex + dy * dy <= radius2) {
                pen.left[r] = std::min(pen.left[r], dx);
                pen.right[r] = std::max(pen.right[r], dx);
            }
        }
    }
}

page_image_t& image_of(void* context)
{
    return *static_cast<page_image_t*>(context);
}

void image_fill_rect(void* context, int left, int top, int right, int bottom, int entry)
{
    page_image_t& image = image_of(context);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.width);
    bottom = std::min(bottom, image.height);
    if (left >= right || top >= bottom)
        return;
    // Image strips and bars are mostly a few pixels wide: plain stores.
    const int width = right - left;
    if (width <= 8) {
        unsigned char* p = image.row(top) + left;
        for (int r = top; r < bottom; ++r, p += image.width)
            for (int c = 0; c < width; ++c)
                p[c] = static_cast<unsigned char>(entry);
        return;
    }
    for (int r = top; r < bottom; ++r)
        std::memset(image.row(r) + left, entry, static_cast<std::size_t>(right - left));
}

void image_set_pixel(void* context, int x, int y, int entry)
{
    page_image_t& image = image_of(context);
    if (x >= 0 && x < image.width && y >= 0 && y < image.height)
        image.row(y)[x] = static_cast<unsigned char>(entry);
}

void stamp(page_image_t& image, const pen_shape& pen, int x, int y, int entry)
{
    for (int r = 0; r < pen.rows; ++r)
        image_fill_rect(&image, x + pen.left[r], y + pen.top + r, x + pen.right[r] + 1, y + pen.top + r + 1,
                        entry);
}

// Cuts the segment to the box (Liang and Barsky) so that a line with far-off
// ends costs no more than one across the image. False when nothing is left.
bool clip_segment(double& x0, double& y0, double& x1, double& y1, double xmin, double ymin, double xmax,
                  double ymax)
{
    double t0 = 0.0, t1 = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

void image_line(void* context, int x0, int y0, int x1, int y1, int width, int entry)
{
    page_image_t& image = image_of(context);
    width = std::clamp(width, 1, max_pen);
    pen_shape pen;
    shape_pen(pen, width);

    // Ends far outside the image are brought to its neighbourhood first; the
    // end pixel is then kept, since it is not the line's own end.
    const int margin = width + 2;
    bool keep_end = false;
    auto outside = [&](int x, int y) {
        return x < -margin || y < -margin || x > image.width + margin || y > image.height + margin;
    };
    if (outside(x0, y0) || outside(x1, y1)) {
        double ax = x0, ay = y0, bx = x1, by = y1;
        if (!clip_segment(ax, ay, bx, by, -margin, -margin, image.width + margin, image.height + margin))
            return;
        keep_end = bx != x1 || by != y1;
        x0 = static_cast<int>(std::lround(ax));
        y0 = static_cast<int>(std::lround(ay));
        x1 = static_cast<int>(std::lround(bx));
        y1 = static_cast<int>(std::lround(by));
    }

    // Bresenham's walk from the first point, stopping before the last.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        if (width == 1)
            image_set_pixel(&image, x, y, entry);
        else
            stamp(image, pen, x, y, entry);
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
    if (keep_end)
        stamp(image, pen, x1, y1, entry);
}

// Storage of a page: mapped on its own, and from a 2 MB boundary when it is
// that large, so that the kernel can back its whole 2 MB parts with huge
// pages (the rest keeps small pages, which hold no more memory than the page
// needs). A fresh page is touched once all over, and each 4 kB page fault is
// dear, most of all in a virtual machine: a 3150 by 912 page took 700.
std::unique_ptr<unsigned char[], page_storage_free> page_storage(std::size_t size)
{
    constexpr std::size_t huge = std::size_t{2} << 20, small = 4096;
    const std::size_t rounded = (size + small - 1) / small * small;
    const bool large = size >= huge;
    const std::size_t length = large ? rounded + huge : rounded;
    void* m = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return std::unique_ptr<unsigned char[], page_storage_free>(nullptr, page_storage_free{0});
    auto* p = static_cast<unsigned char*>(m);
    if (!large)
        return std::unique_ptr<unsigned char[], page_storage_free>(p, page_storage_free{length});
    // Keep the part from the first 2 MB boundary.
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::size_t before = (start + huge - 1) / huge * huge - start, after = length - before - rounded;
    if (before > 0)
        munmap(p, before);
    if (after > 0)
        munmap(p + before + rounded, after);
    madvise(p + before, size / huge * huge, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // The rest in one call rather than a fault a page (kernels before 5.14
    // refuse, and the pages come one fault at a time as before).
    madvise(p + before, rounded, MADV_POPULATE_WRITE);
#endif
    return std::unique_ptr<unsigned char[], page_storage_free>(p + before, page_storage_free{rounded});
}

}  // namespace

void page_storage_free::operator()(unsigned char* p) const
{
    if (p != nullptr)
        munmap(p, mapped);
}

bool resize_page_image(page_image_t& image, int width, int height)
{
    if (width <= 0 || height <= 0) {
        image.width = image.height = 0;
        return width == 0 || height == 0;
    }
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (size > image.capacity) {
        image.pixels = page_storage(size);
        image.capacity = image.pixels != nullptr ? size : 0;
    }
    if (image.pixels == nullptr) {
        image.width = image.height = 0;
        return false;
    }
    image.width = width;
    image.height = height;
    return true;
}

draw_surface image_surface(page_image_t& image)
{
    return {
        .context = &image,
        .fill_rect = image_fill_rect,
        .line = image_line,
        .set_pixel = image_set_pixel,
    };
}
