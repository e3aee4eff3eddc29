#pragma once
// A drawn card (a grid card, a search hit) made one clickable item, submitted
// after its content so that buttons and chips inside keep their own clicks.
//
//   const CardItem item = card_item(rect, "bw-card", "card:", note.rel_path, im_color(p.border_strong), 8.0f);
//   if (item.clicked) open(note);
//   if (item.added) { item_hover_text(…); /* the card's context menu */ }
#include <string_view>

#include "imgui.h"
#include "imgui_internal.h"

namespace bw {

struct CardItem {
    bool added = false;    // false: clipped away, no item this frame
    bool clicked = false;
};

// `id` names the item within the current id scope; tests find it by
// `test_prefix` + `test_name`. Outlined in `hover_outline` while the mouse is over it.
CardItem card_item(const ImRect& rect, const char* id, std::string_view test_prefix, std::string_view test_name,
                   ImU32 hover_outline, float rounding);

}  // namespace bw
