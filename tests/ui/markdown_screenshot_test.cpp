// One document with every block and span kind, drawn by the viewer in each
// of the six themes in a real window (Xvfb), written as PNG files for review.
#include <gtest/gtest.h>

#include <string>

#include "app/runner.h"
#include "../theme/font_fixture.h"
#include "fonts/install/font_install.h"
#include "imgui.h"
#include "markdown/block_parser.h"
#include "support/program_screenshot.h"
#include "support/screenshot.h"
#include "theme/apply_theme.h"
#include "theme/theme_text.h"
#include "ui/markdown/markdown_render.h"
#include "ui/widgets/rich_text.h"

namespace bw {
namespace {

// The raw string ends at the first closing parenthesis followed by a double quote, so sample text
// added here must not contain that pair. The front matter fence follows the opening delimiter
// directly, which makes it the very first line of the text.
const char* DOCUMENT = R"(---
title: 週のメモ
tags: [work]
---
# Weekly notes 週のメモ
## Plans and **bold** headings
Plain text with **strong**, *emphasis*, ~~struck~~, ==highlighted== and `inline code`, a [safe link](https://example.com) and an [unsafe one](javascript:alert(1)), an image ![logo](https://example.com/logo.png).
日本語の段落です。長い文章は文字と文字の間で折り返され、句読点「、」や「。」で行が始まることはありません。Markdown のノートを読みやすく表示します。

مرحبا بالعالم، هذه **ملاحظة** عربية مع `code` في الوسط
שלום עולם, זו הערה בעברית עם New York בתוכה
हिन्दी में एक पंक्ति: नमस्ते दुनिया

- [ ] buy milk 牛乳を買う
- [x] write the report
1. first
2. second
   - nested bullet
     - deeper circle
       - deepest square

> A quote with a list inside:
> - quoted item
> - another **one**

| Column | Centre | Right |
|:-------|:------:|------:|
| 左 | 中央 | 1,234 |
| longer cell text that wraps | x | 5 |
| three | | 42 |

```cpp
int main() {
    return 0;  // 戻り値
}
```

---
###### Small heading
)";

// Holds no state of its own; it only carries the Theme parameter, so each theme runs and fails as
// a separate test.
class MarkdownScreens : public ::testing::TestWithParam<Theme> {};

TEST_P(MarkdownScreens, DocumentInTheme) {
    const Theme theme = GetParam();
    const Palette palette = theme_palette(theme);
    const std::vector<Block> blocks = parse_markdown(DOCUMENT);
    const float body = 15.0f;
    // Declared outside the draw callback so that what the view measures in one frame is still
    // there in the next.
    MarkdownViewCache cache;
    MarkdownCallbacks callbacks;
    test::ScreenshotOptions options;
    options.window.width = 820;
    options.window.height = 1180;
    options.frames = 6;
    // Runs as a callback because it looks up the current ImGui context, which has to exist by
    // then.
    const auto setup = [&] {
        apply_theme(ImGui::GetCurrentContext(), theme, body, content_scale());
        install_fonts(ImGui::GetCurrentContext(), recommended_pairing(theme), Script::Japanese, test::test_fonts());
    };
    auto image = test::capture_with_program_fonts(options, setup, [&] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        // The colour and padding must be pushed before Begin, which reads them when it sets up the
        // window.
        ImGui::PushStyleColor(ImGuiCol_WindowBg, im_color(palette.background));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 16));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
        ImGui::Begin("###viewer", nullptr, ImGuiWindowFlags_NoDecoration);
        // The revision stays 1 because the blocks never change between frames. The two sizes come
        // to 15.5 and 14.5.
        render_markdown_view(cache, 1, blocks, palette, callbacks, body + 0.5f, body - 0.5f);
        ImGui::End();
        // The count matches the two style variables pushed above; a mismatch would unbalance
        // ImGui's style stack.
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor();
    });
    // Fatal, since the lines below dereference the image.
    ASSERT_TRUE(image) << image.error();
    // Written before the colour check, so a picture that fails it can still be looked at.
    auto written = test::write_review_png("markdown-" + std::string(stored_name(theme)), *image);
    ASSERT_TRUE(written) << written.error();
    // A blank window would show a single colour, so needing more than 20 catches a view that drew
    // nothing.
    EXPECT_GT(test::distinct_colours(*image, 64), 20u);
}

// A theme missing from this list gets no picture. The generator must give unique names that gtest
// accepts.
INSTANTIATE_TEST_SUITE_P(Themes, MarkdownScreens,
                         ::testing::Values(Theme::KeepLight, Theme::KeepDark, Theme::Paper, Theme::Nord,
                                           Theme::Solarized, Theme::Terminal),
                         [](const auto& info) { return test::test_name(stored_name(info.param)); });

}  // namespace
}  // namespace bw
