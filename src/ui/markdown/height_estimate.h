#pragma once
// How tall a block will probably be in the viewer, from its text alone: what
// a block out of view stands for until it is laid out. Laying out a long
// note's every paragraph at a new width takes seconds; these guesses take a
// pass over the text, and the view replaces each by its measured height
// once the block is drawn.
//
//   float guess = estimated_block_height(block, {width, 16.5f, 15.5f, 6.0f});
//   float later = rescaled_height(measured, old_layout, new_layout);
//
// Pure arithmetic over the parsed text (no fonts): sizes are points, the
// same ones render_block is given.
#include "markdown/document.h"

namespace bw {

struct EstimateLayout {
    float width = 0;      // the content width the blocks are drawn in
    float size = 16;      // body text size
    float code_size = 15; // code text size
    float item_spacing = 6;  // the style's vertical spacing between items
};

// The block's height without the gap after it.
float estimated_block_height(const Block& block, const EstimateLayout& layout);

// A height measured in one layout guessed for another (another width or
// text size): wrapped text grows with the narrower width and the larger
// text, but never below one line.
float rescaled_height(float measured, const EstimateLayout& from, const EstimateLayout& to);

}  // namespace bw
