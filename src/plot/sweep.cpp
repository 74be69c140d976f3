// The left-to-right sweep: overlay records, band emission and page control.
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "base.h"
#include "plot_core.h"
#include "raster.h"

sweep_state_t sweep;
bool plot_is_open = false;
int begin_xdpi = 0;
int begin_ydpi = 0;

bool init_device_kind(int kind);

namespace {

void message(const char* format, int value)
{
    std::fprintf(run_settings.message_stream, format, value);
}

// Frees an overlay's data and moves the last live record into its slot.
void remove_overlay(int slot)
{
    overlay_t& o = *sweep.slots[slot];
    o.bytes.reset();
    o.points.reset();
    o.rows.reset();
    --sweep.live;
    std::swap(sweep.slots[slot], sweep.slots[sweep.live]);
}

void clear_overlays()
{
    while (sweep.live > 0)
        remove_overlay(sweep.live - 1);
}

bool vector_kind(const overlay_t& o)
{
    switch (o.kind) {
    case overlay_rect: return plot_device.dev_fill_rect != nullptr;
    case overlay_polyline: return plot_device.dev_polyline != nullptr;
    case overlay_image: return plot_device.dev_image != nullptr;
    default: return false;
    }
}

// Hands a finished overlay to its vector operation, if the device has one.
void emit_overlay(const overlay_t& o)
{
    if (o.kind == overlay_rect && plot_device.dev_fill_rect != nullptr)
        plot_device.dev_fill_rect(o.x, o.y, o.width, o.height);
    else if (o.kind == overlay_polyline && plot_device.dev_polyline != nullptr)
        plot_device.dev_polyline(o.y, o.points.get(), o.points.get() + o.y, o.height / 1000.0);
}

// The overlays of the band that ends at the current column: image strips
// behind it first, then the other objects behind it in slot order.
void process_overlays()
{
    const int band_end = sweep.column - band_columns;
    if (plot_device.dev_image != nullptr) {
        for (int i = 0; i < sweep.live; ++i) {
            const overlay_t* o = sweep.slots[i].get();
            if (o == nullptr || o->kind != overlay_image || o->done || band_end - o->x <= o->width)
                continue;
            // The strip keeps the map of its plot, though a later plot may
            // have chosen another by now.
            sweep.strip_map = o->map;
            plot_device.dev_image(o->x, o->y, o->width, o->height, o->count, o->bytes.get(),
                                  sweep.image_positions);
            sweep.strip_map = -1;
        }
    }
    int i = 0;
    while (i < sweep.live) {
        overlay_t* o = sweep.slots[i].get();
        if (o == nullptr) {
            message("Overlay %d has null pointer\n", i);
            ++i;
            continue;
        }
        const int a = band_end - o->x;
        if (a > o->width && !o->done) {
            emit_overlay(*o);
            o->done = 1;
        } else if (a > -band_columns && a < o->width) {
            if (!vector_kind(*o)) {
                rasterise_overlay(*o, a);
                sweep.band_inked = true;
            }
        } else if (o->done || sweep.final_sweep) {
            remove_overlay(i);
            continue;
        }
        ++i;
    }
}

void emit_band()
{
    if (sweep.column > plot_device.xdots) {
        sweep.column %= plot_device.xdots;
        ++sweep.page;
    }
    if (sweep.live > 0)
        process_overlays();
    const int bits = plot_device.bits_per_dot;
    // A band nothing was rasterised into is all zero: no need to look.
    int count = sweep.band_inked ? sweep.band_bytes : 0;
    while (count > 0 && sweep.band[count - 1] == 0)
        --count;
    if (bits > 1 && count % bits != 0)
        count += bits - count % bits;
    if (plot_device.dev_raster != nullptr)
        plot_device.dev_raster(sweep.band.get(), count);
    std::memset(sweep.band.get(), 0, count);
    sweep.band_inked = false;
    sweep.band_column = 0;
}

void advance_column()
{
    ++sweep.band_column;
    ++sweep.column;
    if (sweep.band_column == band_columns)
        emit_band();
}

// Sweeps the rest of the page, emitting its complete bands.
void sweep_to_page_end()
{
    while (sweep.column < plot_device.xdots)
        advance_column();
}

bool valid_page(const plot_device_t& d)
{
    const bool bits_ok =
        d.bits_per_dot == 1 || d.bits_per_dot == 2 || d.bits_per_dot == 4 || d.bits_per_dot == 8;
    return bits_ok && d.xdpi > 0 && d.ydpi > 0 && d.xdots > 0 && d.ydots > 0 &&
           d.ydots <= 1000000 / d.bits_per_dot;
}

// Allocates the buffers for the device in plot_device and resets the sweep.
void start_sweep()
{
    sweep.ready = false;
    clear_overlays();
    if (!valid_page(plot_device)) {
        std::fprintf(run_settings.message_stream, "Invalid page of %d by %d dots\n", plot_device.xdots,
                     plot_device.ydots);
        plot_device = {};
        return;
    }
    sweep.band_bytes = plot_device.bits_per_dot * plot_device.ydots;
    sweep.band.reset(new (std::nothrow) unsigned char[sweep.band_bytes]());
    sweep.dither.reset(new (std::nothrow) unsigned char[plot_device.ydots]());
    if (sweep.band == nullptr || sweep.dither == nullptr) {
        std::fprintf(run_settings.message_stream, "Band buffer allocation error\n");
        engine_fail(exit_fatal);
        plot_device = {};
        return;
    }
    if (!sweep.masks_set) {
        for (int c = 0; c < band_columns; ++c)
            sweep.masks[c] = static_cast<unsigned char>(0x80 >> c);
        sweep.masks_set = true;
    }
    sweep.final_sweep = false;
    sweep.column = 0;
    sweep.band_column = 0;
    sweep.page = 1;
    sweep.limit_warned_page = 0;
    sweep.band_inked = false;
    fill_dither_row(true);
    sweep.ready = true;
}

}  // namespace

bool drawing_accepted()
{
    if (sweep.ready) {
        sweep.drawn = true;
        return true;
    }
    // After a failed open, drawing is silently dropped until the next one.
    if (!sweep.masks_set)
        std::fprintf(run_settings.message_stream, "Bit mask initialization error\n");
    return false;
}

overlay_t* get_overlay()
{
    if (!drawing_accepted())
        return nullptr;
    if (sweep.live >= overlay_limit) {
        // Once a page: a runaway drawing would repeat it millions of times.
        if (sweep.limit_warned_page != sweep.page) {
            message("Overlay limit exceeded: %d\n", sweep.live);
            sweep.limit_warned_page = sweep.page;
        }
        return nullptr;
    }
    std::unique_ptr<overlay_t>& slot = sweep.slots[sweep.live];
    if (slot == nullptr) {
        slot.reset(new (std::nothrow) overlay_t);
        if (slot == nullptr) {
            std::fprintf(run_settings.message_stream, "Overlay pointer initialization error\n");
            return nullptr;
        }
    }
    overlay_t& o = *slot;
    o.done = 0;
    o.phase = o.row_offset = o.count = 0;
    ++sweep.live;
    return &o;
}

void drop_last_overlay()
{
    if (sweep.live > 0)
        remove_overlay(sweep.live - 1);
}

void plot_open()
{
    plot_device = {};
    if (!init_device_kind(run_settings.device_kind)) {
        sweep.ready = false;
        clear_overlays();
        message("Invalid printer selection: %d\n", run_settings.device_kind);
        engine_fail(exit_fatal);
        return;
    }
    start_sweep();
}

void reset_plot()
{
    clear_overlays();
    sweep.ready = false;
    sweep.drawn = false;
    sweep.column = sweep.band_column = 0;
    sweep.final_sweep = false;
    sweep.page = 1;
    sweep.limit_warned_page = 0;
    sweep.image_positions = nullptr;
    plot_device = {};
    plot_is_open = false;
    begin_xdpi = begin_ydpi = 0;
    reset_text_settings();
    reset_raster();
    set_tone_curve(1.0f, 0.0f, 0.0f);
    set_page_files("", false);
}

void plot_open_device(const plot_device_t& device)
{
    plot_device = device;
    start_sweep();
}

void plot_begin()
{
    if (plot_is_open)
        return;
    plot_open();
    begin_xdpi = x_to_dots(1.0);
    begin_ydpi = y_to_dots(1.0);
    plot_is_open = true;
}

void plot_advance(int k)
{
    if (!sweep.ready)
        return;
    for (int i = 0; i < k; ++i)
        advance_column();
}

void plot_advance_to(int x)
{
    // Counted from the start, so that a target past the page's wrap ends.
    if (sweep.ready)
        plot_advance(x - sweep.column);
}

int plot_column()
{
    return sweep.column;
}

int overlay_count()
{
    return sweep.live;
}

bool plot_drew()
{
    return sweep.drawn;
}

int page_number()
{
    return sweep.page;
}

void plot_end_page()
{
    if (!sweep.ready)
        return;
    if (sweep.column > plot_device.xdots) {
        sweep.column %= plot_device.xdots;
        ++sweep.page;
    }
    // A page that holds only annotation is swept too, so that it is drawn.
    if (sweep.column > 0 || sweep.live > 0) {
        sweep_to_page_end();
        ++sweep.page;
        sweep.column = 0;
    }
    if (plot_device.dev_new_page != nullptr)
        plot_device.dev_new_page();
    clear_overlays();
    sweep.final_sweep = false;
    sweep.column = 0;
    sweep.band_column = 0;
    fill_dither_row(false);
}

void plot_finish()
{
    if (!sweep.ready)
        return;
    // Annotation on a page that the sweep has not entered is drawn first.
    if (sweep.column == 0 && sweep.live > 0)
        sweep_to_page_end();
    if (sweep.column > 0) {
        sweep.final_sweep = true;
        // An object wider than the page would keep the sweep going for ever;
        // after a page and two bands, whatever is left is dropped.
        int steps = plot_device.xdots + 2 * band_columns;
        while ((sweep.band_column > 0 || sweep.live > 0) && steps-- > 0)
            advance_column();
        clear_overlays();
    }
    if (plot_device.dev_close != nullptr)
        plot_device.dev_close(1);
}

void plot_abort()
{
    if (plot_device.dev_close != nullptr)
        plot_device.dev_close(0);
}
