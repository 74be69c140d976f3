// The block coders: a ring of slots, each a block on its way from the
// symbol search through a coder to the joined stream.
#include "block_coders.h"

#include <cstring>
#include <new>
#include <system_error>

namespace {

// A stored block of the compressor's window holds at most 2^16 bytes.
constexpr std::size_t largest_stored = std::size_t{1} << 16;

// Runs without the lock: a ready slot belongs to the one coder that claimed it, or to the caller
// when there are no threads. Clearing bits also drops its buffer pointer, so room is attached
// again for each block. A false result from code_deflate_block means the block is to be stored.
void code_slot(block_slot& s)
{
    s.bits = {};
    s.bits.bytes = s.room.get();
    s.stored = !code_deflate_block(s.bits, s.symbols.get(), s.count, s.may_store, s.stored_length, s.last);
}

void run_coder(block_coders& c)
{
    std::unique_lock<std::mutex> l(c.lock);
    for (;;) {
        // Closing alone doesn't end a coder: blocks already submitted are still claimed and coded,
        // and it returns once claimed reaches submitted.
        c.changed.wait(l, [&] { return c.closing || c.claimed < c.submitted; });
        if (c.claimed == c.submitted)
            return;
        // Counts only grow, and the remainder picks the slot: with 10 slots, block 12 uses slot 2.
        block_slot& s = *c.slots[c.claimed++ % c.slots.size()];
        s.state = block_slot::coding;
        l.unlock();
        code_slot(s);
        l.lock();
        s.state = block_slot::coded;
        // Coders and the caller wait on the same condition, so waking just one could rouse an idle
        // coder and leave the caller asleep.
        c.changed.notify_all();
    }
}

bool send(block_coders& c)
{
    if (c.stream.size > 0 && !c.failed && !c.sink(c.sink_context, c.stream.bytes, c.stream.size))
        c.failed = true;
    // Only the size is reset, so the next append carries on from the stream's remaining state.
    // After a refusal, later output is dropped here.
    c.stream.size = 0;
    return !c.failed;
}

// Joins the coded blocks that come next in order; the lock is held on entry
// and on return.
bool join_coded(block_coders& c, std::unique_lock<std::mutex>& l)
{
    while (c.written < c.submitted) {
        block_slot& s = *c.slots[c.written % c.slots.size()];
        if (s.state != block_slot::coded)
            break;
        // Writing goes on unlocked so that coders can proceed; none touches a slot that is already
        // coded.
        l.unlock();
        if (s.stored)
            write_stored_block(c.stream, s.data.get(), s.stored_length, s.last);
        else
            c.stream.append(s.bits);
        send(c);
        l.lock();
        s.state = block_slot::vacant;
        ++c.written;
    }
    return !c.failed;
}

void stop_threads(block_coders& c)
{
    {
        // Set under the lock, so a coder between its test and its wait can't miss it.
        std::lock_guard<std::mutex> l(c.lock);
        c.closing = true;
    }
    c.changed.notify_all();
    for (std::thread& t : c.threads)
        t.join();
    // Lets the destructor call this again after finish_block_coders without joining a thread
    // twice.
    c.threads.clear();
}

}  // namespace

block_coders::~block_coders()
{
    stop_threads(*this);
}

bool start_block_coders(block_coders& c, int threads, run_deflate_sink sink, void* sink_context)
{
    c.sink = sink;
    c.sink_context = sink_context;
    c.room.reset(new (std::nothrow) unsigned char[deflate_block_room]);
    if (c.room == nullptr)
        return false;
    c.stream.bytes = c.room.get();
    // Four threads give 10 slots. Without threads one is enough, as each block is joined before
    // the next begins.
    const std::size_t slots = threads > 0 ? 2 * static_cast<std::size_t>(threads) + 2 : 1;
    try {
        c.slots.reserve(slots);
        c.threads.reserve(static_cast<std::size_t>(std::max(threads, 0)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t k = 0; k < slots; ++k) {
        auto s = std::unique_ptr<block_slot>(new (std::nothrow) block_slot);
        if (s == nullptr)
            return false;
        s->symbols.reset(new (std::nothrow) deflate_symbol[deflate_block_symbols]);
        s->room.reset(new (std::nothrow) unsigned char[deflate_block_room]);
        if (s->symbols == nullptr || s->room == nullptr)
            return false;
        c.slots.push_back(std::move(s));
    }
    for (int k = 0; k < threads; ++k) {
        try {
            c.threads.emplace_back(run_coder, std::ref(c));
        } catch (const std::system_error&) {
            break;  // fewer coders, or the caller codes every block itself
        }
    }
    return true;
}

deflate_symbol* next_block(block_coders& c)
{
    // When the ring is full, this slot still holds the oldest unwritten block, so joining in order
    // is what frees it.
    block_slot& s = *c.slots[c.submitted % c.slots.size()];
    std::unique_lock<std::mutex> l(c.lock);
    for (;;) {
        if (!join_coded(c, l))
            return nullptr;
        if (s.state == block_slot::vacant)
            return s.symbols.get();
        c.changed.wait(l);
    }
}

bool hand_over_block(block_coders& c, std::size_t count, std::size_t runs, const unsigned char* data,
                     std::size_t stored_length, bool last)
{
    block_slot& s = *c.slots[c.submitted % c.slots.size()];
    s.count = count;
    s.last = last;
    s.stored_length = stored_length;
    // A stored block can win only over fixed codes of at most 9 bits a
    // literal and 18 bits a run, with the 7-bit end code and the header.
    const std::size_t literals = count - runs;
    // For 1000 literals from 1000 bytes, 8032 <= 9017 allows storing; for 100 runs covering them,
    // 8032 > 1817 saves the copy.
    s.may_store = data != nullptr && stored_length <= largest_stored &&
                  8 * (stored_length + 4) <= 9 * literals + 18 * runs + 17;
    if (s.may_store) {
        if (s.data == nullptr)
            s.data.reset(new (std::nothrow) unsigned char[largest_stored]);
        if (s.data == nullptr)
            return false;
        std::memcpy(s.data.get(), data, stored_length);
    }
    std::unique_lock<std::mutex> l(c.lock);
    if (c.threads.empty()) {
        l.unlock();
        code_slot(s);
        l.lock();
        s.state = block_slot::coded;
        ++c.submitted;
        // No coder claims this block, so the count is advanced here to stay level with submitted.
        ++c.claimed;
        return join_coded(c, l);
    }
    s.state = block_slot::ready;
    ++c.submitted;
    c.changed.notify_all();
    return !c.failed;
}

bool finish_block_coders(block_coders& c)
{
    {
        // The inner scope releases the lock before stop_threads takes it again.
        std::unique_lock<std::mutex> l(c.lock);
        for (;;) {
            if (!join_coded(c, l))
                break;
            if (c.written == c.submitted)
                break;
            c.changed.wait(l);
        }
    }
    stop_threads(c);
    c.stream.align();
    return send(c);
}

bool write_stream_bytes(block_coders& c, const unsigned char* bytes, std::size_t count)
{
    if (count > 0 && !c.failed && !c.sink(c.sink_context, bytes, count))
        c.failed = true;
    return !c.failed;
}
