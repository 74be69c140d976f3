// The window's view of the screen device's page.
#include "plot_view.h"

#include <QColor>

#include "plot.h"

namespace {

QImage page;

}  // namespace

void plot_view_init(int width, int height)
{
    plot_width = width;
    plot_height = height;
    page = QImage(width, height, QImage::Format_RGB32);
    page.fill(QColor(128, 128, 128));
}

QImage plot_view_image()
{
    return page;
}

void plot_view_palette() {}
