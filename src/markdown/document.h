#pragma once
// The parsed form of a note: a list of blocks whose texts are split into
// inline spans. Everything here owns its texts (UTF-8), so a document stays
// valid after the source text is gone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bw {

// Block quotes open, and the inline lexer recurses, only below this depth.
inline constexpr std::size_t MAX_MARKDOWN_DEPTH = 16;

enum class SpanKind : std::uint8_t { Text, Strong, Em, Del, Mark, Code, Link, Image };

// One inline element. Which fields mean something depends on `kind`:
//   Text, Code            text
//   Strong, Em, Del, Mark children
//   Link                  children (the label), url
//   Image                 text (the alternative text as typed, not lexed), url
struct Span {
    SpanKind kind = SpanKind::Text;
    std::string text;
    std::string url;
    std::vector<Span> children;

    bool operator==(const Span&) const = default;
};

using Cell = std::vector<Span>;

enum class ListKind : std::uint8_t { Bullet, Ordered, Task };
enum class Align : std::uint8_t { Left, Center, Right };

struct ListItem {
    std::vector<Span> spans;
    ListKind kind = ListKind::Bullet;
    bool done = false;          // Task only
    std::uint64_t number = 0;   // Ordered only
    std::uint8_t depth = 0;     // 0–6; lists are flat, nesting is only this
    // Index of the item's own line in the text given to parse_markdown
    // (lines split at "\n", counted from 0), so that a task box can be
    // ticked on exactly this line even when other items read the same.
    std::uint32_t source_line = 0;

    bool operator==(const ListItem&) const = default;
};

enum class BlockKind : std::uint8_t { Heading, Paragraph, CodeBlock, Quote, List, Table, Rule, FrontMatter };

// One block. Which fields mean something depends on `kind`:
//   Heading      spans, level (1–6), text (the heading's source text, from
//                which the HTML writer derives the id that contents links use)
//   Paragraph    lines (one span list per source line, never empty)
//   CodeBlock    lang (label after the opening fence, trimmed), text
//   Quote        blocks (the content, parsed one level deeper)
//   List         items (never empty)
//   Table        header, aligns, rows (column counts are independent;
//                the writers reconcile them)
//   Rule         —
//   FrontMatter  text (the lines between the fences, shown, never read)
struct Block {
    BlockKind kind = BlockKind::Paragraph;
    std::uint8_t level = 0;
    std::vector<Span> spans;
    std::vector<std::vector<Span>> lines;
    std::string lang;
    std::string text;
    std::vector<Block> blocks;
    std::vector<ListItem> items;
    std::vector<Cell> header;
    std::vector<Align> aligns;
    std::vector<std::vector<Cell>> rows;

    bool operator==(const Block&) const = default;
};

}  // namespace bw
