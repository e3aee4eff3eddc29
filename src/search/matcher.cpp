#include "search/matcher.h"

#include <cstring>

namespace bw {

std::size_t find_bytes(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    // glibc's memmem is a two-way search: linear, and fast on long texts.
    const void* at = memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
    if (at == nullptr) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(at) - hay.data());
}

OccurrenceCount count_occurrences_from(std::string_view hay, std::string_view needle, std::size_t first) {
    OccurrenceCount out;
    if (needle.empty()) return out;
    std::size_t at = first;
    while (at != std::string_view::npos) {
        ++out.count;
        out.scanned_to = at + needle.size();
        if (out.count > BODY_COUNT_LIMIT) return out;
        at = find_bytes(hay, needle, out.scanned_to);
    }
    out.scanned_to = hay.size();
    return out;
}

OccurrenceCount count_occurrences(std::string_view hay, std::string_view needle) {
    if (needle.empty()) return {};
    return count_occurrences_from(hay, needle, find_bytes(hay, needle));
}

}  // namespace bw
