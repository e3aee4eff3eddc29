/*
 * Keeps the tops of a column's cards in step with their heights, but lazily: a changed height only
 * lowers valid_, and the queries call settle, which recomputes from the first outdated card down.
 */
#include "ui/grid/card_stack.h"

#include <algorithm>

namespace bw {

void CardStack::push(std::size_t item, float height) {
    items_.push_back(item);
    heights_.push_back(height);
    tops_.push_back(0);
}

void CardStack::set_height(std::size_t k, float height) {
    if (heights_[k] == height) return;
    heights_[k] = height;
    // Card k's own top does not depend on its height, so k + 1 tops remain good; min preserves an
    // earlier change higher up.
    valid_ = std::min(valid_, k + 1);
}

void CardStack::settle() {
    if (valid_ >= tops_.size()) return;
    float y = valid_ == 0 ? 0 : tops_[valid_ - 1] + heights_[valid_ - 1] + gap_;
    for (std::size_t k = valid_; k < tops_.size(); ++k) {
        tops_[k] = y;
        y += heights_[k] + gap_;
    }
    valid_ = tops_.size();
}

float CardStack::top(std::size_t k) {
    settle();
    return tops_[k];
}

float CardStack::total_height() {
    settle();
    return tops_.empty() ? 0 : tops_.back() + heights_.back();
}

std::pair<std::size_t, std::size_t> CardStack::visible(float from, float to) {
    settle();
    // The first card whose bottom reaches `from`…
    std::size_t lo = 0, hi = tops_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (tops_[mid] + heights_[mid] < from) lo = mid + 1;
        else hi = mid;
    }
    // …through the last one starting above `to`.
    std::size_t last = lo;
    while (last < tops_.size() && tops_[last] <= to) ++last;
    // Heights 100, 50, 80 with gap 14 give tops 0, 114, 178; visible(120, 180) returns {1, 3}.
    return {lo, last};
}

}  // namespace bw
