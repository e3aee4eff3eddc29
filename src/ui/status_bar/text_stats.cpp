/*
 * Turns character, word and line-feed counts into the figures shown for a note, and keeps them
 * current without decoding the whole text on each edit. The memo holds the last text, its raw
 * counts and the finished figures; a change subtracts the counts of the old differing lines and
 * adds those of the new ones. The path helpers below keep no state.
 */
#include "ui/status_bar/text_stats.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "i18n/unicode.h"

namespace bw {

TextStats text_stats_of(const TextCounts& n, bool ends_with_line_feed) {
    TextStats s;
    s.chars = n.ascii + n.other;
    s.words = n.words;
    // Lines split at line feeds; a final line feed starts no further line.
    s.lines = n.line_feeds + 1;
    // "a\nb\n" has two line feeds: 3 lines become 2. Empty text stays at 1.
    if (ends_with_line_feed) --s.lines;
    if (s.lines == 0) s.lines = 1;
    s.tokens = n.ascii / 4 + n.other;
    return s;
}

namespace {

// Length of the common start of a and b, compared a block at a time.
std::size_t common_prefix(std::string_view a, std::string_view b) {
    constexpr std::size_t BLOCK = 4096;
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i + BLOCK <= limit && std::memcmp(a.data() + i, b.data() + i, BLOCK) == 0) i += BLOCK;
    while (i < limit && a[i] == b[i]) ++i;
    return i;
}

// Length of the common end of a and b, at most `limit`.
std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t limit) {
    constexpr std::size_t BLOCK = 4096;
    std::size_t i = 0;
    while (i + BLOCK <= limit &&
           std::memcmp(a.data() + a.size() - i - BLOCK, b.data() + b.size() - i - BLOCK, BLOCK) == 0)
        i += BLOCK;
    while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
    return i;
}

}  // namespace

TextStats text_stats(std::string_view text) { return text_stats_of(count_text(text), text.ends_with('\n')); }

const TextStats& TextStatsMemo::operator()(std::string_view text) {
    counted_ = 0;
    if (filled_ && text == text_) return stats_;
    if (!filled_) {
        counts_ = count_text(text);
        counted_ = text.size();
    } else {
        // Only the lines between the common start and the common end differ:
        // widen that span to whole lines and swap its counts.
        const std::string_view old = text_;
        const std::size_t prefix = common_prefix(old, text);
        // The limit keeps the two ends from overlapping: "aa" to "aaa" has prefix 2, which leaves
        // no suffix.
        const std::size_t suffix = common_suffix(old, text, std::min(old.size(), text.size()) - prefix);
        const std::size_t line_feed_before = prefix == 0 ? std::string_view::npos : old.rfind('\n', prefix - 1);
        const std::size_t from = line_feed_before == std::string_view::npos ? 0 : line_feed_before + 1;
        // This line feed lies in the common end, so `tail` fits both texts. "ab\ncd\nef" to
        // "ab\ncXd\nef" gives prefix 4, suffix 4, from 3 and tail 3: "cd" is swapped for "cXd".
        // Whole lines keep words and UTF-8 sequences uncut.
        const std::size_t line_feed_after = old.find('\n', old.size() - suffix);
        const std::size_t tail = line_feed_after == std::string_view::npos ? 0 : old.size() - line_feed_after;
        const std::string_view was = old.substr(from, old.size() - tail - from);
        const std::string_view now = text.substr(from, text.size() - tail - from);
        const TextCounts gone = count_text(was);
        const TextCounts added = count_text(now);
        counted_ = was.size() + now.size();
        counts_ -= gone;
        counts_ += added;
    }
    // Only now may the stored text change, since `old` and `was` are views into it.
    text_.assign(text);
    stats_ = text_stats_of(counts_, text_.ends_with('\n'));
    filled_ = true;
    return stats_;
}

std::string workspace_folder_name(const std::filesystem::path& path) {
    for (std::filesystem::path p = path; !p.empty();) {
        const std::string name = p.filename().string();
        if (!name.empty() && name != "." && name != "..") return text::decode_utf8_lossy(name);
        // A root path is its own parent, so without this check the walk up would never end.
        if (p == p.parent_path()) break;
        p = p.parent_path();
    }
    return {};
}

std::string short_workspace_path(const std::filesystem::path& path) {
    const std::string full = text::decode_utf8_lossy(path.string());
    if (text::char_count(full) <= SHORT_PATH_LIMIT) return full;
    std::vector<std::string> names;
    for (const auto& part : path) {
        const std::string s = part.string();
        if (s.empty() || s == "/" || s == "." || s == "..") continue;
        names.push_back(text::decode_utf8_lossy(s));
    }
    // A path of only roots and dots has no name to show, so it stays whole. The shortened form
    // isn't measured again and may still exceed the limit when its names are long.
    if (names.empty()) return full;
    std::string tail = names.back();
    if (names.size() >= 2) tail = names[names.size() - 2] + "/" + tail;
    return "\u2026/" + tail;
}

}  // namespace bw
