// Review screenshots at the smallest window the program allows, in a real
// window (Xvfb): the sidebar with long names, the card menu, the note's icon
// buttons and the assistant panel with a result, in English and three
// long-worded languages; pinned and unpinned notes in a light and a dark
// theme. Written to build/test-output/polish-<name>.png.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "fonts/install/font_bank.h"
#include "i18n/languages.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"

namespace bw {
namespace {

const std::string LONG_FOLDER = "A folder with a really long name that will not fit in the sidebar at all";

enum class Screen { Sidebar, CardMenu, NoteIcons, NotePinnedArabic, NoteLargeText, Assistant, PinsLight, PinsDark };

struct Shot {
    const char* name;
    Screen screen;
    const char* language;
};

const Shot SHOTS[] = {
    {"sidebar-long-names", Screen::Sidebar, "en"}, {"card-menu", Screen::CardMenu, "en"},
    {"note-icons", Screen::NoteIcons, "en"},       {"assistant-cs", Screen::Assistant, "cs"},
    {"assistant-hu", Screen::Assistant, "hu"},     {"assistant-uz", Screen::Assistant, "uz"},
    {"note-pinned-arabic", Screen::NotePinnedArabic, "en"}, {"note-large-text", Screen::NoteLargeText, "en"},
    {"pins-light", Screen::PinsLight, "en"},       {"pins-dark", Screen::PinsDark, "en"},
    {"sidebar-cs", Screen::Sidebar, "cs"},         {"sidebar-hu", Screen::Sidebar, "hu"},
    {"sidebar-uz", Screen::Sidebar, "uz"},         {"card-menu-cs", Screen::CardMenu, "cs"},
    {"card-menu-hu", Screen::CardMenu, "hu"},      {"card-menu-uz", Screen::CardMenu, "uz"},
    {"note-icons-cs", Screen::NoteIcons, "cs"},    {"note-icons-hu", Screen::NoteIcons, "hu"},
    {"note-icons-uz", Screen::NoteIcons, "uz"},
};

class PolishScreens : public ::testing::TestWithParam<Shot> {};

TEST_P(PolishScreens, AtTheSmallestWindow) {
    const Shot& shot = GetParam();
    test::AppFixture f;
    test::write_note_file(f.workspace() / (LONG_FOLDER + "/long.md"),
                          "A note whose title is far too long for the sidebar to show on one line", "Body.\n");
    test::write_note_file(f.workspace() / "plan.md", "Launch plan", "# Launch\n\nThe venue and the budget.\n");
    const bool pins = shot.screen == Screen::PinsLight || shot.screen == Screen::PinsDark;
    if (pins)
        test::write_file(f.workspace() / "ideas.md", "---\ntitle: Quick ideas\npinned: true\n---\n- tidy the garage\n");
    else
        test::write_note_file(f.workspace() / "ideas.md", "Quick ideas", "- tidy the garage\n");
    std::string myanmar;
    for (int i = 0; i < 12; ++i) myanmar += "မြန်မာစာ ကျွန်ုပ် ";
    test::write_note_file(f.workspace() / "trip.md", "رحلة إلى مصر", "# Trip\n\n" + myanmar + "\n\nThe budget.\n");
    const bool assistant = shot.screen == Screen::Assistant;
    f.write_settings([&](Config& c) {
        c.language = LanguageChoice::fixed(*language_row_by_code(shot.language));
        c.provider = Provider::AnthropicApi;
        c.api_key = "sk-ant-test";
        c.llm_panel_open = assistant;
        if (shot.screen == Screen::NoteLargeText) c.font_size = 20.0f;
        if (shot.screen == Screen::PinsDark) c.theme = Theme::KeepDark;
    });
    test::AppShotOptions options;
    options.window.width = 880;
    options.window.height = 560;
    options.frames = 12;
    // The window's own seams, so the shot is drawn with the fonts the program
    // installs (Myanmar included); only the clock is the fixture's.
    options.seams = [&](AppSeams& seams) { seams.clock = f.seams(false).clock; };
    options.prepare = [&](App& app) {
        app.expanded_folders.insert(LONG_FOLDER);
        if (shot.screen == Screen::NoteIcons || assistant) {
            auto i = find_note_index(app, f.workspace() / "plan.md");
            ASSERT_TRUE(i);
            ASSERT_TRUE(open_note(app, app.notes[*i], Pane::Split));
        }
        if (shot.screen == Screen::NotePinnedArabic || shot.screen == Screen::NoteLargeText) {
            auto i = find_note_index(app, f.workspace() / "trip.md");
            ASSERT_TRUE(i);
            ASSERT_TRUE(open_note(app, app.notes[*i], Pane::Split));
            app.current_note->front_matter.tags = {"سفر", "travel"};
            app.current_note->front_matter.pinned = shot.screen == Screen::NotePinnedArabic;
        }
        if (assistant) {
            app.assistant.action_id = "summary";
            app.assistant.apply_mode = ApplyMode::Append;
            app.assistant.status = AssistantStatus::Done;
            app.assistant.result = "## Summary\n\n- The launch moves to May 12\n- The budget stays\n";
            app.assistant.usage = {1234, 256};
            app.assistant.elapsed = 7.42f;
        }
    };
    // The card menu: a right click on the first card once the grid is drawn.
    // The captured frame is the program at rest: the frame before it asked
    // the font bank for nothing new.
    int rebuilds_before_last = -1, rebuilds_at_last = -1;
    options.before_update = [&](App&, int frame) {
        if (frame == options.frames - 2) rebuilds_before_last = font_bank(ImGui::GetCurrentContext()).rebuild_count();
        if (frame == options.frames - 1) rebuilds_at_last = font_bank(ImGui::GetCurrentContext()).rebuild_count();
        // The assistant's result and the ways to apply it, at the panel's bottom.
        if (assistant && frame >= 6) {
            for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
                if (std::string_view(w->Name).find("bw-assistant-body") != std::string_view::npos)
                    ImGui::SetScrollY(w, w->ScrollMax.y);
        }
        if (shot.screen != Screen::CardMenu) return;
        ImGuiIO& io = ImGui::GetIO();
        if (frame == 4) io.AddMousePosEvent(330.0f, 160.0f);
        if (frame == 5) io.AddMouseButtonEvent(ImGuiMouseButton_Right, true);
        if (frame == 6) io.AddMouseButtonEvent(ImGuiMouseButton_Right, false);
    };
    auto taken = test::capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    auto written = test::write_review_png(std::string("polish-") + shot.name, taken->image);
    ASSERT_TRUE(written) << written.error();
    EXPECT_GT(test::distinct_colours(taken->image, 64), 10u);
    EXPECT_EQ(rebuilds_at_last, rebuilds_before_last) << "the fonts were still being built when the shot was taken";
}

INSTANTIATE_TEST_SUITE_P(Shots, PolishScreens, ::testing::ValuesIn(SHOTS),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace bw
