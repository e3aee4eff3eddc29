/*
 * Tallies a text in one decoding pass and combines such tallies field by field.
 */
#include "ui/widgets/text_counts.h"

#include "i18n/unicode.h"

namespace bw {

TextCounts& TextCounts::operator+=(const TextCounts& o) {
    ascii += o.ascii;
    other += o.other;
    line_feeds += o.line_feeds;
    words += o.words;
    return *this;
}

// The fields are unsigned, so take away only text counted in before, or they wrap to huge values.
TextCounts& TextCounts::operator-=(const TextCounts& o) {
    ascii -= o.ascii;
    other -= o.other;
    line_feeds -= o.line_feeds;
    words -= o.words;
    return *this;
}

TextCounts count_text(std::string_view text) {
    TextCounts n;
    bool in_word = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_next(text, pos);
        if (c < 0x80) ++n.ascii;
        else ++n.other;
        if (c == U'\n') ++n.line_feeds;
        const bool space = text::is_whitespace(c);
        // A word counts at its first character: "ab  c" adds one at a and one at c.
        if (!space && !in_word) ++n.words;
        in_word = !space;
    }
    return n;
}

}  // namespace bw
