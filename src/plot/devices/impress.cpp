// The impress raster device at 300 dpi. It has no vector operations. Bands
// are collected four at a time into a line of 80 patches of 32 by 32 dots,
// and the patches that hold ink go out as bitmap commands.
#include <cstring>
#include <memory>

#include "byte_output.h"
#include "devices.h"
#include "plot.h"

namespace {

constexpr int patch_dots = 32;
constexpr int patches = 80;
constexpr int line_bytes = patches * patch_dots / 8;  // 320
constexpr int bands_per_line = patch_dots / 8;        // 4

// impress commands.
constexpr unsigned char set_abs_h = 135;
constexpr unsigned char set_rel_v = 138;
constexpr unsigned char bitmap = 235;
constexpr unsigned char bitmap_operation = 15;
constexpr unsigned char end_page = 219;
constexpr unsigned char end_document = 255;

struct impress_data : device_data {
    unsigned char lines[patch_dots][line_bytes] = {};
    int collected = 0;  // bands in the patch line, 0..3
    int bands = 0;      // bands sent on the current page
    bool header_pending = true;
};

impress_data& impress_of(page_state& pg)
{
    return static_cast<impress_data&>(*pg.device_data);
}

bool patch_empty(const impress_data& ip, int p)
{
    for (int line = 0; line < patch_dots; ++line)
        for (int b = 0; b < 4; ++b)
            if (ip.lines[line][4 * p + b] != 0)
                return false;
    return true;
}

// Writes each run of non-empty patches as one bitmap command, clearing the
// patches as they go, then steps down to the next patch line.
void emit_patch_line(page_state& pg)
{
    impress_data& ip = impress_of(pg);
    int p = 0;
    while (p < patches) {
        int c = 0;
        while (p + c < patches && !patch_empty(ip, p + c))
            ++c;
        if (c > 0) {
            write_byte(pg, set_abs_h);
            write_be16(pg, static_cast<unsigned>(patch_dots * p));
            const unsigned char command[4] = {bitmap, bitmap_operation, static_cast<unsigned char>(c), 1};
            write_bytes(pg, command, sizeof command);
            for (int q = p; q < p + c; ++q)
                for (int line = 0; line < patch_dots; ++line) {
                    unsigned char* bytes = &ip.lines[line][4 * q];
                    write_bytes(pg, bytes, 4);
                    std::memset(bytes, 0, 4);
                }
        }
        // The patch after a run is empty: skip it too.
        p += c + 1;
    }
    write_byte(pg, set_rel_v);
    write_be16(pg, patch_dots);
}

void impress_raster(page_state& pg, const unsigned char* bytes, int count)
{
    impress_data& ip = impress_of(pg);
    if (ip.header_pending) {
        write_text(pg, "@document(language impress)");
        ip.header_pending = false;
        ip.collected = 0;
        ip.bands = 0;
    }
    const int rows = count < 8 * line_bytes ? count : 8 * line_bytes;
    transpose_band(bytes, rows, ip.lines[8 * ip.collected], line_bytes);
    if (++ip.collected == bands_per_line) {
        emit_patch_line(pg);
        ip.collected = 0;
    }
    ++ip.bands;
}

// Sends what is collected and ends the page, if the page received bands.
void end_of_page(page_state& pg)
{
    impress_data& ip = impress_of(pg);
    if (ip.bands > 0) {
        if (ip.collected > 0)
            emit_patch_line(pg);
        write_byte(pg, end_page);
    }
    ip.bands = 0;
    ip.collected = 0;
}

void impress_new_page(page_state& pg)
{
    end_of_page(pg);
}

void impress_close(page_state& pg, int)
{
    end_of_page(pg);
    write_byte(pg, end_document);
    flush_output(pg);
}

constexpr device_ops impress_ops = {
    .dev_close = impress_close,
    .dev_raster = impress_raster,
    .dev_new_page = impress_new_page,
};

}  // namespace

void impress_init(page_state& pg)
{
    pg.device = page_at_300_dpi(impress_ops);
    pg.device_data = std::make_unique<impress_data>();
}
