// The note view's pure parts: task ticks, the split arithmetic, tag input,
// the toolbar table and the pairing chip captions.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "i18n/languages.h"
#include "ui/note_view/split_layout.h"
#include "ui/note_view/tag_input.h"
#include "ui/note_view/task_toggle.h"
#include "ui/note_view/toolbar.h"
#include "ui/settings/appearance.h"

namespace bw {
namespace {

struct ToggleCase {
    const char* name;
    std::string text;
    TaskToggleRequest request;
    std::optional<std::string> want;
};

TEST(TaskToggle, RewritesTheItemsOwnLine) {
    const ToggleCase cases[] = {
        {"prefix item does not tick the longer line", "- [ ] Buy milk\n  - [ ] Buy\n", {"Buy", true, 1},
         "- [ ] Buy milk\n  - [x] Buy\n"},
        {"second of two equal items", "- [ ] same\n- [ ] same\n", {"same", true, 1}, "- [ ] same\n- [x] same\n"},
        {"fenced code above is skipped", "```\n- [ ] task\n```\n- [ ] task\n", {"task", true, 3},
         "```\n- [ ] task\n```\n- [x] task\n"},
        {"capital X unticks", "- [X] Done\n", {"Done", false, 0}, "- [ ] Done\n"},
        {"CRLF and indentation kept", "a\r\n    - [ ] x y\r\nb", {"x y", true, 1}, "a\r\n    - [x] x y\r\nb"},
        {"star bullet and quote", "> * [ ] quoted\n", {"quoted", true, 0}, "> * [x] quoted\n"},
        {"inline markup: the line the parser reported", "- [ ] **bold** item\n", {"bold item", true, 0},
         "- [x] **bold** item\n"},
        // The reported line no longer holds the item (text moved): found by text.
        {"stale line, exact text elsewhere", "intro\n- [ ] alpha\n- [ ] beta\n", {"beta", true, 0},
         "intro\n- [ ] alpha\n- [x] beta\n"},
        {"stale line, equal items told apart by order", "x\n- [ ] a\nmid\n- [ ] a\n", {"a", true, 2},
         "x\n- [ ] a\nmid\n- [x] a\n"},
        {"prefix only as the last resort", "- [ ] alpha beta\n", {"alpha", true, 7}, "- [x] alpha beta\n"},
        {"exact beats an earlier prefix", "- [ ] Buy milk\n- [ ] Buy\n", {"Buy", true, 9},
         "- [ ] Buy milk\n- [x] Buy\n"},
        {"no line matches", "- [ ] one\n", {"two", true, 5}, std::nullopt},
        {"already in the new state", "- [x] one\n", {"one", true, 0}, std::nullopt},
        {"only in a code block", "~~~\n- [ ] t\n~~~\n", {"t", true, 1}, std::nullopt},
        {"empty item text and a stale line", "- [x] a\n", {"  ", true, 3}, std::nullopt},
    };
    for (const ToggleCase& c : cases) {
        EXPECT_EQ(apply_task_toggle(c.text, c.request), c.want) << c.name;
    }
}

TEST(TaskToggle, KeepsEveryByteButTheBoxIncludingNul) {
    const std::string text = std::string("a\0b\n- [ ] t\n", 11);
    auto out = apply_task_toggle(text, {"t", true, 1});
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, std::string("a\0b\n- [x] t\n", 11));
}

TEST(SplitLayout, RatioDividerAndMinimumSizes) {
    SplitLayout s = split_layout(100, 1009, 500, 0.5f);
    ASSERT_TRUE(s.split);
    EXPECT_FLOAT_EQ(s.editor_width, 500);
    EXPECT_FLOAT_EQ(s.viewer_width, 500);
    EXPECT_FLOAT_EQ(s.viewer_x, 609);

    EXPECT_FALSE(split_layout(0, 199.9f, 500, 0.5f).split);
    EXPECT_FALSE(split_layout(0, 800, 39, 0.5f).split);
    EXPECT_TRUE(split_layout(0, 200, 40, 0.5f).split);
    // A ratio outside the range (hand-edited settings) is kept inside it.
    EXPECT_FLOAT_EQ(split_layout(0, 309, 100, 5.0f).editor_width, 240);
    EXPECT_FLOAT_EQ(split_layout(0, 309, 100, std::nanf("")).editor_width, 150);

    EXPECT_FLOAT_EQ(dragged_split_ratio(0, 109, -50), 0.2f);
    EXPECT_FLOAT_EQ(dragged_split_ratio(0, 109, 500), 0.8f);
    EXPECT_FLOAT_EQ(dragged_split_ratio(0, 109, 30), 0.3f);
}

TEST(TagInput, TrimmedWithoutHashesAndNoExactDuplicates) {
    const std::vector<std::string> tags = {"work"};
    struct Case {
        const char* typed;
        std::optional<std::vector<std::string>> want;
    } cases[] = {
        {"##idea", std::vector<std::string>{"work", "idea"}},
        {"  # spaced ", std::vector<std::string>{"work", "spaced"}},  // stored trimmed
        {"#", std::nullopt},
        {"   ", std::nullopt},
        {"work", std::nullopt},
        {"Work", std::vector<std::string>{"work", "Work"}},
        {"\u3000日本\u3000", std::vector<std::string>{"work", "日本"}},
        // Any white space the note file's reader trims, or the tag would read back changed.
        {"\u00a0idea\u2003", std::vector<std::string>{"work", "idea"}},
        {"#\u00a0", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(tags_after_adding(tags, c.typed), c.want) << c.typed;

    EXPECT_EQ(tags_after_removing({"a", "b", "a"}, 2), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tags_after_removing({"a"}, 5), (std::vector<std::string>{"a"}));
}

TEST(Toolbar, TwentyTwoButtonsWithTheirCommandsAndGroups) {
    UI_LANGUAGE.store(ENGLISH_ROW);
    const auto buttons = toolbar_buttons();
    std::set<std::size_t> separators;
    std::set<EditorCommand> commands;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].separator_after) separators.insert(i + 1);
        commands.insert(buttons[i].command);
        EXPECT_EQ(buttons[i].level != 0, buttons[i].command == EditorCommand::Heading) << i;
    }
    EXPECT_EQ(separators, (std::set<std::size_t>{3, 8, 12, 17, 22}));
    EXPECT_EQ(commands.size(), 20u);  // every command but Newline; Heading three times
    EXPECT_FALSE(commands.contains(EditorCommand::Newline));
    EXPECT_EQ(buttons[1].level, 2);
    EXPECT_EQ(buttons[13].tooltip, "image");
    EXPECT_EQ(buttons[15].command, EditorCommand::CodeBlock);
    EXPECT_EQ(buttons[21].tooltip, "Outdent  (Shift+Tab)");
}

TEST(Appearance, PairingCaptionsAndTileHover) {
    UI_LANGUAGE.store(ENGLISH_ROW);
    EXPECT_EQ(pairing_chip_caption(FontPairing::Auto, FontPairing::Mono, PairingCaption::Arrow),
              "Match theme → Monospace");
    EXPECT_EQ(pairing_chip_caption(FontPairing::Auto, FontPairing::Mincho, PairingCaption::Parentheses),
              "Match theme (Serif)");
    EXPECT_EQ(pairing_chip_caption(FontPairing::LatinFirst, FontPairing::Mono, PairingCaption::Arrow), "Latin first");
    EXPECT_EQ(theme_tile_hover(Theme::Paper),
              "Warm paper-like background, serif type for long reads\nRecommended font: Serif");
}

}  // namespace
}  // namespace bw
