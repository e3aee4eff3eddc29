#include "ui/top_bar/top_bar_panel.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/note_lifecycle.h"
#include "config/config.h"
#include "fonts/install/font_bank.h"
#include "fonts/install/font_install.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "misc/cpp/imgui_stdlib.h"
#include "i18n/languages.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/settings/appearance.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float BAR_HEIGHT = 60.0f;
constexpr float TOOL_BUTTON = 34.0f;
constexpr const char* THEME_POPUP = "###bw-theme-menu";

}  // namespace

struct TopBarState {
    std::string shown_query;       // the field's text as last drawn
    bool theme_reopen_guard = false;
    // Ctrl+F asked for the field: its whole text is selected when it takes
    // the keyboard, so what is typed next replaces the query.
    bool select_query = false;
};

namespace {

// Kept in the App, so that every App (several in one test process) has its own.
TopBarState& top_bar_state(App& app) {
    if (!app.top_bar) app.top_bar = std::make_shared<TopBarState>();
    return *app.top_bar;
}

// The hint whole when it fits in `width`, else what comes before its
// bracketed details ("Search all notes"). `full` is the text as shown,
// `logical` the same in reading order: it is cut there, then shaped for
// display like every translated text.
std::string hint_that_fits(std::string_view full, std::string_view logical, float width) {
    if (ImGui::CalcTextSize(full.data(), full.data() + full.size()).x <= width) return std::string(full);
    const std::uint8_t row = ui_language_row();
    const std::size_t cut = std::min(logical.find('('), logical.find("（"));
    if (cut == std::string_view::npos) return std::string(full);
    std::string_view head = logical.substr(0, cut);
    while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    if (head.empty()) return std::string(full);
    if (!needs_shaping(head)) return std::string(head);
    // Shaped once per text, not every frame.
    static std::string shaped_from, shaped;
    if (shaped_from != head) {
        shaped_from = head;
        shaped = shape_text(head, is_rtl_script(LANGUAGES[row].script));
    }
    return shaped;
}

void search_box(App& app, ImVec2 pos, float w, float row_h) {
    TopBarState& st = top_bar_state(app);
    const Palette& p = app.palette;
    const float field_h = ImGui::GetFrameHeight();
    const float y = pos.y + (row_h - field_h) * 0.5f;

    const ImVec2 icon = label_size("🔍", 15.0f);
    draw_label("🔍", ImVec2(pos.x, pos.y + (row_h - icon.y) * 0.5f), 15.0f, im_color(p.muted));

    ImGui::SetCursorScreenPos(ImVec2(pos.x + icon.x + 4, y));
    // SetQuery from elsewhere (Escape, the clear button) while the field is
    // being edited: the field keeps its own copy while active, so it is
    // released and given the keyboard back with the new text.
    const ImGuiID field_id = ImGui::GetID("###bw-search");
    if (ImGui::GetActiveID() == field_id && app.query != st.shown_query) {
        ImGui::ClearActiveID();
        // ImGui would write the released field's text back on its next draw.
        GImGui->InputTextDeactivatedState.ID = 0;
        ImGui::SetKeyboardFocusHere();
    }
    if (app.focus_search) {
        app.focus_search = false;
        // The field in use (the editor most often, or this field itself)
        // lets go of the keyboard first; ImGui does not move focus away from
        // an active item, and an active field would keep its caret.
        if (const ImGuiID active = ImGui::GetActiveID(); active != 0) {
            ImGui::ClearActiveID();
            if (active == field_id) GImGui->InputTextDeactivatedState.ID = 0;  // its text is the query already
        }
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
        ImGui::SetKeyboardFocusHere();
        st.select_query = true;
    }
    // Room for the count and the clear button, measured for the largest
    // count possible (every note), so a long count is never cut and the
    // typed text doesn't jump. An empty field shows neither, and its hint
    // takes their room too: the field has no frame of its own, so its
    // width changing with the first key is not seen.
    const std::string widest_count =
        tr_count("hits", app.notes.size(), TextPair{"{hits} 件", "{hits} result"}, TextPair{"{hits} 件", "{hits} results"});
    const float suffix_w = std::max(90.0f, 22 + 6 + label_size(widest_count, 12.0f).x + 8);
    const float field_w = std::max(40.0f, w - (app.query.empty() ? 0.0f : suffix_w) - icon.x - 4);
    ImGui::SetNextItemWidth(field_w);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(p.text));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, im_color(p.muted));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // A hint longer than the field (long languages, narrow windows) drops
    // its part in brackets, the details, before it is shortened with "…".
    const float hint_w = field_w - ImGui::GetStyle().FramePadding.x * 2.0f;
    const std::string hint = fit_to_width(
        hint_that_fits(tr("すべてのノートを検索（部分一致・スペースで AND・tag: / path: も可）",
                          "Search all notes (substring, space = AND, tag: / path: supported)"),
                       lookup_translation(ui_language_row(), "すべてのノートを検索（部分一致・スペースで AND・tag: / path: も可）",
                                          "Search all notes (substring, space = AND, tag: / path: supported)"),
                       hint_w),
        hint_w);
    const std::string before = app.query;
    ImGui::InputTextWithHint("###bw-search", hint.c_str(), &app.query,
                             st.select_query ? ImGuiInputTextFlags_AutoSelectAll : ImGuiInputTextFlags_None);
    if (ImGui::IsItemActive()) st.select_query = false;
    // ImGui's field draws with the atlas as it is: its characters are asked for here.
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), app.query);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(5);
    if (ImGui::IsItemActivated() || app.query != before) app.note_over_results = false;  // the results come back
    if (app.query != before) rerun_search(app);  // hits follow every keystroke
    st.shown_query = app.query;

    if (app.query.empty()) return;
    // The suffix, right to left: the clear button at the right edge, the count before it.
    const float right = pos.x + w;
    ImGui::SetCursorScreenPos(ImVec2(right - 22, pos.y + (row_h - 22) * 0.5f));
    if (round_icon_button(p.hover, p.text, "✖", 22, tr("検索をクリア  (Esc)", "Clear search  (Esc)")).clicked)
        app.actions.push_back(act::SetQuery{""});
    const std::string count =
        tr_count("hits", app.results.size(), TextPair{"{hits} 件", "{hits} result"}, TextPair{"{hits} 件", "{hits} results"});
    const ImVec2 cs = label_size(count, 12.0f);
    ImGui::PushClipRect(ImVec2(right - suffix_w, pos.y), ImVec2(right, pos.y + row_h), true);
    draw_label(count, ImVec2(right - 22 - 6 - cs.x, pos.y + (row_h - cs.y) * 0.5f), 12.0f, im_color(p.muted));
    ImGui::PopClipRect();
}

void theme_font_popup(App& app) {
    const Palette& p = app.palette;
    ImGui::Dummy(ImVec2(330, 0));
    small_label_str(p.muted, tr("配色テーマ", "Color theme"));
    ImGui::Dummy(ImVec2(0, 3));
    for (Theme t : THEME_ORDER) {
        if (theme_tile(p, t, app.config.theme == t, 330).clicked) {
            app.actions.push_back(act::SetTheme{t});
            ImGui::CloseCurrentPopup();
        }
        ImGui::Dummy(ImVec2(0, 2));
    }
    ImGui::Dummy(ImVec2(0, 6));
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0, 4));
    small_label_str(p.muted, tr("フォント", "Font"));
    ImGui::Dummy(ImVec2(0, 3));
    font_pairing_chips(p, app.config, app.actions, PairingCaption::Parentheses, 4.0f);
    ImGui::Dummy(ImVec2(0, 4));
    small_label_str(p.muted, "UI: " + ui_font_label(app.font_setup));
    small_label_str(p.muted,
                    tr_fmt("等幅: {font}", "Mono: {font}", {{"font", font_file_label(app.font_setup.mono_font)}}));
}

// The theme button with its menu; a click while the menu is open closes it.
void theme_menu_button(App& app, ImVec2 pos) {
    TopBarState& st = top_bar_state(app);
    const Palette& p = app.palette;
    const ImGuiID popup_id = ImGui::GetID(THEME_POPUP);
    const bool open_before = ImGui::IsPopupOpen(popup_id, 0);
    if (open_before && ImGui::IsMouseClicked(0) &&
        ImGui::IsMouseHoveringRect(pos, ImVec2(pos.x + TOOL_BUTTON, pos.y + TOOL_BUTTON), false))
        st.theme_reopen_guard = true;
    ImGui::SetCursorScreenPos(pos);
    const char* icon = p.dark ? "☀" : "🌙";
    if (round_icon_button(p.hover, p.text, icon, TOOL_BUTTON,
                          tr("配色テーマとフォントを選ぶ", "Choose theme and font"))
            .clicked) {
        if (st.theme_reopen_guard) st.theme_reopen_guard = false;
        else ImGui::OpenPopup(popup_id);
    }
    if (!ImGui::IsMouseDown(0) && !ImGui::IsMouseReleased(0)) st.theme_reopen_guard = false;
    ImGui::SetNextWindowPos(ImVec2(pos.x + TOOL_BUTTON, pos.y + TOOL_BUTTON + 4), ImGuiCond_Appearing, ImVec2(1, 0));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, im_color(p.card));
    ImGui::PushStyleColor(ImGuiCol_Border, im_color(p.border));
    ImGui::PushStyleColor(ImGuiCol_Separator, im_color(p.border));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 12));
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 10.0f);
    const bool open = ImGui::BeginPopupEx(popup_id, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                                        ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(3);
    if (open) {
        theme_font_popup(app);
        ImGui::EndPopup();
    }
}

// The toolbar from the right edge leftwards; returns the left edge of what
// it drew, so the search area can end before it.
float top_bar_toolbar(App& app, float right, float top, float row_h) {
    const Palette& p = app.palette;
    const float gap = 8.0f;
    float x = right;
    const float btn_y = top + (row_h - TOOL_BUTTON) * 0.5f;
    auto next_x = [&](float w) {
        x -= w;
        const float at = x;
        x -= gap;
        return at;
    };

    ImGui::SetCursorScreenPos(ImVec2(next_x(TOOL_BUTTON), btn_y));
    if (round_icon_button(p.hover, p.text, "⚙", TOOL_BUTTON, tr("設定  (Ctrl+,)", "Settings  (Ctrl+,)")).clicked)
        app.actions.push_back(act::OpenSettings{});

    theme_menu_button(app, ImVec2(next_x(TOOL_BUTTON), btn_y));

    ImGui::SetCursorScreenPos(ImVec2(next_x(TOOL_BUTTON), btn_y));
    if (round_icon_button(p.hover, p.text, "🔄", TOOL_BUTTON,
                          tr("ワークスペースを再読み込み  (Ctrl+R)", "Reload workspace  (Ctrl+R)"))
            .clicked)
        app.actions.push_back(act::Reload{});

    ImGui::SetCursorScreenPos(ImVec2(next_x(TOOL_BUTTON), btn_y));
    const bool panel_open = app.config.llm_panel_open;
    if (round_icon_button(p.hover, p.text, "✨", TOOL_BUTTON,
                          panel_open ? tr("アシスタントパネルを閉じる", "Hide assistant panel")
                                     : tr("アシスタントパネルを開く", "Show assistant panel"))
            .clicked) {
        app.config.llm_panel_open = !panel_open;
        (void)save_config(app.config);  // a failed write is retried with the next settings save
    }
    x -= 6.0f;

    if (app.current_note) {
        struct Toggle {
            const char* icon;
            std::string_view hover;
            bool selected;
            Action action;
        };
        const bool shown = app.note_view_shown;
        const Toggle toggles[] = {
            {"👁", tr("マークダウンビューアーで表示  (Ctrl+P)", "Markdown viewer  (Ctrl+P)"),
             shown && app.pane == Pane::Preview, act::SetPane{Pane::Preview}},
            {"⇄", tr("分割表示  (Ctrl+Shift+P)", "Split view  (Ctrl+Shift+P)"), shown && app.pane == Pane::Split,
             act::SetPane{Pane::Split}},
            {"✏", tr("編集のみ  (Ctrl+E)", "Editor only  (Ctrl+E)"), shown && app.pane == Pane::Edit,
             act::SetPane{Pane::Edit}},
            {"▦", tr("カード一覧に戻る  (Esc)", "Back to cards  (Esc)"), !shown, act::ShowNoteView{false}},
        };
        const ToggleColors colors{p.border, p.text, p.accent, p.accent_soft};
        for (const Toggle& t : toggles) {
            float w = 40.0f;
            {
                FontScope font(FontFamily::Proportional, 14.0f);
                w = std::max(40.0f, ImGui::CalcTextSize(t.icon).x + ImGui::GetStyle().FramePadding.x * 2);
            }
            ImGui::SetCursorScreenPos(ImVec2(next_x(w), top + (row_h - 30) * 0.5f));
            if (view_mode_toggle(colors, t.icon, t.hover, t.selected).clicked) app.actions.push_back(t.action);
        }
    } else if (app.last_opened_path) {
        const std::string caption(tr("👁 ビューアーで開く", "👁 Open in viewer"));
        float w = 0;
        {
            FontScope font(FontFamily::Proportional, 13.0f);
            w = ImGui::CalcTextSize(caption.c_str()).x + ImGui::GetStyle().FramePadding.x * 2 + 8;
        }
        ImGui::SetCursorScreenPos(ImVec2(next_x(w), top + (row_h - 30) * 0.5f));
        bool clicked = false;
        {
            FontScope font(FontFamily::Proportional, 13.0f);
            ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 16.0f);
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
            ImGui::PushStyleColor(ImGuiCol_Button, im_color(p.accent_soft));
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, im_color(p.accent_soft));
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, im_color(p.accent_soft));
            ImGui::PushStyleColor(ImGuiCol_Border, im_color(p.accent));
            ImGui::PushStyleColor(ImGuiCol_Text, im_color(p.text));
            clicked = ImGui::Button((caption + "###bw-reopen").c_str(), ImVec2(w, 30));
            ImGui::PopStyleColor(5);
            ImGui::PopStyleVar(2);
        }
        const std::filesystem::path& path = *app.last_opened_path;
        const std::string name = path.has_filename() ? path.filename().string() : std::string();
        item_hover_text(tr_fmt("{name} をマークダウンビューアーで開く", "Open {name} in the Markdown viewer",
                               {{"name", name}}));
        if (clicked) app.actions.push_back(act::OpenPath{path, OpenMode::Viewer});
    }
    return x + gap;
}

}  // namespace

void top_bar_panel(App& app) {
    const Palette& p = app.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float row_w = ImGui::GetContentRegionAvail().x;
    const float row_h = BAR_HEIGHT;
    float x = origin.x;

    // Logo and name.
    ImGui::SetCursorScreenPos(ImVec2(x, origin.y + (row_h - 30) * 0.5f));
    if (app.logo_texture) ImGui::Image(app.logo_texture, ImVec2(30, 30));
    else ImGui::Dummy(ImVec2(30, 30));
    item_hover_text(tr("BrindleWick — 色とりどりの星が球に集まるように、散らばったメモをひとつの場所へ",
                       "BrindleWick — like colorful stars gathering into a sphere, scattered notes in one place"));
    x += 30 + 7;
    const ImVec2 name = label_size("BrindleWick", 17.0f, true);
    draw_label("BrindleWick", ImVec2(x, origin.y + (row_h - name.y) * 0.5f), 17.0f, im_color(p.muted), true);
    x += name.x + 14;

    // The toolbar first: the search area takes what it leaves, up to 720
    // points, and never runs under its buttons in a narrow window.
    const float toolbar_left = top_bar_toolbar(app, origin.x + row_w, origin.y, row_h);

    // The search area: its content w wide inside 12/8 margins, filled slot 3.
    const float w = std::clamp(toolbar_left - 16.0f - x - 24.0f, 40.0f, 720.0f);
    const float frame_h = ImGui::GetFrameHeight() + 16;
    const ImVec2 frame_min(x, origin.y + (row_h - frame_h) * 0.5f);
    ImGui::GetWindowDrawList()->AddRectFilled(frame_min, ImVec2(x + w + 24, frame_min.y + frame_h),
                                              im_color(p.subtle), 8.0f);
    search_box(app, ImVec2(x + 12, frame_min.y + 8), w, frame_h - 16);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + row_h));
    ImGui::Dummy(ImVec2(0, 0));
}

}  // namespace bw
