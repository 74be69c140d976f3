// A drawing surface for the screen device that paints with a QPainter: on
// the printer's page during a print.
#pragma once

#include <QPainter>

#include "surface.h"

// The surface table for painter; entries are colours of the screen palette
// as it stands when each operation draws. The painter must outlive every use
// of the table.
draw_surface painter_surface(QPainter& painter);
