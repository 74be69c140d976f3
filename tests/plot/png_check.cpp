#include "png_check.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <png.h>
#include <zlib.h>

namespace {

std::uint32_t be32(const std::string& b, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

}  // namespace

bool inflate_stream(const std::string& data, std::string& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    return status == Z_STREAM_END && z.avail_in == 0;
}

namespace {

struct read_source {
    const std::string* bytes;
    std::size_t at = 0;
};

void read_from_string(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<read_source*>(png_get_io_ptr(png));
    if (source->at + length > source->bytes->size())
        png_error(png, "read past the end");
    std::memcpy(data, source->bytes->data() + source->at, length);
    source->at += length;
}

bool decode_into(png_structp png, png_infop info, read_source& source, png_picture& picture)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, read_from_string);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8)
        return false;
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    picture.palette.clear();
    for (int i = 0; i < count; ++i)
        picture.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    picture.entries.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
    for (int r = 0; r < picture.height; ++r)
        png_read_row(png, &picture.entries[static_cast<std::size_t>(r) * picture.width], nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::string png_chunk_problem(const std::string& b)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (b.size() < 8 || b.compare(0, 8, signature, 8) != 0)
        return "no PNG signature";
    std::size_t at = 8;
    std::uint32_t width = 0, height = 0;
    bool seen_plte = false, seen_iend = false;
    int chunks = 0;
    std::string idat;
    while (at < b.size()) {
        if (seen_iend)
            return "bytes after IEND";
        if (at + 12 > b.size())
            return "truncated chunk header at " + std::to_string(at);
        const std::uint32_t length = be32(b, at);
        if (at + 12 + length > b.size())
            return "chunk longer than the file at " + std::to_string(at);
        const std::string type = b.substr(at + 4, 4);
        const std::uint32_t crc = be32(b, at + 8 + length);
        const auto computed = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(b.data() + at + 4), length + 4));
        if (crc != computed)
            return "bad CRC in " + type + " at " + std::to_string(at);
        const std::string data = b.substr(at + 8, length);
        if (chunks == 0) {
            if (type != "IHDR" || length != 13)
                return "first chunk is not a 13-byte IHDR";
            width = be32(data, 0);
            height = be32(data, 4);
            if (width == 0 || height == 0 || data[8] != 8 || data[9] != 3 || data[10] != 0 || data[11] != 0 ||
                data[12] != 0)
                return "IHDR is not an 8-bit palette picture without interlace";
        } else if (type == "PLTE") {
            if (length == 0 || length % 3 != 0 || length > 768 || !idat.empty())
                return "bad PLTE";
            seen_plte = true;
        } else if (type == "IDAT") {
            if (!seen_plte)
                return "IDAT before PLTE";
            idat += data;
        } else if (type == "IEND") {
            seen_iend = true;
        } else if (!(type[0] & 0x20)) {
            return "unknown critical chunk " + type;
        }
        ++chunks;
        at += 12 + length;
    }
    if (!seen_iend)
        return "no IEND";
    std::string rows;
    if (!inflate_stream(idat, rows))
        return "IDAT does not inflate";
    if (rows.size() != std::size_t(height) * (width + 1))
        return "IDAT inflates to " + std::to_string(rows.size()) + " bytes, not " +
               std::to_string(std::size_t(height) * (width + 1));
    for (std::uint32_t r = 0; r < height; ++r)
        if (std::uint8_t(rows[std::size_t(r) * (width + 1)]) > 4)
            return "bad filter byte in row " + std::to_string(r);
    return "";
}

std::string idat_stream(const std::string& b)
{
    std::string stream;
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint32_t length = be32(b, at);
        if (length > b.size() - at - 12)
            break;
        if (b.compare(at + 4, 4, "IDAT") == 0)
            stream.append(b, at + 8, length);
        at += 12 + length;
    }
    return stream;
}

bool decode_png(const std::string& bytes, png_picture& picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    read_source source{&bytes};
    const bool ok = info != nullptr && decode_into(png, info, source, picture);
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return ok;
}

std::string pngcheck_problem(const std::string& path)
{
    const std::string command = "pngcheck -q '" + path + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "pngcheck did not start";
    std::string output;
    char buffer[1024];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return status == 0 ? "" : "pngcheck: " + output;
}

namespace {

void append_to_string(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void no_flush(png_structp) {}
void jump_back(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void no_warning(png_structp, png_const_charp) {}

bool libpng_encode(png_structp png, png_infop info, std::string* out, int width, int height,
                   const unsigned char* rows, const png_color* colours, int colour_count)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, append_to_string, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colour_count);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int r = 0; r < height; ++r)
        png_write_row(png, rows + static_cast<std::size_t>(r) * width);
    png_write_end(png, info);
    return true;
}

}  // namespace

std::string libpng_encoding(int width, int height, const unsigned char* rows,
                            const std::vector<std::array<unsigned char, 3>>& palette)
{
    std::vector<png_color> colours;
    for (const auto& c : palette)
        colours.push_back({c[0], c[1], c[2]});
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_back, no_warning);
    if (png == nullptr)
        return "";
    png_infop info = png_create_info_struct(png);
    std::string out;
    const bool ok = info != nullptr && libpng_encode(png, info, &out, width, height, rows, colours.data(),
                                                     static_cast<int>(colours.size()));
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return ok ? out : "";
}
