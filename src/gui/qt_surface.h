// A drawing surface for the screen device that paints with a QPainter: on
// the printer's page during a print.
#pragma once

#include <QPainter>

#include "screen.h"
#include "surface.h"

// What the surface paints with: the painter, and the palette whose entries
// the operations name (palette_size colours, read as they stand when each
// operation draws).
struct painter_target {
    QPainter* painter = nullptr;
    const palette_colour* palette = nullptr;
};

// The surface table for target, which must outlive every use of the table.
draw_surface painter_surface(painter_target& target);
