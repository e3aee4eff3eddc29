// The smallest window the program allows with a note open in the editor and
// the assistant panel beside it, drawn by the real frame in a real window
// (Xvfb) with the program's own fonts and written as PNG files to look at:
// the note's header, the formatting toolbar, the status bar's save state and
// the search box's hint must all still be there.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/note_lifecycle.h"
#include "language_screens_fixture.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

constexpr const char* CODES[] = {"en", "ru", "ar", "de", "my"};

class SmallestWindowScreenshots : public ::testing::TestWithParam<const char*> {};

TEST_P(SmallestWindowScreenshots, NoteWithTheAssistantOpen) {
    const auto row = language_row_by_code(GetParam());
    ASSERT_TRUE(row.has_value()) << GetParam();
    AppFixture fx;
    write_language_workspace(fx);
    const auto settings = [&](Config& c) {
        c.language = LanguageChoice::fixed(*row);
        c.pane = Pane::Split;
        c.provider = Provider::AnthropicApi;
        c.api_key = "sk-ant-test";
        c.llm_panel_open = true;
    };
    fx.write_settings(settings);
    AppShotOptions options;
    options.window.width = 880.0f;
    options.window.height = 560.0f;
    options.frames = 14;
    options.prepare = [&](App& app) {
        const auto note = find_note_index(app, fx.workspace() / OPENED_NOTE);
        ASSERT_TRUE(note.has_value());
        ASSERT_TRUE(open_note(app, app.notes[*note], Pane::Split));
    };
    auto taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    auto written = write_review_png("rtl-smallest-assistant-" + std::string(GetParam()), taken->image);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(taken->image.width, 880);
    EXPECT_GT(distinct_colours(taken->image, 64), 20u);

    // The same window showing the results of a search, with a note whose
    // title is longer than the note header's room opened beside nothing.
    write_file(fx.workspace() / "long.md",
               "---\ntitle: A very long title for a note about the spring trip to the mountains and back\n"
               "tags: [travel, mountains]\n---\nThe spring trip.\n");
    options.prepare = [&](App& app) { app.actions.push_back(act::SetQuery{"trip"}); };
    taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    written = write_review_png("smallest-results-" + std::string(GetParam()), taken->image);
    ASSERT_TRUE(written) << written.error();
    fx.write_settings(settings);  // the note opened last is not brought back
    options.prepare = [&](App& app) {
        const auto note = find_note_index(app, fx.workspace() / "long.md");
        ASSERT_TRUE(note.has_value());
        ASSERT_TRUE(open_note(app, app.notes[*note], Pane::Split));
    };
    taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    written = write_review_png("smallest-long-title-" + std::string(GetParam()), taken->image);
    ASSERT_TRUE(written) << written.error();
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallestWindowScreenshots, ::testing::ValuesIn(CODES),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace bw::test
