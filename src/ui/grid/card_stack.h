#pragma once
// A column of cards stacked top to bottom with a fixed gap: each card's top
// follows from the heights before it. Kept between frames, so a frame finds
// the cards in view by binary search instead of walking every card.
//
//   CardStack col(14);
//   col.push(note_index, estimated_height);            // once, when the list changes
//   auto [first, last] = col.visible(view_top, view_bottom);
//   for (k = first; k < last; ++k) col.set_height(k, draw_card_at(col.top(k)));
//   float total = col.total_height();
#include <cstddef>
#include <utility>
#include <vector>

namespace bw {

class CardStack {
public:
    explicit CardStack(float gap = 0) : gap_(gap) {}

    void push(std::size_t item, float height);
    std::size_t size() const { return items_.size(); }
    std::size_t item(std::size_t k) const { return items_[k]; }
    float height(std::size_t k) const { return heights_[k]; }

    // A card's measured height; the tops below it move from the next query.
    void set_height(std::size_t k, float height);
    float top(std::size_t k);
    // Cards' heights and the gaps between them (none after the last).
    float total_height();
    // The cards [first, last) that overlap [from, to] (offsets from the top).
    std::pair<std::size_t, std::size_t> visible(float from, float to);

private:
    void settle();

    float gap_;
    std::vector<std::size_t> items_;
    std::vector<float> heights_;
    std::vector<float> tops_;      // tops_[k]: top of card k; valid below valid_
    std::size_t valid_ = 0;
};

}  // namespace bw
