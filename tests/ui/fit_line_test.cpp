#include "ui/widgets/fit_line.h"

#include <gtest/gtest.h>

#include "i18n/unicode.h"

namespace bw {
namespace {

// Every character is 1 wide (the ellipsis too), so widths are counts.
float count_width(std::string_view s) { return static_cast<float>(text::char_count(s)); }

TEST(FitLine, CutsBetweenWordsOrCharactersOnTheSideReadLast) {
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_line(c.text, c.max, c.rtl, count_width), c.want) << c.text << " in " << c.max;
        EXPECT_LE(count_width(fit_line(c.text, c.max, c.rtl, count_width)), std::max(c.max, 1.0f));
    }
}

}  // namespace
}  // namespace bw
