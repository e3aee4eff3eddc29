#pragma once
// Layout helpers of the screens: a content width narrower than the window's,
// a framed box whose fill is drawn after its content was measured, and
// single-line labels placed at a point (rows centred vertically, items laid
// out from the right edge).
//
//   {
//       BoxStyle s;  s.fill = im_color(pal.card);  s.margin = {14, 12, 14, 12};  s.width = 300;
//       FramedBox box(s);                     // content at the cursor, 300 − 28 wide
//       paragraph_label(title, pal.text, true, 14.5f);
//   }                                         // fill and border drawn, cursor below the box
//   ImVec2 size = label_size("📚 12 notes", 11);
//   draw_label("📚 12 notes", {x, row_mid - size.y / 2}, 11, im_color(pal.muted));
#include <optional>
#include <string_view>

#include "imgui.h"
#include "imgui_internal.h"

namespace bw {

// Narrows the available width of the current window to end at `right`
// (screen x) while it lives, so wrapping labels wrap there.
class ContentRight {
public:
    explicit ContentRight(float right);
    ~ContentRight();
    ContentRight(const ContentRight&) = delete;
    ContentRight& operator=(const ContentRight&) = delete;

private:
    float content_max_x_, work_max_x_;
};

struct BoxMargin {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct BoxStyle {
    ImU32 fill = 0;           // 0: none
    float border = 0;         // outline width, 0: none
    ImU32 border_color = 0;
    float rounding = 0;
    BoxMargin margin;
    float width = 0;          // the whole box; content width = width − left − right margins
    float content_width = 0;  // > 0: this content width instead
};

// A box at the cursor: the content drawn inside it goes in front of the fill
// that the destructor paints once the content's height is known. The cursor
// ends below the box as after one item of the box's size.
class FramedBox {
public:
    explicit FramedBox(const BoxStyle& style);
    ~FramedBox();
    FramedBox(const FramedBox&) = delete;
    FramedBox& operator=(const FramedBox&) = delete;

    // The content's left edge and width.
    float content_left() const { return content_min_.x; }
    float content_width() const { return content_width_; }
    // Ends the box early; the rectangle it took.
    ImRect finish();

private:
    BoxStyle style_;
    ImDrawListSplitter splitter_;
    ImDrawList* draw_list_ = nullptr;
    ImVec2 start_, content_min_;
    float content_width_ = 0;
    std::optional<ContentRight> narrow_;
    bool finished_ = false;
    ImRect rect_;
};

// One line of text at `size` points; strong text is drawn in the kit's bold.
ImVec2 label_size(std::string_view text, float size, bool strong = false);
// Draws it with its top-left at `pos` (screen); no item, no cursor movement.
ImVec2 draw_label(std::string_view text, ImVec2 pos, float size, ImU32 color, bool strong = false,
                  ImU32 background = 0);

// A button without a frame (a hover fill only), its caption at `size` points.
bool frameless_button(std::string_view label, float size, ImU32 text_color, ImU32 hover_fill);

// A borderless, transparent scroll area from the cursor to (right, bottom)
// with no padding or item spacing inside. Its vertical scroll bar is always
// there, so the content width (and a column count taken from it) doesn't
// change when the content grows past the view. Pair with end_scroll_area.
void begin_scroll_area(const char* id, float right, float bottom);
void end_scroll_area();
ImVec2 frameless_button_size(std::string_view label, float size);

}  // namespace bw
