// One line of inline spans.
#include <algorithm>
#include <cmath>

#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "markdown/html_writer.h"
#include "markdown/inline_lexer.h"
#include "shape/display_lines.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/markdown/render_detail.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

ImU32 code_color(const Palette& p) { return p.dark ? IM_COL32(0xf2, 0x8b, 0x82, 255) : IM_COL32(0xc7, 0x25, 0x4e, 255); }

std::string display(std::string_view text) {
    std::string raw = without_shaped_glyph_codes(text);
    // The viewer draws its visible lines every frame: their words' shaped
    // forms are kept rather than shaped again.
    return needs_shaping(raw) ? shape_text_kept(raw, false) : raw;
}

std::string link_label(const Span& span) {
    std::string label = spans_plain_text(span.children);
    return label.empty() ? span.url : label;
}

std::string image_label(const Span& span) { return "\U0001F5BC " + (span.text.empty() ? span.url : span.text); }

// The bytes from a word's first right-to-left character to the end of its
// last one; {0, 0} when it has none.
std::pair<std::size_t, std::size_t> right_to_left_extent(std::string_view word) {
    std::size_t first = 0, after = 0;
    bool seen = false;
    for (std::size_t pos = 0; pos < word.size();) {
        const std::size_t at = pos;
        if (!is_rtl_char(text::decode_next(word, pos))) continue;
        if (!seen) first = at;
        seen = true;
        after = pos;
    }
    return {first, after};
}

bool has_left_to_right_letter(std::string_view part) {
    for (std::size_t pos = 0; pos < part.size();)
        if (text::is_alphanumeric(text::decode_next(part, pos))) return true;
    return false;
}

struct RunBuilder {
    const md_render::Ctx& ctx;
    float size;
    std::vector<FlowRun> runs;
    std::vector<FlowLink> links;
    std::vector<std::string> urls;
    // A left-to-right line holding right-to-left words: each word's depth
    // against the flow (see ltr_line_depths), in the order span() meets them.
    std::vector<std::uint8_t> depths;
    std::size_t next_word = 0;

    std::uint8_t depth_at(std::size_t word) const { return word < depths.size() ? depths[word] : 0; }

    // Text of one style. Words against the flow are shaped one by one
    // (Arabic letters join only inside a word) and left in reading order
    // for the flow to order line by line; white space stays where it is in
    // the text, so the space after a code span still stands before the
    // right-to-left word that follows it.
    void text(std::string_view text, const FlowStyle& style) {
        if (depths.empty()) {
            runs.push_back({display(text), style, false});
            return;
        }
        std::string with_flow;  // words read with the flow and the white space around them
        auto flush = [&] {
            if (!with_flow.empty()) runs.push_back({display(with_flow), style, false});
            with_flow.clear();
        };
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t at = pos;
            if (text::is_whitespace(text::decode_next(text, pos))) {
                with_flow.append(text.substr(at, pos - at));
                continue;
            }
            std::size_t end = pos;
            while (end < text.size()) {
                std::size_t next = end;
                if (text::is_whitespace(text::decode_next(text, next))) break;
                end = next;
            }
            pos = end;
            std::string_view word = text.substr(at, end - at);
            const std::uint8_t depth = depth_at(next_word);
            const bool after_flow = next_word == 0 || depth_at(next_word - 1) == 0;
            const bool before_flow = next_word + 1 >= depths.size() || depth_at(next_word + 1) == 0;
            ++next_word;
            if (depth == 0) {
                with_flow.append(word);
                continue;
            }
            // What stands before the word's first right-to-left letter or
            // after its last one reads with the flow: punctuation next to
            // words read with the flow ("(كلمة)." keeps "(" left, ")."
            // right), and left-to-right letters or an emoji joined to the
            // word without a space. Digits stay: they read inside the word.
            const auto [first_rtl, after_rtl] = right_to_left_extent(word);
            const auto reads_with_flow = [](std::string_view part, bool flow_beside) {
                return part.find_first_of("0123456789") == std::string_view::npos &&
                       (flow_beside || has_left_to_right_letter(part));
            };
            std::size_t lead = 0, trail = 0;
            if (first_rtl < after_rtl) {
                if (reads_with_flow(word.substr(0, first_rtl), after_flow)) lead = first_rtl;
                if (reads_with_flow(word.substr(after_rtl), before_flow)) trail = word.size() - after_rtl;
            }
            with_flow.append(word.substr(0, lead));
            flush();
            if (lead + trail < word.size())
                runs.push_back({display(word.substr(lead, word.size() - lead - trail)), style, false, depth});
            with_flow.append(word.substr(word.size() - trail));
        }
        flush();
    }

    FlowStyle text_style(SpanStyle s) const {
        FlowStyle f = flow_style(FontFamily::Proportional, size, im_color(ctx.palette.text), s.bold);
        f.italic = s.italic;
        f.strike = s.strike;
        if (s.mark) f.background = im_color(ctx.palette.accent_soft);
        return f;
    }
    FlowStyle code_style() const {
        FlowStyle f = flow_style(FontFamily::Monospace, ctx.code_size, code_color(ctx.palette));
        f.background = im_color(ctx.palette.code_bg);
        return f;
    }
    // Only link labels of left-to-right rows are underlined on hover; image
    // labels and the words of right-to-left lines open the same way without.
    FlowStyle link_style(const std::string& url, bool underline = true) {
        FlowStyle f = flow_style(FontFamily::Proportional, size, im_color(ctx.palette.link));
        f.link = static_cast<std::int32_t>(links.size());
        links.push_back(FlowLink{link_hover_text(url), safe_link_url(url).has_value(), underline});
        urls.push_back(url);
        return f;
    }

    void span(const Span& sp, SpanStyle s) {
        switch (sp.kind) {
        case SpanKind::Text:
            if (!sp.text.empty()) text(sp.text, text_style(s));
            break;
        case SpanKind::Strong: s.bold = true; for (const Span& c : sp.children) span(c, s); break;
        case SpanKind::Em: s.italic = true; for (const Span& c : sp.children) span(c, s); break;
        case SpanKind::Del: s.strike = true; for (const Span& c : sp.children) span(c, s); break;
        case SpanKind::Mark: s.mark = true; for (const Span& c : sp.children) span(c, s); break;
        case SpanKind::Code: runs.push_back({sp.text, code_style(), false, depth_at(next_word++)}); break;
        case SpanKind::Link: {
            const FlowStyle style = link_style(sp.url);
            text(link_label(sp), style);
            break;
        }
        case SpanKind::Image: {
            const std::uint8_t depth = depth_at(next_word++);
            runs.push_back({display(image_label(sp)), link_style(sp.url, false), false, depth});
            break;
        }
        }
    }

    void draw(const RichTextOptions& opt) {
        RichTextOptions o = opt;
        o.links = links;
        const RichTextResult r = rich_text(runs, o);
        if (r.clicked_link >= 0) open_link(ctx.callbacks.open_link, urls[static_cast<std::size_t>(r.clicked_link)]);
    }
};

bool is_ltr_item(const RtlItem& item) {
    if (item.kind == RtlItemKind::CodeText) return true;
    if (item.text.empty() || starts_right_to_left(item.text)) return false;
    std::size_t pos = 0;
    while (pos < item.text.size()) {
        const char32_t c = text::decode_next(item.text, pos);
        if (c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9')
                     : text::is_alphanumeric(c))
            return true;
    }
    return false;
}

enum class WordClass : std::uint8_t { RightToLeft, LeftToRight, Number, Neutral };

// By the word's first strong character, as the bidi algorithm reads it.
WordClass word_class(const RtlItem& item) {
    if (item.kind == RtlItemKind::CodeText) return WordClass::LeftToRight;
    if (starts_right_to_left(item.text)) return WordClass::RightToLeft;
    std::size_t pos = 0;
    while (pos < item.text.size()) {
        const char32_t c = text::decode_next(item.text, pos);
        if (c >= '0' && c <= '9') return WordClass::Number;
        if (c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') : text::is_alphanumeric(c))
            return WordClass::LeftToRight;
    }
    return WordClass::Neutral;
}

void split_words(std::string_view text, RtlItemKind kind, const std::string& url, SpanStyle style,
                 std::vector<RtlItem>& items) {
    std::size_t pos = 0, word = std::string_view::npos;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = text::decode_next(text, pos);
        if (text::is_whitespace(c)) {
            if (word != std::string_view::npos) items.push_back({kind, url, std::string(text.substr(word, at - word)), style});
            word = std::string_view::npos;
        } else if (word == std::string_view::npos) {
            word = at;
        }
    }
    if (word != std::string_view::npos) items.push_back({kind, url, std::string(text.substr(word)), style});
}

}  // namespace

std::string link_hover_text(std::string_view url) {
    if (safe_link_url(url)) return std::string(url);
    return std::string(url) + "\n" +
           std::string(tr("安全のため開きません（開けるのは http・https・mailto のリンクだけです）",
                          "Not opened for safety (only http, https and mailto links open)"));
}

bool open_link(const LinkOpener& opener, std::string_view url) {
    const std::optional<std::string> safe = safe_link_url(url);
    if (!safe || !opener) return false;
    opener(*safe);
    return true;
}

void flatten_spans_rtl(const std::vector<Span>& spans, SpanStyle style, std::vector<RtlItem>& items) {
    for (const Span& sp : spans) {
        SpanStyle s = style;
        switch (sp.kind) {
        case SpanKind::Text: split_words(sp.text, RtlItemKind::Word, {}, s, items); break;
        case SpanKind::Strong: s.bold = true; flatten_spans_rtl(sp.children, s, items); break;
        case SpanKind::Em: s.italic = true; flatten_spans_rtl(sp.children, s, items); break;
        case SpanKind::Del: s.strike = true; flatten_spans_rtl(sp.children, s, items); break;
        case SpanKind::Mark: s.mark = true; flatten_spans_rtl(sp.children, s, items); break;
        case SpanKind::Code: items.push_back({RtlItemKind::CodeText, {}, sp.text, s}); break;
        case SpanKind::Link: split_words(link_label(sp), RtlItemKind::LinkLabel, sp.url, s, items); break;
        case SpanKind::Image: items.push_back({RtlItemKind::LinkLabel, sp.url, image_label(sp), s}); break;
        }
    }
}

std::vector<std::size_t> rtl_placement_order(const std::vector<RtlItem>& items) {
    std::vector<std::size_t> order;
    std::size_t i = 0;
    while (i < items.size()) {
        if (!is_ltr_item(items[i])) {
            order.push_back(i++);
            continue;
        }
        std::size_t j = i;
        while (j < items.size() && is_ltr_item(items[j])) ++j;
        for (std::size_t k = j; k > i; --k) order.push_back(k - 1);
        i = j;
    }
    return order;
}

// The depth of each word of a right-to-left line: left-to-right words and
// code against the flow, and so is a neutral word ("+", "-", "=") between
// two of them: it belongs to their phrase ("Ctrl + S" reads as a whole).
std::vector<std::uint8_t> rtl_line_depths(const std::vector<RtlItem>& items) {
    std::vector<std::uint8_t> depths(items.size(), 0);
    std::vector<bool> neutral(items.size(), false);
    for (std::size_t i = 0; i < items.size(); ++i) {
        depths[i] = is_ltr_item(items[i]) ? 1 : 0;
        neutral[i] = word_class(items[i]) == WordClass::Neutral;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!neutral[i]) continue;
        std::size_t before = i, after = i + 1;
        while (before > 0 && neutral[before - 1]) --before;
        while (after < items.size() && neutral[after]) ++after;
        if (before > 0 && after < items.size() && depths[before - 1] == 1 && depths[after] == 1) depths[i] = 1;
    }
    return depths;
}

std::vector<std::uint8_t> ltr_line_depths(const std::vector<RtlItem>& items) {
    std::vector<WordClass> classes;
    for (const RtlItem& item : items) classes.push_back(word_class(item));
    std::vector<std::uint8_t> depths(items.size(), 0);
    // The strong direction before each word, and after it (numbers count as
    // right to left after right-to-left words, as they stay inside them).
    bool rtl_before = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        switch (classes[i]) {
        case WordClass::RightToLeft: depths[i] = 1; break;
        case WordClass::LeftToRight: break;
        case WordClass::Number: depths[i] = rtl_before ? 2 : 0; break;
        case WordClass::Neutral: {
            std::size_t j = i + 1;
            while (j < items.size() && classes[j] == WordClass::Neutral) ++j;
            const bool rtl_after = j < items.size() && (classes[j] == WordClass::RightToLeft ||
                                                        (classes[j] == WordClass::Number && rtl_before));
            depths[i] = rtl_before && rtl_after ? 1 : 0;
            break;
        }
        }
        if (classes[i] == WordClass::RightToLeft) rtl_before = true;
        if (classes[i] == WordClass::LeftToRight) rtl_before = false;
    }
    return depths;
}

namespace md_render {

void inline_line(const std::vector<Span>& spans, const Ctx& ctx, bool bold, bool strike, float size, float width,
                 FlowAlign align) {
    RunBuilder b{ctx, size, {}, {}, {}, {}, 0};
    RichTextOptions opt;
    opt.flow.wrap_width = std::max(1.0f, width);
    opt.flow.align = align;
    opt.flow.line_gap = 2;
    if (spans.empty()) {
        b.runs.push_back({" ", b.text_style({}), false});
        b.draw(opt);
        return;
    }
    const std::string plain = spans_plain_text(spans);
    if (has_stacked_marks(plain)) opt.flow.line_gap = std::max(opt.flow.line_gap, std::round(size * 0.6f));
    if (needs_shaping(plain) && starts_right_to_left(plain)) {
        std::vector<RtlItem> items;
        flatten_spans_rtl(spans, SpanStyle{bold, false, strike, false}, items);
        const FlowStyle gap = flow_style(FontFamily::Proportional, size, 0);
        // In reading order: the flow breaks the lines first and then orders
        // each line, left-to-right runs included (see rtl_placement_order).
        const std::vector<std::uint8_t> depths = rtl_line_depths(items);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const RtlItem& item = items[i];
            if (!b.runs.empty()) b.runs.push_back({" ", gap, false});
            const std::uint8_t depth = depths[i];
            switch (item.kind) {
            case RtlItemKind::Word: b.runs.push_back({display(item.text), b.text_style(item.style), true, depth}); break;
            case RtlItemKind::CodeText: b.runs.push_back({item.text, b.code_style(), true, depth}); break;
            case RtlItemKind::LinkLabel:
                b.runs.push_back({display(item.text), b.link_style(item.url, false), true, depth});
                break;
            }
        }
        if (b.runs.empty()) b.runs.push_back({" ", b.text_style({}), false});
        opt.flow.direction = FlowDirection::RightToLeft;
        opt.flow.valign = FlowVAlign::Top;
        b.draw(opt);
        return;
    }
    if (has_rtl_glyphs(plain)) {
        std::vector<RtlItem> items;
        flatten_spans_rtl(spans, {}, items);
        b.depths = ltr_line_depths(items);
    }
    for (const Span& sp : spans) b.span(sp, SpanStyle{bold, false, strike, false});
    if (b.runs.empty()) b.runs.push_back({" ", b.text_style({}), false});
    b.draw(opt);
}

}  // namespace md_render

void render_inline_line(const std::vector<Span>& spans, const Palette& palette, const MarkdownCallbacks& callbacks,
                        bool bold, bool strike, float size, float code_size) {
    const md_render::Ctx ctx{palette, callbacks, size, code_size};
    md_render::inline_line(spans, ctx, bold, strike, size, ImGui::GetContentRegionAvail().x);
}

}  // namespace bw
