// The page writer's PNG held against libpng's with the same settings, over
// images that reach each of the compressor's decisions: window sizes, block
// types, over-long codes, runs across rows and at the end, large and
// incompressible images. Ours must be a sound file of the same pixels and
// rows, no larger than zlib's run-length strategy makes it; zlib's exact
// bytes are not asked for, since another zlib writes other bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plot_fixture.h"
#include "png_check.h"
#include "screen.h"

namespace {

struct random_bits {
    std::uint32_t state;
    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

std::vector<std::array<unsigned char, 3>> grey_palette()
{
    std::vector<std::array<unsigned char, 3>> p(palette_size);
    for (int i = 0; i < palette_size; ++i)
        p[i] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                static_cast<unsigned char>(255 - i)};
    return p;
}

std::vector<palette_colour> colours_of(const std::vector<std::array<unsigned char, 3>>& palette)
{
    std::vector<palette_colour> colours;
    for (const auto& c : palette)
        colours.push_back({c[0], c[1], c[2]});
    return colours;
}

// Where two strings first differ; their shorter length when one begins the
// other.
std::size_t first_difference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

// Holds the page writer's file of the region against libpng's of the same
// rows: sound chunk by chunk; read back by libpng to the region's pixels
// and the palette; its stream inflates to libpng's rows byte for byte (the
// filter of each row with its differences), declares libpng's window, and is
// no larger than libpng's. The streams are compared without their chunks'
// framing, which differs (libpng cuts its IDAT chunks smaller); both have
// zlib's two header bytes and four check bytes.
void expect_sound_png(const std::string& bytes, const page_image_t& image, const image_region& g,
                      const std::string& name)
{
    const auto palette = grey_palette();
    std::vector<unsigned char> rows;
    for (int y = g.y; y < g.y + g.height; ++y)
        rows.insert(rows.end(), image.row(y) + g.x, image.row(y) + g.x + g.width);
    const std::string reference = libpng_encoding(g.width, g.height, rows.data(), palette);
    ASSERT_FALSE(reference.empty()) << name;
    ASSERT_EQ(png_chunk_problem(bytes), "") << name;

    png_picture picture;
    ASSERT_TRUE(decode_png(bytes, picture)) << name;
    ASSERT_EQ(picture.width, g.width) << name;
    ASSERT_EQ(picture.height, g.height) << name;
    EXPECT_EQ(picture.palette, palette) << name;
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), picture.entries.begin()))
        << name << ": the pixels differ";

    const std::string ours = idat_stream(bytes), theirs = idat_stream(reference);
    std::string our_rows, their_rows;
    ASSERT_TRUE(inflate_stream(ours, our_rows)) << name;
    ASSERT_TRUE(inflate_stream(theirs, their_rows)) << name;
    const std::size_t at = first_difference(our_rows, their_rows);
    EXPECT_EQ(at, their_rows.size()) << name << ": the rows differ from row "
                                     << at / (static_cast<std::size_t>(g.width) + 1) << ", column "
                                     << at % (static_cast<std::size_t>(g.width) + 1);
    EXPECT_EQ(our_rows.size(), their_rows.size()) << name;
    EXPECT_EQ(ours[0] >> 4, theirs[0] >> 4) << name << ": another window";
    EXPECT_LE(ours.size(), theirs.size()) << name << ": larger than zlib's stream";
}

// The image, or a region of it, through the page writer and held against
// libpng.
void expect_sound_encoding(const page_image_t& image, const std::string& name)
{
    const auto colours = colours_of(grey_palette());
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
    ASSERT_TRUE(write_png(pg, image, colours.data(), palette_size)) << name;
    expect_sound_png(streams.output(), image, {0, 0, image.width, image.height}, name);
}

void expect_sound_encoding(const page_image_t& image, const image_region& g, const std::string& name)
{
    const auto colours = colours_of(grey_palette());
    run_state run;
    page_state pg{run};
    captured_streams streams{pg};
    ASSERT_TRUE(write_png(pg, image, g, colours.data(), palette_size)) << name;
    expect_sound_png(streams.output(), image, g, name);
}

using painter = std::function<void(page_image_t&, random_bits&)>;

void fill(page_image_t& image, int v)
{
    std::fill_n(image.pixels.get(), static_cast<std::size_t>(image.width) * image.height, v);
}

// Symbol frequencies that follow the Fibonacci numbers, each value never
// twice in a row: the optimal code for them is 18 bits deep, three more
// than deflate allows.
void fibonacci_literals(page_image_t& image, random_bits&)
{
    // The end-of-block code and the row's filter byte 0 are the first two.
    std::vector<int> counts(18);
    counts[1] = 2, counts[2] = 3;
    for (std::size_t v = 3; v < counts.size(); ++v)
        counts[v] = counts[v - 1] + counts[v - 2];
    // The value with most left that differs from the one before: no two
    // neighbours are equal, so there are no runs.
    std::vector<unsigned char> bytes;
    for (int previous = -1;;) {
        int best = -1;
        for (int v = 0; v < static_cast<int>(counts.size()); ++v)
            if (v != previous && counts[v] > 0 && (best < 0 || counts[v] > counts[best]))
                best = v;
        if (best < 0)
            break;
        bytes.push_back(static_cast<unsigned char>(best));
        --counts[best];
        previous = best;
    }
    // A single row is filtered against zeros, so it is written as it is.
    ASSERT_EQ(image.height, 1);
    ASSERT_EQ(static_cast<std::size_t>(image.width), bytes.size());
    std::copy(bytes.begin(), bytes.end(), image.pixels.get());
}

void noise(page_image_t& image, random_bits& r)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.row(y)[x] = static_cast<unsigned char>(r.next() >> 24);
}

TEST(PngEncoding, EveryKindOfImageIsSoundAndNoLargerThanZlibs)
{
    const struct {
        const char* name;
        int width, height;
        painter paint;
    } cases[] = {
        {"one pixel", 1, 1, [](page_image_t& i, random_bits&) { fill(i, 7); }},
        {"white page, smallest window", 20, 10, [](page_image_t& i, random_bits&) { fill(i, 0); }},
        // 127 x 128 rows of 128 bytes: 16384 bytes, the largest image whose
        // window is lowered; one more column and it is not.
        {"16384 bytes", 127, 128,
         [](page_image_t& i, random_bits& r) { i.row(r.below(128))[r.below(127)] = 9; }},
        {"16512 bytes", 128, 128,
         [](page_image_t& i, random_bits& r) { i.row(r.below(128))[r.below(128)] = 9; }},
        {"noise: stored blocks", 400, 300, noise},
        // Stored blocks while the window slides.
        {"noise of a large image", 1100, 1000, noise},
        {"few values: fixed codes", 30, 2,
         [](page_image_t& i, random_bits&) {
             for (int x = 0; x < i.width; ++x)
                 i.row(0)[x] = static_cast<unsigned char>(x % 3), i.row(1)[x] = 0;
         }},
        {"code lengths beyond 15 bits", 10943, 1, fibonacci_literals},
        {"runs across rows and to the end", 257, 40,
         [](page_image_t& i, random_bits& r) {
             fill(i, 5);
             for (int y = 0; y < i.height; y += 3)
                 for (int x = r.below(256); x < i.width; x += 1 + r.below(300))
                     i.row(y)[x] = static_cast<unsigned char>(r.below(4));
         }},
        // Rows of 32768 bytes or more keep the full window.
        {"wide rows", 33000, 3,
         [](page_image_t& i, random_bits& r) {
             fill(i, 0);
             for (int k = 0; k < 2000; ++k)
                 i.row(r.below(3))[r.below(33000)] = static_cast<unsigned char>(r.next());
         }},
        // Rows longer than the checksum's blocks, of bytes near the top.
        {"bright wide rows", 6000, 2,
         [](page_image_t& i, random_bits& r) {
             for (int x = 0; x < i.width; ++x)
                 i.row(0)[x] = static_cast<unsigned char>(255 - r.below(3)), i.row(1)[x] = 255;
         }},
        {"page-like: bars, strips and text", 1500, 700,
         [](page_image_t& i, random_bits& r) {
             fill(i, 0);
             for (int x = 100; x < 1400; ++x) {  // a spectrogram of strips
                 int level = r.below(254) + 1;
                 for (int y = 100; y < 600; ++y) {
                     if (r.below(8) == 0)
                         level = std::clamp(level + r.below(21) - 10, 1, 254);
                     i.row(y)[x] = static_cast<unsigned char>(level);
                 }
             }
             for (int k = 0; k < 3000; ++k)  // specks of text
                 i.row(610 + r.below(80))[r.below(1500)] = 255;
         }},
    };
    random_bits bits{12345};
    for (const auto& c : cases) {
        page_image_t image;
        ASSERT_TRUE(resize_page_image(image, c.width, c.height));
        fill(image, 0);
        c.paint(image, bits);
        expect_sound_encoding(image, c.name);
    }
}

// Images of random sizes made of runs of random lengths and values, with
// rows repeated or changed a little, like the pages the device paints.
TEST(PngEncoding, RandomImagesOfRunsAreSoundAndNoLargerThanZlibs)
{
    random_bits r{987654321};
    for (int k = 0; k < 40; ++k) {
        page_image_t image;
        const int width = 1 + r.below(k < 20 ? 300 : 2000);
        const int height = 1 + r.below(k < 20 ? 50 : 400);
        ASSERT_TRUE(resize_page_image(image, width, height));
        const int values = 1 + r.below(k % 4 == 0 ? 256 : 6);
        for (int y = 0; y < height; ++y) {
            unsigned char* row = image.row(y);
            if (y > 0 && r.below(3) != 0) {
                std::copy(image.row(y - 1), image.row(y - 1) + width, row);
                for (int n = r.below(4); n > 0; --n)
                    row[r.below(width)] = static_cast<unsigned char>(r.below(values));
                continue;
            }
            for (int x = 0; x < width;) {
                const int run = 1 + r.below(r.below(2) == 0 ? 4 : 600);
                const auto v = static_cast<unsigned char>(r.below(values));
                for (int e = std::min(width, x + run); x < e; ++x)
                    row[x] = v;
            }
        }
        expect_sound_encoding(image, "random image " + std::to_string(k) + " (" + std::to_string(width) +
                                         " by " + std::to_string(height) + ")");
    }
}

// The image whose Up-filtered rows are the given bytes (width bytes each,
// without the filter byte): each row is the one above plus its bytes.
void integrate_rows(page_image_t& image, const std::vector<unsigned char>& filtered)
{
    const auto width = static_cast<std::size_t>(image.width);
    for (int y = 0; y < image.height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            image.row(y)[x] = static_cast<unsigned char>((y > 0 ? image.row(y - 1)[x] : 0) +
                                                         filtered[static_cast<std::size_t>(y) * width + x]);
}

// Rows in which a block of 16383 symbols ends exactly where the compressor
// has taken in the last row of a batch (the writer makes rows in batches of
// 64 kB) and waits for the next row: the block's first bytes, zeros after a
// literal 1 or 3, must be coded with the byte before them in view, or the
// stream does not inflate. The stream is literals 1 and 3 but for zeros at
// the start of the first rows, whose runs put the block's end 258 bytes
// (the longest run) before the batch's end.
TEST(PngEncoding, ABlockEndingWithABatchOfRowsSeesTheByteBeforeIt)
{
    const struct {
        int width;
        int batches;  // taken in when the block ends
    } cases[] = {{1000, 2}, {700, 2}, {1500, 2}, {600, 3}, {4000, 3}};
    for (const auto& c : cases) {
        const std::size_t row = static_cast<std::size_t>(c.width) + 1;
        const std::size_t batch_rows = (std::size_t{1} << 16) / row;
        const std::size_t height = batch_rows * static_cast<std::size_t>(c.batches) + 3;
        const std::size_t end = batch_rows * row * static_cast<std::size_t>(c.batches) - 258;
        // A zero, then a run of n zeros: n - 1 symbols fewer than bytes.
        const std::size_t saved = end % 16383;
        const std::string name = std::to_string(c.width) + " by " + std::to_string(height);
        ASSERT_NE(saved % 257, 1u) << name;  // a run is 3 bytes at least
        ASSERT_LT(saved / 257 + 1, end / row) << name;
        ASSERT_GE(end % row, 1u) << name;  // the block begins inside a row
        ASSERT_LE(end % row + 8, row) << name;
        std::vector<unsigned char> filtered(height * c.width);
        for (std::size_t y = 0; y < height; ++y) {
            unsigned char* f = filtered.data() + y * c.width;
            for (int x = 0; x < c.width; ++x)
                f[x] = x % 2 == 0 ? 1 : 3;
            if (y < saved / 257)
                std::fill_n(f, 259, 0);
            else if (y == saved / 257 && saved % 257 != 0)
                std::fill_n(f, saved % 257 + 2, 0);
        }
        // The block's first bytes (the stream has the filter byte before each row).
        std::fill_n(filtered.data() + end / row * c.width + end % row - 1, 8, 0);
        page_image_t image;
        ASSERT_TRUE(resize_page_image(image, c.width, static_cast<int>(height)));
        integrate_rows(image, filtered);
        expect_sound_encoding(image, name);
    }
}

// A region of the image (as --crop writes it) is written as libpng writes
// the region's own rows, whichever rows and columns it starts at: its first
// row is filtered against zeros, a single row is not filtered.
TEST(PngEncoding, ARegionIsWrittenAsAnImageOfItsOwn)
{
    page_image_t image;
    ASSERT_TRUE(resize_page_image(image, 300, 120));
    random_bits r{4242};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.row(y)[x] = static_cast<unsigned char>(x / 7 % 3 == 0 ? r.below(256) : y % 5);
    const image_region regions[] = {
        {0, 0, 300, 120}, {13, 7, 101, 60}, {299, 119, 1, 1}, {5, 0, 290, 1}, {5, 50, 290, 1}};
    for (const image_region& g : regions)
        expect_sound_encoding(image, g,
                              std::to_string(g.x) + "," + std::to_string(g.y) + " " +
                                  std::to_string(g.width) + " by " + std::to_string(g.height));
}

}  // namespace
