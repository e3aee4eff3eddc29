#include "shape/display_lines.h"

#include <unordered_map>

#include "fonts/script_fonts.h"
#include "i18n/unicode.h"
#include "shape/shaping.h"

namespace bw {

namespace {

// A no-break space joins its neighbours into one word ("10 kg", "« mot »").
bool breaks_line(char32_t c) { return text::is_whitespace(c) && c != 0xA0 && c != 0x2007 && c != 0x202F; }

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0, start = std::string_view::npos;
    while (pos < line.size()) {
        const std::size_t at = pos;
        const char32_t c = text::decode_next(line, pos);
        if (breaks_line(c)) {
            if (start != std::string_view::npos) words.push_back(line.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    if (start != std::string_view::npos) words.push_back(line.substr(start));
    return words;
}

}  // namespace

// Labels are wrapped anew every frame: the shaped form of each word and line
// is kept (per thread, bounded) rather than shaped again. Nothing is kept
// before any shaping face is registered, as its form would change then.
std::string shape_text_kept(std::string_view logical, bool rtl) {
    if (!has_shape_faces()) return shape_text(logical, rtl);
    thread_local std::unordered_map<std::string, std::string> kept;
    std::string key;
    key.reserve(logical.size() + 1);
    key.push_back(rtl ? 'r' : 'l');
    key.append(logical);
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    if (kept.size() >= 4096) kept.clear();
    std::string out = shape_text(logical, rtl);
    kept.emplace(std::move(key), out);
    return out;
}

namespace {

void wrap_paragraph(std::string_view para, bool rtl_base, float width,
                    const std::function<float(std::string_view)>& measure, std::vector<DisplayLine>& out) {
    const bool rtl = (rtl_base && has_rtl_glyphs(para)) || starts_right_to_left(para);
    // Shaped with the paragraph's direction, so that a wrapped line starting
    // with a left-to-right word still reads right to left.
    auto display = [&](std::string_view logical) {
        return needs_shaping(logical) || rtl ? shape_text_kept(logical, rtl) : std::string(logical);
    };
    const std::vector<std::string_view> words = words_of(para);
    if (words.empty()) {
        out.push_back({"", rtl});
        return;
    }
    const float space = measure(" ");
    std::string line;
    float x = 0;
    auto flush = [&] {
        out.push_back({display(line), rtl});
        line.clear();
        x = 0;
    };
    for (std::string_view word : words) {
        // Arabic letters join only inside a word, so a word's shaped width
        // is its width in the line.
        const float w = measure(display(word));
        if (width > 0 && !line.empty() && x + space + w > width) flush();
        if (!line.empty()) {
            line.push_back(' ');
            x += space;
        }
        line.append(word);
        x += w;
    }
    flush();
}

}  // namespace

std::vector<DisplayLine> wrap_display_lines(std::string_view text, bool rtl_base, float width,
                                            const std::function<float(std::string_view)>& measure) {
    std::vector<DisplayLine> out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view para = text.substr(pos, end - pos);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        wrap_paragraph(para, rtl_base, width, measure, out);
        if (end >= text.size()) break;
        pos = end + 1;
    }
    return out;
}

}  // namespace bw
