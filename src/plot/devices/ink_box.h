// The area a page's drawing covers, in dots, for trimming the page to it.
#pragma once

#include <algorithm>

struct ink_box {
    bool empty = true;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // lower-left and upper-right edges

    // Adds the box from (xa, ya) to (xb, yb), corners in any order.
    void add(double xa, double ya, double xb, double yb)
    {
        if (xa > xb)
            std::swap(xa, xb);
        if (ya > yb)
            std::swap(ya, yb);
        if (empty) {
            x0 = xa, y0 = ya, x1 = xb, y1 = yb;
            empty = false;
            return;
        }
        x0 = std::min(x0, xa), y0 = std::min(y0, ya);
        x1 = std::max(x1, xb), y1 = std::max(y1, yb);
    }
    // Adds a polyline of n points drawn with a round pen of the given width.
    void add_line(int n, const int* xs, const int* ys, double width)
    {
        const double r = width / 2;
        for (int i = 0; i < n; ++i)
            add(xs[i] - r, ys[i] - r, xs[i] + r, ys[i] + r);
    }
};

// The margin that --crop leaves around the drawn area, in inches.
constexpr double crop_margin = 0.1;

// The part of a page of xdots by ydots that --crop keeps: the drawn area
// widened by the margin (in dots) and held inside the page. The whole page
// when nothing was drawn on it.
inline ink_box crop_box(const ink_box& ink, double margin, int xdots, int ydots)
{
    ink_box page;
    page.add(0, 0, xdots, ydots);
    if (ink.empty)
        return page;
    ink_box box;
    box.add(std::max(ink.x0 - margin, 0.0), std::max(ink.y0 - margin, 0.0),
            std::min(ink.x1 + margin, page.x1), std::min(ink.y1 + margin, page.y1));
    // Drawing that lies wholly off the page leaves no area of its own.
    if (ink.x0 - margin >= page.x1 || ink.y0 - margin >= page.y1 || ink.x1 + margin <= 0 ||
        ink.y1 + margin <= 0)
        return page;
    return box;
}
