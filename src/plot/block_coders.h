// The blocks of a deflate stream coded on helper threads while the next
// blocks' symbols are found, and written in order. Each block's codes
// depend on its symbols alone, so blocks can be coded apart and their bits
// joined; a stored block, aligned to a byte of the whole stream, is written
// by the joining itself.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "deflate_block.h"
#include "run_deflate.h"

// A block on its way from the symbol search through a coder to the stream.
struct block_slot {
    enum state_t { vacant, ready, coding, coded };
    state_t state = vacant;
    std::unique_ptr<deflate_symbol[]> symbols;
    std::size_t count = 0;
    bool last = false;
    // The block's input, kept only when storing it could be the cheapest.
    std::unique_ptr<unsigned char[]> data;
    bool may_store = false;
    std::size_t stored_length = 0;
    std::unique_ptr<unsigned char[]> room;
    deflate_bits bits;
    bool stored = false;  // the coder chose to store the block
};

struct block_coders {
    std::vector<std::unique_ptr<block_slot>> slots;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t submitted = 0;  // blocks handed over
    std::size_t claimed = 0;    // blocks a coder has taken
    std::size_t written = 0;    // blocks joined to the stream
    bool closing = false;
    bool failed = false;  // the sink refused
    std::unique_ptr<unsigned char[]> room;
    deflate_bits stream;
    run_deflate_sink sink = nullptr;
    void* sink_context = nullptr;

    block_coders() = default;
    block_coders(const block_coders&) = delete;
    block_coders& operator=(const block_coders&) = delete;
    ~block_coders();
};

// Prepares up to threads coders (0: the caller codes each block as it is
// handed over); false when memory runs out.
bool start_block_coders(block_coders& c, int threads, run_deflate_sink sink, void* sink_context);
// The symbols array of the next block, room for a whole block; waits for a
// slot to come free, joining the blocks coded meanwhile. nullptr after a
// failure.
deflate_symbol* next_block(block_coders& c);
// Hands over the next block: count symbols, and its input while it is
// still in the compressor's window (else data nullptr). False after a
// failure.
bool hand_over_block(block_coders& c, std::size_t count, std::size_t runs, const unsigned char* data,
                     std::size_t stored_length, bool last);
// Waits for every block, joins them and aligns the stream's end; false when
// the sink refused a piece.
bool finish_block_coders(block_coders& c);
// Writes bytes after the blocks joined so far (the stream's header and
// check value, when the stream is aligned).
bool write_stream_bytes(block_coders& c, const unsigned char* bytes, std::size_t count);
