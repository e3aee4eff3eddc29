#include "ui/note_view/tag_input.h"

#include <algorithm>

namespace bw {

namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    // A full-width space (U+3000) typed with a Japanese IME counts as space too.
    while (s.starts_with("\u3000")) s = trim(s.substr(3));
    while (s.ends_with("\u3000")) s = trim(s.substr(0, s.size() - 3));
    return s;
}

}  // namespace

std::string normalized_tag(std::string_view typed) {
    std::string_view t = trim(typed);
    while (t.starts_with('#')) t.remove_prefix(1);
    return std::string(trim(t));
}

std::optional<std::vector<std::string>> tags_after_adding(const std::vector<std::string>& tags,
                                                          std::string_view typed) {
    std::string tag = normalized_tag(typed);
    if (tag.empty() || std::find(tags.begin(), tags.end(), tag) != tags.end()) return std::nullopt;
    std::vector<std::string> out = tags;
    out.push_back(std::move(tag));
    return out;
}

std::vector<std::string> tags_after_removing(const std::vector<std::string>& tags, std::size_t index) {
    std::vector<std::string> out = tags;
    if (index < out.size()) out.erase(out.begin() + static_cast<std::ptrdiff_t>(index));
    return out;
}

}  // namespace bw
