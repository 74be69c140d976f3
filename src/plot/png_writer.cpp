// The page image as an indexed-colour PNG, written through the output module.
#include <algorithm>
#include <csetjmp>

#include <png.h>
#include <zlib.h>

#include "plot.h"
#include "screen.h"

namespace {

void write_chunk_bytes(png_structp, png_bytep data, png_size_t length)
{
    write_bytes(data, length);
}

void flush_nothing(png_structp) {}

// libpng reports its errors by a jump back into write_png; the default
// handler would also print them, which the caller does in its own words.
void quiet_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

// Owns libpng's write structures.
struct png_writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~png_writer() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

// The encoding itself; only plain values live between the setjmp and a
// possible jump back to it.
bool encode(png_structp png, png_infop info, const page_image_t& image, const image_region& region,
            const png_color* colours, int colour_count)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, nullptr, write_chunk_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(region.width), static_cast<png_uint_32>(region.height),
                 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colour_count);
    // A page is mostly runs along its rows and strips that change little from
    // one row to the next: the Up filter turns those into runs of zeros, which
    // run-length matching packs as tightly as full matching, several times
    // faster.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int r = region.y; r < region.y + region.height; ++r)
        png_write_row(png, image.row(r) + region.x);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool write_png(const page_image_t& image, const palette_colour* colours, int colour_count)
{
    return write_png(image, {0, 0, image.width, image.height}, colours, colour_count);
}

bool write_png(const page_image_t& image, const image_region& region, const palette_colour* colours,
               int colour_count)
{
    if (image.width <= 0 || image.height <= 0 || colour_count < 1 || colour_count > palette_size)
        return false;
    if (region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0 ||
        region.x + region.width > image.width || region.y + region.height > image.height)
        return false;
    png_color plte[palette_size];
    for (int i = 0; i < colour_count; ++i)
        plte[i] = {colours[i].red, colours[i].green, colours[i].blue};

    png_writer writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (writer.png == nullptr)
        return false;
    writer.info = png_create_info_struct(writer.png);
    if (writer.info == nullptr)
        return false;
    return encode(writer.png, writer.info, image, region, plte, colour_count);
}

image_region drawn_region(const page_image_t& image, int margin_x, int margin_y)
{
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int r = 0; r < image.height; ++r) {
        const unsigned char* row = image.row(r);
        int first = 0;
        while (first < image.width && row[first] == 0)
            ++first;
        if (first == image.width)
            continue;
        int last = image.width - 1;
        while (row[last] == 0)
            --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last);
        y0 = std::min(y0, r), y1 = std::max(y1, r);
    }
    if (x1 < 0)
        return {0, 0, image.width, image.height};
    x0 = std::max(x0 - margin_x, 0), y0 = std::max(y0 - margin_y, 0);
    x1 = std::min(x1 + margin_x, image.width - 1), y1 = std::min(y1 + margin_y, image.height - 1);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
