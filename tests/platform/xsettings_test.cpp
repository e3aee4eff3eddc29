/*
 * Builds XSETTINGS properties with test::Property and asks xsettings_integer for one integer by
 * name. The first test reads well-formed properties in both byte orders; the second cuts and
 * damages a good one and expects std::nullopt, not a wrong number or a read past the end.
 */
#include "platform/xsettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xsettings_property.h"

namespace bw {
namespace {

using test::Property;

TEST(XSettings, FindsAnIntegerAfterSettingsOfEveryTypeInEitherByteOrder) {
    for (bool msb : {false, true}) {
        Property p(msb);
        p.string("Net/ThemeName", "Adwaita-dark")  // 12 bytes: no padding
            .color("Gtk/Color")
            .string("Gtk/FontName", "Cantarell 11")
            .integer("Net/DoubleClickDistance", 5)
            .integer("Net/DoubleClickTime", 400)
            .integer("Net/CursorBlinkTime", 1200);
        // The value sits behind strings and a colour, so it is found only if the length and
        // padding of each earlier setting are stepped over correctly.
        EXPECT_EQ(xsettings_integer(p.bytes, "Net/DoubleClickTime"), 400) << "msb " << msb;
        EXPECT_EQ(xsettings_integer(p.bytes, "Net/CursorBlinkTime"), 1200) << "msb " << msb;
        EXPECT_EQ(xsettings_integer(p.bytes, "Net/DoubleClick"), std::nullopt) << "a prefix is not the name";
        EXPECT_EQ(xsettings_integer(p.bytes, "Net/ThemeName"), std::nullopt) << "a string is not an integer";
    }
}

TEST(XSettings, AShortOrMalformedPropertyGivesNothingAndReadsNoFurther) {
    Property p(false);
    p.string("Gtk/FontName", "Cantarell 11").integer("Net/DoubleClickTime", 400);
    const std::vector<std::uint8_t> whole = p.bytes;
    ASSERT_EQ(xsettings_integer(whole, "Net/DoubleClickTime"), 400);
    // Cut anywhere before the value's last byte.
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_EQ(xsettings_integer(std::span(whole).first(n), "Net/DoubleClickTime"), std::nullopt) << n;

    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    // Offsets into the property: the header takes 12 bytes, so the first setting has its type at
    // 12, its name length at 14 and its 12-byte name at 16. Its serial follows at 28 and the
    // string's length at 32, where 0xFF turns 12 into 255 with only 44 bytes left.
    const Case cases[] = {
        {"unknown byte order", 0, 2},
        {"a type with no known length before it", 12, 9},
        {"a string longer than the property", 12 + 4 + 12 + 4, 0xFF},
        {"a name longer than the property", 12 + 2, 0xFF},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = whole;
        bytes[c.at] = c.value;
        EXPECT_EQ(xsettings_integer(bytes, "Net/DoubleClickTime"), std::nullopt) << c.name;
    }
    // More settings announced than there are: the ones there are still count.
    std::vector<std::uint8_t> more = whole;
    // Byte 8 is the low byte of the little-endian count, which goes from 2 to 200.
    more[8] = 200;
    EXPECT_EQ(xsettings_integer(more, "Net/DoubleClickTime"), 400);
}

}  // namespace
}  // namespace bw
