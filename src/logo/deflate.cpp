/*
 * Turns a byte span into a complete zlib stream held in memory. zlib_compress_fixed writes the two
 * header bytes, opens the block and passes a BitWriter to compress_block, which sends literals and
 * length/distance pairs using the precomputed codes in Tables. The end-of-block code, a flush to a
 * whole byte and the checksum of the uncompressed input follow. That order matters: the checksum
 * bytes go straight into the output, past the bit accumulator, so pending bits must be flushed
 * first.
 */
#include "logo/deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace bw {

namespace {

// Both the farthest match distance and the number of hash heads; hash3 yields 15 bits, which index
// exactly this many.
constexpr std::size_t WINDOW = 32768;
constexpr std::size_t MAX_MATCH = 258;
// Bounds the chain walk per position, so highly repetitive input cannot make the search quadratic.
constexpr int MAX_CANDIDATES = 64;

// The shortest length of each length code, whose symbol is 257 plus the index. Length 20 falls at
// index 12 (base 19), so it is sent as symbol 269 with the value 1 in two extra bits.
constexpr std::array<std::uint16_t, 29> LENGTH_BASE = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LENGTH_EXTRA = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme for distances: 100 falls at index 13 (base 97) and is sent with the value 3 in
// five extra bits.
constexpr std::array<std::uint16_t, 30> DIST_BASE = {
    1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DIST_EXTRA = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Huffman codes are sent from their top bit, but BitWriter fills bytes from the lowest, so codes
// are mirrored beforehand: 0000011 becomes 1100000.
std::uint32_t reverse_bits(std::uint32_t code, int length) {
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

struct Code {
    std::uint16_t bits;  // already reversed for the LSB-first stream
    std::uint8_t length;
};

struct Tables {
    std::array<Code, 288> literal{};
    std::array<Code, 30> distance{};
    std::array<std::uint8_t, MAX_MATCH + 1> length_code{};  // index into LENGTH_BASE
    std::array<std::uint8_t, 512> dist_code{};              // see distance_code()

    Tables() {
        for (std::uint32_t v = 0; v < 288; ++v) {
            std::uint32_t code;
            int len;
            // The code lengths fixed by the deflate format. Literal 65 becomes 0x30 + 65 = 0x71 in
            // 8 bits; symbol 256, the block end, is seven zero bits.
            if (v < 144) { code = 0x30 + v; len = 8; }
            else if (v < 256) { code = 0x190 + (v - 144); len = 9; }
            else if (v < 280) { code = v - 256; len = 7; }
            else { code = 0xC0 + (v - 280); len = 8; }
            literal[v] = {static_cast<std::uint16_t>(reverse_bits(code, len)), static_cast<std::uint8_t>(len)};
        }
        for (std::uint32_t d = 0; d < 30; ++d)
            distance[d] = {static_cast<std::uint16_t>(reverse_bits(d, 5)), 5};
        for (std::size_t c = 0; c < 29; ++c) {
            // Length 258 has a code of its own, so the code starting at 227 stops at 257 although
            // its extra bits could reach one further.
            std::size_t end = c + 1 < 29 ? LENGTH_BASE[c + 1] : MAX_MATCH + 1;
            for (std::size_t l = LENGTH_BASE[c]; l < end; ++l) length_code[l] = static_cast<std::uint8_t>(c);
        }
        // Distances 1..256 by (d - 1), larger ones by 256 + ((d - 1) >> 7).
        for (std::size_t c = 0; c < 30; ++c) {
            std::size_t first = DIST_BASE[c];
            std::size_t last = first + (std::size_t{1} << DIST_EXTRA[c]) - 1;
            for (std::size_t d = first; d <= last; ++d) {
                // Above 256 each code starts just after a multiple of 128 and spans at least 128
                // distances, so one slot per 128 suffices. Distance 300 uses slot 256 + (299 >> 7)
                // = 258, and 32768 uses the last, 511.
                if (d <= 256) dist_code[d - 1] = static_cast<std::uint8_t>(c);
                else dist_code[256 + ((d - 1) >> 7)] = static_cast<std::uint8_t>(c);
            }
        }
    }

    std::size_t distance_code(std::size_t d) const {
        return d <= 256 ? dist_code[d - 1] : dist_code[256 + ((d - 1) >> 7)];
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

struct BitWriter {
    std::vector<std::uint8_t>& out;
    std::uint64_t acc = 0;
    int count = 0;

    // `bits` must have nothing set above its low n bits, or it would corrupt the next value. Fewer
    // than 8 bits stay pending between calls, so the 64-bit accumulator has ample room.
    void put(std::uint32_t bits, int n) {
        acc |= static_cast<std::uint64_t>(bits) << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            count -= 8;
        }
    }
    void put(Code c) { put(c.bits, c.length); }
    void flush() {
        if (count > 0) out.push_back(static_cast<std::uint8_t>(acc));
        acc = 0;
        count = 0;
    }
};

// Length of the common start of a and b, at most `limit` bytes; compares
// eight bytes at a time.
std::size_t common_prefix(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
    std::size_t len = 0;
    while (len + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y) {
            // The lowest differing byte in memory is at the low end of the word on little-endian
            // machines and at the high end on big-endian ones. A first set bit at 19 means two
            // equal bytes.
            int bit = std::endian::native == std::endian::little ? std::countr_zero(x ^ y)
                                                                 : std::countl_zero(x ^ y);
            return len + static_cast<std::size_t>(bit / 8);
        }
        len += 8;
    }
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}

// Reads three bytes, so callers must have that many left. Different triples can share a hash;
// candidates are therefore compared byte for byte.
std::uint32_t hash3(const std::uint8_t* p) {
    std::uint32_t v = (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    return (v * 0x9E3779B1u) >> 17;
}

}  // namespace

std::uint32_t compute_adler32(std::span<const std::uint8_t> data) {
    std::uint32_t a = 1, b = 0;
    std::size_t i = 0;
    while (i < data.size()) {
        // 5552 is the longest run whose sums cannot overflow 32 bits.
        std::size_t end = std::min(data.size(), i + 5552);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

namespace {

// Greedy LZ77 over `data` into the open block. Positions are stored as
// `Pos`: 32-bit ones halve the chain's memory traffic for all but inputs
// of 4 GiB and more.
template <typename Pos>
void compress_block(std::span<const std::uint8_t> data, BitWriter& bw) {
    // The largest value marks "no position"; the choice of Pos by input size keeps real positions
    // below it.
    constexpr Pos NONE_POS = static_cast<Pos>(-1);
    const Tables& t = tables();
    const std::size_t n = data.size();
    const std::uint8_t* d = data.data();
    std::vector<Pos> head(WINDOW, NONE_POS);
    // chain[p] is the previous position with the same hash, so following it moves strictly
    // backwards.
    std::vector<Pos> chain(n, NONE_POS);
    auto insert = [&](std::size_t p) {
        std::uint32_t h = hash3(d + p);
        chain[p] = head[h];
        head[h] = static_cast<Pos>(p);
    };

    std::size_t i = 0;
    while (i < n) {
        if (i + 3 > n) {
            bw.put(t.literal[d[i]]);
            ++i;
            continue;
        }
        const std::uint32_t h = hash3(d + i);
        const std::size_t lowest = i < WINDOW ? 0 : i - WINDOW;
        const std::size_t longest = std::min(MAX_MATCH, n - i);
        const std::uint8_t* s = d + i;
        std::size_t best = 0, best_dist = 0;
        Pos cand = head[h];
        for (int visited = 0; visited < MAX_CANDIDATES; ++visited) {
            // Later links are older still, so the first candidate beyond the window ends the
            // search.
            if (cand == NONE_POS || cand < lowest) break;
            const std::uint8_t* c = d + cand;
            // A longer match must agree at offset `best`, so one byte rejects most failures
            // cheaply. The index stays inside the input because a match of `longest` bytes has
            // already left the loop.
            if (best >= 3 && c[best] != s[best]) {
                cand = chain[cand];
                continue;
            }
            std::size_t len = common_prefix(c, s, longest);
            // Strictly longer only: on a tie the nearer candidate stays, and its distance never
            // needs more extra bits.
            if (len > best) {
                best = len;
                best_dist = i - cand;
                if (len == longest) break;
            }
            cand = chain[cand];
        }

        if (best >= 3) {
            std::size_t lc = t.length_code[best];
            bw.put(t.literal[257 + lc]);
            if (LENGTH_EXTRA[lc]) bw.put(static_cast<std::uint32_t>(best - LENGTH_BASE[lc]), LENGTH_EXTRA[lc]);
            std::size_t dc = t.distance_code(best_dist);
            bw.put(t.distance[dc]);
            if (DIST_EXTRA[dc]) bw.put(static_cast<std::uint32_t>(best_dist - DIST_BASE[dc]), DIST_EXTRA[dc]);
            // Positions inside the match are indexed too, so later data can match from its middle;
            // the last two bytes of the input cannot start a triple.
            for (std::size_t p = i; p < i + best && p + 3 <= n; ++p) insert(p);
            i += best;
        } else {
            bw.put(t.literal[d[i]]);
            chain[i] = head[h];
            head[h] = static_cast<Pos>(i);
            ++i;
        }
    }
}

}  // namespace

std::vector<std::uint8_t> zlib_compress_fixed(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    out.reserve(data.size() / 3 + 64);
    // Deflate with a 32 KiB window; the two bytes read as 0x7801, a multiple of 31 as zlib
    // requires.
    out.push_back(0x78);
    out.push_back(0x01);
    BitWriter bw{out};
    bw.put(1, 1);  // BFINAL: the only block
    bw.put(1, 2);  // BTYPE 01: fixed Huffman codes
    if (data.size() < 0xFFFFFFFFu) compress_block<std::uint32_t>(data, bw);
    else compress_block<std::uint64_t>(data, bw);
    bw.put(tables().literal[256]);
    bw.flush();
    std::uint32_t adler = compute_adler32(data);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

}  // namespace bw
