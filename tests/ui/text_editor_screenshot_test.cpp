// The note editor in a real window (Xvfb): a wrapped Japanese and English
// paragraph being edited, written as a PNG for review.
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "support/screenshot.h"
#include "ui/widgets/text_editor.h"

namespace bw {
namespace {

TEST(TextEditorScreenshot, EditsAWrappedJapaneseAndEnglishParagraph) {
    TextEditorState editor;
    const std::string note =
        "# 週の予定 Weekly plan\n\n"
        "月曜日は Markdown エディタの折り返しを確認します。Long English sentences wrap at spaces, while "
        "日本語の文章は文字と文字の間で折り返されます。句読点「、」や「。」で行が始まることはありません。\n\n"
        "- [ ] 買い物 buy milk\n";
    text_editor_load(editor, note);
    const std::size_t start = 30, end = 38;  // select a few characters of the paragraph
    int frame = 0;
    test::ScreenshotOptions options;
    options.window.width = 640;
    options.window.height = 420;
    options.window.min_width = 320;
    options.window.min_height = 240;
    options.frames = 6;
    auto image = test::capture_window(options, [&] {
        ImGuiIO& io = ImGui::GetIO();
        if (frame == 1) text_editor_focus(editor);
        if (frame == 2) {
            text_editor_set_selection(editor, core_chars(editor.core), core_chars(editor.core));
            io.AddInputCharactersUTF8("- [ ] 続きを書く and keep typing");
        }
        if (frame == 4) text_editor_set_selection(editor, start, end);
        ++frame;
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("Editor", nullptr, ImGuiWindowFlags_NoDecoration);
        TextEditorOptions opts;
        opts.padding = {16, 8};
        text_editor("##bw-editor", editor, {0, 0}, opts);
        ImGui::End();
    });
    ASSERT_TRUE(image) << image.error();
    EXPECT_NE(text_editor_text(editor).find("続きを書く and keep typing"), std::string::npos);
    auto written = test::write_review_png("text_editor", *image);
    ASSERT_TRUE(written) << written.error();
    EXPECT_GT(test::distinct_colours(*image, 16), 8u);
}

}  // namespace
}  // namespace bw
