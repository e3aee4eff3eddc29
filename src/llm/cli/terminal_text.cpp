#include "llm/cli/terminal_text.h"

#include <optional>

#include "i18n/unicode.h"

namespace bw {

std::string text_tail(std::string_view text, std::size_t max_chars) {
    const std::size_t chars = text::char_count(text);
    if (chars <= max_chars) return std::string(text);
    const std::size_t cut = text::char_to_byte(text, chars - max_chars);
    if (cut > 0 && text[cut - 1] == '\n') return std::string(text.substr(cut));
    // Half a line reads as a different message ("g\nline 076"); start at the
    // next whole one unless nothing but the cut line is left.
    if (std::size_t nl = text.find('\n', cut); nl != std::string_view::npos) {
        std::string_view rest = text.substr(nl + 1);
        if (!text::trim(rest).empty()) return std::string(rest);
    }
    return std::string(text.substr(cut));
}

namespace {

constexpr char ESC = 0x1B;

bool in_range(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// The C1 control at `i` as its 7-bit final byte ('[' for CSI, ']' for OSC,
// …), when `i` holds one encoded as UTF-8 (U+0080–U+009F).
std::optional<char> c1_at(std::string_view s, std::size_t i) {
    if (i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0xC2 &&
        in_range(static_cast<unsigned char>(s[i + 1]), 0x80, 0x9F))
        return static_cast<char>(static_cast<unsigned char>(s[i + 1]) - 0x40);
    return std::nullopt;
}

bool starts_string(char kind) { return kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_'; }

// Past a CSI's parameters, intermediates and final byte from `i` (just after
// its introducer). A sequence broken by another byte ends before that byte,
// which is then read as text again.
std::size_t skip_csi(std::string_view s, std::size_t i) {
    while (i < s.size() && in_range(static_cast<unsigned char>(s[i]), 0x30, 0x3F)) ++i;
    while (i < s.size() && in_range(static_cast<unsigned char>(s[i]), 0x20, 0x2F)) ++i;
    if (i < s.size() && in_range(static_cast<unsigned char>(s[i]), 0x40, 0x7E)) ++i;
    return i;
}

// Past a control string (OSC, DCS, SOS, PM, APC) from `i` (just after its
// introducer): up to BEL, ST (ESC \ or its 8-bit form) or CAN/SUB. Another
// escape ends it and is read next; so does a line feed, so that a string a
// tool never ended doesn't swallow the lines after it.
std::size_t skip_string(std::string_view s, std::size_t i) {
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\a' || c == 0x18 || c == 0x1A) return i + 1;
        if (c == '\n') return i;
        if (c == ESC) return i + 1 < s.size() && s[i + 1] == '\\' ? i + 2 : i;
        if (std::optional<char> c1 = c1_at(s, i)) return *c1 == '\\' ? i + 2 : i;
        ++i;
    }
    return i;
}

// Past the escape whose ESC is at `i`.
std::size_t skip_escape(std::string_view s, std::size_t i) {
    ++i;
    if (i >= s.size()) return i;
    const unsigned char next = static_cast<unsigned char>(s[i]);
    if (next == '[') return skip_csi(s, i + 1);
    if (starts_string(static_cast<char>(next))) return skip_string(s, i + 1);
    if (in_range(next, 0x20, 0x2F)) {  // ESC ( B, ESC ) 0, ESC # 8, ESC % G, …
        while (i < s.size() && in_range(static_cast<unsigned char>(s[i]), 0x20, 0x2F)) ++i;
        if (i < s.size() && in_range(static_cast<unsigned char>(s[i]), 0x30, 0x7E)) ++i;
        return i;
    }
    if (in_range(next, 0x30, 0x7E)) return i + 1;  // ESC 7, ESC 8, ESC =, ESC >, ESC c, ESC M, …
    return i;  // a lone ESC before a control or a non-ASCII character
}

// The escapes and control characters removed; line feeds, tabs and carriage
// returns kept.
std::string without_escapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ESC) {
            // Next line (ESC E) moves to a new line as a line feed does;
            // joining its two lines would run their words together.
            if (i + 1 < s.size() && s[i + 1] == 'E') out += '\n';
            i = skip_escape(s, i);
        } else if (std::optional<char> c1 = c1_at(s, i)) {
            if (*c1 == '[') i = skip_csi(s, i + 2);
            else if (starts_string(*c1)) i = skip_string(s, i + 2);
            else {
                if (*c1 == 'E') out += '\n';
                i += 2;
            }
        } else {
            if ((c >= 0x20 && c != 0x7F) || c == '\n' || c == '\t' || c == '\r') out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

// What a carriage return leaves of a line: the last thing written after one
// ("50%\r100%" shows "100%"); a return with nothing after it changes nothing.
std::string_view last_state(std::string_view line) {
    std::string_view shown;
    std::size_t start = 0;
    for (;;) {
        std::size_t cr = line.find('\r', start);
        std::string_view part = line.substr(start, cr == std::string_view::npos ? std::string_view::npos : cr - start);
        if (!part.empty()) shown = part;
        if (cr == std::string_view::npos) return shown;
        start = cr + 1;
    }
}

}  // namespace

std::string terminal_plain_text(std::string_view text) {
    const std::string plain = without_escapes(text);
    std::string_view rest = plain;
    std::string out;
    out.reserve(plain.size());
    for (;;) {
        std::size_t nl = rest.find('\n');
        out += last_state(rest.substr(0, nl));
        if (nl == std::string_view::npos) return out;
        out += '\n';
        rest.remove_prefix(nl + 1);
    }
}

}  // namespace bw
