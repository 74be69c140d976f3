// The left-to-right sweep: overlay records, band emission and page control.
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "base.h"
#include "plot_core.h"
#include "raster.h"

namespace {

void message(const page_state& pg, const char* format, int value)
{
    std::fprintf(pg.run->settings.message_stream, format, value);
}

// Frees an overlay's data and moves the last live record into its slot.
void remove_overlay(sweep_state_t& sweep, int slot)
{
    overlay_t& o = *sweep.slots[slot];
    o.bytes.reset();
    o.points.reset();
    o.rows.reset();
    o.text.reset();
    --sweep.live;
    std::swap(sweep.slots[slot], sweep.slots[sweep.live]);
}

void clear_overlays(sweep_state_t& sweep)
{
    while (sweep.live > 0)
        remove_overlay(sweep, sweep.live - 1);
}

bool vector_kind(const device_ops& ops, const overlay_t& o)
{
    switch (o.kind) {
    case overlay_rect: return ops.dev_fill_rect != nullptr;
    case overlay_polyline: return ops.dev_polyline != nullptr;
    case overlay_image: return ops.dev_image != nullptr;
    case overlay_text: return ops.dev_text != nullptr;
    default: return false;
    }
}

// Hands a finished overlay to its vector operation, if the device has one.
void emit_overlay(page_state& pg, const overlay_t& o)
{
    const device_ops& ops = *pg.device.ops;
    // A device without colour marks draws each one black.
    pg.core->sweep.mark = pg.device.colour_marks ? o.colour : rgb_colour{};
    if (o.kind == overlay_rect && ops.dev_fill_rect != nullptr)
        ops.dev_fill_rect(pg, o.x, o.y, o.width, o.height);
    else if (o.kind == overlay_polyline && ops.dev_polyline != nullptr)
        ops.dev_polyline(pg, o.y, o.points.get(), o.points.get() + o.y, o.height / 1000.0);
    pg.core->sweep.mark = {};
    if (o.kind == overlay_text && ops.dev_text != nullptr && o.text != nullptr)
        ops.dev_text(pg, *o.text);
}

// The overlays of the band that ends at the current column: image strips
// behind it first, then the other objects behind it in slot order.
void process_overlays(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    const device_ops& ops = *pg.device.ops;
    const int band_end = sweep.column - band_columns;
    if (ops.dev_image != nullptr) {
        for (int i = 0; i < sweep.live; ++i) {
            const overlay_t* o = sweep.slots[i].get();
            if (o == nullptr || o->kind != overlay_image || o->done || band_end - o->x <= o->width)
                continue;
            // The strip keeps the map of its plot, though a later plot may
            // have chosen another by now.
            sweep.strip_map = o->map;
            ops.dev_image(pg, o->x, o->y, o->width, o->height, o->count, o->bytes.get(),
                          sweep.image_positions);
            sweep.strip_map = -1;
        }
    }
    int i = 0;
    while (i < sweep.live) {
        overlay_t* o = sweep.slots[i].get();
        if (o == nullptr) {
            message(pg, "Overlay %d has null pointer\n", i);
            ++i;
            continue;
        }
        const int a = band_end - o->x;
        if (a > o->width && !o->done) {
            emit_overlay(pg, *o);
            o->done = 1;
        } else if (a > -band_columns && a < o->width) {
            if (!vector_kind(ops, *o)) {
                rasterise_overlay(pg, *o, a);
                sweep.band_inked = true;
            }
        } else if (o->done || sweep.final_sweep) {
            remove_overlay(sweep, i);
            continue;
        }
        ++i;
    }
}

void emit_band(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    if (sweep.column > pg.device.xdots) {
        sweep.column %= pg.device.xdots;
        ++sweep.page;
    }
    if (sweep.live > 0)
        process_overlays(pg);
    const int bits = pg.device.bits_per_dot;
    // A band nothing was rasterised into is all zero: no need to look.
    int count = sweep.band_inked ? sweep.band_bytes : 0;
    while (count > 0 && sweep.band[count - 1] == 0)
        --count;
    if (bits > 1 && count % bits != 0)
        count += bits - count % bits;
    if (pg.device.ops->dev_raster != nullptr)
        pg.device.ops->dev_raster(pg, sweep.band.get(), count);
    std::memset(sweep.band.get(), 0, count);
    sweep.band_inked = false;
    sweep.band_column = 0;
}

void advance_column(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    ++sweep.band_column;
    ++sweep.column;
    if (sweep.band_column == band_columns)
        emit_band(pg);
}

// Sweeps the rest of the page, emitting its complete bands.
void sweep_to_page_end(page_state& pg)
{
    while (pg.core->sweep.column < pg.device.xdots)
        advance_column(pg);
}

bool valid_page(const plot_device_t& d)
{
    const bool bits_ok =
        d.bits_per_dot == 1 || d.bits_per_dot == 2 || d.bits_per_dot == 4 || d.bits_per_dot == 8;
    return bits_ok && d.xdpi > 0 && d.ydpi > 0 && d.xdots > 0 && d.ydots > 0 &&
           d.ydots <= 1000000 / d.bits_per_dot && d.ops != nullptr;
}

// Allocates the buffers for the device in pg.device and resets the sweep.
// A record that gives no page is dropped with its message; the buffers'
// allocation failure is returned.
outcome start_sweep(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    plot_device_t& device = pg.device;
    std::FILE* messages = pg.run->settings.message_stream;
    sweep.ready = false;
    clear_overlays(sweep);
    if (!valid_page(device)) {
        std::fprintf(messages, "Invalid page of %d by %d dots\n", device.xdots, device.ydots);
        device = {};
        return {};
    }
    sweep.band_bytes = device.bits_per_dot * device.ydots;
    sweep.band.reset(new (std::nothrow) unsigned char[sweep.band_bytes]());
    sweep.dither.reset(new (std::nothrow) unsigned char[device.ydots]());
    if (sweep.band == nullptr || sweep.dither == nullptr) {
        device = {};
        return plot_fail(plot_failure::no_band_buffer);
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
    sweep.pen = sweep.mark = {};
    fill_dither_row(pg, true);
    sweep.ready = true;
    return {};
}

}  // namespace

bool drawing_accepted(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    if (sweep.ready) {
        sweep.drawn = true;
        return true;
    }
    // After a failed open, drawing is silently dropped until the next one.
    if (!sweep.masks_set)
        std::fprintf(pg.run->settings.message_stream, "Bit mask initialization error\n");
    return false;
}

overlay_t* get_overlay(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    if (!drawing_accepted(pg))
        return nullptr;
    if (sweep.live >= overlay_limit) {
        // Once a page: a runaway drawing would repeat it millions of times.
        if (sweep.limit_warned_page != sweep.page) {
            message(pg, "Overlay limit exceeded: %d\n", sweep.live);
            sweep.limit_warned_page = sweep.page;
        }
        return nullptr;
    }
    std::unique_ptr<overlay_t>& slot = sweep.slots[sweep.live];
    if (slot == nullptr) {
        slot.reset(new (std::nothrow) overlay_t);
        if (slot == nullptr) {
            std::fprintf(pg.run->settings.message_stream, "Overlay pointer initialization error\n");
            return nullptr;
        }
    }
    overlay_t& o = *slot;
    o.done = 0;
    o.phase = o.row_offset = o.count = 0;
    ++sweep.live;
    return &o;
}

void drop_last_overlay(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    if (sweep.live > 0)
        remove_overlay(sweep, sweep.live - 1);
}

outcome plot_open(page_state& pg)
{
    pg.device = {};
    if (pg.device_init == nullptr) {
        pg.core->sweep.ready = false;
        clear_overlays(pg.core->sweep);
        return plot_fail(plot_failure::no_device, pg.run->settings.device_kind);
    }
    // Each device starts from the identity curve; one that prints darker or
    // lighter sets its own, so no curve outlives its device.
    pg.core->tone = {};
    // The initialisation keeps its fault on the page, as a device operation
    // does; it is the open's to return (an older fault stays for the engine).
    const bool fault_before = pg.fault.has_value();
    pg.device_init(pg);
    outcome initialised = fault_before ? outcome{} : take_fault(pg);
    return in_turn(std::move(initialised), start_sweep(pg));
}

void reset_plot(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    clear_overlays(sweep);
    sweep.ready = false;
    sweep.drawn = false;
    sweep.column = sweep.band_column = 0;
    sweep.final_sweep = false;
    sweep.page = 1;
    sweep.limit_warned_page = 0;
    sweep.image_positions = nullptr;
    sweep.pen = sweep.mark = {};
    pg.device = {};
    pg.device_data.reset();
    pg.plot_is_open = false;
    pg.begin_xdpi = pg.begin_ydpi = 0;
    reset_text_settings(pg);
    pg.core->missing = {};
    reset_raster(pg);
    set_tone_curve(pg, 1.0f, 0.0f, 0.0f);
    set_page_files(pg, "", false);
}

outcome plot_open_device(page_state& pg, const plot_device_t& device)
{
    pg.device = device;
    return start_sweep(pg);
}

outcome plot_begin(page_state& pg)
{
    if (pg.plot_is_open)
        return {};
    outcome opened = plot_open(pg);
    pg.begin_xdpi = x_to_dots(pg, 1.0);
    pg.begin_ydpi = y_to_dots(pg, 1.0);
    pg.plot_is_open = true;
    return opened;
}

void plot_advance(page_state& pg, int k)
{
    if (!pg.core->sweep.ready)
        return;
    for (int i = 0; i < k; ++i)
        advance_column(pg);
}

void plot_advance_to(page_state& pg, int x)
{
    // Counted from the start, so that a target past the page's wrap ends.
    if (pg.core->sweep.ready)
        plot_advance(pg, x - pg.core->sweep.column);
}

int plot_column(const page_state& pg)
{
    return pg.core->sweep.column;
}

int overlay_count(const page_state& pg)
{
    return pg.core->sweep.live;
}

bool plot_drew(const page_state& pg)
{
    return pg.core->sweep.drawn;
}

int page_number(const page_state& pg)
{
    return pg.core->sweep.page;
}

void plot_end_page(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    if (!sweep.ready)
        return;
    if (sweep.column > pg.device.xdots) {
        sweep.column %= pg.device.xdots;
        ++sweep.page;
    }
    // A page that holds only annotation is swept too, so that it is drawn.
    if (sweep.column > 0 || sweep.live > 0) {
        sweep_to_page_end(pg);
        ++sweep.page;
        sweep.column = 0;
    }
    if (pg.device.ops->dev_new_page != nullptr)
        pg.device.ops->dev_new_page(pg);
    clear_overlays(sweep);
    sweep.final_sweep = false;
    sweep.column = 0;
    sweep.band_column = 0;
    fill_dither_row(pg, false);
}

void plot_finish(page_state& pg)
{
    sweep_state_t& sweep = pg.core->sweep;
    if (!sweep.ready)
        return;
    // Annotation on a page that the sweep has not entered is drawn first.
    if (sweep.column == 0 && sweep.live > 0)
        sweep_to_page_end(pg);
    if (sweep.column > 0) {
        sweep.final_sweep = true;
        // An object wider than the page would keep the sweep going for ever;
        // after a page and two bands, whatever is left is dropped.
        int steps = pg.device.xdots + 2 * band_columns;
        while ((sweep.band_column > 0 || sweep.live > 0) && steps-- > 0)
            advance_column(pg);
        clear_overlays(sweep);
    }
    if (pg.device.ops->dev_close != nullptr)
        pg.device.ops->dev_close(pg, 1);
}

void plot_abort(page_state& pg)
{
    if (pg.device.ops->dev_close != nullptr)
        pg.device.ops->dev_close(pg, 0);
}
