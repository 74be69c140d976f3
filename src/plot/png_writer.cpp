// The page image as an indexed-colour PNG, written through the output module.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

#include <zlib.h>

#include "plot.h"
#include "run_deflate.h"
#include "screen.h"

namespace {

// The largest width and height written, as libpng allows by default.
constexpr int largest_side = 1000000;
// The image data goes into IDAT chunks of this size, the last one shorter.
constexpr std::size_t idat_size = 8192;

void put_u32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24), p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8), p[3] = static_cast<unsigned char>(v);
}

void write_chunk(page_state& pg, const char* type, const unsigned char* data, std::size_t length)
{
    unsigned char head[8];
    put_u32(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32_z(0, head + 4, 4);
    if (length > 0)
        crc = crc32_z(crc, data, length);
    unsigned char tail[4];
    put_u32(tail, static_cast<std::uint32_t>(crc));
    write_bytes(pg, head, 8);
    if (length > 0)
        write_bytes(pg, data, length);
    write_bytes(pg, tail, 4);
}

// The rows as the PNG stream holds them: each a filter byte and the Up
// filter's differences from the row above.
// A page is mostly runs along its rows and strips that change little from
// one row to the next: Up turns those into runs of zeros, which run-length
// matching packs as tightly as full matching, several times faster.
struct filtered_rows {
    const page_image_t* image;
    image_region region;
};

void make_up_row(const void* context, std::size_t r, unsigned char* out)
{
    const auto& f = *static_cast<const filtered_rows*>(context);
    const int y = f.region.y + static_cast<int>(r);
    const unsigned char* row = f.image->row(y) + f.region.x;
    const auto width = static_cast<std::size_t>(f.region.width);
    // A single row has nothing above it and is written unfiltered, as
    // libpng writes it; otherwise the first row is filtered against zeros.
    out[0] = f.region.height == 1 ? 0 : 2;
    if (r == 0) {
        std::memcpy(out + 1, row, width);
        return;
    }
    const unsigned char* above = f.image->row(y - 1) + f.region.x;
    for (std::size_t c = 0; c < width; ++c)
        out[1 + c] = static_cast<unsigned char>(row[c] - above[c]);
}

// The compressed stream cut into IDAT chunks.
struct idat_chunks {
    explicit idat_chunks(page_state& page) : pg(page) {}
    page_state& pg;
    unsigned char chunk[idat_size];
    std::size_t size = 0;
    bool first = true;
    std::size_t image_bytes = 0;  // the filtered image's size, for the header
};

// The zlib header's window size, lowered to what the image needs when the
// image is small: what libpng writes.
void lower_window_size(unsigned char* head, std::size_t image_bytes)
{
    if (image_bytes > 16384)
        return;
    unsigned cmf = head[0];
    if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70)
        return;
    unsigned cinfo = cmf >> 4;
    unsigned half = 1u << (cinfo + 7);
    if (image_bytes > half)
        return;
    do {
        half >>= 1;
        --cinfo;
    } while (cinfo > 0 && image_bytes <= half);
    cmf = (cmf & 0x0f) | (cinfo << 4);
    head[0] = static_cast<unsigned char>(cmf);
    unsigned flg = head[1] & 0xe0;
    flg += 0x1f - ((cmf << 8) + flg) % 0x1f;
    head[1] = static_cast<unsigned char>(flg);
}

void send_idat(idat_chunks& c)
{
    if (c.first)
        lower_window_size(c.chunk, c.image_bytes);
    c.first = false;
    write_chunk(c.pg, "IDAT", c.chunk, c.size);
    c.size = 0;
}

bool take_stream(void* context, const unsigned char* bytes, std::size_t count)
{
    auto& c = *static_cast<idat_chunks*>(context);
    while (count > 0) {
        const std::size_t n = std::min(count, idat_size - c.size);
        std::memcpy(c.chunk + c.size, bytes, n);
        c.size += n, bytes += n, count -= n;
        if (c.size == idat_size)
            send_idat(c);
    }
    return true;
}

// The window libpng asks zlib for: 32 kB, or less for a small image.
int window_bits_for(std::size_t image_bytes)
{
    int bits = 15;
    if (image_bytes <= 16384) {
        unsigned half = 1u << (bits - 1);
        while (image_bytes + 262 <= half) {
            half >>= 1;
            --bits;
        }
    }
    return std::max(bits, 9);
}

// Threads that code the blocks of a page: one for a small page, which has
// few blocks; otherwise one more, since coding a block takes less time than
// scanning it, so that a second helper would wait and only add a thread
// that a busy machine may leave unscheduled.
int coding_threads(std::size_t stream_bytes)
{
    constexpr std::size_t threaded_least = std::size_t{1} << 18;
    constexpr unsigned most = 2;
    if (stream_bytes < threaded_least)
        return 1;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, most));
}

}  // namespace

bool write_png(page_state& pg, const page_image_t& image, const palette_colour* colours, int colour_count)
{
    return write_png(pg, image, {0, 0, image.width, image.height}, colours, colour_count);
}

bool write_png(page_state& pg, const page_image_t& image, const image_region& region,
               const palette_colour* colours, int colour_count)
{
    if (image.width <= 0 || image.height <= 0 || colour_count < 1 || colour_count > palette_size)
        return false;
    if (region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0 ||
        region.x + region.width > image.width || region.y + region.height > image.height)
        return false;
    if (region.width > largest_side || region.height > largest_side)
        return false;

    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    write_bytes(pg, signature, 8);
    unsigned char ihdr[13];
    put_u32(ihdr, static_cast<std::uint32_t>(region.width));
    put_u32(ihdr + 4, static_cast<std::uint32_t>(region.height));
    ihdr[8] = 8;   // bits per index
    ihdr[9] = 3;   // indexed colour
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering
    ihdr[12] = 0;  // not interlaced
    write_chunk(pg, "IHDR", ihdr, sizeof ihdr);
    unsigned char plte[3 * palette_size];
    for (int i = 0; i < colour_count; ++i)
        plte[3 * i] = colours[i].red, plte[3 * i + 1] = colours[i].green, plte[3 * i + 2] = colours[i].blue;
    write_chunk(pg, "PLTE", plte, 3 * static_cast<std::size_t>(colour_count));

    const auto row_bytes = static_cast<std::size_t>(region.width) + 1;
    const auto rows = static_cast<std::size_t>(region.height);
    // libpng sizes the image for the window only below 32768 rows of fewer
    // than 32768 bytes.
    const std::size_t image_bytes = region.width < 32768 && rows < 32768 ? row_bytes * rows : 0xffffffffu;
    const filtered_rows source{&image, region};
    run_deflate_input input;
    input.rows = rows;
    input.row_bytes = row_bytes;
    input.window_bits = window_bits_for(image_bytes);
    input.make_row = make_up_row;
    input.context = &source;
    input.threads = coding_threads(row_bytes * rows);
    idat_chunks chunks{pg};
    chunks.image_bytes = image_bytes;
    if (!write_run_deflate(input, take_stream, &chunks))
        return false;
    if (chunks.size > 0)
        send_idat(chunks);
    write_chunk(pg, "IEND", nullptr, 0);
    return true;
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
