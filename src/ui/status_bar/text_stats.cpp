#include "ui/status_bar/text_stats.h"

#include <vector>

#include "i18n/unicode.h"

namespace bw {

TextStats text_stats(std::string_view text) {
    TextStats s;
    std::size_t ascii = 0, other = 0, line_feeds = 0;
    bool in_word = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_next(text, pos);
        ++s.chars;
        if (c < 0x80) ++ascii;
        else ++other;
        if (c == U'\n') ++line_feeds;
        const bool space = text::is_whitespace(c);
        if (!space && !in_word) ++s.words;
        in_word = !space;
    }
    // Lines split at line feeds; a final line feed starts no further line.
    s.lines = line_feeds + 1;
    if (!text.empty() && text.back() == '\n') --s.lines;
    if (s.lines == 0) s.lines = 1;
    s.tokens = ascii / 4 + other;
    return s;
}

const TextStats& TextStatsMemo::operator()(std::string_view text) {
    if (filled_ && text == text_) return stats_;
    stats_ = text_stats(text);
    text_.assign(text);
    filled_ = true;
    return stats_;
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
    if (names.empty()) return full;
    std::string tail = names.back();
    if (names.size() >= 2) tail = names[names.size() - 2] + "/" + tail;
    return "\u2026/" + tail;
}

}  // namespace bw
