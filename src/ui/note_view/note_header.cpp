#include <algorithm>
#include <string>
#include <utility>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "misc/cpp/imgui_stdlib.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/note_view/note_view_state.h"
#include "ui/note_view/panes.h"
#include "ui/note_view/tag_input.h"
#include "ui/widgets/fit_line.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float MENU_BUTTON = 28.0f;
// The least width the title keeps beside the menu.
constexpr float MIN_TITLE_ROOM = 150.0f;
constexpr const char* COLOR_POPUP = "###bw-note-color";

// The header's texts follow the body text size (14 by default), so the
// settings' slider enlarges the whole note view, not only its body.
float header_title_size(const App& app) { return app.config.font_size + 3.0f; }
float header_small_size(const App& app) { return std::max(8.0f, app.config.font_size - 3.0f); }

// The title: a clickable label opening the Rename dialog, the unsaved dot
// after it; the path below. A title longer than `room` ends with "…" rather
// than being cut through a letter (the whole title is in Rename).
void note_title_block(App& app, float room) {
    const Note& note = *app.current_note;
    const Palette& p = app.palette;
    ImGui::BeginGroup();
    const ImVec2 title_pos = ImGui::GetCursorScreenPos();
    // Drawn in display form like every other label; the stored title stays raw.
    const float size = header_title_size(app);
    const std::string shown = fit_logical_line(
        without_shaped_glyph_codes(note.title), room - (app.dirty ? 16.0f : 0.0f),
        [](std::string_view s) { return shape_text(s, false); },
        [size](std::string_view s) { return label_size(s, size, true).x; });
    const ImVec2 title_size = line_label(shown, p.text, size, true);
    const ImVec2 after_title = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(title_pos);
    const std::string title_label = note.title + "###bw-note-title";
    if (ImGui::InvisibleButton(title_label.c_str(), ImVec2(std::max(1.0f, title_size.x), std::max(1.0f, title_size.y))))
        app.dialog = dlg::Rename{note.title};
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    item_hover_text(tr("クリックして名前を変更", "Click to rename"));
    if (app.dirty) {
        ImGui::SameLine(0, 6);
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, title_pos.y + title_size.y * 0.5f - 7));
        line_label("●", p.accent, 10.0f);
        item_hover_text(tr("未保存の変更があります（自動保存されます）", "Unsaved changes (saved automatically)"));
    }
    ImGui::SetCursorScreenPos(after_title);
    const float small = header_small_size(app);
    const std::string path = shape_text(note.rel_path, false);
    line_label(fit_line(path, room, true, [small](std::string_view s) { return label_size(s, small).x; }), p.muted,
               small);
    item_hover_text(note.path.string());
    ImGui::EndGroup();
}

void note_color_popup(App& app) {
    ImGui::Dummy(ImVec2(180, 0));
    line_label(tr("ノートの色", "Note color"), app.palette.muted, 11.0f);
    const std::uint8_t picked =
        color_swatch_row(app.palette, static_cast<std::uint8_t>(app.current_note->front_matter.color));
    if (picked != NO_COLOR_PICKED) {
        app.actions.push_back(act::SetColor{static_cast<NoteColor>(picked)});
        ImGui::CloseCurrentPopup();
    }
}

// The seven buttons, the first at the right edge.
void note_menu(App& app, float left, float right, float center_y) {
    const Note& note = *app.current_note;
    const Palette& p = app.palette;
    NoteViewState& s = note_view_state(app);
    // Closer together in a narrow pane (the smallest window with the
    // assistant panel open), so the first button stays inside it.
    const float spacing =
        std::clamp((right - left - 7 * MENU_BUTTON) / 6.0f, 0.0f, ImGui::GetStyle().ItemSpacing.x * 0.5f);
    float x = right - 7 * MENU_BUTTON - 6 * spacing;
    const float y = center_y - MENU_BUTTON * 0.5f;
    auto place = [&] {
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        x += MENU_BUTTON + spacing;
    };
    auto button = [&](std::string_view icon, std::string_view hover) {
        place();
        return round_icon_button(p.hover, p.text, icon, MENU_BUTTON, hover).clicked;
    };
    // Drawn left to right: the last of the seven first.
    if (button("📁", tr("別のフォルダへ移動", "Move to another folder"))) app.dialog = dlg::Move{""};
    if (button("🖶", tr("印刷  (Ctrl+Alt+P)", "Print  (Ctrl+Alt+P)"))) app.dialog = dlg::Print{};
    if (button("📥", tr("HTML / PDF で保存  (Ctrl+Shift+S)", "Save as HTML / PDF  (Ctrl+Shift+S)")))
        app.actions.push_back(act::OpenExport{});
    if (button("📋", tr("本文をクリップボードにコピー", "Copy text to clipboard")))
        app.actions.push_back(act::CopyText{app.editor_text});
    if (button("🗑", tr("削除（.trash へ移動）", "Delete (move to .trash)"))) app.actions.push_back(act::AskDelete{note.path});
    // Pinned reads as "on" at a glance: a filled accent disc behind an
    // accent pin, not only a slightly different picture.
    const bool pinned = note.front_matter.pinned;
    place();
    if (pinned) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + MENU_BUTTON * 0.5f, at.y + MENU_BUTTON * 0.5f),
                                                    MENU_BUTTON * 0.5f, im_color(p.accent_soft), 32);
    }
    if (round_icon_button(pinned ? p.accent_soft : p.hover, pinned ? p.accent : p.text, pinned ? "📌" : "📍",
                          MENU_BUTTON, pinned ? tr("ピン留めを外す", "Unpin") : tr("ピン留めする", "Pin"))
            .clicked)
        app.actions.push_back(act::TogglePin{});

    // The colour menu: a second click on its button closes it. ImGui closes a
    // popup when the mouse goes down outside it, and the button fires on the
    // release after, which would open it again at once.
    place();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const bool open_before = ImGui::IsPopupOpen(COLOR_POPUP);
    if (open_before && ImGui::IsMouseClicked(0) &&
        ImGui::IsMouseHoveringRect(min, ImVec2(min.x + MENU_BUTTON, min.y + MENU_BUTTON), false))
        s.color_popup_reopen_guard = true;
    if (round_icon_button(p.hover, p.text, "🎨", MENU_BUTTON, "").clicked) {
        if (s.color_popup_reopen_guard) s.color_popup_reopen_guard = false;
        else ImGui::OpenPopup(COLOR_POPUP);
    }
    if (!ImGui::IsMouseDown(0) && !ImGui::IsMouseReleased(0)) s.color_popup_reopen_guard = false;
    ImGui::SetNextWindowPos(ImVec2(min.x + MENU_BUTTON, min.y + MENU_BUTTON + 4), ImGuiCond_Appearing, ImVec2(1, 0));
    if (ImGui::BeginPopup(COLOR_POPUP)) {
        note_color_popup(app);
        ImGui::EndPopup();
    }
}

// Wrapping placement: the next item goes on the same line when it fits.
struct Flow {
    float left, right, spacing_x;
    bool first = true;
    void next(float width) {
        if (!first) {
            const ImVec2 last = ImGui::GetItemRectMax();
            if (last.x + spacing_x + width <= right) ImGui::SameLine(0, spacing_x);
        }
        first = false;
    }
};

}  // namespace

void note_header(App& app) {
    if (!app.current_note) return;
    const Palette& p = app.palette;
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float right = row.x + ImGui::GetContentRegionAvail().x;
    // The title and the path, taller with a larger body text size.
    const float ROW_H = std::max(44.0f, header_title_size(app) + header_small_size(app) + 16.0f);

    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + (ROW_H - 28) * 0.5f));
    if (round_icon_button(p.hover, p.text, "←", 28, tr("一覧に戻る  (Esc)", "Back to list  (Esc)")).clicked)
        app.actions.push_back(act::ShowNoteView{false});

    // In a narrow pane the menu goes on a row of its own below the title,
    // rather than leaving the title a sliver.
    const float menu_w = 7 * (MENU_BUTTON + 4) + 8;
    const bool menu_below = right - (row.x + 28 + 8) - menu_w < MIN_TITLE_ROOM;
    ImGui::SetCursorScreenPos(ImVec2(row.x + 28 + 8, row.y + 2));
    const float title_right = menu_below ? right : right - menu_w;
    ImGui::PushClipRect(ImVec2(row.x, row.y), ImVec2(title_right, row.y + ROW_H + 8), true);
    note_title_block(app, title_right - (row.x + 28 + 8));
    ImGui::PopClipRect();

    const float menu_h = menu_below ? MENU_BUTTON + 4 : 0.0f;
    note_menu(app, row.x, right, menu_below ? row.y + ROW_H + menu_h * 0.5f : row.y + ROW_H * 0.5f);
    ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + ROW_H + menu_h));
    ImGui::Dummy(ImVec2(0, 0));
}

void tag_editor(App& app) {
    if (!app.current_note) return;
    const Palette& p = app.palette;
    NoteViewState& s = note_view_state(app);
    const std::vector<std::string>& tags = app.current_note->front_matter.tags;
    const float left = ImGui::GetCursorScreenPos().x;
    Flow flow{left, left + ImGui::GetContentRegionAvail().x, 5.0f};
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(5, 4));

    flow.next(16);
    line_label("🏷", p.muted, header_small_size(app));

    std::optional<std::size_t> removed;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // Shown shaped; removing goes by position, so the stored tag stays raw.
        const std::string shown = tag_chip_label(tags[i]);
        float w = 0;
        {
            FontScope font(FontFamily::Proportional, header_small_size(app));
            w = ImGui::CalcTextSize(shown.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
        }
        flow.next(w);
        if (tag_chip(p.dark, p.text, shown, header_small_size(app)).clicked) removed = i;
        item_hover_text(tr("クリックで削除", "Click to remove"));
        ImGui::PopID();
    }

    // The field is as wide as its hint: "Add tag" is twice as long in some languages.
    const std::string hint(tr("タグを追加", "Add tag"));
    const float field_w =
        std::max(110.0f, ImGui::CalcTextSize(hint.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.0f + 4.0f);
    flow.next(field_w);
    ImGui::SetNextItemWidth(field_w);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, im_color(p.subtle));
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(p.text));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(p.muted));
    // Enter submits the tag and the field keeps the keyboard for the next
    // one (ImGui would let go of it; the setting is read inside the call).
    ImGuiIO& io = ImGui::GetIO();
    const bool keep_active = std::exchange(io.ConfigInputTextEnterKeepActive, true);
    const bool submitted = ImGui::InputTextWithHint("###bw-add-tag", hint.c_str(), &s.add_tag,
                                                    ImGuiInputTextFlags_EnterReturnsTrue);
    io.ConfigInputTextEnterKeepActive = keep_active;
    const ImGuiID field_id = ImGui::GetItemID();
    // While it has the keyboard, Esc cancels the typing and does no more: the
    // note stays open for the next Esc.
    if (ImGui::IsItemActive()) app.escape_cancels_field = field_id;
    // ImGui's field draws with the atlas as it is: its characters are asked for here.
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), s.add_tag);
    ImGui::PopStyleColor(3);
    const bool refused = tag_has_refused_char(s.add_tag);
    if (refused) {
        const std::string why(tr("タグにカンマは使えません", "A tag can't contain a comma"));
        ImVec2 size;
        {
            FontScope font(FontFamily::Proportional, header_small_size(app));
            size = ImGui::CalcTextSize(why.c_str());
        }
        const ImVec2 field_min = ImGui::GetItemRectMin(), field_max = ImGui::GetItemRectMax();
        flow.next(size.x);
        // Beside the field: centred on its text line.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        if (at.y < field_max.y)
            ImGui::SetCursorScreenPos(ImVec2(at.x, (field_min.y + field_max.y - size.y) * 0.5f));
        line_label(why, p.warn, header_small_size(app));
    }
    ImGui::PopStyleVar();

    if (removed) app.actions.push_back(act::SetTags{tags_after_removing(tags, *removed)});
    if (submitted) {
        if (auto next = tags_after_adding(tags, s.add_tag)) app.actions.push_back(act::SetTags{std::move(*next)});
        // A refused tag stays in the field, next to the hint, to be mended.
        if (!refused) {
            s.add_tag.clear();
            // The field still has the keyboard and its own copy of the text,
            // and the text Esc goes back to: an empty field, not the tag just added.
            if (ImGuiInputTextState* field = ImGui::GetInputTextState(field_id)) {
                field->ClearText();
                field->InitialTextA.resize(1);
                field->InitialTextA[0] = '\0';
            }
        }
    }
}

}  // namespace bw
