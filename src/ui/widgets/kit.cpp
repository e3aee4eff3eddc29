/*
 * Draws small widgets in ImGui's immediate mode: a call places its item at the cursor, paints it
 * and reports this frame's click or hover. Captioned buttons pass through one helper that pushes
 * their colours, sizes them and pops the styles again, while round icons, swatches and the spinner
 * reserve an item first and then paint over its rectangle through the window's draw list. Labels
 * choose between plain left-to-right wrapping and the reading-order path, depending on the text
 * and sometimes on the interface direction. Style and ID pushes must balance within a call, except
 * for the context menu, whose opening function leaves one style pushed for its closing function to
 * pop.
 */
#include "ui/widgets/kit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fonts/install/font_bank.h"
#include "i18n/languages.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "storage/note.h"
#include "ui/widgets/reading_order.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

// Mixes each channel linearly, alpha included: t = 0 gives a, t = 1 gives b. With t = 0.12 towards
// white, a channel at 0.5 becomes 0.5 + 0.5 * 0.12 = 0.56. t is not clamped, so callers keep it
// within 0 to 1.
ImU32 blend(ImU32 a, ImU32 b, float t) {
    const ImVec4 x = ImGui::ColorConvertU32ToFloat4(a), y = ImGui::ColorConvertU32ToFloat4(b);
    return ImGui::ColorConvertFloat4ToU32(ImVec4(x.x + (y.x - x.x) * t, x.y + (y.y - x.y) * t, x.z + (y.z - x.z) * t,
                                                 x.w + (y.w - x.w) * t));
}

// A button in its colours; the caption at the current font.
WidgetResponse styled_button(std::string_view caption, ImU32 fill, ImU32 hovered, ImU32 text, float rounding,
                             float border, ImU32 border_color, ImVec2 min_size) {
    // The two variables and five colours pushed here are popped by count below; adding a push
    // means raising the matching count, or the style leaks into later widgets.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, rounding);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, border);
    ImGui::PushStyleColor(ImGuiCol_Button, fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);
    // Pressed uses the hover colour, so a button does not change again while the mouse is held
    // down.
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, hovered);
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    ImGui::PushStyleColor(ImGuiCol_Border, border_color);
    // A string_view need not end in a zero byte, and the ImGui calls below read a C string.
    const std::string label(caption);
    // Captions such as tag names may hold characters not yet in the atlas.
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), label);
    // The last argument leaves out everything from "##" on, so an id does not widen the button: "▶
    // Run###bw-run" is measured as "▶ Run".
    const ImVec2 text_size = ImGui::CalcTextSize(label.c_str(), nullptr, true);
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    // min_size is a floor, not a fixed size: a caption 50 wide with padding 8 gives 66 when the
    // minimum is 0, and 80 when the minimum is 80.
    const ImVec2 size(std::max(min_size.x, text_size.x + pad.x * 2), std::max(min_size.y, text_size.y + pad.y * 2));
    WidgetResponse r;
    r.clicked = ImGui::Button(label.c_str(), size);
    // Refers to the last item submitted, so it has to follow the button before another item is
    // added.
    r.hovered = ImGui::IsItemHovered();
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    return r;
}

}  // namespace

// ui_is_right_to_left() is defined once, beside the interface language (fonts/install).

void small_label(const Palette& palette, std::string_view text) { small_label_str(palette.muted, text); }

// Right alignment needs both conditions: in a right-to-left interface, a caption without
// right-to-left glyphs still wraps from the left.
void small_label_str(Rgba color, std::string_view text) {
    if (ui_is_right_to_left() && has_rtl_glyphs(text)) {
        right_aligned_lines(text, color, false, 12.0f);
        return;
    }
    wrapping_label(text, im_color(color), 12.0f);
}

WidgetResponse round_icon_button(Rgba hover_fill, Rgba icon_color, std::string_view icon, float size,
                                 std::string_view hover_text) {
    // ImGui hashes the whole label, so two buttons with the same hover text but different icons
    // stay apart. Two that share both need a PushID around them, and a button whose icon changes
    // gets a new id.
    const std::string label = std::string(hover_text.empty() ? icon : hover_text) + "##bw-icon-" + std::string(icon);
    WidgetResponse r;
    r.clicked = ImGui::InvisibleButton(label.c_str(), ImVec2(size, size));
    r.hovered = ImGui::IsItemHovered();
    // ImGui turns its navigation highlight off while the mouse is in use, so a button that keeps
    // focus after a click does not keep its circle.
    const bool keyboard_focus = ImGui::IsItemFocused() && !GImGui->NavDisableHighlight;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 center(min.x + size * 0.5f, min.y + size * 0.5f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Painted before the icon because the draw list paints in call order.
    if (r.hovered || keyboard_focus) dl->AddCircleFilled(center, size * 0.5f, im_color(hover_fill), 32);
    ImGuiFlowMetrics metrics;
    // Large enough that small pictures read (📥, 📅) at the default scale.
    const FlowStyle style = flow_style(FontFamily::Proportional, size * 0.62f, im_color(icon_color));
    auto [font, px] = metrics.font(style);
    font_bank(ImGui::GetCurrentContext()).want_text(font, icon);
    const ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, 0, icon.data(), icon.data() + icon.size());
    // Twice, a hair apart: thin outline pictures read as grey smudges at
    // this size otherwise.
    const ImVec2 at(center.x - ts.x * 0.5f, center.y - ts.y * 0.5f);
    dl->AddText(font, px, at, im_color(icon_color), icon.data(), icon.data() + icon.size());
    // The shift is px / 28 with a floor of 0.6, which holds up to px = 16.8; at px = 28 it is one
    // pixel.
    dl->AddText(font, px, ImVec2(at.x + std::max(0.6f, px / 28.0f), at.y), im_color(icon_color), icon.data(),
                icon.data() + icon.size());
    // AddText creates no item, so the invisible button is still the last item here.
    item_hover_text(hover_text);
    return r;
}

WidgetResponse choice_chip(const Palette& palette, std::string_view caption, bool selected) {
    // A selected chip passes its own fill as the hover colour and gains a border, so hovering
    // changes an unselected chip alone.
    const ImU32 fill = im_color(selected ? palette.accent_soft : palette.subtle);
    return styled_button(caption, fill, selected ? fill : im_color(palette.hover), im_color(palette.text), 14.0f,
                         selected ? 1.0f : 0.0f, im_color(palette.accent), ImVec2(0, 26));
}

WidgetResponse primary_button(Rgba fill, Rgba caption_color, std::string_view caption, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const ImU32 f = im_color(fill);
    WidgetResponse r = styled_button(caption, f, blend(f, IM_COL32_WHITE, 0.12f), im_color(caption_color), 18.0f, 0.0f,
                                     0, ImVec2(0, 32));
    ImGui::EndDisabled();
    // Keeps the promise that a disabled button never reports a click, whatever the item returned.
    if (!enabled) r.clicked = false;
    return r;
}

std::string tag_chip_label(std::string_view tag) { return shape_text("#" + std::string(tag), false); }

WidgetResponse tag_chip(bool dark, Rgba text_color, std::string_view shown, float size) {
    // The caption is drawn apart from the button: a right-to-left tag's
    // label ends in "#", which ImGui would read with a following "##" as
    // the start of the id.
    const std::string label = "##bw-tag " + std::string(shown);
    // Has to come before the measuring below, so that the caption is measured and drawn in the
    // same font.
    FontScope font(FontFamily::Proportional, size);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0));
    const std::string caption(shown);
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), caption);
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    const ImVec2 text_size = ImGui::CalcTextSize(caption.c_str());
    // Black at low alpha darkens whatever lies beneath, so the chip needs no colour of its own for
    // each card; hovering raises the alpha.
    const ImU32 fill = IM_COL32(0, 0, 0, dark ? 60 : 14);
    // The label starts with "##" and shows nothing, so the minimum size carries the real width: a
    // caption 40 wide with padding 8 gives 56.
    WidgetResponse r = styled_button(label, fill, IM_COL32(0, 0, 0, dark ? 90 : 28), im_color(text_color), 10.0f, 0.0f,
                                     0, ImVec2(text_size.x + pad.x * 2, text_size.y + pad.y * 2));
    const ImVec2 at(ImGui::GetItemRectMin().x + pad.x, ImGui::GetItemRectMin().y + pad.y);
    ImGui::GetWindowDrawList()->AddText(at, im_color(text_color), caption.c_str());
    ImGui::PopStyleVar();
    return r;
}

WidgetResponse view_mode_toggle(const ToggleColors& colors, std::string_view icon, std::string_view hover_text,
                                bool selected) {
    const std::string label = std::string(icon) + "##bw-view-" + std::string(hover_text);
    WidgetResponse r;
    {
        // The inner block ends the font scope before the hover text is handled.
        FontScope font(FontFamily::Proportional, 14.0f);
        const ImU32 fill = selected ? im_color(colors.selected_fill) : IM_COL32(0, 0, 0, 0);
        // An unselected toggle starts from transparent black, so an opaque outline colour gives a
        // hover fill with alpha 0.35.
        r = styled_button(label, fill, selected ? fill : blend(fill, im_color(colors.outline), 0.35f),
                          im_color(colors.icon), 6.0f, 1.0f,
                          im_color(selected ? colors.selected_outline : colors.outline), ImVec2(40, 30));
    }
    item_hover_text(hover_text);
    return r;
}

// The order must match NoteColor, since color_swatches casts the same index to it. Index 11 and
// anything above fall to the last name.
std::string_view note_color_label(std::uint8_t index) {
    switch (index) {
    case 0: return tr("既定", "Default");
    case 1: return tr("コーラル", "Coral");
    case 2: return tr("ピーチ", "Peach");
    case 3: return tr("サンド", "Sand");
    case 4: return tr("ミント", "Mint");
    case 5: return tr("セージ", "Sage");
    case 6: return tr("フォグ", "Fog");
    case 7: return tr("ストーム", "Storm");
    case 8: return tr("ダスク", "Dusk");
    case 9: return tr("ブロッサム", "Blossom");
    case 10: return tr("クレイ", "Clay");
    default: return tr("チョーク", "Chalk");
    }
}

std::uint8_t color_swatches(const Palette& palette, std::uint8_t current) {
    std::uint8_t picked = NO_COLOR_PICKED;
    constexpr float SIDE = 22, GAP = 6, RADIUS = 10;
    const float left = ImGui::GetCursorScreenPos().x;
    // At least one swatch wide, however narrow the area.
    const float right = left + std::max(SIDE, ImGui::GetContentRegionAvail().x);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The spacing must equal GAP, because the row breaks below are computed from it.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(GAP, GAP));
    float x = left;
    for (std::uint8_t i = 0; i < 12; ++i) {
        // x is where the next swatch would start. With 100 available the starts are 0, 28, 56 and
        // 84; 84 + 22 = 106 does not fit, so a row holds three.
        if (i > 0 && x + SIDE <= right) ImGui::SameLine();  // else the next row
        ImGui::PushID(i);
        const std::string label = std::string(note_color_label(i)) + "##bw-swatch";
        if (ImGui::InvisibleButton(label.c_str(), ImVec2(SIDE, SIDE))) picked = i;
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 c(min.x + SIDE * 0.5f, min.y + SIDE * 0.5f);
        dl->AddCircleFilled(c, RADIUS, im_color(note_color32(static_cast<NoteColor>(i), palette)), 32);
        // The current colour's ring wins over the hover ring; a current value of 12 or more marks
        // no swatch.
        if (i == current) {
            dl->AddCircle(c, RADIUS, im_color(palette.text), 32, 2.0f);
        } else if (hovered) {
            dl->AddCircle(c, RADIUS, im_color(palette.border_strong), 32, 1.5f);
        } else {
            dl->AddCircle(c, RADIUS, im_color(palette.border), 32, 1.0f);
        }
        item_hover_text(note_color_label(i));
        ImGui::PopID();
        x = ImGui::GetItemRectMax().x + GAP;
    }
    ImGui::PopStyleVar();
    return picked;
}

void pin_badge(const Palette& palette, ImVec2 min, float size) {
    const ImVec2 center(min.x + size * 0.5f, min.y + size * 0.5f);
    ImGui::GetWindowDrawList()->AddCircleFilled(center, size * 0.5f, im_color(palette.accent), 24);
    // A square with sides 0.62 of the disc has a diagonal of about 0.88, so a picture filling that
    // square stays inside the disc.
    const float icon_size = size * 0.62f;
    const ImVec2 icon = label_size("📌", icon_size);
    draw_label("📌", ImVec2(center.x - icon.x * 0.5f, center.y - icon.y * 0.5f), icon_size, im_color(palette.on_accent));
}

std::uint8_t color_swatch_row(const Palette& palette, std::uint8_t current) {
    // The group makes the swatches one item for the caller, so SameLine or a hover test afterwards
    // applies to the whole block.
    ImGui::BeginGroup();
    const std::uint8_t picked = color_swatches(palette, current);
    ImGui::EndGroup();
    return picked;
}

bool begin_context_menu(const char* id) {
    // A popup takes its padding when it begins and its spacing item by item.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, MENU_PADDING);
    const bool open = ImGui::BeginPopupContextItem(id);
    ImGui::PopStyleVar();
    // Pushed only for an open menu; calling end_context_menu() after a false result would pop
    // somebody else's style.
    if (open) ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, MENU_SPACING);
    return open;
}

void end_context_menu() {
    // The spacing was pushed inside the popup, so it is popped before the popup ends.
    ImGui::PopStyleVar();
    ImGui::EndPopup();
}

void right_aligned_lines(std::string_view text, Rgba color, bool strong, float size) {
    // An interface text is broken into rows in reading order before each row
    // is put into display order; other text is already in display order.
    if (const std::optional<LogicalText> logical = logical_form(text)) {
        reading_order_label(logical->text, logical->rtl_base, im_color(color), size, strong);
        return;
    }
    const FlowStyle style = flow_style(FontFamily::Proportional, size, im_color(color), strong);
    std::size_t pos = 0;
    // "a\n" gives two rows, "a" and an empty one, and an empty text gives one empty row, since the
    // end test comes after the row is drawn.
    while (true) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        right_aligned_row(text.substr(pos, end - pos), style);
        if (end >= text.size()) break;
        pos = end + 1;
    }
}

void paragraph_label(std::string_view text, Rgba color, bool strong, float size) {
    paragraph_label(text, im_color(color), strong, size);
}

void paragraph_label(std::string_view text, ImU32 col, bool strong, float size) {
    // Text that needs no shaping skips the bidi and line breaking work.
    if (!needs_shaping(text)) {
        wrapping_label(text, col, size, strong);
        return;
    }
    // Read whole by the bidi algorithm and the line breaking rules (Thai and
    // Myanmar words, right-to-left paragraphs) before it is shaped.
    reading_order_label(text, false, col, size, strong);
}

void rtl_aware_label(std::string_view text, Rgba color, float size) {
    if (ui_is_right_to_left() && has_rtl_glyphs(text)) {
        right_aligned_lines(text, color, false, size);
        return;
    }
    wrapping_label(text, im_color(color), size);
}

ImVec2 line_label(std::string_view text, Rgba color, float size, bool strong) {
    const FlowRun run{std::string(text), flow_style(FontFamily::Proportional, size, im_color(color), strong), false};
    RichTextOptions opt;
    opt.wrap = false;
    return rich_text(std::span<const FlowRun>(&run, 1), opt).size;
}

void busy_spinner(Rgba color) {
    constexpr float SIZE = 16.0f;
    // Read before Dummy, which moves the cursor on.
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(SIZE, SIZE));
    const ImVec2 c(pos.x + SIZE * 0.5f, pos.y + SIZE * 0.5f);
    // Six radians a second is roughly one turn per second; the angle comes from the clock, so the
    // speed does not depend on the frame rate.
    const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Three quarters of a circle with radius 6; the stroke of 2 reaches 7 from the centre, within
    // the 16-point square.
    dl->PathArcTo(c, SIZE * 0.5f - 2.0f, start, start + IM_PI * 1.5f, 24);
    dl->PathStroke(im_color(color), 0, 2.0f);
}

void empty_state(const Palette& palette, std::string_view icon, std::string_view title, std::string_view hint) {
    ImGui::PushID("bw-empty-state");
    ImGui::BeginGroup();
    RichTextOptions centred;
    centred.flow.align = FlowAlign::Center;
    auto line = [&](std::string_view text, float size, Rgba color) {
        const FlowRun run{std::string(text), flow_style(FontFamily::Proportional, size, im_color(color)), false};
        rich_text(std::span<const FlowRun>(&run, 1), centred);
    };
    // With no vertical item spacing, the Dummy heights alone set the gaps: 72 above the icon, 10
    // above the title, 4 above the hint.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    ImGui::Dummy(ImVec2(0, 72));
    line(icon, 56, palette.border_strong);
    ImGui::Dummy(ImVec2(0, 10));
    line(title, 17, palette.muted);
    ImGui::Dummy(ImVec2(0, 4));
    line(hint, 13, palette.muted);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace bw
