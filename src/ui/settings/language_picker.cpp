/*
 * Draws the settings form's language section and turns one frame's input into at most one language
 * choice and one pin toggle. The drawing helpers record clicks in a shared PickerInput, and
 * language_section acts on it only after the last row is drawn, so a toggle can't alter the pins
 * while the rows are still reading them. The search row has to run first, because the text and
 * checkbox it edits decide what the chips and the list show in the same frame. A language change
 * is only queued as an action, while pins and the checkbox are edited directly in app.config.
 */
#include "ui/settings/language_picker.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fonts/install/font_bank.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/settings/form_parts.h"
#include "ui/settings/form_values.h"
#include "ui/settings/language_list.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

// Every row has exactly this height; language_list multiplies it by the entry count to size the
// scrolling child, so a row must not grow with its text.
constexpr float ROW_HEIGHT = 26.0f;
constexpr float LIST_MAX_HEIGHT = 230.0f;
constexpr float PIN_WIDTH = 28.0f, PIN_HEIGHT = 22.0f;

// What the user did in the section this frame.
struct PickerInput {
    // Set by Enter in the search field, by a chip or by a row. They run in that order, so a later
    // one in the same frame overwrites an earlier one.
    std::optional<LanguageChoice> clicked;
    // An index into LANGUAGES; the System row has no pin and so never sets it.
    std::optional<std::uint8_t> pin_request;
};

// The id comes from the language, not from its place in the list, so a row keeps its ImGui state
// while typing shortens or reorders what is around it.
std::string row_id(LanguageChoice entry) {
    return entry.is_system() ? std::string("system") : std::string(LANGUAGES[entry.row].code);
}

// Edits app.language_search and show_pinned_languages in place. It must be called before the list
// is filtered, or the rows would lag one frame behind the typing.
void search_row(App& app, const Palette&, PickerInput& in) {
    FieldOptions field;
    field.width = 300.0f;
    field.enter_returns = true;
    const FieldResult r = settings_field("###bw-language-search",
                                         tr("🔍 言語を検索（名前・コード）", "🔍 Search languages (name or code)"),
                                         app.language_search, field);
    if (r.entered) {
        // Enter chooses the first match. With an empty query that is the System entry, since the
        // filter then returns everything with System first; with no match Enter does nothing.
        const std::vector<LanguageChoice> found = filter_languages(app.language_search);
        if (!found.empty()) in.clicked = found.front();
    }
    if (!app.language_search.empty()) {
        ImGui::SameLine();
        // Clearing here still reaches this frame's list, which is filtered after this function
        // returns.
        if (ImGui::SmallButton("✖###bw-language-clear")) app.language_search.clear();
        item_hover_text(tr("検索をクリア", "Clear search"));
    }
    const std::string check = std::string(tr("ピン留めを上に表示", "Show pinned at top")) + "###bw-show-pinned";
    // Beside the field when its caption fits there, else on the next line.
    const ImGuiStyle& style = ImGui::GetStyle();
    // The width the checkbox will need: a square as tall as a frame, the inner gap and the
    // caption. The last argument leaves the "###" id out of the measurement.
    const float check_w =
        ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize(check.c_str(), nullptr, true).x;
    ImGui::SameLine();
    // The room left can only be read once SameLine has moved the cursor beside the previous item;
    // NewLine takes that move back when the checkbox doesn't fit.
    if (ImGui::GetContentRegionAvail().x < check_w) ImGui::NewLine();
    ImGui::Checkbox(check.c_str(), &app.config.show_pinned_languages);
    item_hover_text(tr("📌 を押した言語を一覧の上にまとめて表示します（既定は主要言語）",
                       "Languages you pin with 📌 are listed above the rest (major languages by default)"));
}

// The chips wrap onto further lines like words.
void pinned_area(App& app, const Palette& pal, const std::vector<std::uint8_t>& rows, LanguageChoice current,
                 PickerInput& in) {
    // Lines the text baseline up with framed widgets, so that the reset button on the same line
    // sits level with the label.
    ImGui::AlignTextToFramePadding();
    const ImVec2 label_pos = ImGui::GetCursorScreenPos();
    const std::string_view pinned_label = tr("📌 ピン留め", "📌 Pinned");
    const ImVec2 size = label_size(pinned_label, 11.0f);
    const float row_h = ImGui::GetFrameHeight();
    draw_label(pinned_label, {label_pos.x, label_pos.y + (row_h - size.y) * 0.5f}, 11.0f, im_color(pal.muted));
    // The label is painted straight into the draw list and takes no layout space. This item claims
    // its space and gives the SameLine below something to follow.
    ImGui::Dummy({size.x, row_h});
    if (!pinned_are_major(app.config.pinned_languages)) {
        ImGui::SameLine();
        const std::string reset = std::string(tr("主要言語に戻す", "Reset to major languages")) + "###bw-reset-pinned";
        // The chips drawn below still come from `rows`, which was worked out before this click, so
        // they change in the next frame. The button also goes then, because the list equals the
        // major one.
        if (ImGui::SmallButton(reset.c_str()))
            app.config.pinned_languages.assign(MAJOR_LANGUAGES.begin(), MAJOR_LANGUAGES.end());
    }

    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Read at the start of a fresh line, so this is the right edge of the whole section in screen
    // coordinates, the same space GetItemRectMax uses.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint8_t row = rows[i];
        const std::string caption = language_display_name(app.font_setup.covered_scripts, row);
        font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), caption);
        const float w = ImGui::CalcTextSize(caption.c_str()).x + pad.x * 2;
        if (i > 0) {
            // A chip stays on the line only if it fits whole. With the last chip ending at 400, a
            // spacing of 8 and a right edge of 524, a chip 100 wide ends at 508 and stays, while
            // one 120 wide would end at 528. Without SameLine the cursor is already on the next
            // line.
            const float after_last = ImGui::GetItemRectMax().x + spacing;
            if (after_last + w <= right) ImGui::SameLine(0, spacing);
        }
        // The position is part of the id because repeated pins are kept: the same language twice
        // would otherwise give two chips with one id.
        ImGui::PushID(static_cast<int>(i));
        const std::string label = caption + "###bw-pinned-" + std::string(LANGUAGES[row].code);
        // Under the System choice no chip is marked, even if the system's language is among the
        // pinned ones.
        const bool selected = current.mode == LanguageMode::Fixed && current.row == row;
        if (choice_chip(pal, label, selected).clicked) in.clicked = LanguageChoice::fixed(row);
        ImGui::PopID();
    }
}

// The faded pin of an unpinned row: the muted colour with its red, green
// and blue × 0.45 (kept opaque: fading the alpha too would all but hide it
// on the dark themes).
ImU32 faded(Rgba c) {
    // Rounded to the nearest step: 255 × 0.45 = 114.75 gives 115 and 101 gives 45. The result
    // never exceeds 115, so the narrowing cast loses nothing.
    auto f = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.45)); };
    return IM_COL32(f(c.r), f(c.g), f(c.b), c.a);
}

// Submits the pin button and the row button for every entry, in view or not, so the scroll height
// is right; only the shaping and painting are skipped for hidden rows. Clicks go into `in` and
// nothing in app changes here.
void language_row(App& app, const Palette& pal, LanguageChoice entry, LanguageChoice current, PickerInput& in) {
    // System has no table row, so this test comes before each use of entry.row as an index.
    const bool fixed = !entry.is_system();
    const bool no_font = fixed && language_lacks_font(app.font_setup.covered_scripts, entry.row);
    const bool selected = entry == current;
    const bool pinned = fixed && language_is_pinned(app.config.pinned_languages, entry.row);

    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    const ImRect rect(p, {p.x + w, p.y + ROW_HEIGHT});
    // The ids after "###" are the same in every row; this scope is what tells the rows' buttons
    // apart.
    ImGui::PushID(row_id(entry).c_str());

    // The pin first: of two overlapping items the first one drawn takes the pointer.
    bool pin_hovered = false;
    ImRect pin_rect;
    if (fixed) {
        // The pin's area is 28 points wide around a centre 16 points from the right edge, so it
        // covers the strip from 30 to 2 points before that edge.
        const ImVec2 centre(rect.Max.x - 16.0f, rect.Min.y + ROW_HEIGHT * 0.5f);
        pin_rect = ImRect({centre.x - PIN_WIDTH * 0.5f, centre.y - PIN_HEIGHT * 0.5f},
                          {centre.x + PIN_WIDTH * 0.5f, centre.y + PIN_HEIGHT * 0.5f});
        ImGui::SetCursorScreenPos(pin_rect.Min);
        const std::string pin_label =
            std::string(pinned ? tr("ピン留めを外す", "Unpin") : tr("ピン留め", "Pin")) + "###bw-pin";
        if (ImGui::InvisibleButton(pin_label.c_str(), {PIN_WIDTH, PIN_HEIGHT})) in.pin_request = entry.row;
        // Remembered because the row button is not hovered while the pin has the pointer; the
        // row's highlight and the visible pin both need either of the two.
        pin_hovered = ImGui::IsItemHovered();
        item_hover_text(pinned ? tr("ピン留めを外す", "Unpin") : tr("ピン留め", "Pin"));
        // Back to the row's corner, so that the row button covers the full width beneath the pin
        // and the layout advances by one whole row.
        ImGui::SetCursorScreenPos(p);
    }
    const std::string label =
        (fixed ? std::string(LANGUAGES[entry.row].english) : std::string("System")) + "###bw-language-row";
    if (ImGui::InvisibleButton(label.c_str(), {w, ROW_HEIGHT})) in.clicked = entry;
    const bool hovered = ImGui::IsItemHovered();
    if (no_font)
        item_hover_text(tr("この言語の文字を表示できるフォントが見つかりません。選ぶと英語で表示されます。",
                           "No font for this language's script was found. Choosing it shows the interface in English."));

    // Only the rows in view are shaped: the list holds every language.
    if (ImGui::IsRectVisible(rect.Min, rect.Max)) {
        const LanguageRowTexts texts = language_row_texts(app.font_setup.covered_scripts, entry);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The selected colour wins over the hover colour, so pointing at the current language
        // doesn't hide that it is chosen.
        if (selected) dl->AddRectFilled(rect.Min, rect.Max, im_color(pal.accent_soft), 6.0f);
        else if (hovered || pin_hovered) dl->AddRectFilled(rect.Min, rect.Max, im_color(pal.hover), 6.0f);

        std::vector<FlowRun> runs;
        runs.push_back({selected ? "●  " : "○  ",
                        flow_style(FontFamily::Proportional, 13.0f, im_color(selected ? pal.accent : pal.muted)), true});
        runs.push_back({texts.main, flow_style(FontFamily::Proportional, 13.0f, im_color(pal.text))});
        if (!texts.secondary.empty())
            runs.push_back({"   " + texts.secondary, flow_style(FontFamily::Proportional, 11.5f, im_color(pal.muted))});
        if (texts.no_font)
            runs.push_back({"   ⚠", flow_style(FontFamily::Proportional, 12.0f, im_color(pal.warn)), true});
        FlowOptions opt;
        // Leaves 8 points at each side and the pin's width. In a row 500 wide the text gets 500 -
        // 16 - 28 = 456 points and ends by 464, before the pin's area starts at 470; the System
        // row gets 484.
        opt.wrap_width = w - 16.0f - (fixed ? PIN_WIDTH : 0.0f);
        // One line, cut with an ellipsis: a wrapped name would run over the next row.
        opt.max_lines = 1;
        opt.ellipsis = true;
        const ImGuiFlowMetrics metrics;
        const FlowLayout layout = layout_flow(runs, metrics, opt);
        draw_flow(layout, runs, {rect.Min.x + 8.0f, rect.Min.y + (ROW_HEIGHT - layout.height) * 0.5f});

        // A pinned row shows its pin; an unpinned one only offers it under
        // the mouse, so the two states never look alike.
        if (fixed && (pinned || hovered || pin_hovered)) {
            if (pin_hovered) dl->AddRectFilled(pin_rect.Min, pin_rect.Max, im_color(pal.subtle), 6.0f);
            const ImVec2 size = label_size("📌", 14.0f);
            draw_label("📌", {pin_rect.GetCenter().x - size.x * 0.5f, pin_rect.GetCenter().y - size.y * 0.5f}, 14.0f,
                       pinned ? im_color(pal.text) : faded(pal.muted));
        }
    }
    ImGui::PopID();
}

void language_list(App& app, const Palette& pal, const std::vector<LanguageChoice>& entries, LanguageChoice current,
                   PickerInput& in) {
    BoxStyle box;
    box.border = 1.0f;
    box.border_color = im_color(pal.border);
    box.rounding = 8.0f;
    box.margin = {4, 4, 4, 4};
    box.width = ImGui::GetContentRegionAvail().x;
    FramedBox frame(box);
    // A child of height 0 would take all the room left: an empty list keeps a sliver.
    const float height = std::clamp(ROW_HEIGHT * static_cast<float>(entries.size()), 2.0f, LIST_MAX_HEIGHT);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    if (ImGui::BeginChild("bw-language-list", {frame.content_width(), height}, ImGuiChildFlags_None)) {
        // No vertical gap between rows, so that their total height is the ROW_HEIGHT multiple
        // computed above. A gap would make even a short list scroll.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 0});
        for (LanguageChoice entry : entries) language_row(app, pal, entry, current, in);
        ImGui::PopStyleVar();
    }
    // EndChild is due whatever BeginChild returned, which is why it stands outside the if.
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

}  // namespace

// Draws top to bottom and applies the recorded input at the end. `current` is the stored choice
// and marks the selected chip and row for the whole frame.
void language_section(App& app, const Palette& palette) {
    const LanguageChoice current = app.config.language;
    PickerInput in;

    section_heading(language_heading());
    vspace(2.0f);
    search_row(app, palette, in);
    vspace(4.0f);

    const std::vector<std::uint8_t> pinned = pinned_language_rows(app.config.pinned_languages);
    // A real query hides the chips, so the matches come directly below the field. The query is
    // trimmed first: blanks alone still count as no search, as they do in the filter.
    if (text::trim(app.language_search).empty() && app.config.show_pinned_languages && !pinned.empty()) {
        pinned_area(app, palette, pinned, current, in);
        vspace(6.0f);
    }
    const std::vector<LanguageChoice> entries = filter_languages(app.language_search);
    if (entries.empty()) wrapping_label(tr("一致する言語がありません", "No matching languages"), im_color(palette.muted), 11.5f);
    language_list(app, palette, entries, current, in);

    if (in.pin_request) {
        // Toggled only now that every row has read the list; the new pin state shows in the next
        // frame.
        toggle_pinned_language(app.config.pinned_languages, *in.pin_request);
        (void)save_config(app.config);  // a failed write keeps the change in memory for the next one
    }
    // Choosing the language already stored queues nothing. app.config.language is left as it is
    // here; the queued action carries the new choice.
    if (in.clicked && *in.clicked != current) app.actions.push_back(act::SetLanguage{*in.clicked});

    muted_note(palette, tr("「システム設定」は OS の言語設定に合わせます（インストール直後の既定）。",
                           "“System setting” follows your OS language (the default after installation)."));
}

}  // namespace bw
