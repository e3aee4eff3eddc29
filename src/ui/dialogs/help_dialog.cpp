/*
 * Draws the built-in guide as Markdown blocks in a scrolling child window, keeping the parsed
 * blocks between frames. help_body sizes that child by the room left in the open dialog, so it
 * belongs between the dialog window's begin and end.
 */
#include "ui/dialogs/help_dialog.h"

#include <algorithm>
#include <vector>

#include "imgui.h"
#include "markdown/block_parser.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/dialog_window.h"
#include "ui/dialogs/documents.h"
#include "ui/markdown/markdown_render.h"

namespace bw {

namespace {

// The document changes only with the interface language: it is parsed again
// then, not every frame.
const std::vector<Block>& help_blocks() {
    static std::string_view parsed_source;
    static std::vector<Block> blocks;
    const std::string_view source = help_document();
    // Compares address and length, not the text: each language's document is a separate block in
    // memory.
    if (source.data() != parsed_source.data() || source.size() != parsed_source.size()) {
        blocks = parse_markdown(source);
        parsed_source = source;
    }
    return blocks;
}

}  // namespace

void help_body(float font_size, const Palette& palette) {
    fix_content_width(540.0f);
    // With 300 left the area is 300 high; 900 gives 460 and 50 gives 120.
    const float height = std::clamp(dialog_room_below_cursor(), 120.0f, 460.0f);
    if (ImGui::BeginChild("bw-help-scroll", {540.0f, height})) {
        const std::vector<Block>& blocks = help_blocks();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 6.0f});
        const MarkdownCallbacks callbacks{[](std::string_view, bool, std::uint32_t) {}, {}};
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i > 0) vspace(4.0f + 6.0f);
            render_block(blocks[i], palette, callbacks, font_size, font_size - 1.0f);
        }
        ImGui::PopStyleVar();
    }
    // ImGui wants EndChild even when BeginChild returned false.
    ImGui::EndChild();
}

}  // namespace bw
