// The display form text reaches the font in: the icons above U+FFFF at their
// stand-ins, C1 controls as U+FFFD, everything else byte for byte; and the
// way back from a position in that form to the caller's text.
#include "fonts/icons/icon_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>


namespace bw {
namespace {

std::string display(std::string_view text) {
    std::string out = "untouched";
    return icon_display_form(text, out) ? out : std::string(text);
}

TEST(IconCodes, EveryIconHasItsOwnStandIn) {
    std::set<char32_t> stand_ins;
    for (char32_t icon : astral_icons()) {
        EXPECT_GT(icon, 0xFFFFu);
        const char32_t shown = icon_display_code(icon);
        EXPECT_GE(shown, ICON_STAND_IN_FIRST) << std::hex << unsigned(icon);
        EXPECT_LE(shown, ICON_STAND_IN_LAST) << std::hex << unsigned(icon);
        EXPECT_TRUE(stand_ins.insert(shown).second) << "two icons share U+" << std::hex << unsigned(shown);
        EXPECT_EQ(icon_of_stand_in(shown), icon);
    }
    EXPECT_EQ(stand_ins.size(), astral_icons().size());
    // Other characters are looked up as they are; the C1 controls, whose
    // code points the icons take, as U+FFFD (the fallback glyph, as before).
    for (char32_t c : {U'a', U'é', U'▶', U'☀', U'日', U'😀', U'\U0001F4DC'}) EXPECT_EQ(icon_display_code(c), c);
    for (char32_t c = ICON_STAND_IN_FIRST; c <= ICON_STAND_IN_LAST; ++c) EXPECT_EQ(icon_display_code(c), U'\uFFFD');
    EXPECT_EQ(icon_of_stand_in(0x7F), std::nullopt);
    EXPECT_EQ(icon_of_stand_in(ICON_STAND_IN_LAST), std::nullopt);
}

TEST(IconCodes, DisplayFormChangesOnlyIconsAndControls) {
    const std::string pin = "\xC2\x8B";  // U+008B
    ASSERT_EQ(icon_display_code(U'📌'), U'\u008B');
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Plain text, ü, 日本語", "Plain text, ü, 日本語"},
        {"📌 Pin", pin + " Pin"},
        {"a📌b📌", "a" + pin + "b" + pin},
        {"😀 stays", "😀 stays"},
        {"next line\xC2\x85", "next line\xEF\xBF\xBD"},  // NEL: drawn as U+FFFD
        {"cut \xF0\x9F\x93", "cut \xF0\x9F\x93"},        // a sequence cut short
        {"\xF0\x9F", "\xF0\x9F"},
        {"\xC2", "\xC2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(display(c.text), c.shown);
        std::string out = "untouched";
        EXPECT_EQ(icon_display_form(c.text, out), c.shown != c.text);
        if (c.shown == c.text) EXPECT_EQ(out, "untouched");
    }
}

TEST(IconCodes, DisplayOffsetsMapBackToTheCallersText) {
    const std::string text = "ab📌c\xC2\x85" "d";
    const std::string shown = display(text);
    ASSERT_EQ(shown, "ab\xC2\x8B" "c\xEF\xBF\xBD" "d");
    struct Case {
        std::size_t shown_at, text_at;
    };
    const Case cases[] = {{0, 0}, {2, 2}, {4, 6}, {5, 7}, {8, 9}, {9, 10}, {100, 10}};
    for (const Case& c : cases) EXPECT_EQ(text_offset_of_display(text, c.shown_at), c.text_at) << c.shown_at;
}

}  // namespace
}  // namespace bw
