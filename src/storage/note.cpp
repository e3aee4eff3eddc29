// Note colours and the lower-cased copies of a note.
#include "storage/note.h"

#include "storage/fast_text.h"

namespace bw {

std::string_view note_color_name(NoteColor color) {
    auto index = static_cast<std::size_t>(color);
    // A value past the table, such as 12 cast to NoteColor, gives "default" instead of indexing
    // out of bounds.
    return index < NOTE_COLOR_COUNT ? NOTE_COLOR_NAMES[index] : NOTE_COLOR_NAMES[0];
}

std::optional<NoteColor> note_color_from_name(std::string_view name) {
    // The index found becomes the enum value, so table and enum must keep the same order: "mint"
    // at 4 is NoteColor::Mint.
    for (std::size_t i = 0; i < NOTE_COLOR_COUNT; ++i)
        if (NOTE_COLOR_NAMES[i] == name) return static_cast<NoteColor>(i);
    return std::nullopt;
}

void refresh_body_lower(Note& note) {
    note.body_folds_ascii = storage_detail::lowers_by_ascii_fold(note.body);
    // Reads the flag set just above, so the order matters.
    note.body_lower = note.body_folds_ascii ? std::string() : storage_detail::fast_lower(note.body);
}

std::string lower_body_text(const Note& note) {
    // Stale unless refresh_body_lower ran after the last body change.
    return note.body_folds_ascii ? storage_detail::ascii_folded(note.body) : note.body_lower;
}

void refresh_lower_copies(Note& note) {
    refresh_body_lower(note);
    note.title_lower = storage_detail::fast_lower(note.title);
    note.rel_path_lower = storage_detail::fast_lower(note.rel_path);
}

}  // namespace bw
