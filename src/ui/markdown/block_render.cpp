// Blocks: headings, paragraphs, code, quotes, lists, tables, rules and the
// front-matter box.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "markdown/inline_lexer.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "text_flow/unicode_text.h"
#include "ui/markdown/render_detail.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace md_render {

namespace {

constexpr float HEADING_FACTORS[6] = {1.85f, 1.5f, 1.28f, 1.14f, 1.05f, 1.0f};

float cursor_x() { return ImGui::GetCurrentWindow()->DC.CursorPos.x; }
float cursor_y() { return ImGui::GetCurrentWindow()->DC.CursorPos.y; }
// The bottom of what was drawn last (without the spacing after it).
float content_bottom() { return ImGui::GetCurrentWindow()->DC.CursorMaxPos.y; }

// Ends a row that was drawn with positioned items: the cursor goes below
// `bottom` at the layout's left edge, with the usual spacing.
void end_row(float x, float top, float bottom) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->DC.CursorPos = ImVec2(x, top);
    // After a SameLine, ItemSize would measure from the top of the previous line. With the flag
    // cleared, a row from 100 to 130 is submitted as an item 30 high and 0 wide; a bottom above
    // the top counts as height 0.
    w->DC.IsSameLine = false;
    ImGui::ItemSize(ImVec2(0, std::max(0.0f, bottom - top)));
}

void hline(float x, float width, ImU32 color) {
    // The half point puts the line on one row of pixels instead of blurring it over two: 40.7
    // becomes 40.5.
    const float y = std::floor(cursor_y()) + 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, y), ImVec2(x + width, y), color, 1.0f);
    advance(1);
}

// A box whose fill is painted under content drawn before it is known.
struct Backdrop {
    ImDrawListSplitter splitter;
    ImDrawList* dl;
    Backdrop() : dl(ImGui::GetWindowDrawList()) {
        // Content goes to channel 1 while the box is open; paint slips the fill into channel 0,
        // which Merge puts underneath. paint returns to channel 1 each time, so it may run
        // repeatedly, as it does for a table's rows. The object has to exist before the content is
        // drawn and live until the last paint.
        splitter.Split(dl, 2);
        splitter.SetCurrentChannel(dl, 1);
    }
    void paint(ImVec2 min, ImVec2 max, ImU32 fill, ImU32 stroke, float rounding) {
        splitter.SetCurrentChannel(dl, 0);
        if (fill) dl->AddRectFilled(min, max, fill, rounding);
        splitter.SetCurrentChannel(dl, 1);
        if (stroke) dl->AddRect(min, max, stroke, rounding, 0, 1.0f);
    }
    ~Backdrop() { splitter.Merge(dl); }
};

void plain_label(std::string_view text, FontFamily family, float size, Rgba color, float width,
                 bool verbatim = false) {
    const FlowRun run{std::string(text), flow_style(family, size, im_color(color)), verbatim};
    RichTextOptions opt;
    // Nested blocks can use up the width: each quote takes 18 points and a code block 20, so 56
    // points inside two quotes leave the code 0. The wrap width is therefore held at 1 or more.
    opt.flow.wrap_width = std::max(1.0f, width);
    rich_text(std::span<const FlowRun>(&run, 1), opt);
}

float button_width(std::string_view label) {
    // The last argument leaves out everything from "##" on, so the ID part of a label adds no
    // width.
    return ImGui::CalcTextSize(label.data(), label.data() + label.size(), true).x + ImGui::GetStyle().FramePadding.x * 2;
}

void code_copy_button(const std::string& code, float code_size, float x, float y) {
    const std::string label = std::string(tr("📋 コピー", "📋 Copy")) + "###bw-copy-code";
    FontScope font(FontFamily::Proportional, code_size - 1);
    // `x` is the button's right edge. The width has to be measured inside the font scope, since
    // the button is drawn in that font; with another font it would miss the edge.
    ImGui::SetCursorScreenPos(ImVec2(x - button_width(label), y));
    if (ImGui::Button(label.c_str())) ImGui::SetClipboardText(code.c_str());
    item_hover_text(tr("コードをクリップボードにコピー", "Copy code to clipboard"));
}

void code_block(const Block& b, const Ctx& ctx, float width) {
    advance(4);
    const float x = cursor_x(), top = cursor_y();
    {
        Backdrop box;
        ImGui::PushID(static_cast<int>(std::hash<std::string>{}(b.text)));
        ImGui::Indent(10);
        advance(8);
        const float inner = width - 20;
        // Header row: the language at the left, the copy button at the right.
        const float row_top = cursor_y();
        if (!b.lang.empty()) {
            const FlowRun run{b.lang, flow_style(FontFamily::Proportional, ctx.code_size - 1, im_color(ctx.palette.muted)),
                              false};
            RichTextOptions opt;
            // The language gets at most 60% of the row, on one line cut with an ellipsis, which
            // leaves room for the copy button: 180 of 300 points.
            opt.flow.wrap_width = inner * 0.6f;
            opt.flow.max_lines = 1;
            opt.flow.ellipsis = true;
            rich_text(std::span<const FlowRun>(&run, 1), opt);
        }
        code_copy_button(b.text, ctx.code_size, x + 10 + inner, row_top);
        // Label and button stand side by side, so the code starts below the lower of the two.
        end_row(x + 10, row_top, content_bottom());
        advance(2);
        plain_label(b.text, FontFamily::Monospace, ctx.code_size, ctx.palette.text, inner, true);
        const float bottom = content_bottom() + 8;
        ImGui::Unindent(10);
        ImGui::PopID();
        box.paint(ImVec2(x, top), ImVec2(x + width, bottom), im_color(ctx.palette.code_bg), im_color(ctx.palette.border),
                  6.0f);
        end_row(x, top, bottom);
    }
    advance(4);
}

// Does the block's first line read right to left (as inline_line decides)?
bool reads_right_to_left(const std::vector<Span>& spans) {
    return flow::first_strong_is_right_to_left(spans_plain_text(spans));
}
bool reads_right_to_left(const Block& b) {
    // Containers go by their first child: a list by its first item, a quote by its first block,
    // down through nested quotes. Empty blocks and the remaining kinds count as left to right.
    switch (b.kind) {
    case BlockKind::Heading: return reads_right_to_left(b.spans);
    case BlockKind::Paragraph: return !b.lines.empty() && reads_right_to_left(b.lines.front());
    case BlockKind::List: return !b.items.empty() && reads_right_to_left(b.items.front().spans);
    case BlockKind::Quote: return !b.blocks.empty() && reads_right_to_left(b.blocks.front());
    default: return false;
    }
}

// A right-to-left quote is the mirror image: its bar at the right.
void quote(const Block& b, const Ctx& ctx, float width) {
    advance(2);
    const float x = cursor_x();
    const bool rtl = reads_right_to_left(b);
    // Both ways the children get 18 points less than the quote. At x 0 and width 300,
    // left-to-right text runs from 12 to 294 with the bar at 4 to 7; mirrored, it runs from 6 to
    // 288 with the bar at 293 to 296.
    const float margin = rtl ? 6 : 12;  // at the left
    ImGui::Indent(margin);
    advance(4);
    const float top = cursor_y();
    for (const Block& child : b.blocks) block(child, ctx, width - 18);
    const float bottom = content_bottom();
    // The bar takes its height from the children, so it is drawn after them; it stands beside them
    // and needs no Backdrop.
    const float bar = rtl ? x + width - 12 + 5 : x + 12 - 8;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(bar, top), ImVec2(bar + 3, bottom), im_color(ctx.palette.accent),
                                              2.0f);
    ImGui::Unindent(margin);
    end_row(x, top, bottom + 4);
    advance(2);
}

// The widest space-free piece of code in a cell, as drawn in the code font:
// a query or a path broken in the middle no longer reads as one.
float widest_code_token(const std::vector<Span>& spans, float code_size) {
    float widest = 0;
    for (const Span& sp : spans) {
        if (sp.kind != SpanKind::Code) {
            widest = std::max(widest, widest_code_token(sp.children, code_size));
            continue;
        }
        std::size_t start = 0;
        // "ls -la" gives the pieces 0 to 2 and 3 to 6; the last one ends at the text's size, which
        // puts start at 7 and ends the loop. Empty text takes one pass with an empty piece.
        while (start <= sp.text.size()) {
            const std::size_t end = std::min(sp.text.find(' ', start), sp.text.size());
            widest = std::max(widest, prefix_text_width(FontFamily::Monospace, code_size,
                                                        std::string_view(sp.text).substr(start, end - start)));
            start = end + 1;
        }
    }
    return widest;
}

// Header and rows of a table, cells as wide as the column widths.
void table_row(const std::vector<Cell>& cells, std::span<const Align> aligns, std::span<const float> widths,
               const Ctx& ctx, bool header, ImU32 fill, Backdrop& box) {
    const float x = cursor_x(), top = cursor_y();
    float bottom = top, cx = x;
    // The widths set the number of columns, not the row's own cells: a short row is filled up with
    // empty cells, and a column without an alignment falls back to left, so the grid stays whole.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        static const std::vector<Span> EMPTY;
        const std::vector<Span>& spans = i < cells.size() ? cells[i] : EMPTY;
        const Align a = i < aligns.size() ? aligns[i] : Align::Left;
        const FlowAlign fa = a == Align::Center ? FlowAlign::Center : a == Align::Right ? FlowAlign::End : FlowAlign::Start;
        ImGui::SetCursorScreenPos(ImVec2(cx + 10, top + 5));
        ImGui::PushID(static_cast<int>(i));
        inline_line(spans, ctx, header, false, ctx.size, widths[i] - 20, fa);
        ImGui::PopID();
        bottom = std::max(bottom, content_bottom() + 5);
        cx += widths[i];
    }
    const float total = std::accumulate(widths.begin(), widths.end(), 0.0f);
    // The row's height is known only now, after its tallest cell; the fill goes under the cells
    // already drawn, in the Backdrop that the rows of one table share.
    if (fill) box.paint(ImVec2(x, top), ImVec2(x + total, bottom), fill, 0, 0);
    cx = x;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
        cx += widths[i];
        dl->AddLine(ImVec2(std::floor(cx) + 0.5f, top), ImVec2(std::floor(cx) + 0.5f, bottom), im_color(ctx.palette.border));
    }
    end_row(x, top, bottom);
}

void table(const Block& b, const Ctx& ctx, float width) {
    advance(4);
    std::size_t n = b.header.size();
    for (const auto& row : b.rows) n = std::max(n, row.size());
    if (n == 0) return;
    std::vector<float> natural(n, 0.0f), unbreakable(n, 0.0f);
    auto measure = [&](const std::vector<Cell>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            natural[i] = std::max(natural[i], prefix_text_width(FontFamily::Proportional, ctx.size, spans_plain_text(cells[i])));
            unbreakable[i] = std::max(unbreakable[i], widest_code_token(cells[i], ctx.code_size));
        }
    };
    measure(b.header);
    for (const auto& row : b.rows) measure(row);
    for (std::size_t i = 0; i < n; ++i) {
        // The 24 points cover the 10 points of padding that table_row keeps at each side of a
        // cell, and 4 to spare. A column without code stays at 0 in `unbreakable`, so it claims no
        // more than the general minimum later.
        natural[i] = std::max(MIN_COLUMN_WIDTH, std::max(natural[i], unbreakable[i]) + 24);
        if (unbreakable[i] > 0) unbreakable[i] += 24;
    }
    const std::vector<float> widths = table_column_widths(natural, width, unbreakable);
    const float total = std::accumulate(widths.begin(), widths.end(), 0.0f);
    const float x = cursor_x(), top = cursor_y();
    // Rows have to touch: with item spacing, end_row would leave gaps between the stripes, and
    // cursor_y after the last row would not be the table's bottom.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    {
        Backdrop box;
        const bool dark = ctx.palette.dark;
        table_row(b.header, b.aligns, widths, ctx, true, dark ? IM_COL32(255, 255, 255, 26) : IM_COL32(0, 0, 0, 20), box);
        for (std::size_t k = 0; k < b.rows.size(); ++k) {
            // table_row pushes only column numbers, so the row number keeps the cells of one
            // column apart.
            ImGui::PushID(static_cast<int>(k + 1));
            hline(x, total, im_color(ctx.palette.border));
            const ImU32 stripe = k % 2 == 1 ? (dark ? IM_COL32(255, 255, 255, 12) : IM_COL32(0, 0, 0, 10)) : 0;
            table_row(b.rows[k], b.aligns, widths, ctx, false, stripe, box);
            ImGui::PopID();
        }
        const float bottom = cursor_y();
        ImGui::GetWindowDrawList()->AddRect(ImVec2(x, top), ImVec2(x + total, bottom), im_color(ctx.palette.border), 6.0f,
                                            0, 1.0f);
    }
    ImGui::PopStyleVar();
    // This comes after the pop, so the usual spacing follows the table again.
    end_row(x, top, cursor_y());
    advance(4);
}

void front_matter(const Block& b, const Ctx& ctx, float width) {
    const float x = cursor_x(), top = cursor_y();
    Backdrop box;
    ImGui::Indent(10);
    advance(6);
    plain_label(tr("フロントマター", "Front matter"), FontFamily::Proportional, ctx.code_size - 1, ctx.palette.muted,
                width - 20);
    plain_label(b.text, FontFamily::Monospace, ctx.code_size - 1, ctx.palette.muted, width - 20, true);
    const float bottom = content_bottom() + 6;
    ImGui::Unindent(10);
    box.paint(ImVec2(x, top), ImVec2(x + width, bottom), im_color(ctx.palette.subtle), 0, 6.0f);
    end_row(x, top, bottom);
}

void bullet(ImDrawList* dl, ImVec2 left_top, float s, int depth, ImU32 color) {
    const float w = 0.42f * s;
    // At text size 16 the shape's space is 6.72 wide, its centre lies 5.36 to the right and 11.52
    // down, and the disc has a radius of about 2.4. The depths repeat disc, ring and square.
    const ImVec2 c(left_top.x + w / 2 + 2, left_top.y + 0.72f * s);
    switch (depth % 3) {
    case 0: dl->AddCircleFilled(c, 0.36f * w, color, 16); break;
    case 1: dl->AddCircle(c, 0.34f * w, color, 16, 1.2f); break;
    default: {
        const float h = 0.3f * w;
        dl->AddRectFilled(ImVec2(c.x - h, c.y - h), ImVec2(c.x + h, c.y + h), color);
    }
    }
}

}  // namespace

// Moves the cursor down without submitting an item, so no spacing is added. Raising CursorMaxPos
// makes the gap count in content_bottom too: a caller that wants the bottom of the text has to
// read it before advancing.
void advance(float points) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->DC.CursorPos.y += points;
    w->DC.CursorMaxPos.y = std::max(w->DC.CursorMaxPos.y, w->DC.CursorPos.y);
}

// A list row: the mark at the start of the line, then the text. A row whose
// text reads right to left is the mirror image: indent and mark at the right,
// the text right-aligned to the left of the mark.
void list_item(const ListItem& item, const Ctx& ctx, float width) {
    const float s = ctx.size;
    const float x = cursor_x(), top = cursor_y();
    const bool rtl = reads_right_to_left(item.spans);
    const float indent = item.depth * 18.0f + 6.0f;
    const float start = rtl ? x + width - indent : x + indent;  // the mark's outer edge
    // The mark's edge facing the text.
    float inner = start;
    float bottom = top;
    switch (item.kind) {
    case ListKind::Ordered: {
        // The dot faces the text either way: "9." before left-to-right text,
        // ".9" (read right to left: nine, dot) after right-to-left text.
        const std::string digits = std::to_string(item.number);
        const std::string number = rtl ? "." + digits : digits + ".";
        const FlowRun run{number, flow_style(FontFamily::Proportional, s, im_color(ctx.palette.muted)), false};
        // In a mirrored row the number's left edge depends on its width, so that is measured
        // before drawing.
        const float w = prefix_text_width(FontFamily::Proportional, s, number);
        ImGui::SetCursorScreenPos(ImVec2(rtl ? start - w : start, top));
        RichTextOptions opt;
        opt.wrap = false;
        const float drawn = rich_text(std::span<const FlowRun>(&run, 1), opt).size.x;
        inner = rtl ? start - drawn : start + drawn;
        bottom = std::max(bottom, content_bottom());
        break;
    }
    case ListKind::Task: {
        ImGui::PushID(static_cast<int>(item.source_line));
        // The checkbox flips a copy. The item itself is not changed: the callback reports the new
        // state, and the text below is still drawn by item.done.
        bool done = item.done;
        {
            FontScope font(FontFamily::Proportional, s);
            // Without frame padding the box is as high as the font, and GetFrameHeight gives the
            // side length that places it in a mirrored row.
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
            ImGui::SetCursorScreenPos(ImVec2(rtl ? start - ImGui::GetFrameHeight() : start, top));
            const std::string label = "##bw-task-" + spans_plain_text(item.spans);
            if (ImGui::Checkbox(label.c_str(), &done) && ctx.callbacks.on_task)
                ctx.callbacks.on_task(spans_plain_text(item.spans), done, item.source_line);
            ImGui::PopStyleVar();
        }
        ImGui::PopID();
        inner = rtl ? ImGui::GetItemRectMin().x : ImGui::GetItemRectMax().x;
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
        break;
    }
    case ListKind::Bullet: {
        const float w = 6 + 0.42f * s;
        // The shape sits 2 points from the mark's outer edge either way.
        bullet(ImGui::GetWindowDrawList(), ImVec2(rtl ? start - 0.42f * s - 4 : start, top), s, item.depth,
               im_color(ctx.palette.muted));
        inner = rtl ? start - w : start + w;
        // bullet only paints and moves no cursor, so the row itself claims at least 1.4 times the
        // text size.
        bottom = std::max(bottom, top + 1.4f * s);
        break;
    }
    }
    // At x 0, width 300 and size 16, a bullet of depth 1 starts at 24 and ends at 36.72, so the
    // text runs from 38.72 to 300. Mirrored, the mark spans 276 down to 263.28 and the text 0 to
    // 261.28: the same width both ways.
    const float text_left = rtl ? x : inner + 2;
    const float text_width = rtl ? inner - 2 - x : x + width - text_left;
    ImGui::SetCursorScreenPos(ImVec2(text_left, top));
    ImGui::PushID(static_cast<int>(item.source_line));
    inline_line(item.spans, ctx, false, item.kind == ListKind::Task && item.done, s, text_width);
    ImGui::PopID();
    bottom = std::max(bottom, content_bottom());
    end_row(x, top, bottom);
}

void block(const Block& b, const Ctx& ctx, float width) {
    switch (b.kind) {
    case BlockKind::Heading: {
        // The clamp keeps the index into HEADING_FACTORS within 0 to 5, whatever level the block
        // carries.
        const int level = std::clamp<int>(b.level, 1, 6);
        advance(level <= 2 ? 10 : 6);
        inline_line(b.spans, ctx, true, false, ctx.size * HEADING_FACTORS[level - 1], width);
        if (level <= 2) {
            // The rule sits 3 points under the text, not under the spacing.
            ImGuiWindow* w = ImGui::GetCurrentWindow();
            w->DC.CursorPos.y = content_bottom();
            advance(3);
            hline(cursor_x(), width, im_color(ctx.palette.border));
            advance(4);
            // A row of height 0 adds the usual spacing after the rule, which advance and hline
            // leave out.
            end_row(cursor_x(), cursor_y(), cursor_y());
        }
        break;
    }
    case BlockKind::Paragraph:
        for (std::size_t i = 0; i < b.lines.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            inline_line(b.lines[i], ctx, false, false, ctx.size, width);
            ImGui::PopID();
        }
        break;
    case BlockKind::CodeBlock: code_block(b, ctx, width); break;
    case BlockKind::Quote: quote(b, ctx, width); break;
    case BlockKind::List:
        for (const ListItem& item : b.items) list_item(item, ctx, width);
        break;
    case BlockKind::Table: table(b, ctx, width); break;
    case BlockKind::Rule:
        advance(8);
        hline(cursor_x(), width, im_color(ctx.palette.border));
        advance(8);
        end_row(cursor_x(), cursor_y(), cursor_y());
        break;
    case BlockKind::FrontMatter: front_matter(b, ctx, width); break;
    }
}

}  // namespace md_render

// Columns that fit are stretched to fill the table. Otherwise the floors for unbreakable pieces
// are kept if they fit together, and failing that only MIN_COLUMN_WIDTH is. In a narrow pane the
// sum can exceed `available`, since the target never drops below that minimum times the column
// count.
std::vector<float> table_column_widths(std::span<const float> natural, float available,
                                       std::span<const float> unbreakable) {
    const std::size_t n = natural.size();
    std::vector<float> w(natural.begin(), natural.end());
    if (n == 0) return w;
    const float floor_total = MIN_COLUMN_WIDTH * static_cast<float>(n);
    const float t = std::max(available - 2, floor_total);
    const float s = std::accumulate(w.begin(), w.end(), 0.0f);
    // Each column's own floor: its unbreakable piece, never past its natural width.
    std::vector<float> floors(n, MIN_COLUMN_WIDTH);
    // The upper bound is raised to the minimum as well, because std::clamp needs its bounds in
    // order. Columns past the end of `unbreakable` keep the plain minimum.
    for (std::size_t i = 0; i < n && i < unbreakable.size(); ++i)
        floors[i] = std::clamp(unbreakable[i], MIN_COLUMN_WIDTH, std::max(MIN_COLUMN_WIDTH, w[i]));
    const float floors_total = std::accumulate(floors.begin(), floors.end(), 0.0f);
    if (s <= t) {
        // Natural widths of 100 and 200 with a target of 600 become 200 and 400. If they add up to
        // 0 they stay as they are, which avoids a division by zero.
        if (s > 0)
            for (float& x : w) x += (t - s) * x / s;
    } else if (floors_total > floor_total && floors_total <= t) {
        float e = 0;
        for (std::size_t i = 0; i < n; ++i) e += w[i] - floors[i];
        // Each column gets its floor, and the rest is shared by how far its natural width exceeds
        // it: natural 300 and 500 with floors 200 and 100 and a target of 600 leave 300, split 1
        // to 4, giving 260 and 340.
        for (std::size_t i = 0; i < n; ++i)
            w[i] = floors[i] + (t - floors_total) * (e > 0 ? (w[i] - floors[i]) / e : 1.0f / n);
    } else if (t <= floor_total) {
        // t is never below floor_total, so the two are equal here and each column gets
        // MIN_COLUMN_WIDTH.
        for (float& x : w) x = t / static_cast<float>(n);
    } else {
        // This is also reached when the raised floors are too wide together; an unbreakable piece
        // may then get less than its width. The target is shared as above, but from the plain
        // minimum.
        float e = 0;
        for (float x : w) e += std::max(0.0f, x - MIN_COLUMN_WIDTH);
        for (float& x : w)
            x = MIN_COLUMN_WIDTH + (t - floor_total) * (e > 0 ? std::max(0.0f, x - MIN_COLUMN_WIDTH) / e : 1.0f / n);
    }
    return w;
}

void render_block(const Block& block, const Palette& palette, const MarkdownCallbacks& callbacks, float size,
                  float code_size) {
    const md_render::Ctx ctx{palette, callbacks, size, code_size};
    md_render::block(block, ctx, ImGui::GetContentRegionAvail().x);
}

void render_list_item(const ListItem& item, const Palette& palette, const MarkdownCallbacks& callbacks, float size,
                      float code_size) {
    // The block may use the width from the cursor to the right edge of the content region.
    const md_render::Ctx ctx{palette, callbacks, size, code_size};
    md_render::list_item(item, ctx, ImGui::GetContentRegionAvail().x);
}

}  // namespace bw
