// The drawing surface the screen device paints on: three operations, with
// colours given as entries of the screen palette. Pixels are addressed from
// the top left of the surface; every operation clips to the surface.
//
// The engine has one implementation, the in-memory page image; a window or a
// printer can stand behind the same table (the front end fills one for its
// painter and hands it to the screen device).
#pragma once

#include <cstddef>
#include <memory>

struct draw_surface {
    void* context = nullptr;
    // Fills columns left .. right - 1 and rows top .. bottom - 1.
    void (*fill_rect)(void* context, int left, int top, int right, int bottom, int entry) = nullptr;
    // A line from (x0, y0) towards (x1, y1) with a round pen width pixels
    // across (at least 1); the pixel at (x1, y1) itself is left out.
    void (*line)(void* context, int x0, int y0, int x1, int y1, int width, int entry) = nullptr;
    // One pixel.
    void (*set_pixel)(void* context, int x, int y, int entry) = nullptr;
};

// A page of palette entries, one byte a pixel, row 0 at the top. The storage
// is kept from page to page and only grows.
// Gives back the storage of a page image.
struct page_storage_free {
    std::size_t mapped = 0;  // bytes mapped for it
    void operator()(unsigned char* p) const;
};

struct page_image_t {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char[], page_storage_free> pixels;
    std::size_t capacity = 0;

    unsigned char* row(int r) { return pixels.get() + static_cast<std::size_t>(r) * width; }
    const unsigned char* row(int r) const { return pixels.get() + static_cast<std::size_t>(r) * width; }
};

// Gives the image width by height pixels (contents undefined). Returns false,
// with the image left empty, when the storage cannot be had.
bool resize_page_image(page_image_t& image, int width, int height);
// The surface that draws on the image.
draw_surface image_surface(page_image_t& image);
