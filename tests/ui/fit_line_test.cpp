#include "ui/widgets/fit_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "i18n/unicode.h"

namespace bw {
namespace {

// Every character is 1 wide (the ellipsis too, and each stray byte of
// invalid UTF-8), so widths are counts.
float count_width(std::string_view s) { return static_cast<float>(text::to_u32(s).size()); }

TEST(FitLine, CutsBetweenWordsOrCharactersOnTheSideReadLast) {
    constexpr float NOT_A_WIDTH = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* text;
        float max;
        bool rtl;
        const char* want;
    } cases[] = {
        {"Search all notes", 16, false, "Search all notes"},   // fits: unchanged
        {"Search all notes", 12, false, "Search all…"},        // between words
        {"Search all notes", 12, true, "…all notes"},         // read from the right: its end stays
        {"Searchallnotes", 8, false, "Searcha…"},             // no space: between characters
        {"Search everything", 14, false, "Search everyt…"},   // a word cut keeps too little room
        {"abc", 0.5f, false, "…"},                             // nothing fits
        {"e\u0301te\u0301 long", 2, false, "…"},              // never "e…": a mark stays with its letter
        {"", -5, false, ""},                                   // nothing to cut, however little room
        {"Search all notes", NOT_A_WIDTH, false, "…"},        // no usable room: nothing of the text
        // Stray bytes are cut around, as the characters they are drawn as,
        // never through a character after them.
        {"ab\xFF\xFE\xFD cd ef gh", 4, false, "ab\xFF…"},
        {"ab\xFF\xFE\xFD cd ef gh", 4, true, "…gh"},
        {"ab cd \xE2\x80", 4, true, "…\xE2\x80"},
    };
    for (const Case& c : cases) {
        const std::string got = fit_line(c.text, c.max, c.rtl, count_width);
        EXPECT_EQ(got, c.want) << c.text << " in " << c.max;
        if (!std::isnan(c.max)) {
            EXPECT_LE(count_width(got), std::max(c.max, 1.0f));
        }
    }
}

// Hints are fitted every frame, so the cut is searched for, not walked to:
// a long line just too wide for its room is measured a few dozen times, not
// once per character.
TEST(FitLine, FindsTheCutInFewMeasurements) {
    std::string words;
    while (words.size() < 4000) words += "word ";
    words += "end";
    const float room = count_width(words) - 4;
    struct Case {
        bool rtl;
        std::string want;
    } cases[] = {
        {false, words.substr(0, words.size() - 9) + "…"},  // "… word" dropped with its space
        {true, "…" + words.substr(5)},
    };
    for (const Case& c : cases) {
        int measured = 0;
        const std::string got = fit_line(words, room, c.rtl, [&](std::string_view s) {
            ++measured;
            return count_width(s);
        });
        EXPECT_EQ(got, c.want) << (c.rtl ? "right to left" : "left to right");
        EXPECT_LE(measured, 40) << (c.rtl ? "right to left" : "left to right");
    }
}

}  // namespace
}  // namespace bw
