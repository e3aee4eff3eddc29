// The display lookup in a process where no shaping font was ever registered.
#include <gtest/gtest.h>

#include "i18n/languages.h"
#include "shape/display_text.h"
#include "shape/shaping.h"

namespace bw {
namespace {

// Sets the interface language for one test.
struct InterfaceLanguage {
    explicit InterfaceLanguage(std::uint8_t row) { UI_LANGUAGE.store(row); }
    ~InterfaceLanguage() { UI_LANGUAGE.store(ENGLISH_ROW); }
};

constexpr std::uint8_t HEBREW_ROW = 23;

TEST(TrWithoutFonts, EnglishAndJapaneseComeFromThePair) {
    std::string_view ja = "保存", en = "Save";
    {
        InterfaceLanguage lang(JAPANESE_ROW);
        EXPECT_EQ(tr(ja, en).data(), ja.data());
    }
    {
        InterfaceLanguage lang(ENGLISH_ROW);
        EXPECT_EQ(tr(ja, en).data(), en.data());
        std::string_view fmt_ja = "{count} 件を読み込みました", fmt_en = "Loaded {count} notes";
        EXPECT_EQ(tr_fmt(fmt_ja, fmt_en, {{"count", "12"}}), "Loaded 12 notes");
    }
    {
        InterfaceLanguage lang(200);  // out of range reads as English
        EXPECT_EQ(tr(ja, en), "Save");
    }
}

TEST(TrWithoutFonts, HebrewShowsLogicalOrderWhileTrFmtGivesVisualOrder) {
    InterfaceLanguage lang(HEBREW_ROW);
    ASSERT_EQ(LANGUAGES[HEBREW_ROW].code, "he");
    // An English key the Hebrew catalog does not hold comes back as itself;
    // here it is Hebrew text, so it needs shaping.
    std::string_view ja = "シャローム", en = "שלום עולם";
    EXPECT_EQ(tr(ja, en), "שלום עולם");
    EXPECT_EQ(tr(ja, en), "שלום עולם");
    EXPECT_EQ(shaped_text_cache_size(), 0u) << "nothing is cached without a shaping font";
    EXPECT_EQ(tr_shaping_count(), 0u);
    EXPECT_EQ(tr_fmt(ja, en, std::span<const PlaceholderArg>{}), "םלוע םולש");
    std::string_view tmpl = "שלום {name}";
    EXPECT_EQ(tr_fmt(ja, tmpl, {{"name", "abc"}}), "abc םולש") << "filled before it is laid out";
}

// A value is laid out apart from the words around it: a path keeps its
// leading "/" at its start after right-to-left words, and a Hebrew value in a
// left-to-right sentence stays one piece. No isolate mark is left in the text.
TEST(TrWithoutFonts, EachFilledValueKeepsItsOwnDirection) {
    struct Case {
        std::uint8_t row;
        std::string_view pattern;
        std::string value;
        std::string_view shown;
    } cases[] = {
        {HEBREW_ROW, "מיקום: {path}", "/tmp/ws", "/tmp/ws :םוקימ"},
        {HEBREW_ROW, "מיקום: {path}", "/home/me/notes/", "/home/me/notes/ :םוקימ"},
        {ENGLISH_ROW, "Moved to {folder}.", "עברית/חדש", "Moved to שדח/תירבע."},
    };
    for (const Case& c : cases) {
        InterfaceLanguage lang(c.row);
        EXPECT_EQ(tr_fmt("-", c.pattern, {{c.pattern.find("{path}") != std::string_view::npos ? "path" : "folder", c.value}}),
                  c.shown)
            << c.pattern << " with " << c.value;
    }
}

}  // namespace
}  // namespace bw
