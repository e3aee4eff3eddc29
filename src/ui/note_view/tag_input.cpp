#include "ui/note_view/tag_input.h"

#include <algorithm>

#include "i18n/unicode.h"

namespace bw {

std::string normalized_tag(std::string_view typed) {
    // Trimmed as the note file's reader trims a tag, so a tag typed with
    // other white space (a no-break space) reads back as it was added.
    std::string_view t = text::trim(typed);
    while (t.starts_with('#')) t.remove_prefix(1);
    return std::string(text::trim(t));
}

bool tag_has_refused_char(std::string_view typed) { return typed.find(',') != std::string_view::npos; }

std::optional<std::vector<std::string>> tags_after_adding(const std::vector<std::string>& tags,
                                                          std::string_view typed) {
    if (tag_has_refused_char(typed)) return std::nullopt;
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
