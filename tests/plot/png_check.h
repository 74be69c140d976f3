// Test support for PNG files: a chunk-by-chunk check with every CRC, a
// decoder (libpng's reader) for the pixels and the palette, the zlib stream
// inflated, and libpng's own encoding to hold ours against.
#pragma once

#include <array>
#include <string>
#include <vector>

// Walks the chunks of a PNG file: the signature, IHDR first, every CRC, an
// 8-bit palette picture with a PLTE before the IDAT chunks, IDAT data that
// inflates to exactly one filter byte and width bytes per row, IEND last with
// nothing after it. Returns "" when all holds, else what failed first.
std::string png_chunk_problem(const std::string& bytes);

// A decoded palette picture.
struct png_picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> entries;  // palette entries, row 0 at the top
    std::vector<std::array<unsigned char, 3>> palette;
    int entry(int column, int row) const { return entries[static_cast<std::size_t>(row) * width + column]; }
    // The red component of the pixel's colour (the grey level of a grey page).
    int grey(int column, int row) const { return palette[entry(column, row)][0]; }
};

// The zlib stream of a PNG file: the data of its IDAT chunks joined.
std::string idat_stream(const std::string& bytes);

// Inflates a zlib stream; false when zlib finds it broken, unfinished or
// followed by more bytes.
bool inflate_stream(const std::string& stream, std::string& out);

// Decodes a palette PNG with libpng; false when libpng rejects it.
bool decode_png(const std::string& bytes, png_picture& picture);

// Runs pngcheck on the file; "" when it finds the file sound, else its output.
std::string pngcheck_problem(const std::string& path);

// The rows (width bytes each, row 0 at the top) with the palette as libpng
// writes them: 8-bit indexed colour, the Up filter on every row, zlib's
// run-length strategy at its default level, libpng's window for the image's
// size; "" when libpng fails. The measure of the page writer's stream: its
// rows and window, and the size it must not exceed.
std::string libpng_encoding(int width, int height, const unsigned char* rows,
                            const std::vector<std::array<unsigned char, 3>>& palette);
