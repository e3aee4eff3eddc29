// Texts built from a setting's value or a count are drawn in the interface
// language: the effort level in the assistant panel's header and the
// settings, and every count in the singular for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "config/config.h"
#include "i18n/catalog.h"
#include "i18n/languages.h"
#include "shape/display_text.h"
#include "ui/assistant_panel/panel_text.h"
#include "ui/settings/ai_choices.h"
#include "ui/widgets/count_texts.h"

namespace bw {
namespace {

struct Language {
    explicit Language(std::uint8_t row) { UI_LANGUAGE.store(row); }
    ~Language() { UI_LANGUAGE.store(ENGLISH_ROW); }
};

bool has_word(std::string_view text, std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        const bool left = at == 0 || !letter(text[at - 1]);
        const bool right = at + word.size() == text.size() || !letter(text[at + word.size()]);
        if (left && right) return true;
    }
    return false;
}

// Every level a settings file can hold has a row, so none is drawn raw.
TEST(ShownSettingTexts, EveryStoredEffortHasATranslatedRow) {
    for (std::string_view level : EFFORT_LEVELS) {
        EXPECT_TRUE(std::any_of(EFFORT_CHOICES.begin(), EFFORT_CHOICES.end(),
                                [&](const EffortChoice& e) { return e.stored == level; }))
            << level;
    }
}

// The header and the settings' closed combo in every other language hold no
// English: neither "effort" nor the stored level.
TEST(ShownSettingTexts, TheEffortLevelIsDrawnInTheInterfaceLanguage) {
    for (std::uint8_t row = 0; row < LANGUAGE_COUNT; ++row) {
        if (row == ENGLISH_ROW) continue;
        Language language(row);
        for (const EffortChoice& e : EFFORT_CHOICES) {
            Config config;
            config.provider = Provider::AnthropicApi;
            config.effort = std::string(e.stored);
            const std::string header = assistant_header_line(config);
            const std::string closed = effort_closed_text(e.stored);
            SCOPED_TRACE(std::string(LANGUAGES[row].code) + " " + std::string(e.stored));
            EXPECT_FALSE(has_word(header, "effort")) << header;
            EXPECT_FALSE(has_word(header, e.stored)) << header;
            EXPECT_FALSE(has_word(closed, e.stored)) << closed;
        }
    }
    Language english(ENGLISH_ROW);
    Config config;
    config.provider = Provider::AnthropicApi;
    config.effort = "high";
    EXPECT_TRUE(assistant_header_line(config).ends_with(" · effort: high")) << assistant_header_line(config);
}

TEST(ShownSettingTexts, ACountOfOneIsSingular) {
    Language english(ENGLISH_ROW);
    EXPECT_EQ(text_size_line(1, 1, 1, 1), "1 char / 1 word / 1 line / ~1 token");
    EXPECT_EQ(text_size_line(0, 2, 3, 4), "0 chars / 2 words / 3 lines / ~4 tokens");
    EXPECT_EQ(chars_and_tokens_text(1, 1), "1 char (~1 token)");
    EXPECT_EQ(chars_and_tokens_text(6, 4), "6 chars (~4 tokens)");
    EXPECT_EQ(search_hits_target_text(1, "x"), "the top 1 search result for “x”");
    EXPECT_EQ(search_hits_target_text(40, "x"), "the top 12 search results for “x”");
    EXPECT_EQ(tr_count("n", 1, TextPair{"{n} 件", "{n} note"}, TextPair{"{n} 件", "{n} notes"}), "1 note");
    EXPECT_EQ(tr_count("n", 11, TextPair{"{n} 件", "{n} note"}, TextPair{"{n} 件", "{n} notes"}), "11 notes");
}

// A right-to-left line made of counted parts is shaped once, whole, so its
// parts keep their reading order: the same as shaping the joined text.
TEST(ShownSettingTexts, CountedPartsOfARightToLeftLineKeepTheirOrder) {
    auto ar = language_row_by_code("ar");
    ASSERT_TRUE(ar);
    Language arabic(*ar);
    const std::string line = text_size_line(5, 2, 1, 3);
    const std::string parts = std::string(lookup_translation(*ar, "", "{count} chars")) + " / " +
                              std::string(lookup_translation(*ar, "", "{count} words")) + " / " +
                              std::string(lookup_translation(*ar, "", "{count} line")) + " / " +
                              std::string(lookup_translation(*ar, "", "~{count} tokens"));
    std::string filled = parts;
    for (const char* n : {"5", "2", "1", "3"}) filled.replace(filled.find("{count}"), 7, n);
    EXPECT_EQ(line, shape_for_display(filled));
}

}  // namespace
}  // namespace bw
