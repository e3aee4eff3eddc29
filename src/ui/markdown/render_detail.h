#pragma once
// Shared by the inline and block renderers.
#include "markdown/document.h"
#include "text_flow/text_flow.h"
#include "ui/markdown/markdown_render.h"

namespace bw::md_render {

struct Ctx {
    const Palette& palette;
    const MarkdownCallbacks& callbacks;
    float size;
    float code_size;
};

// An inline line at the cursor in `width` points; lines of a table cell are
// aligned inside it.
void inline_line(const std::vector<Span>& spans, const Ctx& ctx, bool bold, bool strike, float size, float width,
                 FlowAlign align = FlowAlign::Start);
void block(const Block& block, const Ctx& ctx, float width);
void list_item(const ListItem& item, const Ctx& ctx, float width);

// Moves the cursor down by `points`, exactly.
void advance(float points);

}  // namespace bw::md_render
