// A zlib stream of rows whose only matches are runs of one byte value: the
// bytes zlib writes with its run-length strategy (memory level 8) when the
// rows are handed to it one call each, as libpng does with image rows, but
// in a fraction of its time.
#pragma once

#include <cstddef>

struct run_deflate_input {
    std::size_t rows = 0;       // at least 1
    std::size_t row_bytes = 0;  // bytes in each row, at least 1
    int window_bits = 15;       // 9 .. 15
    // Rows are made in batches of this many bytes (one row at least), so
    // that moving the bytes kept between batches costs little; smaller
    // batches are for testing.
    std::size_t batch_bytes = std::size_t{1} << 16;
    // Blocks are coded on up to this many threads at once (the calling one
    // among them), giving the same bytes; those threads end with the call.
    int threads = 1;
    // Writes row r into out[0 .. row_bytes); rows are asked for in order.
    void (*make_row)(const void* context, std::size_t r, unsigned char* out) = nullptr;
    const void* context = nullptr;
};

// Receives the stream in order, in pieces; false stops the writing.
using run_deflate_sink = bool (*)(void* context, const unsigned char* bytes, std::size_t count);

// Compresses the rows into one zlib stream; false when the sink refused a
// piece or memory ran out.
bool write_run_deflate(const run_deflate_input& input, run_deflate_sink sink, void* sink_context);
