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

// 16 bytes with A–Z lower-cased (bytes from 0x80 compare as negative, so
// they are never taken for letters).
inline __m128i fold16(__m128i v) {
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
    return _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}
#endif

inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_folded(const char* s, const char* needle, std::size_t k) {
    for (std::size_t j = 0; j < k; ++j)
        if (fold(s[j]) != needle[j]) return false;
    return true;
}

// find_short over the folded text, for any needle length (the filter on the
// first and last byte keeps candidates rare in prose).
std::size_t find_folded(const char* s, std::size_t n, const char* needle, std::size_t k) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[k - 1]);
    for (; i + (k - 1) + 16 <= n; i += 16) {
        const __m128i block_first = fold16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        const __m128i block_last = fold16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k - 1)));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, block_first), _mm_cmpeq_epi8(last, block_last))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (k <= 2 || equal_folded(s + at + 1, needle + 1, k - 2)) return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i + k <= n; ++i)
        if (fold(s[i]) == needle[0] && equal_folded(s + i, needle, k)) return i;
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
