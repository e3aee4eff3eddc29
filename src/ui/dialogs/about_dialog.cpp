#include "ui/dialogs/about_dialog.h"

#include <string>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/documents.h"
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

// The document as one wrapped monospace label in a code-coloured frame. The
// scroll area's id differs per tab, so each tab keeps its own position.
void document_frame(const Palette& palette, std::uint8_t tab) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, im_color(palette.code_bg));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 6.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {FRAME_MARGIN, FRAME_MARGIN});
    const char* id = tab == 1 ? "bw-about-notices" : "bw-about-licence";
    if (ImGui::BeginChild(id, {CONTENT_WIDTH, 380.0f + 2 * FRAME_MARGIN}, ImGuiChildFlags_AlwaysUseWindowPadding)) {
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
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}

}  // namespace

void about_body(const App& app, const Palette& palette, std::uint8_t& tab) {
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
    document_frame(palette, tab);
}

}  // namespace bw
