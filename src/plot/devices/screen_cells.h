// The cells of the screen device's image strips: the rows each cell covers
// and where its three level samples are read. Only the levels differ from one
// strip of a panel to the next, so this geometry is kept and rebuilt only
// when the strip's placement, size, level count or positions change.
#pragma once

#include <vector>

#include "kept_positions.h"

// A level sample: levels j and j + 1 weighted w0 and w1. A sample at or
// beyond an end reads that end's level with weight 1 and the next with
// weight 0 (past the last level that is a pad entry of 0).
struct cell_tap {
    int j = 0;
    double w0 = 0, w1 = 0;
};

// A cell that covers dots y0 .. y1 - 1 of the page (y0 < y1), which are the
// page's rows from top on (rows of them, none when off the page), with
// the taps of its lower end, its middle and its upper end. A cell that
// follows on from the one before reads its lower end where that one read its
// upper end.
struct strip_cell {
    cell_tap lower, middle, upper;
    int y0 = 0, y1 = 0;
    int top = 0, rows = 0;
    bool follows_on = false;
};

struct strip_geometry {
    std::vector<strip_cell> cells;  // the cells that cover a row, bottom cell first
};

// The height fraction 0 .. 1 at level position p: through the positions of
// levels 0 .. n, or spread evenly without them.
double strip_position(const float* positions, int n, double p);

// The geometry of the last strip, kept by the screen device with what it was
// built for.
struct strip_cell_cache {
    int y = 0, height = 0, n = -1, cells = 0, page_rows = 0;
    kept_positions positions;
    strip_geometry geometry;
};

// The geometry of a strip of the given cell count (at least 2) whose bottom
// is at dot y, height dots high, with n + 1 levels at positions (may be
// null), on a page of page_rows rows (row 0 at the top is dot page_rows - 1),
// built again only when it differs from the one in cache. The reference
// stays valid until the next call with that cache.
const strip_geometry& strip_cells(strip_cell_cache& cache, int y, int height, int n, int cells,
                                  const float* positions, int page_rows);
