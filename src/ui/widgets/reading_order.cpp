#include "ui/widgets/reading_order.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <unicode/uchar.h>

#include "i18n/unicode.h"
#include "shape/display_lines.h"
#include "shape/display_paragraph.h"
#include "shape/shaping.h"

namespace bw {

namespace {

}  // namespace

namespace {

// A row without right-to-left glyphs too wide for its room.
bool wraps_left_to_right(std::string_view shown, const FlowStyle& style, const RichTextOptions& opt) {
    if (!opt.wrap || has_rtl_glyphs(shown)) return false;
    const ImGuiFlowMetrics metrics;
    float width = 0;
    for (std::size_t pos = 0; pos < shown.size();) width += metrics.advance(style, text::decode_next(shown, pos));
    return width > (opt.flow.wrap_width > 0 ? opt.flow.wrap_width : ImGui::GetContentRegionAvail().x);
}

// A word whose letters all read right to left (a Japanese sentence holding a
// Hebrew name is not one: it reads left to right).
bool right_to_left_letters_only(std::string_view shown) {
    if (!has_rtl_glyphs(shown)) return false;
    for (std::size_t pos = 0; pos < shown.size();) {
        const char32_t c = text::decode_next(shown, pos);
        if (u_isalpha(static_cast<UChar32>(c)) && !is_rtl_char(c)) return false;
    }
    return true;
}

}  // namespace

void right_aligned_row(std::string_view shown, const FlowStyle& style, const RichTextOptions& base) {
    RichTextOptions opt = base;
    opt.flow.direction = FlowDirection::RightToLeft;
    opt.flow.valign = FlowVAlign::Top;
    const std::vector<std::string_view> words = text::space_separated_words(shown);
    std::vector<FlowRun> runs;
    // A row without right-to-left glyphs that must wrap reads from its left
    // end: its words go to the flow in that order, as a run against the
    // right-to-left flow, so that a row break leaves its start on the first
    // row and a word wider than the row is cut from its left end.
    if (!words.empty() && wraps_left_to_right(shown, style, opt)) {
        for (std::string_view word : words) {
            if (!runs.empty()) runs.push_back(FlowRun{" ", style, false});
            runs.push_back(FlowRun{std::string(word), style, true, 1});
        }
        rich_text(runs, opt);
        return;
    }
    // Otherwise the line is in display (visual) order: its last word stands
    // at the right edge, and words that wrap are the ones read last. Words
    // without right-to-left glyphs next to each other may be one
    // left-to-right stretch ("tag: / path:"), which reads from its left end:
    // a row break inside it would put its end above its start, so it moves
    // to the next row whole (unless wider than a row, when it is cut from
    // its left end; a right-to-left word from its right end).
    const bool mixed = has_rtl_glyphs(shown);
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        const bool ltr_word = mixed && !has_rtl_glyphs(*it);
        if (ltr_word && !runs.empty() && runs.back().depth == 1) {
            runs.back().text = std::string(*it) + " " + runs.back().text;
            continue;
        }
        if (!runs.empty()) runs.push_back(FlowRun{" ", style, false});
        runs.push_back(FlowRun{std::string(*it), style, true, static_cast<std::uint8_t>(ltr_word ? 1 : 0)});
    }
    if (runs.empty()) runs.push_back(FlowRun{"", style, false});
    rich_text(runs, opt);
}

void reading_order_label(std::string_view text, bool rtl_base, ImU32 color, float size, bool strong,
                         FontFamily family) {
    const FlowStyle style = flow_style(family, size, color, strong);
    const float gap = tall_script_line_gap(text, style);
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, gap));
    // Text without right-to-left letters reads left to right in every
    // paragraph: one flow holds them all ("\n" ends a line there).
    if (!has_rtl_glyphs(text)) {
        const FlowRun run{std::string(text), style, false};
        const FlowParagraph& shown = display_paragraph(std::span<const FlowRun>(&run, 1), flow::BaseDirection::LeftToRight);
        RichTextOptions opt;
        opt.flow.line_gap = gap;
        rich_text(shown.runs, opt);
        ImGui::PopStyleVar();
        ImGui::EndGroup();
        return;
    }
    // Each paragraph is read whole by the bidi algorithm and the line
    // breaking rules: its direction from its first strong character (see
    // interface_base), every line of it in that direction, right-to-left
    // ones standing at the right edge.
    for (std::size_t pos = 0;;) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view para = text.substr(pos, end - pos);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        const FlowRun run{std::string(para), style, false};
        const FlowParagraph& shown = display_paragraph(std::span<const FlowRun>(&run, 1), interface_base(para, rtl_base));
        RichTextOptions opt;
        opt.flow.direction = shown.direction;
        opt.flow.line_gap = gap;
        if (shown.direction == FlowDirection::RightToLeft) opt.flow.valign = FlowVAlign::Top;
        rich_text(shown.runs, opt);
        if (end >= text.size()) break;
        pos = end + 1;
    }
    ImGui::PopStyleVar();
    ImGui::EndGroup();
}

float tall_script_line_gap(std::string_view text, const FlowStyle& style) {
    // Myanmar, Tibetan and the private-use glyphs all lead with a byte from 0xE0 up.
    if (std::none_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xE0; })) return 0;
    if (!has_stacked_marks(text) && !has_script_glyphs(text, Script::Myanmar)) return 0;
    const ImGuiFlowMetrics metrics;
    auto [font, size] = metrics.font(style);
    float top = 0, bottom = font->FontSize;  // ink, in the font's own pixels from the line's top
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = text::decode_next(text, pos);
        if (c > IM_UNICODE_CODEPOINT_MAX) continue;
        const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
        if (!g || !g->Visible) continue;
        top = std::min(top, g->Y0);
        bottom = std::max(bottom, g->Y1);
    }
    const float ink = (bottom - top) * size / font->FontSize;
    return std::max(std::round(style.size * 0.6f), std::ceil(ink - metrics.line_height(style)));
}

}  // namespace bw
