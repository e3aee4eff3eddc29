/*
 * Builds the table of toolbar buttons and draws it as one row of ImGui buttons in table order. A
 * click changes no text here: it is queued as a FormatText action with the button's command and
 * level. The table is built again on each call, so its hover texts follow the interface language.
 * The returned width is measured from the items as they were laid out.
 */
#include "ui/note_view/toolbar.h"

#include <algorithm>
#include <string>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "shape/display_text.h"
#include "ui/widgets/rich_text.h"

namespace bw {

std::array<ToolbarButton, TOOLBAR_BUTTON_COUNT> toolbar_buttons() {
    using C = EditorCommand;
    return {{
        {"H1", tr("見出し 1  (Ctrl+1)", "Heading 1  (Ctrl+1)"), C::Heading, 1, false},
        {"H2", tr("見出し 2  (Ctrl+2)", "Heading 2  (Ctrl+2)"), C::Heading, 2, false},
        {"H3", tr("見出し 3  (Ctrl+3)", "Heading 3  (Ctrl+3)"), C::Heading, 3, true},
        {"B", tr("太字  (Ctrl+B)", "Bold  (Ctrl+B)"), C::Bold, 0, false},
        {"I", tr("斜体  (Ctrl+I)", "Italic  (Ctrl+I)"), C::Italic, 0, false},
        {"S", tr("打ち消し線", "Strikethrough"), C::Strikethrough, 0, false},
        {"M", tr("マーカー（==強調==）", "Highlight (==text==)"), C::Highlight, 0, false},
        {"</>", tr("インラインコード  (Ctrl+`)", "Inline code  (Ctrl+`)"), C::InlineCode, 0, true},
        {"•", tr("箇条書き  (Ctrl+L)", "Bulleted list  (Ctrl+L)"), C::BulletList, 0, false},
        {"1.", tr("番号付きリスト", "Numbered list"), C::NumberedList, 0, false},
        {"☑", tr("チェックボックス  (Ctrl+Shift+L)", "Checklist  (Ctrl+Shift+L)"), C::TaskList, 0, false},
        {"“", tr("引用", "Quote"), C::Quote, 0, true},
        {"🔗", tr("リンク  (Ctrl+K)", "Link  (Ctrl+K)"), C::Link, 0, false},
        {"🖼", tr("画像", "image"), C::Image, 0, false},
        {"▦", tr("表を挿入", "Insert table"), C::Table, 0, false},
        {"{ }", tr("コードブロック", "Code block"), C::CodeBlock, 0, false},
        {"―", tr("水平線", "Horizontal rule"), C::HorizontalRule, 0, true},
        {"📅", tr("今日の日付を挿入", "Insert today's date"), C::Date, 0, false},
        {"🕒", tr("現在時刻を挿入", "Insert current time"), C::DateTime, 0, false},
        {"☰", tr("目次を生成して挿入", "Generate table of contents"), C::TableOfContents, 0, false},
        {"⇒", tr("インデントを深くする  (Tab)", "Indent  (Tab)"), C::Indent, 0, false},
        {"⇐", tr("インデントを浅くする  (Shift+Tab)", "Outdent  (Shift+Tab)"), C::Outdent, 0, true},
    }};
}

float editor_toolbar(const Palette& palette, std::vector<Action>& actions) {
    const float start_x = ImGui::GetCursorScreenPos().x;
    float right = start_x;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, ImGui::GetStyle().ItemSpacing.y));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(palette.text));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    bool first = true;
    for (const ToolbarButton& b : toolbar_buttons()) {
        if (!first) ImGui::SameLine();
        first = false;
        // The three heading buttons share one command, so the ID mixes in the level: command n
        // takes 8n to 8n + 7, which keeps levels 1 to 3 clear of the next command's IDs.
        ImGui::PushID(static_cast<int>(b.command) * 8 + b.level);
        bool clicked = false;
        {
            FontScope font(FontFamily::Proportional, TOOLBAR_TEXT_SIZE);
            font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), b.icon);
            // The part from "##" on belongs to the ID only; the true passed to CalcTextSize leaves
            // it out of the width as well.
            const std::string label = std::string(b.icon) + "##bw-tb";
            const ImVec2 text = ImGui::CalcTextSize(label.c_str(), nullptr, true);
            const float pad_x = ImGui::GetStyle().FramePadding.x;
            // Narrow captions still get 30 points: with a padding of 4, a 10-point caption would
            // need 18 and gets 30, a 40-point one gets 48.
            clicked = ImGui::Button(label.c_str(), ImVec2(std::max(30.0f, text.x + pad_x * 2), 26.0f));
        }
        item_hover_text(b.tooltip);
        ImGui::PopID();
        if (clicked) actions.push_back(act::FormatText{b.command, b.level});
        // Must be read before the separator's Dummy becomes the last item.
        right = ImGui::GetItemRectMax().x;
        if (b.separator_after) {
            ImGui::SameLine();
            ImGui::Dummy(ImVec2(9, 20));
            const ImVec2 min = ImGui::GetItemRectMin();
            // The line runs down the middle of the 9 by 20 gap, from 2 to 18 points below its top.
            // The last button has a separator too, so the returned width includes that gap.
            const float cx = min.x + 4.5f, cy = min.y + 10.0f;
            dl->AddLine(ImVec2(cx, cy - 8), ImVec2(cx, cy + 8), im_color(palette.border), 1.0f);
            right = ImGui::GetItemRectMax().x;
        }
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    return right - start_x;
}

}  // namespace bw
