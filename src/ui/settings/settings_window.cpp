/*
 * Lays out the settings dialog as a scrolling form above a fixed part with the font report and the
 * two footer buttons. The scroll area's height depends on how much room that fixed part needs,
 * which is known only after drawing it, so settings_window_body measures it each frame and keeps
 * the result for the next. Sections edit app.config directly or queue actions; closing is left to
 * the caller through save_requested.
 */
#include "ui/settings/settings_window.h"

#include <string>

#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "theme/theme_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/print_parts.h"
#include "ui/settings/ai_connection.h"
#include "ui/settings/appearance.h"
#include "ui/settings/form_parts.h"
#include "ui/settings/form_values.h"
#include "ui/settings/language_picker.h"
#include "ui/settings/workspace_section.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float BODY_WIDTH = 540.0f;
// 16 points narrower than the body, which leaves the scroll bar its own strip beside the form.
constexpr float FORM_WIDTH = 524.0f;

// Shows either the warning alone, when no CJK font was found, or the report's lines, each kept to
// a single line. Its height can therefore change, which the measured reserve in
// settings_window_body absorbs.
void font_report_lines(const App& app, const Palette& palette) {
    const FontReport report = font_report(app.font_setup);
    if (!report.cjk_found) {
        wrapping_label(report.warning, im_color(palette.warn), 11.0f);
        return;
    }
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 1.0f});
    for (const std::string& line : report.lines)
        one_line_label(line, palette.muted, 10.5f, ImGui::GetContentRegionAvail().x);
    ImGui::PopStyleVar();
}

// save_requested is only ever set to true here, never cleared, so the caller has to start it at
// false.
void settings_footer(App& app, bool& save_requested) {
    const std::string save = std::string(tr("保存して閉じる", "Save and close")) + "###bw-settings-save";
    if (ImGui::Button(save.c_str())) save_requested = true;
    ImGui::SameLine();
    const std::string copy =
        std::string(tr("設定ファイルの場所をコピー", "Copy settings file path")) + "###bw-copy-settings-path";
    // The path is converted with replacement of invalid bytes, so the clipboard text is valid
    // UTF-8 even when the path isn't.
    if (ImGui::Button(copy.c_str()))
        app.actions.push_back(act::CopyText{text::decode_utf8_lossy(config_file_path().string())});
}

void design_theme_section(App& app, const Palette& palette) {
    section_heading(tr("デザインテーマ", "Design theme"));
    muted_note(palette, tr("配色と、それに似合うフォントの組み合わせを選びます。フォントだけ下で上書きもできます。",
                           "Pick a color theme with a matching font pairing. You can override just the font below."));
    vspace(5.0f);
    theme_grid(palette, app.config.theme, app.actions);
    vspace(8.0f);
    sub_heading(tr("フォントの組み合わせ", "Font pairing"));
    vspace(4.0f);
    font_pairing_chips(palette, app.config, app.actions, PairingCaption::Arrow, 5.0f);
    vspace(3.0f);
    muted_note(palette, font_pairing_description(effective_pairing(app.config.font_pairing, app.config.theme)));
    vspace(6.0f);
    sample_lines(palette, app.config);
}

void text_size_section(App& app, const Palette& palette) {
    section_heading(tr("文字サイズ", "Text size"));
    vspace(4.0f);
    // The sliders write the sizes into the config themselves; the flag is raised only when they
    // report a change, and an earlier request is never withdrawn.
    if (text_size_sliders(palette, app.config)) app.reapply_theme = true;
}

}  // namespace

void settings_form(App& app, const Palette& palette) {
    fix_content_width(FORM_WIDTH);
    // Exactly 524 points: what wraps, wraps there (the scroll bar takes the rest).
    ContentRight column(ImGui::GetCursorScreenPos().x + FORM_WIDTH);
    // Stays in force for all sections and must be matched by the PopItemWidth at the end.
    ImGui::PushItemWidth(FORM_WIDTH);
    language_section(app, palette);
    section_break(10.0f, 8.0f);
    workspace_section(app, palette);
    section_break(14.0f, 10.0f);
    design_theme_section(app, palette);
    section_break(10.0f, 8.0f);
    text_size_section(app, palette);
    section_break(14.0f, 10.0f);
    print_section(app, palette);
    ai_connection_section(app.config, app.actions, palette);
    ImGui::PopItemWidth();
}

void settings_window_body(App& app, const Palette& palette, bool& save_requested) {
    fix_content_width(BODY_WIDTH);
    // What the window besides the scroll area took in the last frame (the
    // window's own size is no measure: ImGui keeps it within the screen).
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float top = ImGui::GetCursorPosY();
    // The value lives in the window's own storage under this key, so it lasts between frames
    // without a field in App. Until a first measurement exists, the constant is used.
    const ImGuiID reserved_key = window->GetID("bw-settings-reserved");
    const float reserved = window->StateStorage.GetFloat(reserved_key, SETTINGS_RESERVED_HEIGHT);
    const float height = settings_scroll_height(ImGui::GetIO().DisplaySize.y, reserved);
    if (ImGui::BeginChild("bw-settings-scroll", {BODY_WIDTH, height}, ImGuiChildFlags_None)) {
        settings_form(app, palette);
    }
    ImGui::EndChild();
    vspace(12.0f);
    ImGui::Separator();
    vspace(8.0f);
    font_report_lines(app, palette);
    vspace(8.0f);
    settings_footer(app, save_requested);
    // Everything but the scroll area. If the content starts at 30, the scroll area is 600 and the
    // cursor ends at 760, 130 points remain; a title bar of 22 and padding of 8 above and below
    // make 168.
    const float rest = ImGui::GetCursorPosY() - top - height + window->TitleBarHeight() + window->WindowPadding.y * 2;
    window->StateStorage.SetFloat(reserved_key, rest);
}

}  // namespace bw
