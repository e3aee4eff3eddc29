#pragma once
// Draws laid-out rich text (text_flow/text_flow.h) with Dear ImGui, measuring
// through the context's font bank: one wrapping label of mixed runs, links
// with hover texts, right-to-left lines, ellipsis.
//
//   std::vector<FlowRun> runs = {{"Read ", body}, {"the guide", link_style}};  // link_style.link = 0
//   FlowLink links[] = {{"https://example.com", true}};
//   RichTextOptions opt;  opt.flow.line_gap = 2;  opt.links = links;
//   RichTextResult r = rich_text(runs, opt);       // at the cursor, in the available width
//   if (r.clicked_link == 0) open(url);
//
// FlowStyle::font is a FontFamily, colours are ImU32 (IM_COL32), sizes are
// points. Bold text is drawn twice a fraction of a pixel apart, italic text
// sheared; both fonts (proportional, monospace) come from the font bank, or
// the current font before the bank has any.
#include <span>
#include <string>
#include <string_view>

#include "imgui.h"
#include "text_flow/text_flow.h"
#include "theme/palette.h"
#include "theme/text_styles.h"

namespace bw {

inline ImU32 im_color(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// One link of a flow (FlowStyle::link indexes these). Only an active link
// shows the pointing hand and (unless turned off) its underline on hover,
// and reports clicks.
struct FlowLink {
    std::string hover;  // hover text, empty: none
    bool active = true;
    bool underline = true;  // an active link is underlined while hovered
};

struct RichTextOptions {
    FlowOptions flow;          // flow.wrap_width <= 0: the available width (wrap = false: none)
    bool wrap = true;
    std::span<const FlowLink> links;
    float min_width = 0;       // the item is at least this wide (alignment inside a cell)
};

struct RichTextResult {
    ImVec2 size;               // the item's size
    int hovered_link = -1;
    int clicked_link = -1;     // active links only
};

// Measures with the context's font bank (the current font before the bank
// has fonts). Cheap to make; make one per frame or per widget.
class ImGuiFlowMetrics : public FlowMetrics {
public:
    float advance(const FlowStyle& style, char32_t c) const override;
    float line_height(const FlowStyle& style) const override;
    // The font and ImGui draw size for a style.
    std::pair<ImFont*, float> font(const FlowStyle& style) const;

private:
    mutable FlowStyle last_{};
    mutable ImFont* last_font_ = nullptr;
    mutable float last_size_ = -1;
};

FlowStyle flow_style(FontFamily family, float size, ImU32 color, bool bold = false);

// Lays out and draws at the cursor; the cursor moves below the text.
RichTextResult rich_text(std::span<const FlowRun> runs, const RichTextOptions& options = {});
// Draws an existing layout with its top-left at `origin` (screen
// coordinates); registers link items. No cursor movement.
RichTextResult draw_flow(const FlowLayout& layout, std::span<const FlowRun> runs, ImVec2 origin,
                         std::span<const FlowLink> links = {});

// One plain label: the text wrapping in the available width.
void wrapping_label(std::string_view text, ImU32 color, float size, bool strong = false,
                    FontFamily family = FontFamily::Proportional);

// The width of the first 60 characters of `text` on one line in the font.
float prefix_text_width(FontFamily family, float size, std::string_view text);

// Myanmar and Tibetan syllables stack marks above and below the letters,
// reaching far past a Latin line's height: lines holding them need room
// between them or the marks of one line touch the next.
bool has_stacked_marks(std::string_view text);

// The advance of one space in the proportional font at `size`.
float space_width(float size);

}  // namespace bw

namespace bw {
// The hover text of the last item, when it is hovered and `text` is not
// empty (drawn so the test probe can read it). `even_disabled`: also over a
// disabled item (the reason it is disabled).
inline constexpr ImVec2 TOOLTIP_PADDING{10.0f, 7.0f};
void item_hover_text(std::string_view text, bool even_disabled = false);

// A one-line display text (a field's hint) cut with "…" to `width` in the
// current font, on the side read last.
std::string fit_to_width(std::string_view text, float width);
}  // namespace bw
