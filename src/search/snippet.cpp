#include "search/snippet.h"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <cstdint>

#include "i18n/unicode.h"
#include "search/matcher.h"
#include "text_flow/unicode_text.h"

namespace bw {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool is_collapsible(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string collapse_whitespace(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i;
        while (j < s.size() && !is_collapsible(s[j])) ++j;
        out.append(s.data() + i, j - i);
        if (j == s.size()) break;
        out.push_back(' ');
        while (j < s.size() && is_collapsible(s[j])) ++j;
        i = j;
    }
    return out;
}

// The same full root-locale lower-casing as text::to_lower, straight from
// UTF-8 to UTF-8: this runs on every hit's snippet, on every keystroke.
std::string lower_snippet(std::string_view s) {
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    static UCaseMap* const map = [] {
        UErrorCode err = U_ZERO_ERROR;
        UCaseMap* m = ucasemap_open("", 0, &err);
        return U_SUCCESS(err) ? m : nullptr;
    }();
    if (map == nullptr || s.size() > INT32_MAX / 4) return text::to_lower(s);
    std::string out(s.size() + s.size() / 2 + 16, '\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), s.data(),
                                     static_cast<int32_t>(s.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(n), '\0');
        err = U_ZERO_ERROR;
        n = ucasemap_utf8ToLower(map, out.data(), n, s.data(), static_cast<int32_t>(s.size()), &err);
    }
    if (U_FAILURE(err)) return text::to_lower(s);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The last grapheme cluster boundary at or before `at` (a character
// boundary), so that a cut never leaves a mark without its letter. Only a
// window around the cut is read: this runs for every hit.
std::size_t cluster_floor(std::string_view body, std::size_t at) {
    if (at == 0 || at >= body.size()) return at;
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (ascii(body[at - 1]) && ascii(body[at]) && !(body[at - 1] == '\r' && body[at] == '\n')) return at;
    constexpr std::size_t REACH = 64;  // bytes: more than any cluster met in text
    std::size_t from = at > REACH ? at - REACH : 0;
    while (from > 0 && is_continuation(body[from])) --from;
    std::size_t to = std::min(body.size(), at + REACH);
    while (to < body.size() && is_continuation(body[to])) ++to;
    return from + flow::grapheme_floor(body.substr(from, to - from), at - from);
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
    start = cluster_floor(body, start);
    std::size_t end = std::min(start + SNIPPET_BYTES, body.size());
    while (end < body.size() && is_continuation(body[end])) ++end;
    if (const std::size_t whole = cluster_floor(body, end); whole > start) end = whole;
    bool cut = end < body.size();

    std::string collapsed = collapse_whitespace(body.substr(start, end - start));
    std::string out;
    if (start != 0) out += ELLIPSIS;
    out += text::trim(collapsed);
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
    const std::string lower = lower_snippet(snippet);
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
