// The note view in split layout in each of the six themes, and the top
// bar's theme menu, drawn through the real App::update in a real window
// (Xvfb) with the program's own fonts; written as PNG files for review.
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"
#include "imgui.h"
#include "support/app_screenshot.h"
#include "support/env_var.h"
#include "support/screenshot.h"
#include "ui/note_view/note_view_state.h"

namespace bw::test {
namespace {

const char* BODY = R"(# Weekly notes 週のメモ
## Plans
Plain text with **strong**, *emphasis*, ==highlighted== and `inline code`.
日本語の段落です。長い文章は文字と文字の間で折り返されます。

- [ ] buy milk 牛乳を買う
- [x] write the report
- plain bullet
1. first
2. second

| Column | Centre | Right |
|:-------|:------:|------:|
| 左 | 中央 | 1,234 |
| longer cell | x | 5 |

```cpp
int main() {
    return 0;  // 戻り値
}
```
)";

// The App in split view over `weekly.md` in a real window for `frames`
// frames; `input` may feed mouse events in a given frame.
std::expected<RgbaImage, std::string> app_screenshot(Theme theme, int frames,
                                                     std::function<void(int frame)> input = {}) {
    AppFixture fx;
    // Tags and a colour in the front matter.
    write_file(fx.workspace() / "weekly.md",
               "---\ntitle: Weekly notes 週のメモ\ntags: [work, 日本語]\ncolor: default\n---\n" + std::string(BODY));
    fx.write_settings([&](Config& c) {
        c.theme = theme;
        c.pane = Pane::Split;
        c.last_open = "weekly.md";
    });
    AppShotOptions options;
    options.frames = frames;
    options.prepare = [](App& app) { app.pane = Pane::Split; };
    if (input) options.before_update = [&](App&, int frame) { input(frame); };
    auto taken = capture_app(options);
    if (!taken) return std::unexpected(taken.error());
    return std::move(taken->image);
}

TEST(NoteViewScreenshot, SplitViewInEveryTheme) {
    for (Theme t : {Theme::KeepLight, Theme::KeepDark, Theme::Paper, Theme::Nord, Theme::Solarized, Theme::Terminal}) {
        auto image = app_screenshot(t, 12);
        ASSERT_TRUE(image) << image.error();
        const std::string name = "note-split-" + std::string(stored_name(t));
        auto written = write_review_png(name, *image);
        ASSERT_TRUE(written) << written.error();
        EXPECT_GT(distinct_colours(*image, 50), 20u) << name;
    }
}

// A note whose file is not UTF-8: the read-only hint and the conversion
// button above the editor, in a light and a dark theme.
TEST(NoteViewScreenshot, NoteThatIsNotUtf8) {
    for (Theme t : {Theme::KeepLight, Theme::KeepDark}) {
        AppFixture fx;
        write_file(fx.workspace() / "menu.md", "---\ntitle: Menu\n---\n# Caf\xE9 menu\n\ncr\xE8me br\xFBl\xE9" "e\n");
        fx.write_settings([&](Config& c) {
            c.theme = t;
            c.last_open = "menu.md";
        });
        AppShotOptions options;
        options.frames = 12;
        options.prepare = [](App& app) { app.pane = Pane::Split; };
        auto taken = capture_app(options);
        ASSERT_TRUE(taken) << taken.error();
        const std::string name = "note-not-utf8-" + std::string(stored_name(t));
        auto written = write_review_png(name, taken->image);
        ASSERT_TRUE(written) << written.error();
        EXPECT_GT(distinct_colours(taken->image, 50), 10u) << name;
    }
}

// The start-up toast for a settings file that could not be used: the whole
// message, with the file's path and where its text is kept, in the window.
TEST(NoteViewScreenshot, DamagedSettingsToast) {
    AppFixture fx;
    EnvVar home{"HOME", fx.path("home").string()};
    write_file(fx.settings_file(), "{\"theme\": \"nord\", \"api_key\": \"sk-");
    AppShotOptions options;
    options.frames = 6;
    // A clock standing still: the toast must not fade out however slowly
    // the frames come.
    options.seams = [](AppSeams& s) { s.clock = [] { return Instant(std::chrono::hours(1000)); }; };
    auto taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    ASSERT_TRUE(taken->app->status);
    EXPECT_NE(taken->app->status->text.find("config.json.bad"), std::string::npos);
    auto written = write_review_png("toast-damaged-settings", taken->image);
    ASSERT_TRUE(written) << written.error();
}

// A comma typed into the "Add tag" field: the hint beside it, in a light and
// a dark theme.
TEST(NoteViewScreenshot, RefusedTagHint) {
    for (Theme t : {Theme::KeepLight, Theme::KeepDark}) {
        AppFixture fx;
        write_file(fx.workspace() / "weekly.md", "---\ntitle: Weekly\ntags: [work]\n---\n" + std::string(BODY));
        fx.write_settings([&](Config& c) {
            c.theme = t;
            c.last_open = "weekly.md";
        });
        AppShotOptions options;
        options.frames = 12;
        options.before_update = [](App& app, int frame) {
            if (frame == 4) note_view_state(app).add_tag = "work, home";
        };
        auto taken = capture_app(options);
        ASSERT_TRUE(taken) << taken.error();
        auto written = write_review_png("note-tag-refused-" + std::string(stored_name(t)), taken->image);
        ASSERT_TRUE(written) << written.error();
    }
}

TEST(NoteViewScreenshot, TopBarThemeMenu) {
    auto image = app_screenshot(Theme::KeepLight, 16, [](int frame) {
        ImGuiIO& io = ImGui::GetIO();
        const ImVec2 button(io.DisplaySize.x - 14 - 34 - 8 - 17, 30);
        if (frame == 6) io.AddMousePosEvent(button.x, button.y);
        if (frame == 7) io.AddMouseButtonEvent(0, true);
        if (frame == 8) io.AddMouseButtonEvent(0, false);
        if (frame == 10) io.AddMousePosEvent(button.x - 120, 200);  // hover a tile
    });
    ASSERT_TRUE(image) << image.error();
    auto written = write_review_png("top-bar-theme-menu", *image);
    ASSERT_TRUE(written) << written.error();
}

}  // namespace
}  // namespace bw::test
