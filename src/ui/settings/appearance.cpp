/*
 * Draws the theme tiles, pairing chips, sample lines and size sliders in immediate mode, so each
 * call rebuilds its widgets from the Config and Palette passed in. Theme and pairing clicks only
 * append to the action list, while the sliders write to the Config themselves and report whether
 * the body size moved. A tile is painted with the window's draw list first and becomes clickable
 * through one invisible item placed over it. Repeated widgets share one "###" label, so the ID
 * pushed around each of them is what tells them apart.
 */
#include "ui/settings/appearance.h"

#include <algorithm>
#include <cmath>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "theme/theme_text.h"
#include "ui/dialogs/print_parts.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

struct Swatch {
    Rgba background, card, accent;
};

// Colours come from the previewed theme's own palette, so a tile looks the same whichever theme is
// active.
Swatch swatch_of(Theme theme) {
    const Palette p = theme_palette(theme);
    return {p.background, p.card, p.accent};
}

void draw_swatch(ImDrawList* dl, ImVec2 min, Theme theme, const Palette& current) {
    const Swatch s = swatch_of(theme);
    // The offsets below are fractions of this 42 by 34 box: the card starts at 30% across (12.6)
    // and 36% down (12.24), and the dot sits at 26% and 28% with a radius of 17% of the height
    // (5.78). Changing the box size means recomputing them.
    const ImVec2 max(min.x + 42, min.y + 34);
    dl->AddRectFilled(min, max, im_color(s.background), 5.0f);
    const ImVec2 card_min(min.x + 12.6f, min.y + 12.24f), card_max(max.x - 3, max.y - 3);
    dl->AddRectFilled(card_min, card_max, im_color(s.card), 3.0f);
    // Borders use the active palette rather than the previewed one. The dot follows the card
    // because it overlaps the card's top left corner.
    dl->AddRect(card_min, card_max, im_color(current.border), 3.0f, 0, 1.0f);
    dl->AddCircleFilled(ImVec2(min.x + 10.92f, min.y + 9.52f), 5.78f, im_color(s.accent), 20);
    dl->AddRect(min, max, im_color(current.border), 5.0f, 0, 1.0f);
}

}  // namespace

// The effective pairing is read only for Auto; every other pairing shows just its own name.
std::string pairing_chip_caption(FontPairing pairing, FontPairing effective, PairingCaption style) {
    if (pairing != FontPairing::Auto) return std::string(font_pairing_name(pairing));
    if (style == PairingCaption::Arrow)
        return std::string(tr("テーマにおまかせ", "Match theme")) + " → " + std::string(font_pairing_name(effective));
    return tr_fmt("{pairing}（{effective}）", "{pairing} ({effective})",
                  {{"pairing", std::string(tr("テーマにおまかせ", "Match theme"))}, {"effective", std::string(font_pairing_name(effective))}});
}

std::string theme_tile_hover(Theme theme) {
    return tr_fmt("{description}\n推奨フォント: {font}", "{description}\nRecommended font: {font}",
                  {{"description", std::string(theme_description(theme))},
                   {"font", std::string(font_pairing_name(recommended_pairing(theme)))}});
}

WidgetResponse theme_tile(const Palette& palette, Theme theme, bool selected, float width) {
    // At 60 points the 9-point margins leave 42, exactly the swatch's width. The floor also keeps
    // the button's width above zero, which ImGui requires.
    width = std::max(width, 60.0f);
    // The button's "###" label hashes alike in every tile, so without this ID all the tiles would
    // be one widget to ImGui.
    ImGui::PushID(static_cast<int>(theme));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + width, min.y + THEME_TILE_HEIGHT);
    // The content is drawn first and the clickable item laid over it last,
    // so the tile takes exactly one line of the layout.
    const bool hovered_now = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
                             ImGui::IsMouseHoveringRect(min, max);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Selection is tested first, so hovering the selected tile leaves its accent look unchanged.
    // Hover comes from the rectangle here because the button does not exist yet at this point of
    // the frame.
    if (selected) {
        dl->AddRectFilled(min, max, im_color(palette.accent_soft), 8.0f);
        dl->AddRect(min, max, im_color(palette.accent), 8.0f, 0, 1.0f);
    } else if (hovered_now) {
        dl->AddRectFilled(min, max, im_color(palette.subtle), 8.0f);
    }

    // Inside: 9 points left and right, 6 top and bottom, vertically centred.
    const ImVec2 inner_min(min.x + 9, min.y + 6), inner_max(max.x - 9, max.y - 6);
    const float inner_h = inner_max.y - inner_min.y;
    // With a tile height of 50 the inner height is 38, so the swatch starts 2 points below the
    // inner top.
    const ImVec2 swatch_pos(inner_min.x, inner_min.y + (inner_h - 34) * 0.5f);
    if (ImGui::IsRectVisible(swatch_pos, ImVec2(swatch_pos.x + 42, swatch_pos.y + 34)))
        draw_swatch(dl, swatch_pos, theme, palette);

    const float text_x = swatch_pos.x + 42 + 10;
    const float text_w = inner_max.x - text_x;
    const float caption_h = 13.0f * 1.25f, desc_h = 10.5f * 1.25f;
    // Two text lines at 1.25 line height take 16.25 and 13.125 points; with the 1-point gap that
    // is 30.375 of 38, leaving about 3.8 above and below. The gap must match the ItemSpacing
    // pushed below.
    const float text_y = inner_min.y + (inner_h - caption_h - 1 - desc_h) * 0.5f;
    // Text too long for the tile is cut at the inner edge instead of running into the neighbouring
    // tile; the clip is also intersected with the one already in force.
    ImGui::PushClipRect(inner_min, inner_max, true);
    ImGui::SetCursorScreenPos(ImVec2(text_x, text_y));
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
    {
        std::vector<FlowRun> runs{
            {std::string(theme_name(theme)), flow_style(FontFamily::Proportional, 13.0f, im_color(palette.text))},
            {tr_fmt("／{font}", " / {font}", {{"font", std::string(font_pairing_name(recommended_pairing(theme)))}}),
             flow_style(FontFamily::Proportional, 10.5f, im_color(palette.muted))}};
        RichTextOptions opt;
        // Name and font stay on one line, since a wrapped second line would push the description
        // out of the fixed height.
        opt.wrap = false;
        opt.flow.valign = FlowVAlign::Center;
        rich_text(runs, opt);
    }
    one_line_label(theme_description(theme), palette.muted, 10.5f, text_w);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    ImGui::PopClipRect();

    // Going back to the corner makes the button cover the painted content and lets the layout
    // continue from the tile's full rectangle, not from the text group.
    ImGui::SetCursorScreenPos(min);
    // Only the part from "###" on enters the ID, so it survives a change of the translated theme
    // name.
    const std::string label = std::string(theme_name(theme)) + "###bw-theme-tile";
    WidgetResponse r;
    r.clicked = ImGui::InvisibleButton(label.c_str(), ImVec2(width, THEME_TILE_HEIGHT));
    r.hovered = ImGui::IsItemHovered();
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    item_hover_text(theme_tile_hover(theme));
    ImGui::PopID();
    return r;
}

void theme_grid(const Palette& palette, Theme current, std::vector<Action>& actions) {
    // Half the width after the 10-point gutter: 410 available gives two tiles of 200.
    const float width = (ImGui::GetContentRegionAvail().x - 10) * 0.5f;
    // Three rows of two must cover THEME_ORDER exactly; a theme added to that array needs these
    // bounds changed too.
    for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t col = 0; col < 2; ++col) {
            const Theme t = THEME_ORDER[row * 2 + col];
            if (col == 1) ImGui::SameLine(0, 10);
            if (theme_tile(palette, t, t == current, width).clicked) actions.push_back(act::SetTheme{t});
        }
        ImGui::Dummy(ImVec2(0, 4));
    }
}

void font_pairing_chips(const Palette& palette, const Config& config, std::vector<Action>& actions,
                        PairingCaption style, float spacing) {
    const FontPairing effective = effective_pairing(config.font_pairing, config.theme);
    const float left = ImGui::GetCursorScreenPos().x;
    // Measured once before the loop, because the available width is relative to the cursor and the
    // cursor moves with each chip.
    const float right = left + ImGui::GetContentRegionAvail().x;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing, spacing));
    bool first = true;
    for (FontPairing p : PAIRING_ORDER) {
        ImGui::PushID(static_cast<int>(p));
        const std::string caption = pairing_chip_caption(p, effective, style) + "###bw-pairing";
        // The final true leaves the "###" suffix out of the measurement. Text plus padding on both
        // sides is taken as the chip's width before it is drawn.
        const float w = ImGui::CalcTextSize(caption.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
        // Joins the previous chip's row only if it fits whole: with the right edge at 300, a chip
        // ending at 220, spacing 5 and a width of 80, the sum is 305 and a new row starts. The
        // first chip is exempt because the last item would then be some unrelated widget.
        if (!first && ImGui::GetItemRectMax().x + spacing + w <= right) ImGui::SameLine(0, spacing);
        first = false;
        if (choice_chip(palette, caption, config.font_pairing == p).clicked)
            actions.push_back(act::SetFontPairing{p});
        item_hover_text(font_pairing_description(p));
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
}

void sample_lines(const Palette& palette, const Config& config) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The background's height is known only after the text has been laid out, so text goes to
    // channel 1 first and the rectangle to channel 0 later; merging puts channel 0 underneath.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(min.x + 10, min.y + 7));
    ImGui::BeginGroup();
    std::vector<FlowRun> body{{std::string(tr("見本  BrindleWick / 日本語の見え方 123 ABC",
                                              "Sample  BrindleWick / 日本語 123 ABC")),
                               flow_style(FontFamily::Proportional, config.font_size, im_color(palette.text))}};
    std::vector<FlowRun> code{{std::string(tr("見本  let x = 42;  # 見出し  |表|の|桁|",
                                              "Sample  let x = 42;  # Heading  |表|の|桁|")),
                               flow_style(FontFamily::Monospace, config.editor_font_size - 1, im_color(palette.text))}};
    RichTextOptions opt;
    // Takes off the 10-point margins on both sides; the floor keeps the wrap width positive in a
    // very narrow window.
    opt.flow.wrap_width = std::max(1.0f, width - 20);
    rich_text(body, opt);
    rich_text(code, opt);
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + 7;
    dl->ChannelsSetCurrent(0);
    dl->AddRectFilled(min, ImVec2(min.x + width, bottom), im_color(palette.subtle), 6.0f);
    dl->ChannelsMerge();
    // Moving the cursor alone does not grow the window's content area, so an empty item is
    // submitted at the bottom edge to claim the space.
    ImGui::SetCursorScreenPos(ImVec2(min.x, bottom));
    ImGui::Dummy(ImVec2(width, 0));
}

bool text_size_sliders(const Palette& palette, Config& config) {
    bool body_changed = false;
    // Draws one labelled slider and returns true only when the stored value really changed.
    auto row = [&](std::string_view label, const char* id, float& value, float lo, float hi) {
        wrapping_label(label, im_color(palette.text), 13.0f);
        ImGui::SameLine();
        // The slider edits a copy, so the unrounded position never reaches the Config. Dragging
        // from 14.0 to 14.2 rounds back to 14.0 and reports nothing; 14.3 becomes 14.5 and is
        // stored.
        float v = value;
        ImGui::SetNextItemWidth(std::max(80.0f, ImGui::GetContentRegionAvail().x));
        if (ImGui::SliderFloat(id, &v, lo, hi, "%.1f")) {
            v = std::round(v * 2.0f) / 2.0f;  // steps of 0.5
            if (v != value) {
                value = v;
                return true;
            }
        }
        return false;
    };
    body_changed = row(tr("本文の文字サイズ", "Body text size"), "###bw-body-size", config.font_size, 11.0f, 22.0f);
    // The editor size is stored just the same, but its result is dropped because callers are told
    // only about the body size.
    row(tr("エディタの文字サイズ", "Editor text size"), "###bw-editor-size", config.editor_font_size, 11.0f, 24.0f);
    return body_changed;
}

}  // namespace bw
