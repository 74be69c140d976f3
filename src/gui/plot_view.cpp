// The window's view of the screen device's page: page_image shown through
// the screen palette, grey until the first plot.
#include "plot_view.h"

#include <QColor>
#include <QRgb>
#include <algorithm>

#include "plot.h"
#include "screen.h"

namespace {

// The stock grey of an empty plot area.
constexpr QRgb empty_grey = qRgb(128, 128, 128);

// The records of the page after one with these: the same panels, the time
// axis run on by its span.
std::vector<plot_record> following_records(std::vector<plot_record> records)
{
    for (plot_record& r : records) {
        const float span = r.t_stop - r.t_start;
        r.t_start = r.t_stop;
        r.t_stop += span;
    }
    return records;
}

void keep_finished_page(void* context)
{
    page_list& list = *static_cast<page_list*>(context);
    const int index = static_cast<int>(list.pages.size());
    shown_page page;
    if (index < page_list::max_kept_pages || index == list.wanted) {
        page = keep_shown_page(*list.eng);
    } else {
        page.records = list.eng->plot_records;
        page.device = list.eng->pg.device;
    }
    if (page.records.empty() && !list.pages.empty())
        page.records = following_records(list.pages.back().records);
    list.pages.push_back(std::move(page));
}

}  // namespace

void plot_view_init(page_state& pg, int width, int height)
{
    pg.plot_width = width;
    pg.plot_height = height;
    // The window shows the page instead of writing it to a file; -o still
    // writes its file.
    pg.screen_front = screen_front_t{};
    pg.screen_front.write_page_files = false;
}

void plot_view_resize(page_state& pg, int width, int height)
{
    pg.plot_width = width;
    pg.plot_height = height;
}

QImage plot_view_image(const page_state& pg)
{
    const int plot_width = pg.plot_width, plot_height = pg.plot_height;
    const page_image_t& page_image = pg.page_image;
    if (page_image.pixels == nullptr || page_image.width != plot_width || page_image.height != plot_height) {
        QImage grey(plot_width, plot_height, QImage::Format_RGB32);
        grey.fill(empty_grey);
        return grey;
    }
    QImage page(page_image.pixels.get(), page_image.width, page_image.height, page_image.width,
                QImage::Format_Indexed8);
    QList<QRgb> colours(palette_size);
    for (int i = 0; i < palette_size; ++i)
        colours[i] = qRgb(pg.palette[i].red, pg.palette[i].green, pg.palette[i].blue);
    page.setColorTable(colours);
    return page;
}

void plot_view_palette(page_state& pg)
{
    make_palette(pg);
}

shown_page keep_shown_page(const engine& eng)
{
    const page_image_t& page_image = eng.pg.page_image;
    shown_page kept;
    kept.width = page_image.width;
    kept.height = page_image.height;
    kept.records = eng.plot_records;
    kept.device = eng.pg.device;
    if (page_image.pixels != nullptr) {
        kept.pixels.assign(page_image.pixels.get(),
                           page_image.pixels.get() + static_cast<std::size_t>(kept.width) * kept.height);
        kept.palette.assign(eng.pg.palette, eng.pg.palette + palette_size);
    }
    return kept;
}

void restore_shown_page(engine& eng, const shown_page& page)
{
    page_image_t& page_image = eng.pg.page_image;
    if (page.pixels.empty() || !resize_page_image(page_image, page.width, page.height))
        page_image = page_image_t{};
    else
        std::copy(page.pixels.begin(), page.pixels.end(), page_image.pixels.get());
    if (page.palette.size() == palette_size)
        std::copy(page.palette.begin(), page.palette.end(), eng.pg.palette);
    eng.plot_records = page.records;
    eng.pg.device = page.device;
}

void collect_pages(page_list& pages)
{
    screen_front_t& front = pages.eng->pg.screen_front;
    front.page_done = keep_finished_page;
    front.page_done_context = &pages;
}
