/*
 * Supplies the small drawing and layout helpers the printing dialogs build their rows from. They
 * work in screen coordinates at the current cursor, so the caller's position when calling one
 * decides where its output lands. Colours arrive as palette values and are converted just before
 * drawing.
 */
#include "ui/dialogs/print_parts.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "imgui.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "theme/apply_theme.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {

// NoteLine holds its own strings, so the result stays valid when the open note changes later.
std::optional<NoteLine> note_for_line(const App& app) {
    if (!app.current_note) return std::nullopt;
    return NoteLine{app.current_note->title, app.current_note->rel_path};
}

void note_line(const std::optional<NoteLine>& note, const Palette& palette) {
    if (!note) {
        wrapping_label(tr("先にノートを開いてください", "Open a note first"), im_color(palette.warn),
                       body_text_size());
        return;
    }
    // Strong means the text colour here, not a bold face.
    paragraph_label(without_shaped_glyph_codes(note->title), palette.text, false, 13.5f);
    paragraph_label(note->rel_path, palette.muted, false, 11.0f);
}

float body_text_size() { return current_text_style_font(TextStyle::Body).size; }

void one_line_label(std::string_view text, Rgba color, float size, float width, bool strong) {
    const FlowRun run{std::string(text), flow_style(FontFamily::Proportional, size, im_color(color), strong), false};
    RichTextOptions opt;
    // A narrow row can leave a width of zero or less for the text; one point is the least passed
    // on.
    opt.flow.wrap_width = std::max(1.0f, width);
    opt.flow.max_lines = 1;
    opt.flow.ellipsis = true;
    rich_text(std::span<const FlowRun>(&run, 1), opt);
}

void busy_line(std::string_view text, Rgba color) {
    // Taken before the spinner is drawn, since the text is centred on the 16 points that start
    // here.
    const float top = ImGui::GetCursorScreenPos().y;
    busy_spinner(color);
    ImGui::SameLine();
    centre_in_row(top, 16.0f, label_size(text, body_text_size()).y);
    line_label(text, color, body_text_size());
}

void keep_turning(const App& app) {
    // Asks for one frame, so it has to be called again in each frame that shows a spinner; 50 ms
    // gives about 20 frames a second. Without the hook it does nothing.
    if (app.seams.request_repaint_after) app.seams.request_repaint_after(std::chrono::milliseconds(50));
}

BoxStyle panel_box_style(Rgba fill, std::optional<Rgba> border) {
    BoxStyle s;
    s.fill = im_color(fill);
    s.rounding = 8.0f;
    s.margin = {10.0f, 8.0f, 10.0f, 8.0f};
    // Measured at the cursor now, so the style should be made right where the box opens.
    s.width = ImGui::GetContentRegionAvail().x;
    if (border) {
        s.border = 1.0f;
        s.border_color = im_color(*border);
    }
    return s;
}

void centre_in_row(float row_top, float row_height, float height) {
    // Keeps x and changes y only. A row starting at 100 and 34 high puts an item 14 high at 110;
    // an item higher than the row starts above it.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top + (row_height - height) * 0.5f));
}

}  // namespace bw
