#pragma once
// The card grid's arithmetic, free of the GUI: how many masonry columns fit
// a width, how wide the cards are, and which notes go under the pinned caption.
//
//   GridColumns g = grid_columns(avail_width);            // {3, 324} for 1000
//   auto [pinned, others] = split_pinned(app.notes, folder_note_indices(app));
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "storage/note.h"

namespace bw {

inline constexpr float GRID_COLUMN_STEP = 262.0f;
inline constexpr float GRID_GAP = 14.0f;
inline constexpr float MAX_CARD_WIDTH = 396.8f;

struct GridColumns {
    std::size_t count = 1;
    float card_width = 0;
    bool operator==(const GridColumns&) const = default;
};

// At least one column; a negative, zero or NaN width (a collapsed window)
// gives one column of width 0 instead of an undefined conversion.
GridColumns grid_columns(float available_width);

// The indices of pinned notes and of the others, each in the given order.
std::pair<std::vector<std::size_t>, std::vector<std::size_t>> split_pinned(const std::vector<Note>& notes,
                                                                           std::span<const std::size_t> indices);

}  // namespace bw
