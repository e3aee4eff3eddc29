#include "ui/dialogs/about_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/system_access.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "markdown/block_parser.h"
#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/dialog_window.h"
#include "ui/dialogs/documents.h"
#include "ui/markdown/markdown_render.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

constexpr float CONTENT_WIDTH = 600.0f;
constexpr float FRAME_MARGIN = 8.0f;

void heading_row(const App& app, const Palette& palette) {
    if (app.logo_texture) ImGui::Image(reinterpret_cast<ImTextureID>(app.logo_texture), {56.0f, 56.0f});
    else ImGui::Dummy({56.0f, 56.0f});
    ImGui::SameLine();
    ImGui::BeginGroup();
    wrapping_label("BrindleWick", im_color(palette.text), 20.0f);  // strong: the text colour, no bold face
    const std::string version = std::string(tr("バージョン", "Version")) + " " + std::string(VERSION);
    wrapping_label(version, im_color(palette.muted), 12.0f);
    ImGui::EndGroup();
}

// The notices are Markdown: parsed once, drawn as the viewer draws a note.
const std::vector<Block>& notices_blocks() {
    static const std::vector<Block> blocks = parse_markdown(notices_document());
    return blocks;
}

// A link in the notices opens as one in a note does: only a URL the viewer
// accepts as safe, through the system's opener, a failure reported later.
void notices(App& app, const Palette& palette) {
    const float font_size = app.config.font_size;
    const MarkdownCallbacks callbacks{[](std::string_view, bool, std::uint32_t) {},
                                      [&app](std::string_view url) { open_link_for_user(app, url); }};
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6.0f});
    const std::vector<Block>& blocks = notices_blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) vspace(4.0f + 6.0f);
        render_block(blocks[i], palette, callbacks, font_size, font_size - 1.0f);
    }
    ImGui::PopStyleVar();
}

// The licence as one wrapped monospace label in a code-coloured frame, the
// notices drawn from their Markdown on the card. The scroll area's id
// differs per tab, so each tab keeps its own position.
void document_frame(App& app, const Palette& palette, std::uint8_t tab) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, im_color(tab == 1 ? palette.background : palette.code_bg));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {FRAME_MARGIN, FRAME_MARGIN});
    const char* id = tab == 1 ? "bw-about-notices" : "bw-about-licence";
    const bool shown =
        ImGui::BeginChild(id, {CONTENT_WIDTH, std::clamp(dialog_room_below_cursor(), 120.0f, 380.0f + 2 * FRAME_MARGIN)},
                          ImGuiChildFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar(2);  // read by the frame's Begin only
    if (shown && tab == 1) {
        notices(app, palette);
    } else if (shown) {
        const std::string_view text = about_document(tab);
        FontScope mono(FontFamily::Monospace, 11.0f);
        font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), text);
        ImGui::PushTextWrapPos(0.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, im_color(palette.text));
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

}  // namespace

void about_body(App& app, const Palette& palette, std::uint8_t& tab) {
    fix_content_width(CONTENT_WIDTH);
    heading_row(app, palette);
    vspace(8.0f);
    if (choice_chip(palette, with_id(tr("使用許諾契約", "License agreement"), "bw-about-licence-tab"), tab != 1)
            .clicked)
        tab = 0;
    ImGui::SameLine();
    if (choice_chip(palette, with_id(tr("第三者ライセンス", "Third-party"), "bw-about-notices-tab"), tab == 1)
            .clicked)
        tab = 1;
    vspace(6.0f);
    document_frame(app, palette, tab);
}

}  // namespace bw
