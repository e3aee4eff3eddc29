#include "ui/widgets/rich_text.h"

#include <algorithm>
#include <cmath>

#include "bw_item_hooks.h"
#include "fonts/icons/icon_codes.h"
#include "fonts/install/font_bank.h"
#include "i18n/unicode.h"
#include "imgui_internal.h"
#include "fonts/install/apply_ui_language.h"
#include "shape/display_paragraph.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/widgets/fit_line.h"
#include "ui/widgets/reading_order.h"

namespace bw {

FlowStyle flow_style(FontFamily family, float size, ImU32 color, bool bold) {
    FlowStyle s;
    s.font = static_cast<std::uint8_t>(family);
    s.size = size;
    s.color = color;
    s.bold = bold;
    return s;
}

std::pair<ImFont*, float> ImGuiFlowMetrics::font(const FlowStyle& style) const {
    if (last_font_ && last_size_ >= 0 && last_.font == style.font && last_.size == style.size)
        return {last_font_, last_size_};
    const FontRef ref = font_bank(ImGui::GetCurrentContext()).font_for(static_cast<FontFamily>(style.font), style.size);
    last_ = style;
    if (ref.font) {
        last_font_ = ref.font;
        last_size_ = ref.size;
    } else {
        last_font_ = ImGui::GetFont();
        last_size_ = style.size;
    }
    return {last_font_, last_size_};
}

float ImGuiFlowMetrics::advance(const FlowStyle& style, char32_t c) const {
    auto [f, size] = font(style);
    if (c > IM_UNICODE_CODEPOINT_MAX) c = f->FallbackChar;
    // Drawn text reaches the font with its icons at their stand-ins.
    return f->GetCharAdvance(static_cast<ImWchar>(icon_display_code(c))) * size / f->FontSize;
}

float ImGuiFlowMetrics::line_height(const FlowStyle& style) const { return font(style).second; }

namespace {

void shear_italic(ImDrawList* dl, int vtx_begin, float baseline) {
    for (int i = vtx_begin; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        v.pos.x += (baseline - v.pos.y) * 0.2f;
    }
}

}  // namespace

RichTextResult draw_flow(const FlowLayout& layout, std::span<const FlowRun> runs, ImVec2 origin,
                         std::span<const FlowLink> links) {
    RichTextResult result;
    result.size = ImVec2(layout.width, layout.height);
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = g.CurrentWindow;
    ImDrawList* dl = window->DrawList;
    FontBank& bank = font_bank(&g);
    ImGuiFlowMetrics metrics;
    const ImRect clip = window->ClipRect;

    // Links first: their hover state decides the underline.
    for (std::size_t i = 0; i < layout.fragments.size(); ++i) {
        const FlowFragment& f = layout.fragments[i];
        const std::int32_t link = runs[f.run].style.link;
        if (link < 0) continue;
        const ImRect bb(origin.x + f.x, origin.y + f.y, origin.x + f.x + f.width, origin.y + f.y + f.height);
        const ImGuiID id = window->GetIDFromRectangle(bb);
        if (!ImGui::ItemAdd(bb, id)) continue;
        bool hovered = false, held = false;
        const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
        const bool active = static_cast<std::size_t>(link) < links.size() ? links[link].active : true;
        if (g.TestEngineHookItems) {  // only the test probe reads it: no string per link each frame otherwise
            const std::string label = "link:" + std::string(fragment_text(f, runs));
            IMGUI_TEST_ENGINE_ITEM_INFO(id, label.c_str(), 0);
        }
        if (hovered) {
            result.hovered_link = link;
            if (active) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
            if (static_cast<std::size_t>(link) < links.size()) item_hover_text(links[link].hover);
        }
        if (pressed && active) result.clicked_link = link;
    }

    // Backgrounds, then text with its decorations.
    for (const FlowFragment& f : layout.fragments) {
        const FlowStyle& s = runs[f.run].style;
        if (!s.background) continue;
        dl->AddRectFilled(ImVec2(origin.x + f.x, origin.y + f.y), ImVec2(origin.x + f.x + f.width, origin.y + f.y + f.height),
                          s.background, 2.0f);
    }
    for (const FlowFragment& f : layout.fragments) {
        const FlowStyle& s = runs[f.run].style;
        std::string_view t = fragment_text(f, runs);
        const ImVec2 pos(origin.x + f.x, origin.y + f.y);
        if (pos.y > clip.Max.y || pos.y + f.height < clip.Min.y) continue;
        // The layout took every stray byte for one U+FFFD; ImGui's decoder
        // would take a stray lead byte and the bytes after it for one, and
        // drop the characters it swallowed.
        std::string repaired;
        if (!text::is_valid_utf8(t)) {
            repaired = text::decode_utf8_lossy(t);
            t = repaired;
        }
        auto [font, size] = metrics.font(s);
        bank.want_text(font, t);
        const int vtx_begin = dl->VtxBuffer.Size;
        dl->AddText(font, size, pos, s.color, t.data(), t.data() + t.size());
        if (s.bold) dl->AddText(font, size, ImVec2(pos.x + std::max(0.6f, size / 28.0f), pos.y), s.color, t.data(),
                                t.data() + t.size());
        if (s.italic) shear_italic(dl, vtx_begin, pos.y + font->Ascent * size / font->FontSize);
        bw_report_drawn_text(t.data(), t.data() + t.size(), pos, f.width);
        if (s.strike) {
            const float y = std::floor(pos.y + f.height * 0.55f) + 0.5f;
            dl->AddLine(ImVec2(pos.x, y), ImVec2(pos.x + f.width, y), s.color, 1.0f);
        }
        const bool hovered_link = s.link >= 0 && s.link == result.hovered_link &&
                                  (static_cast<std::size_t>(s.link) >= links.size() ||
                                   (links[s.link].active && links[s.link].underline));
        if (s.underline || hovered_link) {
            const float y = pos.y + f.height - 1.0f;
            dl->AddLine(ImVec2(pos.x, y), ImVec2(pos.x + f.width, y), s.color, 1.0f);
        }
    }
    return result;
}

RichTextResult rich_text(std::span<const FlowRun> runs, const RichTextOptions& options) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    FlowOptions flow = options.flow;
    const float avail = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    if (!options.wrap) {
        flow.wrap_width = 0;
    } else if (flow.wrap_width <= 0) {
        flow.wrap_width = avail;
    }
    if (flow.wrap_width > 0)
        for (const FlowRun& run : runs) flow.line_gap = std::max(flow.line_gap, tall_script_line_gap(run.text, run.style));
    ImGuiFlowMetrics metrics;
    const FlowLayout layout = layout_flow(runs, metrics, flow);
    const ImVec2 origin = window->DC.CursorPos;
    const ImVec2 size(std::max(layout.width, options.min_width), layout.height);
    RichTextResult result;
    // Outside the visible area only the space is taken.
    const ImRect bb(origin, ImVec2(origin.x + size.x, origin.y + size.y));
    if (!ImGui::IsRectVisible(bb.Min, bb.Max)) {
        result.size = size;
    } else {
        result = draw_flow(layout, runs, origin, options.links);
        result.size = size;
    }
    ImGui::ItemSize(size);
    ImGui::ItemAdd(bb, 0);
    return result;
}

void wrapping_label(std::string_view text, ImU32 color, float size, bool strong, FontFamily family) {
    // Right-to-left text arrives shaped, in display order: wrapped as it is,
    // its first line would hold its end. An interface text is wrapped from
    // its logical form instead; other shaped text in a right-to-left
    // interface is set from the right edge word by word.
    const bool maybe_rtl =
        std::any_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xD6; });
    if (maybe_rtl && has_rtl_glyphs(text)) {
        if (const std::optional<LogicalText> logical = logical_form(text)) {
            reading_order_label(logical->text, logical->rtl_base, color, size, strong, family);
            return;
        }
        if (ui_is_right_to_left()) {
            // Line by line: set as one row, a later line's words would come
            // first, from the right edge.
            const FlowStyle style = flow_style(family, size, color, strong);
            ImGui::BeginGroup();
            for (std::size_t pos = 0;;) {
                const std::size_t end = std::min(text.find('\n', pos), text.size());
                std::string_view line = text.substr(pos, end - pos);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                right_aligned_row(line, style);
                if (end >= text.size()) break;
                pos = end + 1;
            }
            ImGui::EndGroup();
            return;
        }
    }
    // Text not yet shaped and without right-to-left letters (English, CJK,
    // Thai, Myanmar…) is read by the line breaking rules as one paragraph
    // and shaped; shaped text (glyphs already) is drawn as it is.
    if (!has_rtl_glyphs(text) && !has_any_shaped_glyph(text)) {
        reading_order_label(text, false, color, size, strong, family);
        return;
    }
    const FlowRun run{std::string(text), flow_style(family, size, color, strong), false};
    rich_text(std::span<const FlowRun>(&run, 1));
}

bool has_stacked_marks(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = text::decode_next(text, pos);
        if ((c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F) ||
            (c >= 0x0F00 && c <= 0x0FFF))
            return true;
    }
    return false;
}

float prefix_text_width(FontFamily family, float size, std::string_view text) {
    ImGuiFlowMetrics metrics;
    const FlowStyle style = flow_style(family, size, 0);
    float w = 0;
    std::size_t pos = 0;
    for (int n = 0; n < 60 && pos < text.size(); ++n) {
        const char32_t c = text::decode_next(text, pos);
        if (c == U'\n') continue;
        w += metrics.advance(style, c);
    }
    return w;
}

float space_width(float size) {
    ImGuiFlowMetrics metrics;
    return metrics.advance(flow_style(FontFamily::Proportional, size, 0), U' ');
}

std::string fit_to_width(std::string_view text, float width) {
    return fit_line(text, width, has_rtl_glyphs(text),
                    [](std::string_view s) { return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x; });
}

namespace {

// The paragraphs of a hover text, ready for the flow: a text tr shaped goes
// back to the text it was made from, and every paragraph is read by the
// bidi algorithm and shaped as running text is. Text already in display
// form (a filled-in interface text) is laid out as it stands, line by line.
std::vector<FlowParagraph> hover_paragraphs(std::string_view text, const FlowStyle& style) {
    std::string_view logical = text;
    bool rtl_base = false;
    bool display = false;
    if (const std::optional<LogicalText> l = logical_form(text)) {
        logical = l->text;
        rtl_base = l->rtl_base;
    } else {
        display = has_any_shaped_glyph(text);
    }
    std::vector<FlowParagraph> out;
    for (std::size_t pos = 0;;) {
        const std::size_t end = std::min(logical.find('\n', pos), logical.size());
        std::string_view para = logical.substr(pos, end - pos);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        const FlowRun run{std::string(para), style, false};
        if (display) {
            FlowParagraph shown;
            if (has_rtl_glyphs(para)) {
                // Already in display order, which a right-to-left flow would
                // reverse word by word: the words go in from the last drawn,
                // each kept whole, and come out as they stand.
                shown.direction = FlowDirection::RightToLeft;
                std::vector<std::string_view> words;
                for (std::size_t at = 0; at < para.size();) {
                    const std::size_t end = std::min(para.find(' ', at), para.size());
                    if (end > at) words.push_back(para.substr(at, end - at));
                    at = end + 1;
                }
                for (auto it = words.rbegin(); it != words.rend(); ++it) {
                    if (!shown.runs.empty()) shown.runs.push_back(FlowRun{" ", style, false});
                    shown.runs.push_back(FlowRun{std::string(*it), style, true});
                }
            }
            if (shown.runs.empty()) shown.runs.push_back(run);
            out.push_back(std::move(shown));
        } else {
            // Not display_paragraph's store: the label under the pointer
            // may be drawing from it.
            out.push_back(prepare_paragraph(std::span<const FlowRun>(&run, 1), interface_base(para, rtl_base),
                                            [](std::string_view logical, bool rtl, FlowClusters& clusters) {
                                                return shape_one_direction(logical, rtl, &clusters);
                                            }));
        }
        if (end >= logical.size()) break;
        pos = end + 1;
    }
    return out;
}

// Lays out and draws a hover text at the cursor, wrapped at `max_width`:
// right-to-left paragraphs stand at the right edge of the widest line.
void hover_label(std::string_view text, float max_width) {
    const FlowStyle style = flow_style(FontFamily::Proportional, ImGui::GetFontSize(), ImGui::GetColorU32(ImGuiCol_Text));
    const std::vector<FlowParagraph> paras = hover_paragraphs(text, style);
    ImGuiFlowMetrics metrics;
    const float gap = tall_script_line_gap(text, style);
    auto options = [&](const FlowParagraph& para, float width) {
        FlowOptions opt;
        opt.wrap_width = width;
        opt.direction = para.direction;
        opt.line_gap = gap;
        return opt;
    };
    float widest = 1.0f;
    for (const FlowParagraph& para : paras)
        widest = std::max(widest, layout_flow(para.runs, metrics, options(para, max_width)).width);
    // Laid out again at the widest line's width: the same lines, now with
    // one right edge for the right-to-left ones.
    for (const FlowParagraph& para : paras) {
        const FlowLayout layout = layout_flow(para.runs, metrics, options(para, widest));
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        // Its own clip: in the first frame a hover text's window is still
        // measuring itself, its clip the size it had before.
        ImGui::PushClipRect(origin, ImVec2(origin.x + layout.width, origin.y + layout.height), false);
        draw_flow(layout, para.runs, origin);
        ImGui::PopClipRect();
        ImGui::Dummy(ImVec2(std::max(layout.width, 1.0f), std::max(layout.height, 1.0f)));
    }
}

}  // namespace

void item_hover_text(std::string_view text, bool even_disabled) {
    const ImGuiHoveredFlags flags =
        ImGuiHoveredFlags_ForTooltip | (even_disabled ? ImGuiHoveredFlags_AllowWhenDisabled : 0);
    if (text.empty() || !ImGui::IsItemHovered(flags)) return;
    // The tooltip's own padding, not the zero a scroll area may have pushed.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, TOOLTIP_PADDING);
    ImGui::BeginTooltip();
    ImGui::PopStyleVar();
    hover_label(text, ImGui::GetFontSize() * 30.0f);
    ImGui::EndTooltip();
}

}  // namespace bw
