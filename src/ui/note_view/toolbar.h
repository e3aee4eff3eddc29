#pragma once
// The editing toolbar: 22 buttons over the editor, each queuing FormatText
// with its command, grouped by thin separators.
//
//   for (const ToolbarButton& b : toolbar_buttons()) …b.icon, b.tooltip…
//   editor_toolbar(app.palette, app.actions);   // one row at the cursor
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/action.h"
#include "editor/editor_commands.h"
#include "theme/palette.h"

namespace bw {

struct ToolbarButton {
    std::string_view icon;     // caption, never translated
    std::string_view tooltip;  // hover text in the interface language
    EditorCommand command;
    std::uint8_t level;        // heading level, 0 for the other commands
    bool separator_after;
};

inline constexpr std::size_t TOOLBAR_BUTTON_COUNT = 22;
// The size the buttons' captions are drawn at (points).
inline constexpr float TOOLBAR_TEXT_SIZE = 12.5f;

// The table in display order, its hover texts looked up now.
std::array<ToolbarButton, TOOLBAR_BUTTON_COUNT> toolbar_buttons();

// Draws the row; a click queues FormatText. Returns the row's width.
float editor_toolbar(const Palette& palette, std::vector<Action>& actions);

}  // namespace bw
