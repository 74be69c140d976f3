// The run-length stream coded on threads against the same stream coded on
// one: the same bytes, whatever mix of block types and batch sizes, and the
// same refusal when the sink refuses a piece.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "png_check.h"
#include "run_deflate.h"

namespace {

// Rows of one kind: the bytes of row r at column c.
struct row_kind {
    const char* name;
    std::size_t rows, row_bytes;
    unsigned (*byte)(std::size_t r, std::size_t c);
};

unsigned noise(std::size_t r, std::size_t c)
{
    std::uint32_t x = static_cast<std::uint32_t>(r * 40503u + c * 2654435761u) | 1u;
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    return x >> 24;
}
unsigned runs(std::size_t r, std::size_t c)
{
    return static_cast<unsigned>((c / 37 + r / 5) % 4);
}
// Bands of noise (stored blocks) between long runs (coded blocks), so that
// stored and coded blocks alternate at uneven bit offsets.
unsigned bands(std::size_t r, std::size_t c)
{
    return (r / 40) % 3 == 0 ? noise(r, c) : runs(r, c) * 7;
}
unsigned literals(std::size_t r, std::size_t c)
{
    return static_cast<unsigned>((c * 7 + r) % 11);
}

const row_kind kinds[] = {
    {"noise", 300, 700, noise},        {"runs", 900, 1001, runs},     {"bands", 600, 900, bands},
    {"literals", 200, 1200, literals}, {"one row", 1, 200000, bands}, {"narrow rows", 20000, 3, literals},
};

void make_row(const void* context, std::size_t r, unsigned char* out)
{
    const row_kind& k = *static_cast<const row_kind*>(context);
    for (std::size_t c = 0; c < k.row_bytes; ++c)
        out[c] = static_cast<unsigned char>(k.byte(r, c));
}

struct collected {
    std::string bytes;
    int pieces = 0;
    int refuse_at = -1;  // the piece refused, or none
};

bool collect(void* context, const unsigned char* bytes, std::size_t count)
{
    auto& c = *static_cast<collected*>(context);
    if (c.pieces++ == c.refuse_at)
        return false;
    c.bytes.append(reinterpret_cast<const char*>(bytes), count);
    return true;
}

std::size_t first_difference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

run_deflate_input input_of(const row_kind& k, int threads, std::size_t batch)
{
    run_deflate_input in;
    in.rows = k.rows;
    in.row_bytes = k.row_bytes;
    in.make_row = make_row;
    in.context = &k;
    in.threads = threads;
    in.batch_bytes = batch;
    return in;
}

TEST(RunDeflateThreads, ThreadedStreamIsOneThreadsByteForByte)
{
    for (const row_kind& k : kinds) {
        for (const std::size_t batch : {std::size_t{1} << 16, std::size_t{5000}}) {
            const std::string name = std::string(k.name) + ", batches of " + std::to_string(batch);
            collected one, many;
            ASSERT_TRUE(write_run_deflate(input_of(k, 1, batch), collect, &one)) << name;
            ASSERT_TRUE(write_run_deflate(input_of(k, 4, batch), collect, &many)) << name;
            // Where the streams part, rather than both streams, on failure.
            EXPECT_EQ(first_difference(many.bytes, one.bytes), one.bytes.size()) << name;
            EXPECT_EQ(many.bytes.size(), one.bytes.size()) << name;
            std::string inflated;
            ASSERT_TRUE(inflate_stream(many.bytes, inflated)) << name;
            ASSERT_EQ(inflated.size(), k.rows * k.row_bytes) << name;
        }
    }
}

TEST(RunDeflateThreads, ARefusedPieceStopsTheThreadedStream)
{
    const row_kind& k = kinds[2];
    for (const int refused : {0, 1, 5}) {
        collected c;
        c.refuse_at = refused;
        EXPECT_FALSE(write_run_deflate(input_of(k, 4, std::size_t{1} << 16), collect, &c)) << refused;
        EXPECT_EQ(c.pieces, refused + 1) << refused;
    }
}

}  // namespace
