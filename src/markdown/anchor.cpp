/*
 * Builds a heading's link fragment in one pass over its UTF-8 bytes; the returning form only wraps
 * the appending one, so the two cannot differ. For example "A-b C!" becomes "a-b-c".
 */
#include "markdown/anchor.h"

#include "i18n/unicode.h"

namespace bw {

std::string heading_anchor(std::string_view title) {
    std::string out;
    append_heading_anchor(out, title);
    return out;
}

void append_heading_anchor(std::string& out, std::string_view title) {
    std::size_t pos = 0;
    while (pos < title.size()) {
        // ASCII, nearly every title's only kind of character, needs no decoding.
        const unsigned char b = static_cast<unsigned char>(title[pos]);
        const char32_t c = b < 0x80 ? (++pos, b) : text::decode_next(title, pos);
        if (c < 0x80) {
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
                out.push_back(static_cast<char>(c));
            else if (c >= 'A' && c <= 'Z')
                out.push_back(static_cast<char>(c + 32));
            else if (c == ' ' || c == '-' || c == '_')
                out.push_back('-');
        } else if (text::is_alphanumeric(c)) {
            // Lower-casing can turn one character into several, so each result is appended in
            // turn.
            for (char32_t l : text::lower_char(c)) text::append_utf8(out, l);
        }
    }
}

}  // namespace bw
