#include "ui/grid/card_content.h"

#include <ctime>

#include "i18n/unicode.h"
#include "text_flow/unicode_text.h"

namespace bw {

namespace {

std::string_view strip_all(std::string_view s, std::string_view prefix) {
    while (s.starts_with(prefix)) s.remove_prefix(prefix.size());
    return s;
}

// The preview's visible form of one trimmed line.
std::string_view preview_line(std::string_view t) {
    std::string_view s = t;
    while (s.starts_with('#')) s.remove_prefix(1);
    s = text::trim_start(s);
    // Task markers go without the space after them, so a task line keeps
    // one leading space: "- [ ] milk" reads " milk".
    for (std::string_view marker : {"- [ ]", "- [x]", "- ", "* ", "> "}) s = strip_all(s, marker);
    return s;
}

}  // namespace

std::string card_preview_text(std::string_view title, std::string_view body) {
    std::string preview;
    std::size_t chars = 0;
    bool first_line_seen = false;
    const std::string_view wanted_title = text::trim(title);
    std::size_t pos = 0;
    while (pos < body.size() && chars < MAX_CARD_PREVIEW_CHARS) {
        std::size_t end = body.find('\n', pos);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view t = text::trim(line);
        if (t.empty()) continue;
        if (!first_line_seen && t.starts_with("# ") && text::trim(t.substr(2)) == wanted_title) {
            first_line_seen = true;
            continue;
        }
        first_line_seen = true;
        const std::string_view s = preview_line(t);
        if (s.empty()) continue;
        if (!preview.empty()) {
            preview += '\n';
            ++chars;
        }
        preview += s;
        chars += text::char_count(s);
    }
    if (chars > MAX_CARD_PREVIEW_CHARS) {
        // Never between a letter and its marks: "မိုး" cut after two of its
        // four characters would show a vowel sign the cut left half drawn.
        preview.resize(flow::grapheme_floor(preview, text::char_to_byte(preview, MAX_CARD_PREVIEW_CHARS)));
        preview += "\u2026";
    }
    return preview;
}

std::string card_date_text(const std::optional<NoteTime>& modified) {
    if (!modified) return {};
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(*modified));
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return std::string(buf, n);
}

}  // namespace bw
