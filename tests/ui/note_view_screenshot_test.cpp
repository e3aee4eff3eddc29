// The note view in split layout in each of the six themes, and the top
// bar's theme menu, drawn through the real App::update in a real window
// (Xvfb) with the program's own fonts; written as PNG files for review.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/app_fixture.h"
#include "app/app_window.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "support/screenshot.h"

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

struct Shot {
    std::string file;
    RgbaImage image;
};

// Runs the App in a real window for `frames` frames; `input` may feed
// mouse events in a given frame.
std::expected<RgbaImage, std::string> app_screenshot(AppFixture& fx, Theme theme, int frames,
                                                     std::function<void(int frame)> input = {}) {
    write_note_file(fx.workspace() / "weekly.md", "Weekly notes",
                    std::string(BODY));
    // Tags and a colour in the front matter.
    write_file(fx.workspace() / "weekly.md",
               "---\ntitle: Weekly notes 週のメモ\ntags: [work, 日本語]\ncolor: default\n---\n" + std::string(BODY));
    fx.write_settings([&](Config& c) {
        c.theme = theme;
        c.pane = Pane::Split;
        c.last_open = "weekly.md";
    });
    std::unique_ptr<App> app;
    int frame = 0;
    ScreenshotOptions opts;
    opts.test_fonts = false;
    opts.frames = frames;
    opts.before_frame = [&] {
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        if (!app) {
            app = make_app(StartupArgs{}, gui_app_seams(ctx));
            app->pane = Pane::Split;
        }
        app->before_frame();
        FontBank& bank = font_bank(ctx);
        if (bank.update(1e9 + frame)) font_atlas_changed();  // no throttling between shots
    };
    auto image = capture_window(opts, [&] {
        if (input) input(frame);
        app->update();
        ++frame;
    });
    if (app) destroy_font_bank(ImGui::GetCurrentContext());
    return image;
}

const char* theme_file_name(Theme t) {
    switch (t) {
    case Theme::KeepLight: return "keep-light";
    case Theme::KeepDark: return "keep-dark";
    case Theme::Paper: return "paper";
    case Theme::Nord: return "nord";
    case Theme::Solarized: return "solarized";
    case Theme::Terminal: return "terminal";
    }
    return "x";
}

TEST(NoteViewScreenshot, SplitViewInEveryTheme) {
    for (Theme t : {Theme::KeepLight, Theme::KeepDark, Theme::Paper, Theme::Nord, Theme::Solarized, Theme::Terminal}) {
        AppFixture fx;
        auto image = app_screenshot(fx, t, 12);
        ASSERT_TRUE(image) << image.error();
        const std::string out = std::string(BW_TEST_OUTPUT_DIR) + "/note-split-" + theme_file_name(t) + ".png";
        std::filesystem::create_directories(BW_TEST_OUTPUT_DIR);
        ASSERT_TRUE(write_png(out, *image));
        EXPECT_GT(distinct_colours(*image, 50), 20u) << out;
    }
}

TEST(NoteViewScreenshot, TopBarThemeMenu) {
    AppFixture fx;
    auto image = app_screenshot(fx, Theme::KeepLight, 16, [](int frame) {
        ImGuiIO& io = ImGui::GetIO();
        const ImVec2 button(io.DisplaySize.x - 14 - 34 - 8 - 17, 30);
        if (frame == 6) io.AddMousePosEvent(button.x, button.y);
        if (frame == 7) io.AddMouseButtonEvent(0, true);
        if (frame == 8) io.AddMouseButtonEvent(0, false);
        if (frame == 10) io.AddMousePosEvent(button.x - 120, 200);  // hover a tile
    });
    ASSERT_TRUE(image) << image.error();
    const std::string out = std::string(BW_TEST_OUTPUT_DIR) + "/top-bar-theme-menu.png";
    ASSERT_TRUE(write_png(out, *image));
}

}  // namespace
}  // namespace bw::test
