#include "storage/order.h"

#include <algorithm>

#include "i18n/unicode.h"

namespace bw {

bool note_order_less(const Note& a, const Note& b) {
    if (a.front_matter.pinned != b.front_matter.pinned) return a.front_matter.pinned;
    if (a.modified.has_value() != b.modified.has_value()) return a.modified.has_value();
    if (a.modified && *a.modified != *b.modified) return *a.modified > *b.modified;
    // std::string compares its bytes as unsigned values; a prefix comes first.
    return a.rel_path_lower < b.rel_path_lower;
}

void sort_notes(std::vector<Note>& notes) {
    // Sort positions, then move each note once: notes are large records.
    std::vector<std::size_t> order(notes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return note_order_less(notes[a], notes[b]); });
    std::vector<Note> sorted;
    sorted.reserve(notes.size());
    for (std::size_t i : order) sorted.push_back(std::move(notes[i]));
    notes = std::move(sorted);
}

bool dir_name_less(std::string_view a, std::string_view b) { return text::to_lower(a) < text::to_lower(b); }

void sort_dir_entries(std::vector<std::string>& names) {
    // Lower-case each name once instead of at every comparison.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (auto& n : names) keyed.emplace_back(text::to_lower(n), std::move(n));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

}  // namespace bw
