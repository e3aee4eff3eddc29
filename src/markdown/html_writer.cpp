#include "markdown/html_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "i18n/unicode.h"
#include "markdown/anchor.h"
#include "markdown/inline_lexer.h"
#include "markdown/md_text.h"

namespace bw {

namespace {

void append_number(std::string& out, std::uint64_t v) { out += std::to_string(v); }

// True when the text holds a character at or below U+0020, in U+007F–U+009F,
// or Unicode whitespace.
bool has_blank_or_control(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            if (b <= 0x20 || b == 0x7F) return true;
            ++pos;
            continue;
        }
        char32_t c = text::decode_next(s, pos);
        if (c <= 0x20 || (c >= 0x7F && c <= 0x9F) || md::is_whitespace(c)) return true;
    }
    return false;
}

std::optional<std::string_view> safe_link_view(std::string_view url) {
    std::string_view t = md::trim(url);
    if (t.empty() || has_blank_or_control(t)) return std::nullopt;
    for (std::string_view scheme : {"http://", "https://", "mailto:"})
        if (md::starts_with_ascii_ci(t, scheme) && t.size() > scheme.size()) return t;
    return std::nullopt;
}

std::optional<std::string_view> in_page_link_view(std::string_view url) {
    std::string_view t = md::trim(url);
    if (t.size() < 2 || t.front() != '#' || has_blank_or_control(t)) return std::nullopt;
    return t;
}

// Thread scratch text keeps its capacity between calls, unless one unusually
// long text made it big: that memory goes back.
void release_if_large(std::string& scratch) {
    if (scratch.capacity() > (std::size_t{1} << 16)) std::string().swap(scratch);
}

void write_link(std::string& out, const Span& span) {
    // The label's plain text is only compared here, before any child is
    // written (a child may be a link that needs the scratch text itself).
    thread_local std::string label_text;
    label_text.clear();
    append_spans_plain_text(label_text, span.children);
    const std::string_view label = md::trim(label_text);
    const bool has_label = !label.empty();
    std::optional<std::string_view> accepted = safe_link_view(span.url);
    bool in_page = false;
    if (!accepted) {
        accepted = in_page_link_view(span.url);
        in_page = accepted.has_value();
    }
    // In-page links (table-of-contents entries) are not external: "ext"
    // would make the printed page spell out "(#anchor)" after each entry.
    const bool bare = accepted && (in_page || !has_label || label == md::trim(span.url));
    release_if_large(label_text);  // `label` is not read again
    if (!accepted) {
        if (has_label) {
            render_inline_html(out, span.children);
            out += " (";
            escape_html(out, span.url);
            out += ')';
        } else {
            escape_html(out, span.url);
        }
        return;
    }
    out += "<a href=\"";
    escape_html(out, *accepted);
    out += bare ? "\" class=\"bare\" rel=\"noopener noreferrer\">" : "\" class=\"ext\" rel=\"noopener noreferrer\">";
    if (has_label)
        render_inline_html(out, span.children);
    else
        escape_html(out, span.url);
    out += "</a>";
}

const char* align_class(const std::vector<Align>& aligns, std::size_t i) {
    if (i >= aligns.size()) return "al";
    switch (aligns[i]) {
        case Align::Center: return "ac";
        case Align::Right: return "ar";
        default: return "al";
    }
}

void write_list_item(std::string& out, const ListItem& item) {
    unsigned d = std::min<unsigned>(item.depth, 6);
    std::string marker;
    switch (item.kind) {
        case ListKind::Bullet: marker = d % 3 == 0 ? "•" : d % 3 == 1 ? "◦" : "▪"; break;
        case ListKind::Ordered: marker = std::to_string(item.number) + "."; break;
        case ListKind::Task: marker = item.done ? "☑" : "☐"; break;
    }
    out += "<div class=\"li d";
    append_number(out, d);
    if (item.kind == ListKind::Task && item.done) out += " done";
    out += "\" role=\"listitem\" dir=\"auto\"><span class=\"mk\" aria-hidden=\"true\">";
    escape_html(out, marker);
    out += "</span><span class=\"tx\">";
    render_inline_html(out, item.spans);
    out += "</span></div>\n";
}

constexpr std::size_t TABLE_PADDING_MIN = 100000;
constexpr std::size_t TABLE_PADDING_PER_CELL = 8;

void write_table(std::string& out, const Block& b) {
    out += "<table>\n<thead><tr>";
    for (std::size_t i = 0; i < b.header.size(); ++i) {
        out += "<th class=\"";
        out += align_class(b.aligns, i);
        out += "\" dir=\"auto\">";
        render_inline_html(out, b.header[i]);
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    // Short rows are completed with empty cells up to the header's width. A
    // very wide header over very many short rows would make that quadratic,
    // so the empty cells of one table are limited to a multiple of the cells
    // it really has (far beyond any table written by hand).
    std::size_t present = b.header.size();
    for (const auto& row : b.rows) present += row.size();
    std::size_t padding_left = std::max<std::size_t>(TABLE_PADDING_MIN, TABLE_PADDING_PER_CELL * present);
    for (const auto& row : b.rows) {
        out += "<tr>";
        std::size_t cols = row.size();
        if (b.header.size() > cols && b.header.size() - cols <= padding_left) {
            padding_left -= b.header.size() - cols;
            cols = b.header.size();
        }
        for (std::size_t i = 0; i < cols; ++i) {
            out += "<td class=\"";
            out += align_class(b.aligns, i);
            out += "\" dir=\"auto\">";
            if (i < row.size()) render_inline_html(out, row[i]);
            out += "</td>";
        }
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

}  // namespace

namespace {
// Bytes escape_html must look at: the five escaped characters, C0 controls
// and DEL, and 0xC2 (the lead byte of U+0080–U+009F).
constexpr std::array<bool, 256> ESCAPE_BYTES = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[b] = b != '\t' && b != '\n';
    for (unsigned char b : {'"', '&', '\'', '<', '>'}) t[b] = true;
    t[0x7F] = true;
    t[0xC2] = true;
    return t;
}();
}  // namespace

namespace {
// The candidates among the sixteen bytes at `b16`: a cheap superset of the
// bytes escape_html must look at (all controls, '"' to '\'', '<' and '>',
// DEL and 0xC2), as a mask per half with 0xFF for each candidate byte, the
// first byte lowest.
static_assert(std::endian::native == std::endian::little);
inline void escape_candidates(const unsigned char* b16, std::uint64_t halves[2]) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    Bytes b;
    __builtin_memcpy(&b, b16, 16);
    const Bytes hit = (b < 0x20) | ((b - 0x22) < 6) | ((b | 2) == 0x3E) | (b == 0x7F) | (b == 0xC2);
    __builtin_memcpy(halves, &hit, 16);
}

// The first byte at or after `i` that escape_html must look at, or the end.
// Sixteen bytes are tested at a time (portable vector code); the table then
// settles each candidate, and the scan goes on past those that need nothing
// (tab, line feed, '#', '$', '%').
std::size_t next_escape_byte(std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (; i + 16 <= n; i += 16) {
        std::uint64_t halves[2];
        escape_candidates(p + i, halves);
        for (std::size_t h = 0; h < 2; ++h) {
            // The lowest set bit names the first candidate left.
            for (std::uint64_t m = halves[h]; m != 0;) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctzll(m));
                const std::size_t at = i + 8 * h + bit / 8;
                if (ESCAPE_BYTES[p[at]]) return at;
                m &= ~(std::uint64_t{0xFF} << bit);
            }
        }
    }
    while (i < n && !ESCAPE_BYTES[p[i]]) ++i;
    return i;
}
}  // namespace

void escape_html(std::string& out, std::string_view s) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        i = next_escape_byte(s, i);
        out.append(s.data() + run, i - run);
        if (i >= n) break;
        unsigned char b = static_cast<unsigned char>(s[i]);
        switch (b) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&#39;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case 0xC2:
                if (i + 1 < n && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
                    ++i;  // U+0080–U+009F: dropped
                } else {
                    out.push_back(static_cast<char>(b));
                }
                break;
            default: break;  // other controls: dropped
        }
        ++i;
    }
}

std::optional<std::string> safe_link_url(std::string_view url) {
    if (auto t = safe_link_view(url)) return std::string(*t);
    return std::nullopt;
}

std::optional<std::string> in_page_link_url(std::string_view url) {
    if (auto t = in_page_link_view(url)) return std::string(*t);
    return std::nullopt;
}

void write_tag_html(std::string& out, std::string_view tag, const std::vector<Span>& spans) {
    out += '<';
    out += tag;
    out += '>';
    render_inline_html(out, spans);
    out += "</";
    out += tag;
    out += '>';
}

void render_inline_html(std::string& out, const std::vector<Span>& spans) {
    for (const Span& s : spans) {
        switch (s.kind) {
            case SpanKind::Text: escape_html(out, s.text); break;
            case SpanKind::Strong: write_tag_html(out, "strong", s.children); break;
            case SpanKind::Em: write_tag_html(out, "em", s.children); break;
            case SpanKind::Del: write_tag_html(out, "del", s.children); break;
            case SpanKind::Mark: write_tag_html(out, "mark", s.children); break;
            case SpanKind::Code:
                out += "<code>";
                escape_html(out, s.text);
                out += "</code>";
                break;
            case SpanKind::Link: write_link(out, s); break;
            case SpanKind::Image:
                out += "<span class=\"img\">🖼 ";
                if (!md::trim(s.text).empty()) {
                    escape_html(out, s.text);
                    out += " (";
                    escape_html(out, s.url);
                    out += ')';
                } else {
                    escape_html(out, s.url);
                }
                out += "</span>";
                break;
        }
    }
}

void write_block_html(std::string& out, const Block& b) {
    switch (b.kind) {
        case BlockKind::Heading: {
            char level = static_cast<char>('0' + std::clamp<int>(b.level, 1, 6));
            out += "<h";
            out += level;
            out += " dir=\"auto\"";
            // Hand-built headings may lack their source text; the visible
            // text is the closest stand-in.
            thread_local std::string anchor;
            anchor.clear();
            if (b.text.empty()) {
                thread_local std::string visible;
                visible.clear();
                append_spans_plain_text(visible, b.spans);
                append_heading_anchor(anchor, visible);
                release_if_large(visible);
            } else {
                append_heading_anchor(anchor, b.text);
            }
            if (!anchor.empty()) {
                out += " id=\"";
                escape_html(out, anchor);
                out += '"';
            }
            release_if_large(anchor);
            out += '>';
            render_inline_html(out, b.spans);
            out += "</h";
            out += level;
            out += ">\n";
            break;
        }
        case BlockKind::Paragraph:
            out += "<p dir=\"auto\">";
            for (std::size_t i = 0; i < b.lines.size(); ++i) {
                if (i) out += "<br>\n";
                render_inline_html(out, b.lines[i]);
            }
            out += "</p>\n";
            break;
        case BlockKind::CodeBlock: {
            out += "<pre dir=\"ltr\">";
            std::string_view lang = md::trim(b.lang);
            if (!lang.empty()) {
                out += "<span class=\"lang\">";
                escape_html(out, lang);
                out += "</span>";
            }
            out += "<code>";
            escape_html(out, b.text);
            out += "</code></pre>\n";
            break;
        }
        case BlockKind::Quote:
            out += "<blockquote>\n";
            for (const Block& child : b.blocks) write_block_html(out, child);
            out += "</blockquote>\n";
            break;
        case BlockKind::List:
            out += "<div class=\"list\" role=\"list\">\n";
            for (const ListItem& item : b.items) write_list_item(out, item);
            out += "</div>\n";
            break;
        case BlockKind::Table: write_table(out, b); break;
        case BlockKind::Rule: out += "<hr>\n"; break;
        case BlockKind::FrontMatter:
            out += "<pre class=\"fm\" dir=\"ltr\"><code>";
            escape_html(out, b.text);
            out += "</code></pre>\n";
            break;
    }
}

}  // namespace bw
