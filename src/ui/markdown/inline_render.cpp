// One line of inline spans.
#include <algorithm>
#include <cmath>

#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "markdown/html_writer.h"
#include "markdown/inline_lexer.h"
#include "shape/display_paragraph.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/markdown/render_detail.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

ImU32 code_color(const Palette& p) { return p.dark ? IM_COL32(0xf2, 0x8b, 0x82, 255) : IM_COL32(0xc7, 0x25, 0x4e, 255); }

// The label is flattened to plain text, so styling inside a link is dropped. A link with no label
// shows its URL, which leaves something to click.
std::string link_label(const Span& span) {
    std::string label = spans_plain_text(span.children);
    return label.empty() ? span.url : label;
}

std::string image_label(const Span& span) { return "\U0001F5BC " + (span.text.empty() ? span.url : span.text); }

// Handed down by value while spans nest: a child adds its flag to those of its parents, and its
// siblings never see it. Strong around Em gives text that is both bold and italic.
struct SpanStyle {
    bool bold = false, italic = false, strike = false, mark = false;
};

// The line's spans as runs in reading order, for the flow to read as one
// paragraph.
struct RunBuilder {
    const md_render::Ctx& ctx;
    float size;
    std::vector<FlowRun> runs;
    // links and urls grow together, one entry each per link or image; FlowStyle::link is the index
    // into both.
    std::vector<FlowLink> links;
    std::vector<std::string> urls;

    void text(std::string_view text, const FlowStyle& style) {
        runs.push_back({without_shaped_glyph_codes(text), style, false});
    }

    FlowStyle text_style(SpanStyle s) const {
        FlowStyle f = flow_style(FontFamily::Proportional, size, im_color(ctx.palette.text), s.bold);
        f.italic = s.italic;
        f.strike = s.strike;
        if (s.mark) f.background = im_color(ctx.palette.accent_soft);
        return f;
    }
    FlowStyle code_style() const {
        // Uses the context's code size, not this line's size, so code in a larger line keeps its
        // own size.
        FlowStyle f = flow_style(FontFamily::Monospace, ctx.code_size, code_color(ctx.palette));
        f.background = im_color(ctx.palette.code_bg);
        return f;
    }
    // Only link labels of left-to-right lines are underlined on hover; image
    // labels and the words of right-to-left lines open the same way without.
    FlowStyle link_style(const std::string& url, bool underline = true) {
        FlowStyle f = flow_style(FontFamily::Proportional, size, im_color(ctx.palette.link));
        // The index is read before the push, so the first link gets 0. Pushing to only one of the
        // two lists would make later clicks open the wrong URL.
        f.link = static_cast<std::int32_t>(links.size());
        links.push_back(FlowLink{link_hover_text(url), safe_link_url(url).has_value(), underline});
        urls.push_back(url);
        return f;
    }

    // Walks the span tree depth first, which keeps the runs in reading order. Only Text leaves
    // take the collected style; code, links and images set their own and ignore the bold or strike
    // around them.
    void span(const Span& sp, SpanStyle s) {
        switch (sp.kind) {
        case SpanKind::Text:
            if (!sp.text.empty()) text(sp.text, text_style(s));
            break;
        case SpanKind::Strong: s.bold = true; for (const Span& c : sp.children) span(c, s); break;
        case SpanKind::Em: s.italic = true; for (const Span& c : sp.children) span(c, s); break;
        case SpanKind::Del: s.strike = true; for (const Span& c : sp.children) span(c, s); break;
        case SpanKind::Mark: s.mark = true; for (const Span& c : sp.children) span(c, s); break;
        case SpanKind::Code: runs.push_back({without_shaped_glyph_codes(sp.text), code_style(), true}); break;
        case SpanKind::Link: {
            const FlowStyle style = link_style(sp.url);
            text(link_label(sp), style);
            break;
        }
        case SpanKind::Image:
            runs.push_back({without_shaped_glyph_codes(image_label(sp)), link_style(sp.url, false), true});
            break;
        }
    }
};

}  // namespace

std::string link_hover_text(std::string_view url) {
    if (safe_link_url(url)) return std::string(url);
    return std::string(url) + "\n" +
           std::string(tr("安全のため開きません（開けるのは http・https・mailto のリンクだけです）",
                          "Not opened for safety (only http, https and mailto links open)"));
}

// Hands on the string safe_link_url returned, not the raw one. False means the URL was refused or
// no opener is set; nothing is called then.
bool open_link(const LinkOpener& opener, std::string_view url) {
    const std::optional<std::string> safe = safe_link_url(url);
    if (!safe || !opener) return false;
    opener(*safe);
    return true;
}

namespace md_render {

void inline_line(const std::vector<Span>& spans, const Ctx& ctx, bool bold, bool strike, float size, float width,
                 FlowAlign align) {
    RunBuilder b{ctx, size, {}, {}, {}};
    RichTextOptions opt;
    // A column squeezed to zero or less still wraps at one point.
    opt.flow.wrap_width = std::max(1.0f, width);
    opt.flow.align = align;
    opt.flow.line_gap = 2;
    for (const Span& sp : spans) b.span(sp, SpanStyle{bold, false, strike, false});
    // An empty line, such as a blank table cell, still gets one run to lay out.
    if (b.runs.empty()) b.runs.push_back({" ", b.text_style({}), false});
    const std::string plain = spans_plain_text(spans);
    // Stacked marks need more room between wrapped lines: at size 16 the gap is round(9.6) = 10
    // points instead of 2.
    if (has_stacked_marks(plain)) opt.flow.line_gap = std::max(opt.flow.line_gap, std::round(size * 0.6f));
    // The whole line is one paragraph: its direction from its first strong
    // character, its levels and line breaks from the Unicode algorithms.
    const FlowParagraph& para = display_paragraph(b.runs, flow::BaseDirection::Auto);
    opt.flow.direction = para.direction;
    if (para.direction == FlowDirection::RightToLeft) {
        opt.flow.valign = FlowVAlign::Top;
        // Right-to-left lines open their links without the hover underline.
        for (FlowLink& link : b.links) link.underline = false;
    }
    opt.links = b.links;
    const RichTextResult r = rich_text(para.runs, opt);
    // A negative index means no link was clicked. The raw URL is looked up here and checked by
    // open_link, so clicking a refused link does nothing.
    if (r.clicked_link >= 0) open_link(ctx.callbacks.open_link, b.urls[static_cast<std::size_t>(r.clicked_link)]);
}

}  // namespace md_render

void render_inline_line(const std::vector<Span>& spans, const Palette& palette, const MarkdownCallbacks& callbacks,
                        bool bold, bool strike, float size, float code_size) {
    // Ctx holds references to the palette and callbacks, so it must not outlive this call.
    const md_render::Ctx ctx{palette, callbacks, size, code_size};
    md_render::inline_line(spans, ctx, bold, strike, size, ImGui::GetContentRegionAvail().x);
}

}  // namespace bw
