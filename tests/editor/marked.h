#pragma once
// Texts with the selection written into them: "⟨" marks its start and "⟩" its
// end, "‸" a caret. Positions are counted in characters, so a case with
// Japanese or emoji before the selection checks the character indexing.
#include <string>
#include <string_view>

#include "editor/text_ops.h"
#include "i18n/unicode.h"

namespace bw::test {

struct Marked {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
};

inline Marked parse_marked(std::string_view s) {
    Marked m;
    bool has_start = false, has_end = false;
    std::size_t chars = 0, pos = 0;
    while (pos < s.size()) {
        std::size_t before = pos;
        char32_t c = text::decode_next(s, pos);
        if (c == U'⟨') {
            m.start = chars, has_start = true;
        } else if (c == U'⟩') {
            m.end = chars, has_end = true;
        } else if (c == U'‸') {
            m.start = m.end = chars, has_start = has_end = true;
        } else {
            m.text.append(s.substr(before, pos - before));
            ++chars;
        }
    }
    if (!has_start) m.start = 0;
    if (!has_end) m.end = m.start;
    return m;
}

inline std::string show(const EditResult& r) {
    std::u32string chars = text::to_u32(r.text);
    std::u32string out;
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (r.selection.start == r.selection.end) {
            if (i == r.selection.start) out += U'‸';
        } else {
            if (i == r.selection.start) out += U'⟨';
            if (i == r.selection.end) out += U'⟩';
        }
        if (i < chars.size()) out += chars[i];
    }
    if (r.selection.end > chars.size()) out += U"⟦beyond⟧";
    return text::to_utf8(out);
}

}  // namespace bw::test
