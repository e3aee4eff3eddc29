#include "search/matcher.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bw {

namespace {

constexpr std::size_t NPOS = std::string_view::npos;

// Needles up to this length use the block filter below; its worst case is
// a compare of the needle at every position, so longer needles go to
// memmem, whose two-way search is linear whatever the text.
constexpr std::size_t SHORT_NEEDLE = 32;

#if defined(__SSE2__)
// Tests 16 positions at a time for the needle's first and last byte and
// compares only the candidates. Unlike memmem it needs no set-up per call,
// which matters when counting a common word calls it once per occurrence.
std::size_t find_short(const char* s, std::size_t n, const char* needle, std::size_t k) {
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[k - 1]);
    std::size_t i = 0;
    for (; i + (k - 1) + 16 <= n; i += 16) {
        const __m128i block_first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i block_last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, block_first), _mm_cmpeq_epi8(last, block_last))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (k <= 2 || std::memcmp(s + at + 1, needle + 1, k - 2) == 0) return at;
            mask &= mask - 1;
        }
    }
    for (; i + k <= n; ++i)
        if (s[i] == needle[0] && std::memcmp(s + i, needle, k) == 0) return i;
    return NPOS;
}

#endif

// For a lower-case needle byte c, a text byte x reads as c once folded exactly
// when (x | bit) == c with bit 0x20 for a letter c and 0 otherwise: the two
// cases of a letter differ only in that bit, and no other byte folds to c.
inline char fold_bit(char c) { return (c >= 'a' && c <= 'z') ? 0x20 : 0; }

bool equal_folded(const char* s, const char* needle, std::size_t k) {
    for (std::size_t j = 0; j < k; ++j)
        if (static_cast<char>(s[j] | fold_bit(needle[j])) != needle[j]) return false;
    return true;
}

// find_short over the folded text, for any needle length (the filter on the
// first and last byte keeps candidates rare in prose).
std::size_t find_folded(const char* s, std::size_t n, const char* needle, std::size_t k) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i first_bit = _mm_set1_epi8(fold_bit(needle[0]));
    const __m128i last = _mm_set1_epi8(needle[k - 1]);
    const __m128i last_bit = _mm_set1_epi8(fold_bit(needle[k - 1]));
    // Needles of up to 16 bytes are checked in one compare where 16 bytes
    // can be read.
    alignas(16) char whole[16] = {}, bits[16] = {};
    const bool short_needle = k <= 16;
    if (short_needle)
        for (std::size_t j = 0; j < k; ++j) {
            whole[j] = needle[j];
            bits[j] = fold_bit(needle[j]);
        }
    const __m128i whole_v = _mm_load_si128(reinterpret_cast<const __m128i*>(whole));
    const __m128i bits_v = _mm_load_si128(reinterpret_cast<const __m128i*>(bits));
    const unsigned all = short_needle ? (1u << k) - 1 : 0;
    for (; i + (k - 1) + 16 <= n; i += 16) {
        const __m128i block_first = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), first_bit);
        const __m128i block_last = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k - 1)), last_bit);
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, block_first), _mm_cmpeq_epi8(last, block_last))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (k <= 2) return at;
            if (short_needle && at + 16 <= n) {
                const __m128i h = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)), bits_v);
                if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(h, whole_v))) & all) == all) return at;
            } else if (equal_folded(s + at + 1, needle + 1, k - 2)) {
                return at;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; i + k <= n; ++i)
        if (static_cast<char>(s[i] | fold_bit(needle[0])) == needle[0] && equal_folded(s + i, needle, k)) return i;
    return NPOS;
}

template <typename Find>
OccurrenceCount count_with(std::string_view hay, std::string_view needle, std::size_t first, Find find) {
    OccurrenceCount out;
    if (needle.empty()) return out;
    std::size_t at = first;
    while (at != std::string_view::npos) {
        ++out.count;
        out.scanned_to = at + needle.size();
        if (out.count > BODY_COUNT_LIMIT) return out;
        at = find(hay, needle, out.scanned_to);
    }
    out.scanned_to = hay.size();
    return out;
}

}  // namespace

std::size_t find_bytes_folded(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size()) return NPOS;
    if (needle.empty()) return from;
    if (needle.size() > hay.size() - from) return NPOS;
    const std::size_t i = find_folded(hay.data() + from, hay.size() - from, needle.data(), needle.size());
    return i == NPOS ? NPOS : from + i;
}

OccurrenceCount count_occurrences_folded_from(std::string_view hay, std::string_view needle, std::size_t first) {
    return count_with(hay, needle, first, [](std::string_view h, std::string_view n, std::size_t from) {
        return find_bytes_folded(h, n, from);
    });
}

std::size_t find_bytes(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size()) return NPOS;
    if (needle.empty()) return from;
    const char* s = hay.data() + from;
    const std::size_t n = hay.size() - from;
    if (needle.size() > n) return NPOS;
    const void* at = nullptr;
    if (needle.size() == 1) {
        at = std::memchr(s, needle[0], n);
    } else {
#if defined(__SSE2__)
        if (needle.size() <= SHORT_NEEDLE) {
            std::size_t i = find_short(s, n, needle.data(), needle.size());
            return i == NPOS ? NPOS : from + i;
        }
#endif
        at = memmem(s, n, needle.data(), needle.size());
    }
    if (at == nullptr) return NPOS;
    return static_cast<std::size_t>(static_cast<const char*>(at) - hay.data());
}

OccurrenceCount count_occurrences_from(std::string_view hay, std::string_view needle, std::size_t first) {
    return count_with(hay, needle, first,
                      [](std::string_view h, std::string_view n, std::size_t from) { return find_bytes(h, n, from); });
}

OccurrenceCount count_occurrences(std::string_view hay, std::string_view needle) {
    if (needle.empty()) return {};
    return count_occurrences_from(hay, needle, find_bytes(hay, needle));
}

}  // namespace bw
