// The screen device's three drawing operations on a QPainter.
#include "qt_surface.h"

#include <QPen>

#include "screen.h"

namespace {

QPainter& painter_of(void* context)
{
    return *static_cast<painter_target*>(context)->painter;
}

QColor entry_colour(void* context, int entry)
{
    const palette_colour& c = static_cast<painter_target*>(context)->palette[entry & (palette_size - 1)];
    return QColor(c.red, c.green, c.blue);
}

void painter_fill_rect(void* context, int left, int top, int right, int bottom, int entry)
{
    if (right > left && bottom > top)
        painter_of(context).fillRect(QRect(left, top, right - left, bottom - top),
                                     entry_colour(context, entry));
}

void painter_line(void* context, int x0, int y0, int x1, int y1, int width, int entry)
{
    QPainter& painter = painter_of(context);
    painter.setPen(QPen(entry_colour(context, entry), width < 1 ? 1 : width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(x0, y0, x1, y1);
}

void painter_set_pixel(void* context, int x, int y, int entry)
{
    painter_of(context).fillRect(QRect(x, y, 1, 1), entry_colour(context, entry));
}

}  // namespace

draw_surface painter_surface(painter_target& target)
{
    return {
        .context = &target,
        .fill_rect = painter_fill_rect,
        .line = painter_line,
        .set_pixel = painter_set_pixel,
    };
}
