#include "search/snippet.h"

#include <algorithm>

#include "i18n/unicode.h"
#include "search/matcher.h"

namespace bw {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool is_collapsible(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string collapse_whitespace(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool in_run = false;
    for (char c : s) {
        if (is_collapsible(c)) {
            if (!in_run) out.push_back(' ');
            in_run = true;
        } else {
            out.push_back(c);
            in_run = false;
        }
    }
    return out;
}

std::string_view trim_unicode_whitespace(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!text::is_whitespace(text::decode_next(s, next))) break;
        begin = next;
    }
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && is_continuation(s[start])) --start;
        std::size_t probe = start;
        if (!text::is_whitespace(text::decode_next(s, probe)) || probe != end) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

}  // namespace

std::string make_snippet(std::string_view body, std::size_t match) {
    std::size_t p = std::min(match, body.size());
    while (p > 0 && p < body.size() && is_continuation(body[p])) --p;

    std::size_t start = p;
    for (std::size_t i = 0; i < SNIPPET_CHARS_BEFORE && start > 0; ++i) {
        --start;
        while (start > 0 && is_continuation(body[start])) --start;
    }
    std::size_t end = std::min(start + SNIPPET_BYTES, body.size());
    while (end < body.size() && is_continuation(body[end])) ++end;
    bool cut = end < body.size();

    std::string collapsed = collapse_whitespace(body.substr(start, end - start));
    std::string out;
    if (start != 0) out += ELLIPSIS;
    out += trim_unicode_whitespace(collapsed);
    if (cut) out += ELLIPSIS;
    return out;
}

std::vector<ByteRange> highlight_ranges(std::string_view snippet, std::span<const std::string> terms,
                                        RangeWork* work) {
    std::vector<ByteRange> ranges;
    if (terms.empty()) return ranges;
    // Offsets found in the lower-cased copy are applied to the snippet itself;
    // where lower-casing changed a character's length they may be displaced,
    // and the boundary test keeps every kept range on whole characters.
    const std::string lower = text::to_lower(snippet);
    for (const std::string& term : terms) {
        if (term.empty()) continue;
        std::size_t from = 0;
        while (true) {
            std::size_t s = find_bytes(lower, term, from);
            if (s == std::string_view::npos) break;
            std::size_t e = s + term.size();
            if (work) ++work->occurrences;
            if (text::is_char_boundary(snippet, s) && text::is_char_boundary(snippet, e)) ranges.emplace_back(s, e);
            if (ranges.size() > RANGE_LIMIT) break;
            from = e;
        }
    }
    std::stable_sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
    std::vector<ByteRange> merged;
    for (const ByteRange& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

}  // namespace bw
