/*
 * Turns parsed blocks and spans into one string by walking the tree recursively, so that a test
 * can compare whole trees with a single equality check. Blocks print their spans, cells or items,
 * and quotes print their inner blocks the same way. The functions only read the tree, and they are
 * inline because several test sources include this header. A list item's source_line is not
 * printed, so equal dumps do not prove equal line numbers.
 */
#pragma once
// A compact text form of parsed documents, so that expected trees read like
// the Markdown they come from:
//   spans  'text'  strong(..)  em(..)  del(..)  mark(..)  code'x'  link<url>(..)  img<url>'alt'
//   blocks h2(..)  p(.. / ..)  code[lang]'text'  quote{..}  list{B0:.., O1#3:.., T0x:..}
//          table{'a'|'b' ; LCR ; '1'|'2'}  rule  fm'text'      blocks are joined by " ; "
#include <string>
#include <vector>

#include "markdown/document.h"

namespace bw::test {

inline std::string dump_spans(const std::vector<Span>& spans) {
    std::string out;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        if (i) out += ", ";
        switch (s.kind) {
            // Text is written without escaping, so a quote or line feed inside it appears as it
            // is.
            case SpanKind::Text: out += "'" + s.text + "'"; break;
            case SpanKind::Strong: out += "strong(" + dump_spans(s.children) + ")"; break;
            case SpanKind::Em: out += "em(" + dump_spans(s.children) + ")"; break;
            case SpanKind::Del: out += "del(" + dump_spans(s.children) + ")"; break;
            case SpanKind::Mark: out += "mark(" + dump_spans(s.children) + ")"; break;
            case SpanKind::Code: out += "code'" + s.text + "'"; break;
            case SpanKind::Link: out += "link<" + s.url + ">(" + dump_spans(s.children) + ")"; break;
            case SpanKind::Image: out += "img<" + s.url + ">'" + s.text + "'"; break;
        }
    }
    return out;
}

// Declared early because dump_block and dump_blocks call each other for quotes.
inline std::string dump_blocks(const std::vector<Block>& blocks);

inline std::string dump_cells(const std::vector<Cell>& cells) {
    std::string out;
    // An empty cell prints nothing between its bars, so three cells with an empty middle one give
    // '1'||'3'.
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "|" : "") + dump_spans(cells[i]);
    return out;
}

inline std::string dump_block(const Block& b) {
    switch (b.kind) {
        case BlockKind::Heading: return "h" + std::to_string(b.level) + "(" + dump_spans(b.spans) + ")";
        case BlockKind::Paragraph: {
            std::string out = "p(";
            for (std::size_t i = 0; i < b.lines.size(); ++i) out += (i ? " / " : "") + dump_spans(b.lines[i]);
            return out + ")";
        }
        case BlockKind::CodeBlock: return "code[" + b.lang + "]'" + b.text + "'";
        case BlockKind::Quote: return "quote{" + dump_blocks(b.blocks) + "}";
        case BlockKind::List: {
            std::string out = "list{";
            for (std::size_t i = 0; i < b.items.size(); ++i) {
                const ListItem& it = b.items[i];
                if (i) out += ", ";
                // Items are a flat list, and nesting shows only in the depth after the kind
                // letter: an ordered item numbered 2 at depth 1 starts with "O1#2:".
                out += it.kind == ListKind::Bullet ? "B" : it.kind == ListKind::Ordered ? "O" : "T";
                out += std::to_string(it.depth);
                if (it.kind == ListKind::Ordered) out += "#" + std::to_string(it.number);
                if (it.kind == ListKind::Task && it.done) out += "x";
                out += ":" + dump_spans(it.spans);
            }
            return out + "}";
        }
        case BlockKind::Table: {
            std::string out = "table{" + dump_cells(b.header) + " ; ";
            for (Align a : b.aligns) out += a == Align::Left ? "L" : a == Align::Center ? "C" : "R";
            for (const auto& row : b.rows) out += " ; " + dump_cells(row);
            return out + "}";
        }
        case BlockKind::Rule: return "rule";
        case BlockKind::FrontMatter: return "fm'" + b.text + "'";
    }
    // Reached only when the kind matches no case above, so such a block shows up as "?" in the
    // failed comparison.
    return "?";
}

inline std::string dump_blocks(const std::vector<Block>& blocks) {
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) out += (i ? " ; " : "") + dump_block(blocks[i]);
    return out;
}

}  // namespace bw::test
