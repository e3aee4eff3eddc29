#include "ui/status_bar/status_bar.h"

#include <algorithm>
#include <string>

#include "i18n/unicode.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/note_view/note_view_state.h"
#include "ui/status_bar/text_stats.h"
#include "ui/widgets/count_texts.h"
#include "ui/widgets/fit_line.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float TEXT_SIZE = 11.0f;

// Help, About and the workspace button, laid out from the right edge.
void status_bar_right(App& app, const std::string& help, const std::string& about, std::string_view about_full,
                      float left_limit, float right, float mid) {
    const Palette& p = app.palette;
    const ImU32 hover = im_color(p.hover);
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const std::string full = text::decode_utf8_lossy(app.scanned_workspace.string());
    float x = right;
    auto place = [&](const std::string& label) {
        const ImVec2 s = frameless_button_size(label, TEXT_SIZE);
        x -= s.x;
        ImGui::SetCursorScreenPos(ImVec2(std::max(x, left_limit), mid - s.y * 0.5f));
    };
    place(help);
    if (frameless_button(help, TEXT_SIZE, text, hover)) app.dialog = dlg::Help{};
    place(about);
    if (frameless_button(about, TEXT_SIZE, text, hover)) app.dialog = dlg::About{0};
    if (about.starts_with("ⓘ###")) item_hover_text(about_full);
    x -= 8.0f;
    // The folder gets what the texts on the left leave: its path shortened
    // from the front (the last folders name it best), or no button at all
    // where even the workspace folder's own name would be cut ("…s" names
    // nothing).
    const std::string path =
        fit_line(short_workspace_path(app.scanned_workspace), x - left_limit, true,
                 [](std::string_view s) { return frameless_button_size("📂 " + std::string(s), TEXT_SIZE).x; });
    if (path == "…" || !path.ends_with(workspace_folder_name(app.scanned_workspace))) return;
    const std::string folder = "📂 " + path + "###bw-status-workspace";
    place(folder);
    if (frameless_button(folder, TEXT_SIZE, im_color(p.muted), hover)) app.actions.push_back(act::OpenFolder{});
    // The interface text may come shaped, and then the hover text is laid
    // out as it stands: the path goes in shaped too, not as stored.
    item_hover_text(shape_text(full, false) + "\n" + std::string(tr("ファイルマネージャーで開く", "Open in file manager")));
}

}  // namespace

void status_bar(App& app) {
    const Palette& p = app.palette;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 window_pos = ImGui::GetWindowPos();
    const float right = window_pos.x + ImGui::GetWindowWidth() - 14.0f;
    const float mid = window_pos.y + ImGui::GetWindowHeight() * 0.5f;
    const ImU32 muted = im_color(p.muted);
    // Help and About always stay; a figure on the left that would run into
    // them is left out.
    const std::string help = std::string(tr("? ヘルプ (F1)", "? Help (F1)")) + "###bw-status-help";
    const std::string_view about_text = tr("ⓘ このアプリについて", "ⓘ About");
    std::string about = std::string(about_text) + "###bw-status-about";
    // The save state of an open note stays too: the figures before it give
    // way, and where even it has no room, About shows only its sign.
    // A note that can't be written (too large, not valid UTF-8, a file set
    // read-only) is never saved from here: "Saved" beside its "Save failed"
    // would be untrue.
    const std::string save_state = !app.current_note ? ""
                                   : app.dirty       ? std::string(tr("● 未保存", "● Unsaved"))
                                   : app.current_note->read_only ? ""
                                                                 : std::string(tr("✔ 保存済み", "✔ Saved"));
    const float save_state_w = save_state.empty() ? 0.0f : label_size(save_state, TEXT_SIZE).x + 10.0f;
    auto end_before = [&] {
        return right - frameless_button_size(help, TEXT_SIZE).x - frameless_button_size(about, TEXT_SIZE).x - 8.0f;
    };
    if (at.x + save_state_w > end_before()) about = "ⓘ###bw-status-about";
    const float left_end = end_before();
    float x = at.x;
    // `room_after`: what must stay free after this figure.
    auto label = [&](const std::string& text, float room_after) {
        const ImVec2 s = label_size(text, TEXT_SIZE);
        if (x + s.x > left_end - room_after) return;
        draw_label(text, ImVec2(x, mid - s.y * 0.5f), TEXT_SIZE, muted);
        x += s.x + 10.0f;
    };
    label(tr_count("total", app.notes.size(), TextPair{"📚 {total} ノート", "📚 {total} note"},
                   TextPair{"📚 {total} ノート", "📚 {total} notes"}),
          save_state_w);
    if (app.current_note) {
        // Text the editor holds is counted by its edits as they happen;
        // other text once per change.
        static TextStatsMemo stats_of;
        const TextStats s = app.editor_text.following() ? text_stats_of(text_editor_counts(note_view_state(app).editor),
                                                                        text_editor_ends_with_line_feed(note_view_state(app).editor))
                                                        : stats_of(app.editor_text);
        label(text_size_line(s.chars, s.words, s.lines, s.tokens), save_state_w);
        label(save_state, 0.0f);
    }
    status_bar_right(app, help, about, about_text, x, right, mid);
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(std::max(1.0f, right - at.x), 1.0f));
}

}  // namespace bw
