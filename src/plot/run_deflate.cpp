// The run-length deflate stream. zlib's strategy is simple to follow: at
// each position a run of the byte before it, of 3 to 258 bytes, becomes a
// match at distance 1, anything else a literal; a block ends after 16383
// symbols. What makes the bytes depend on zlib's workings is the stored
// block, which zlib writes only while the block's input is still in its
// sliding window: the window is followed here by its bookkeeping alone,
// without copying a byte.
#include "run_deflate.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "adler32.h"
#include "deflate_block.h"

namespace {

constexpr std::size_t max_match = 258;
constexpr std::size_t min_match = 3;
constexpr std::size_t min_lookahead = max_match + min_match + 1;
constexpr std::size_t block_symbols = deflate_block_symbols;

// The bytes of the stream from base on, made row by row as they are needed.
struct stream_bytes {
    const run_deflate_input* input = nullptr;
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t capacity = 0;
    std::size_t base = 0;  // stream position of bytes[0]
    std::size_t size = 0;  // bytes held
    std::size_t rows_made = 0;
    std::uint32_t adler = 1;

    const unsigned char* at(std::size_t p) const { return bytes.get() + (p - base); }

    // Holds the bytes from keep_from up to end (the stream's end at most);
    // false when memory runs out.
    bool hold(std::size_t keep_from, std::size_t end)
    {
        const std::size_t row = input->row_bytes;
        end = std::min(end, input->rows * row);
        if (base + size >= end)
            return true;
        if (keep_from > base) {
            std::memmove(bytes.get(), at(keep_from), base + size - keep_from);
            size -= keep_from - base;
            base = keep_from;
        }
        const std::size_t batch = std::max<std::size_t>(1, input->batch_bytes / row);
        const std::size_t rows =
            std::min(input->rows - rows_made, std::max(batch, (end - (base + size) + row - 1) / row));
        if (size + rows * row > capacity) {
            const std::size_t room = size + rows * row;
            std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[room]);
            if (grown == nullptr)
                return false;
            if (size != 0)
                std::memcpy(grown.get(), bytes.get(), size);
            bytes = std::move(grown);
            capacity = room;
        }
        for (std::size_t k = 0; k < rows; ++k, ++rows_made) {
            unsigned char* out = bytes.get() + size;
            input->make_row(input->context, rows_made, out);
            adler = adler32_sum(adler, out, row);
            size += row;
        }
        return true;
    }
};

// How many of the first limit bytes at q equal value.
std::size_t run_length(const unsigned char* q, unsigned value, std::size_t limit)
{
    std::size_t r = 0;
#if defined(__SSE2__)
    const __m128i pattern16 = _mm_set1_epi8(static_cast<char>(value));
    for (; r + 16 <= limit; r += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + r));
        const unsigned differ =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, pattern16))) ^ 0xffffu;
        if (differ != 0)
            return r + static_cast<std::size_t>(std::countr_zero(differ));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pattern = 0x0101010101010101ULL * value;
        for (; r + 8 <= limit; r += 8) {
            std::uint64_t w;
            std::memcpy(&w, q + r, 8);
            w ^= pattern;
            if (w != 0)
                return r + static_cast<std::size_t>(std::countr_zero(w)) / 8;
        }
    }
    while (r < limit && q[r] == value)
        ++r;
    return r;
}

// zlib's window: its position, lookahead and the start of the current block,
// all relative to the window, and the input of the current call.
struct window_books {
    std::size_t w_size = 0;
    std::size_t strstart = 0;
    std::size_t lookahead = 0;
    long long block_start = 0;
    std::size_t avail_in = 0;
    std::size_t read = 0;  // stream bytes taken in

    // zlib's fill_window, for the counts.
    void fill()
    {
        do {
            std::size_t more = 2 * w_size - lookahead - strstart;
            if (strstart >= w_size + (w_size - min_lookahead)) {
                strstart -= w_size;
                block_start -= static_cast<long long>(w_size);
                more += w_size;
            }
            if (avail_in == 0)
                break;
            const std::size_t n = std::min(avail_in, more);
            avail_in -= n;
            lookahead += n;
            read += n;
        } while (lookahead < min_lookahead && avail_in != 0);
    }
};

// A block as the scan ends it, and its bits once coded: the whole bytes and
// the bits after them, or nothing when it is to be stored.
struct pending_block {
    std::unique_ptr<deflate_symbol[]> symbols;
    std::size_t symbol_count = 0;
    bool may_store = false;
    std::size_t stored_length = 0;
    // The block's input while it may be stored, kept for the joining.
    std::unique_ptr<unsigned char[]> input;
    bool last = false;
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    std::uint64_t buffer = 0;
    int count = 0;
    bool stored = false;
    bool failed = false;  // memory ran out
};

void code_pending(pending_block& b, unsigned char* room)
{
    deflate_bits bits;
    bits.bytes = room;
    if (!code_deflate_block(bits, b.symbols.get(), b.symbol_count, b.may_store, b.stored_length, b.last)) {
        b.stored = true;
    } else {
        b.bytes.reset(new (std::nothrow) unsigned char[bits.size > 0 ? bits.size : 1]);
        if (b.bytes == nullptr) {
            b.failed = true;
        } else {
            std::memcpy(b.bytes.get(), room, bits.size);
            b.size = bits.size, b.buffer = bits.buffer, b.count = bits.count;
        }
    }
    b.symbols.reset();
    if (!b.stored)
        b.input.reset();
}

// Codes the blocks the scan hands over on worker threads while the scan goes
// on. A block's codes do not depend on where in the stream it begins, so
// each is coded from bit 0 and the blocks are joined in order afterwards.
class block_coder {
  public:
    explicit block_coder(int workers)
    {
        for (int k = 0; k < workers; ++k) {
            try {
                threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // fewer workers; the calling thread codes what is left
            }
        }
    }
    block_coder(const block_coder&) = delete;
    block_coder& operator=(const block_coder&) = delete;
    ~block_coder() { stop(); }

    bool add(pending_block&& b)
    {
        try {
            const std::lock_guard<std::mutex> hold(mutex);
            blocks.push_back(std::move(b));
        } catch (const std::bad_alloc&) {
            return false;
        }
        waiting.notify_one();
        return true;
    }

    // Once every block is added: codes what no worker took, waits for the
    // workers and returns the blocks in stream order.
    std::deque<pending_block>& finish()
    {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            finished = true;
        }
        waiting.notify_all();
        work();
        stop();
        return blocks;
    }

  private:
    void work()
    {
        std::unique_ptr<unsigned char[]> room(new (std::nothrow) unsigned char[deflate_block_room]);
        for (;;) {
            pending_block* b = nullptr;
            {
                std::unique_lock<std::mutex> hold(mutex);
                waiting.wait(hold, [this] { return next < blocks.size() || finished; });
                if (next == blocks.size())
                    return;
                b = &blocks[next++];
            }
            if (room == nullptr)
                b->failed = true;
            else
                code_pending(*b, room.get());
        }
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            finished = true;
        }
        waiting.notify_all();
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }

    std::mutex mutex;
    std::condition_variable waiting;
    std::deque<pending_block> blocks;  // in stream order; references stay valid as it grows
    std::size_t next = 0;              // the first block no thread has taken
    bool finished = false;             // no more blocks come
    std::vector<std::thread> threads;
};

struct encoder {
    stream_bytes stream;
    window_books window;
    std::unique_ptr<deflate_symbol[]> symbols;  // the current block's
    std::size_t symbol_count = 0;
    std::size_t block_position = 0;  // stream position where the block began
    std::unique_ptr<unsigned char[]> room;
    deflate_bits bits;  // the stream's bits not yet handed to the sink
    run_deflate_sink sink = nullptr;
    void* sink_context = nullptr;

    bool put(const unsigned char* bytes, std::size_t n) { return n == 0 || sink(sink_context, bytes, n); }

    block_coder* coder = nullptr;  // codes the blocks on threads when set

    bool end_block(std::size_t position, bool last)
    {
        const bool in_window = window.block_start >= 0;
        const std::size_t stored_length = position - block_position;
        if (coder != nullptr)
            return pass_block(in_window, stored_length, position, last);
        if (!code_deflate_block(bits, symbols.get(), symbol_count, in_window, stored_length, last))
            write_stored_block(bits, stream.at(block_position), stored_length, last);
        if (last)
            bits.align();
        symbol_count = 0;
        block_position = position;
        window.block_start = static_cast<long long>(window.strstart);
        const bool ok = put(bits.bytes, bits.size);
        bits.size = 0;
        return ok;
    }

    // Hands the block to the coder and begins the next in fresh room.
    bool pass_block(bool in_window, std::size_t stored_length, std::size_t position, bool last)
    {
        pending_block b;
        b.symbols = std::move(symbols);
        b.symbol_count = symbol_count;
        b.may_store = in_window;
        b.stored_length = stored_length;
        b.last = last;
        if (in_window) {
            b.input.reset(new (std::nothrow) unsigned char[stored_length > 0 ? stored_length : 1]);
            if (b.input == nullptr)
                return false;
            std::memcpy(b.input.get(), stream.at(block_position), stored_length);
        }
        if (!last)
            symbols.reset(new (std::nothrow) deflate_symbol[block_symbols]);
        symbol_count = 0;
        block_position = position;
        window.block_start = static_cast<long long>(window.strstart);
        return coder->add(std::move(b)) && (last || symbols != nullptr);
    }

    // The coded blocks joined at their bit offsets, stored blocks written
    // from their kept input, each block handed to the sink as it is complete.
    bool join_blocks(std::deque<pending_block>& blocks)
    {
        for (pending_block& b : blocks) {
            if (b.failed)
                return false;
            if (b.stored) {
                write_stored_block(bits, b.input.get(), b.stored_length, b.last);
            } else {
                const unsigned char* p = b.bytes.get();
                std::size_t k = 0;
                for (; k + 4 <= b.size; k += 4)
                    bits.put(static_cast<std::uint32_t>(p[k]) | static_cast<std::uint32_t>(p[k + 1]) << 8 |
                                 static_cast<std::uint32_t>(p[k + 2]) << 16 |
                                 static_cast<std::uint32_t>(p[k + 3]) << 24,
                             32);
                for (; k < b.size; ++k)
                    bits.put(p[k], 8);
                bits.put(static_cast<std::uint32_t>(b.buffer), b.count);
            }
            if (b.last)
                bits.align();
            const bool ok = put(bits.bytes, bits.size);
            bits.size = 0;
            if (!ok)
                return false;
        }
        return true;
    }

    // Takes symbols from the window's position on while the compressor
    // would without refilling its window: until the lookahead falls to
    // stop bytes, the block is full or most symbols are taken.
    bool add_symbols(std::size_t stop, std::size_t most)
    {
        std::size_t p = window.read - window.lookahead;
        // The byte before the position stays for the search, and the block's
        // bytes while a stored block is still possible (a block that has
        // just begun has none before the position).
        const std::size_t before = p - (p > 0 ? 1 : 0);
        const std::size_t keep = window.block_start >= 0 ? std::min(block_position, before) : before;
        if (!stream.hold(keep, window.read))
            return false;
        const unsigned char* q = stream.at(p);
        std::size_t look = window.lookahead;
        std::size_t n = symbol_count;
        const std::size_t end = std::min(block_symbols, n + most);
        deflate_symbol* out = symbols.get();
        if (p == 0 && look > stop) {  // the first byte has nothing before it
            out[n++] = q[0];
            ++q, --look;
        }
        while (look > stop && n < end) {
            const unsigned prev = q[-1];
            std::size_t length = 1;
            if (q[0] == prev && look >= min_match) {
                const std::size_t run = run_length(q, prev, std::min(max_match, look));
                if (run >= min_match)
                    length = run;
            }
            out[n++] = length >= min_match ? run_symbol(static_cast<int>(length)) : q[0];
            q += length;
            look -= length;
        }
        symbol_count = n;
        window.strstart += window.lookahead - look;
        window.lookahead = look;
        return true;
    }
};

}  // namespace

bool write_run_deflate(const run_deflate_input& input, run_deflate_sink sink, void* sink_context)
{
    if (input.rows == 0 || input.row_bytes == 0 || input.make_row == nullptr || input.window_bits < 9 ||
        input.window_bits > 15)
        return false;
    encoder e;
    e.stream.input = &input;
    e.window.w_size = std::size_t{1} << input.window_bits;
    e.symbols.reset(new (std::nothrow) deflate_symbol[block_symbols]);
    e.room.reset(new (std::nothrow) unsigned char[deflate_block_room]);
    if (e.symbols == nullptr || e.room == nullptr)
        return false;
    e.bits.bytes = e.room.get();
    e.sink = sink;
    e.sink_context = sink_context;

    // The header: deflate, the window size, no dictionary, the lowest level
    // flags (zlib's for its run-length strategy), and the check bits.
    unsigned header = (0x08u | static_cast<unsigned>(input.window_bits - 8) << 4) << 8;
    header += 31 - header % 31;
    const unsigned char head[2] = {static_cast<unsigned char>(header >> 8),
                                   static_cast<unsigned char>(header)};
    if (!e.put(head, 2))
        return false;

    std::unique_ptr<block_coder> coder;
    if (input.threads > 1) {
        coder.reset(new (std::nothrow) block_coder(input.threads - 1));
        if (coder == nullptr)
            return false;
        e.coder = coder.get();
    }

    // One call of the compressor per row, then the finishing call.
    window_books& w = e.window;
    std::size_t rows_given = 0;
    for (;;) {
        const bool finishing = rows_given == input.rows;
        if (!finishing) {
            w.avail_in = input.row_bytes;
            ++rows_given;
        }
        for (;;) {
            if (w.lookahead <= max_match) {
                w.fill();
                if (w.lookahead <= max_match && !finishing)
                    break;
                if (w.lookahead == 0)
                    break;
            }
            // The finishing call refills (and may slide) the window before
            // each symbol once the lookahead is short.
            const bool short_lookahead = w.lookahead <= max_match;
            if (!e.add_symbols(short_lookahead ? 0 : max_match, short_lookahead ? 1 : block_symbols))
                return false;
            if (e.symbol_count == block_symbols && !e.end_block(w.read - w.lookahead, false))
                return false;
        }
        if (finishing)
            break;
    }
    if (!e.end_block(w.read, true))
        return false;
    if (coder != nullptr && !e.join_blocks(coder->finish()))
        return false;
    const std::uint32_t adler = e.stream.adler;
    const unsigned char tail[4] = {static_cast<unsigned char>(adler >> 24),
                                   static_cast<unsigned char>(adler >> 16),
                                   static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
    return e.put(tail, 4);
}
