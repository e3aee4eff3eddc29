/*
 * Works out the grid's columns and card width from the available width, and sorts note indices
 * into pinned and other ones.
 */
#include "ui/grid/grid_layout.h"

#include <algorithm>
#include <cmath>

namespace bw {

GridColumns grid_columns(float available_width) {
    const float w = std::isfinite(available_width) ? std::max(0.0f, available_width) : 0.0f;
    // Converting a negative or NaN float to an unsigned integer is undefined:
    // clamp the quotient first.
    const float q = std::floor((w + GRID_GAP) / GRID_COLUMN_STEP);
    // The added gap makes up for the last column having none: two columns fit from 510, with cards
    // 248 wide.
    const std::size_t count = std::max<std::size_t>(1, static_cast<std::size_t>(std::max(0.0f, q)));
    const float card = (w - static_cast<float>(count - 1) * GRID_GAP) / static_cast<float>(count);
    // At width 500 one column fits, and its card stops at 396.8.
    return {count, std::max(0.0f, std::min(card, MAX_CARD_WIDTH))};
}

std::pair<std::vector<std::size_t>, std::vector<std::size_t>> split_pinned(const std::vector<Note>& notes,
                                                                           std::span<const std::size_t> indices) {
    std::pair<std::vector<std::size_t>, std::vector<std::size_t>> out;
    for (std::size_t i : indices) {
        // Indices past the end of the list are dropped.
        if (i >= notes.size()) continue;
        (notes[i].front_matter.pinned ? out.first : out.second).push_back(i);
    }
    return out;
}

}  // namespace bw
