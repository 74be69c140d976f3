// Huffman codes for a deflate block, built the way zlib builds them: the
// same heap with the same tie-break, the same repair of over-long codes, the
// same cost sums for the choice of block type. Any difference would still
// give a valid stream, but not the bytes zlib writes.
#include "deflate_block.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int literals = 256;
constexpr int length_codes = 29;
constexpr int l_codes = literals + 1 + length_codes;  // 286
constexpr int d_codes = 30;
constexpr int bl_codes = 19;
constexpr int max_bits = 15;
constexpr int max_bl_bits = 7;
constexpr int end_block = 256;
constexpr int heap_size = 2 * l_codes + 1;
constexpr int rep_3_6 = 16, repz_3_10 = 17, repz_11_138 = 18;

constexpr int extra_lbits[length_codes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int extra_dbits[d_codes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int extra_blbits[bl_codes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr unsigned char bl_order[bl_codes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

struct node {
    unsigned freq = 0;
    unsigned dad = 0;
    unsigned len = 0;
    unsigned code = 0;
};

constexpr unsigned reverse_bits(unsigned code, int length)
{
    unsigned r = 0;
    for (int i = 0; i < length; ++i, code >>= 1)
        r = (r << 1) | (code & 1);
    return r;
}

// Canonical codes from the lengths of codes 0 .. max_code.
constexpr void make_codes(node* tree, int max_code, const unsigned* bl_count)
{
    unsigned next[max_bits + 1] = {};
    unsigned code = 0;
    for (int bits = 1; bits <= max_bits; ++bits) {
        code = (code + bl_count[bits - 1]) << 1;
        next[bits] = code & 0xffff;
    }
    for (int n = 0; n <= max_code; ++n)
        if (tree[n].len != 0)
            tree[n].code = reverse_bits(next[tree[n].len]++, static_cast<int>(tree[n].len));
}

// The length codes of run lengths 3 .. 258, and their first lengths.
struct length_tables {
    unsigned char code[256] = {};
    int base[length_codes] = {};
    constexpr length_tables()
    {
        int length = 0;
        for (int c = 0; c < length_codes - 1; ++c) {
            base[c] = length;
            for (int k = 0; k < (1 << extra_lbits[c]); ++k)
                code[length++] = static_cast<unsigned char>(c);
        }
        // 258 has a code of its own, shorter than 284 with its extra bits.
        code[255] = length_codes - 1;
    }
};
constexpr length_tables lengths;

// The fixed codes.
struct fixed_trees {
    node literal[l_codes + 2] = {};
    node distance[d_codes] = {};
    constexpr fixed_trees()
    {
        unsigned bl_count[max_bits + 1] = {};
        int n = 0;
        for (; n <= 143; ++n)
            literal[n].len = 8, ++bl_count[8];
        for (; n <= 255; ++n)
            literal[n].len = 9, ++bl_count[9];
        for (; n <= 279; ++n)
            literal[n].len = 7, ++bl_count[7];
        for (; n <= 287; ++n)
            literal[n].len = 8, ++bl_count[8];
        make_codes(literal, l_codes + 1, bl_count);
        for (int d = 0; d < d_codes; ++d)
            distance[d].len = 5, distance[d].code = reverse_bits(static_cast<unsigned>(d), 5);
    }
};
constexpr fixed_trees fixed;

struct tree_kind {
    const node* fixed_tree;  // or nullptr
    const int* extra_bits;
    int extra_base;
    int elems;
    int max_length;
};
// Made where they are used: a table of them would hold addresses to relocate.
constexpr tree_kind literal_kind()
{
    return {fixed.literal, extra_lbits, literals + 1, l_codes, max_bits};
}
constexpr tree_kind distance_kind()
{
    return {fixed.distance, extra_dbits, 0, d_codes, max_bits};
}
constexpr tree_kind length_kind()
{
    return {nullptr, extra_blbits, 0, bl_codes, max_bl_bits};
}

// Hands emit the code-length symbols that describe the lengths of codes
// 0 .. max_code, each with its extra bits: lengths, repeats of the last
// length and runs of zeros. tree[max_code + 1] is a guard.
template <typename Emit> void describe_lengths(const node* tree, int max_code, Emit emit)
{
    int prevlen = -1, nextlen = static_cast<int>(tree[0].len), count = 0;
    int max_count = 7, min_count = 4;
    if (nextlen == 0)
        max_count = 138, min_count = 3;
    for (int n = 0; n <= max_code; ++n) {
        const int curlen = nextlen;
        nextlen = static_cast<int>(tree[n + 1].len);
        if (++count < max_count && curlen == nextlen)
            continue;
        if (count < min_count) {
            for (; count > 0; --count)
                emit(curlen, 0u, 0);
        } else if (curlen != 0) {
            if (curlen != prevlen) {
                emit(curlen, 0u, 0);
                --count;
            }
            emit(rep_3_6, static_cast<unsigned>(count - 3), 2);
        } else if (count <= 10) {
            emit(repz_3_10, static_cast<unsigned>(count - 3), 3);
        } else {
            emit(repz_11_138, static_cast<unsigned>(count - 11), 7);
        }
        count = 0;
        prevlen = curlen;
        if (nextlen == 0)
            max_count = 138, min_count = 3;
        else if (curlen == nextlen)
            max_count = 6, min_count = 3;
        else
            max_count = 7, min_count = 4;
    }
}

struct block_trees {
    node literal[heap_size];
    node distance[2 * d_codes + 1];
    node bit_length[2 * bl_codes + 1];
    int literal_max = 0, distance_max = 0;
    int heap[heap_size] = {};
    int heap_len = 0, heap_max = 0;
    unsigned char depth[heap_size] = {};
    unsigned bl_count[max_bits + 1] = {};
    unsigned long long opt_len = 0, static_len = 0;

    bool smaller(const node* tree, int n, int m) const
    {
        return tree[n].freq < tree[m].freq || (tree[n].freq == tree[m].freq && depth[n] <= depth[m]);
    }

    void down_heap(const node* tree, int k)
    {
        const int v = heap[k];
        int j = k << 1;
        while (j <= heap_len) {
            if (j < heap_len && smaller(tree, heap[j + 1], heap[j]))
                ++j;
            if (smaller(tree, v, heap[j]))
                break;
            heap[k] = heap[j];
            k = j;
            j <<= 1;
        }
        heap[k] = v;
    }

    // Code lengths from the tree, capped at the kind's maximum; adds the
    // block's cost in these codes and in the fixed ones.
    void make_lengths(node* tree, int max_code, const tree_kind& kind)
    {
        std::fill(bl_count, bl_count + max_bits + 1, 0u);
        tree[heap[heap_max]].len = 0;
        int overflow = 0;
        int h = heap_max + 1;
        for (; h < heap_size; ++h) {
            const int n = heap[h];
            int bits = static_cast<int>(tree[tree[n].dad].len) + 1;
            if (bits > kind.max_length)
                bits = kind.max_length, ++overflow;
            tree[n].len = static_cast<unsigned>(bits);
            if (n > max_code)
                continue;
            ++bl_count[bits];
            const int xbits = n >= kind.extra_base ? kind.extra_bits[n - kind.extra_base] : 0;
            const unsigned long long f = tree[n].freq;
            opt_len += f * static_cast<unsigned>(bits + xbits);
            if (kind.fixed_tree != nullptr)
                static_len += f * (kind.fixed_tree[n].len + static_cast<unsigned>(xbits));
        }
        if (overflow == 0)
            return;
        // Moves leaves down until the counts describe a complete code again,
        // then hands the lengths out anew in order of frequency.
        do {
            int bits = kind.max_length - 1;
            while (bl_count[bits] == 0)
                --bits;
            --bl_count[bits];
            bl_count[bits + 1] += 2;
            --bl_count[kind.max_length];
            overflow -= 2;
        } while (overflow > 0);
        for (int bits = kind.max_length; bits != 0; --bits) {
            unsigned n = bl_count[bits];
            while (n != 0) {
                const int m = heap[--h];
                if (m > max_code)
                    continue;
                if (tree[m].len != static_cast<unsigned>(bits)) {
                    opt_len += (static_cast<unsigned long long>(bits) - tree[m].len) * tree[m].freq;
                    tree[m].len = static_cast<unsigned>(bits);
                }
                --n;
            }
        }
    }

    // The Huffman tree of the frequencies in tree; returns the largest code
    // of the tree.
    int build(node* tree, const tree_kind& kind)
    {
        heap_len = 0;
        heap_max = heap_size;
        int max_code = -1;
        for (int n = 0; n < kind.elems; ++n) {
            if (tree[n].freq != 0) {
                heap[++heap_len] = max_code = n;
                depth[n] = 0;
            } else {
                tree[n].len = 0;
            }
        }
        // Every tree has at least two codes.
        while (heap_len < 2) {
            const int n = heap[++heap_len] = max_code < 2 ? ++max_code : 0;
            tree[n].freq = 1;
            depth[n] = 0;
            --opt_len;
            if (kind.fixed_tree != nullptr)
                static_len -= kind.fixed_tree[n].len;
        }
        for (int n = heap_len / 2; n >= 1; --n)
            down_heap(tree, n);
        int next = kind.elems;
        do {
            const int n = heap[1];
            heap[1] = heap[heap_len--];
            down_heap(tree, 1);
            const int m = heap[1];
            heap[--heap_max] = n;
            heap[--heap_max] = m;
            tree[next].freq = tree[n].freq + tree[m].freq;
            depth[next] = static_cast<unsigned char>(std::max(depth[n], depth[m]) + 1);
            tree[n].dad = tree[m].dad = static_cast<unsigned>(next);
            heap[1] = next++;
            down_heap(tree, 1);
        } while (heap_len >= 2);
        heap[--heap_max] = heap[1];
        make_lengths(tree, max_code, kind);
        make_codes(tree, max_code, bl_count);
        return max_code;
    }

    // Counts the code-length symbols that describe tree.
    void count_lengths(node* tree, int max_code)
    {
        tree[max_code + 1].len = 0xffff;  // a guard that matches nothing
        describe_lengths(tree, max_code, [&](int symbol, unsigned, int) { ++bit_length[symbol].freq; });
    }

    void send_lengths(deflate_bits& out, const node* tree, int max_code) const
    {
        describe_lengths(tree, max_code, [&](int symbol, unsigned extra, int extra_bits) {
            out.put(bit_length[symbol].code, static_cast<int>(bit_length[symbol].len));
            if (extra_bits != 0)
                out.put(extra, extra_bits);
        });
    }

    // The code-length tree; returns the index in bl_order of the last code
    // length to send.
    int build_length_tree()
    {
        count_lengths(literal, literal_max);
        count_lengths(distance, distance_max);
        build(bit_length, length_kind());
        int max_blindex = bl_codes - 1;
        for (; max_blindex >= 3; --max_blindex)
            if (bit_length[bl_order[max_blindex]].len != 0)
                break;
        opt_len += 3ULL * static_cast<unsigned>(max_blindex + 1) + 5 + 5 + 4;
        return max_blindex;
    }
};

void send_symbols(deflate_bits& out, const deflate_symbol* symbols, std::size_t n, const node* ltree,
                  const node* dtree)
{
    // Each symbol's whole code: a literal's, or a run's length code with its
    // extra bits and the code of distance 1 (distance code 0, no extra
    // bits). A run's takes at most 15 + 5 + 5 bits: distance 1 has a fixed
    // code of 5 bits, and a dynamic one of 1, beside the one other code that
    // every tree is given.
    std::uint32_t code[512];
    int length[512];
    for (int s = 0; s < 256; ++s)
        code[s] = ltree[s].code, length[s] = static_cast<int>(ltree[s].len);
    for (int lc = 0; lc < 256; ++lc) {
        const int c = lengths.code[lc];
        const node& l = ltree[c + literals + 1];
        if (l.len == 0 || l.len > max_bits) {  // unused here (or the code-length guard)
            code[256 + lc] = 0, length[256 + lc] = 0;
            continue;
        }
        const int extra = extra_lbits[c];
        // 258 has no extra bits, and no first length to count from.
        const auto extra_value = extra != 0 ? static_cast<std::uint32_t>(lc - lengths.base[c]) : 0u;
        const int total = static_cast<int>(l.len) + extra + static_cast<int>(dtree[0].len);
        code[256 + lc] = static_cast<std::uint32_t>(
            (std::uint64_t{l.code} | std::uint64_t{extra_value} << l.len |
             std::uint64_t{dtree[0].code} << (l.len + static_cast<unsigned>(extra))));
        length[256 + lc] = total;
    }
    for (std::size_t i = 0; i < n; ++i)
        out.put(code[symbols[i]], length[symbols[i]]);
    out.put(ltree[end_block].code, static_cast<int>(ltree[end_block].len));
}

}  // namespace

bool code_deflate_block(deflate_bits& out, const deflate_symbol* symbols, std::size_t n, bool may_store,
                        std::size_t stored_length, bool last)
{
    block_trees t;
    t.literal[end_block].freq = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned s = symbols[i];
        if (s < 256) {
            ++t.literal[s].freq;
        } else {
            ++t.literal[lengths.code[s - 256] + literals + 1].freq;
            ++t.distance[0].freq;
        }
    }
    t.literal_max = t.build(t.literal, literal_kind());
    t.distance_max = t.build(t.distance, distance_kind());
    const int max_blindex = t.build_length_tree();

    unsigned long long opt_bytes = (t.opt_len + 3 + 7) >> 3;
    const unsigned long long static_bytes = (t.static_len + 3 + 7) >> 3;
    if (static_bytes <= opt_bytes)
        opt_bytes = static_bytes;
    const unsigned last_bit = last ? 1 : 0;
    if (may_store && stored_length + 4 <= opt_bytes)
        return false;
    if (static_bytes == opt_bytes) {
        out.put((1 << 1) + last_bit, 3);
        send_symbols(out, symbols, n, fixed.literal, fixed.distance);
        return true;
    }
    out.put((2 << 1) + last_bit, 3);
    out.put(static_cast<unsigned>(t.literal_max + 1 - 257), 5);
    out.put(static_cast<unsigned>(t.distance_max + 1 - 1), 5);
    out.put(static_cast<unsigned>(max_blindex + 1 - 4), 4);
    for (int rank = 0; rank <= max_blindex; ++rank)
        out.put(t.bit_length[bl_order[rank]].len, 3);
    t.send_lengths(out, t.literal, t.literal_max);
    t.send_lengths(out, t.distance, t.distance_max);
    send_symbols(out, symbols, n, t.literal, t.distance);
    return true;
}

void write_stored_block(deflate_bits& out, const unsigned char* data, std::size_t length, bool last)
{
    out.put(last ? 1 : 0, 3);
    out.align();
    const auto n = static_cast<unsigned>(length);
    out.put(n & 0xffff, 16);
    out.put(~n & 0xffff, 16);
    out.align();
    std::memcpy(out.bytes + out.size, data, length);
    out.size += length;
}
