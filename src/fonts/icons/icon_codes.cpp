#include "fonts/icons/icon_codes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace bw {
namespace {

// Sorted: looked up by binary search. Every icon above U+FFFF that the
// interface draws.
constexpr std::array<char32_t, 25> ICONS = {
    U'🌐', U'🌙', U'🎨', U'🏷', U'👁', U'💡', U'📁', U'📂', U'📄', U'📅', U'📋', U'📌', U'📍',
    U'📚', U'📝', U'📥', U'🔄', U'🔍', U'🔗', U'🔧', U'🕒', U'🖶', U'🖼', U'🗑', U'🛠',
};
static_assert(std::is_sorted(ICONS.begin(), ICONS.end()));
static_assert(ICONS.size() <= ICON_STAND_IN_LAST - ICON_STAND_IN_FIRST + 1);

constexpr char32_t REPLACEMENT = 0xFFFD;

// One character of the text at `pos`: its code point and byte length, when
// it is one the display form changes (a 4-byte sequence or a C1 control).
struct Changed {
    char32_t shown = 0;
    // Bytes taken up in the source text; the shown character may need fewer or more.
    std::size_t length = 0;
};
std::optional<Changed> changed_at(std::string_view text, std::size_t pos) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    // A C1 control is two bytes and U+FFFD three, so the display form can be longer than the text.
    if (b(0) == 0xC2 && pos + 1 < text.size() && b(1) >= 0x80 && b(1) <= 0x9F) return Changed{REPLACEMENT, 2};
    // Lead byte F0 covers U+10000 to U+3FFFF, so a table icon must lie there. A sequence cut off
    // by the end of the text is left as it is.
    if (b(0) != 0xF0 || pos + 3 >= text.size()) return std::nullopt;
    if ((b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80 || (b(3) & 0xC0) != 0x80) return std::nullopt;
    // F0 itself adds no bits: F0 9F 93 8C gives 0x1F000 + 0x4C0 + 0x0C = U+1F4CC, the icon at
    // index 11, shown as 0x8B.
    const char32_t c = (char32_t(b(1) & 0x3F) << 12) | (char32_t(b(2) & 0x3F) << 6) | char32_t(b(3) & 0x3F);
    const char32_t shown = icon_display_code(c);
    if (shown == c) return std::nullopt;
    return Changed{shown, 4};
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t utf8_length(char32_t c) { return c < 0x800 ? 2 : 3; }

// These are the lead bytes changed_at acts on. True is only a hint: U+00A9 also starts with C2 and
// stays unchanged.
bool may_change(std::string_view text) {
    for (char ch : text)
        if (static_cast<std::uint8_t>(ch) == 0xF0 || static_cast<std::uint8_t>(ch) == 0xC2) return true;
    return false;
}

}  // namespace

std::span<const char32_t> astral_icons() { return ICONS; }

char32_t icon_display_code(char32_t c) {
    // Tested first, since a real C1 control would otherwise draw the icon stored at that code.
    if (c >= ICON_STAND_IN_FIRST && c <= ICON_STAND_IN_LAST) return REPLACEMENT;
    if (c < ICONS.front()) return c;
    const auto it = std::lower_bound(ICONS.begin(), ICONS.end(), c);
    if (it == ICONS.end() || *it != c) return c;
    return ICON_STAND_IN_FIRST + static_cast<char32_t>(it - ICONS.begin());
}

std::optional<char32_t> icon_of_stand_in(char32_t code) {
    if (code < ICON_STAND_IN_FIRST || code - ICON_STAND_IN_FIRST >= ICONS.size()) return std::nullopt;
    return ICONS[code - ICON_STAND_IN_FIRST];
}

bool icon_display_form(std::string_view text, std::string& out) {
    if (!may_change(text)) return false;
    std::size_t pos = 0;
    bool changed = false;
    std::string shown;
    while (pos < text.size()) {
        if (auto c = changed_at(text, pos)) {
            // The copy starts at the first change, so text that needs none allocates nothing.
            if (!changed) {
                shown.reserve(text.size());
                shown.assign(text.substr(0, pos));
                changed = true;
            }
            append_utf8(shown, c->shown);
            pos += c->length;
        } else {
            if (changed) shown += text[pos];
            ++pos;
        }
    }
    if (changed) out = std::move(shown);
    return changed;
}

// An offset inside a replaced character maps to its end: for "📌a", shown as C2 8B 61, display
// offsets 1 and 2 both give byte 4.
std::size_t text_offset_of_display(std::string_view text, std::size_t display_offset) {
    std::size_t pos = 0, shown = 0;
    while (pos < text.size() && shown < display_offset) {
        if (auto c = changed_at(text, pos)) {
            shown += utf8_length(c->shown);
            pos += c->length;
        } else {
            ++shown;
            ++pos;
        }
    }
    return pos;
}

}  // namespace bw
