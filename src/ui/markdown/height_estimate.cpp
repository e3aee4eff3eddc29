#include "ui/markdown/height_estimate.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

constexpr float HEADING_FACTORS[6] = {1.85f, 1.5f, 1.28f, 1.14f, 1.05f, 1.0f};
constexpr float LINE_GAP = 2;  // between the lines of a wrapped paragraph

// Em widths of the text: Latin and Arabic letters take about half an em,
// the wide characters of Chinese, Japanese and Korean a whole one. Marks
// and the continuation bytes of UTF-8 take nothing.
float ems(std::string_view s) {
    float n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (len == 3 && b >= 0xE1 && b != 0xEF) n += 1.0f;  // U+1000.. (CJK, kana, hangul), not the half-width forms
        else if (len == 2 && (b == 0xCC || b == 0xCD)) n += 0;  // combining marks
        else n += 0.5f;
        i += len;
    }
    return n;
}

float span_ems(const std::vector<Span>& spans) {
    float n = 0;
    for (const Span& sp : spans) {
        switch (sp.kind) {
        case SpanKind::Text:
        case SpanKind::Code: n += ems(sp.text); break;
        case SpanKind::Image: n += 1.0f + ems(sp.text.empty() ? sp.url : sp.text); break;
        case SpanKind::Link: {
            const float label = span_ems(sp.children);
            n += label > 0 ? label : ems(sp.url);
            break;
        }
        default: n += span_ems(sp.children); break;
        }
    }
    return n;
}

float line_pitch(float size) { return std::round(size * 1.17f) + LINE_GAP; }

// A wrapped run of text `ems` wide in `width` points at `size`: at least
// one line, a little slack per line for the words that don't fit its end.
float text_height(float em_count, float size, float width) {
    const float per_line = std::max(1.0f, width / size * 0.92f);
    const float lines = std::max(1.0f, std::ceil(em_count / per_line));
    return lines * line_pitch(size) - LINE_GAP;
}

float block_height(const Block& b, const EstimateLayout& l, float width) {
    const float spacing = l.item_spacing;
    switch (b.kind) {
    case BlockKind::Heading: {
        const float size = l.size * HEADING_FACTORS[std::clamp<int>(b.level, 1, 6) - 1];
        const float above = b.level <= 2 ? 10 : 6;
        const float rule = b.level <= 2 ? 4 + spacing : 0;
        return above + text_height(span_ems(b.spans), size, width) + spacing + rule;
    }
    case BlockKind::Paragraph: {
        float h = 0;
        for (const auto& line : b.lines) h += text_height(span_ems(line), l.size, width) + spacing;
        return h;
    }
    case BlockKind::CodeBlock: {
        const float lines = static_cast<float>(std::count(b.text.begin(), b.text.end(), '\n') + 1);
        return 4 + 8 + l.code_size * 1.3f + spacing + 2 + lines * std::round(l.code_size * 1.17f) + 8 + spacing + 4;
    }
    case BlockKind::Quote: {
        float h = 2 + 4 + 4 + spacing + 2;
        for (const Block& c : b.blocks) h += block_height(c, l, width - 18);
        return h;
    }
    case BlockKind::List: {
        float h = 0;
        for (const ListItem& it : b.items)
            h += text_height(span_ems(it.spans), l.size, width - 24 - 18.0f * it.depth) + spacing;
        return h;
    }
    case BlockKind::Table: {
        const std::size_t cols = std::max<std::size_t>(1, b.header.size());
        const float cell = std::max(1.0f, width / static_cast<float>(cols) - 20);
        auto row = [&](const std::vector<Cell>& cells) {
            float h = 0;
            for (const Cell& c : cells) h = std::max(h, text_height(span_ems(c), l.size, cell));
            return std::max(h, line_pitch(l.size) - LINE_GAP) + 10;
        };
        float h = 4 + row(b.header) + spacing + 4 + spacing;
        for (const auto& r : b.rows) h += row(r);
        return h;
    }
    case BlockKind::Rule: return 8 + 1 + 8 + spacing;
    case BlockKind::FrontMatter: {
        const float lines = static_cast<float>(std::count(b.text.begin(), b.text.end(), '\n') + 1);
        return 6 + line_pitch(l.code_size - 1) * (lines + 1) + 6 + spacing;
    }
    }
    return line_pitch(l.size);
}

}  // namespace

float estimated_block_height(const Block& block, const EstimateLayout& layout) {
    return block_height(block, layout, std::max(1.0f, layout.width));
}

float rescaled_height(float measured, const EstimateLayout& from, const EstimateLayout& to) {
    if (measured <= 0 || from.width <= 0 || to.width <= 0 || from.size <= 0) return measured;
    const float grow = to.size / from.size;
    const float one_line = line_pitch(to.size);
    // Text reflows in proportion to the width it is given, but a short
    // block stays one line whatever the width.
    const float wrapped = measured * grow * (from.width / to.width);
    return std::max(wrapped, std::min(measured * grow, one_line));
}

}  // namespace bw
