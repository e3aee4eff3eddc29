#pragma once
// What a note card shows, worked out from the note alone (no GUI): the
// plain-text preview of the body, the date line and the outline.
//
//   std::string preview = card_preview_text(note.title, note.body);  // "" → no preview paragraph
//   std::string date = card_date_text(note.modified);                // "2024-05-01 09:30" or ""
//   CardOutline o = card_outline(is_last_opened, note.front_matter.color);
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "storage/note.h"

namespace bw {

inline constexpr std::size_t MAX_CARD_PREVIEW_CHARS = 260;
inline constexpr std::size_t MAX_CARD_TAGS = 6;

// The body as a few plain lines: blank lines dropped, a first heading that
// repeats the title left out, heading, list, task and quote markers taken
// off the front; at most 260 characters, longer previews end with "…".
std::string card_preview_text(std::string_view title, std::string_view body);

// The modification time in local time as "%Y-%m-%d %H:%M"; "" when unknown.
std::string card_date_text(const std::optional<NoteTime>& modified);

enum class CardOutline : unsigned char { None, Border, LastOpened };

// LastOpened (2 points, accent) wins over the 1-point border of a
// default-coloured card; coloured cards have none.
inline CardOutline card_outline(bool last_opened, NoteColor color) {
    if (last_opened) return CardOutline::LastOpened;
    return color == NoteColor::Default ? CardOutline::Border : CardOutline::None;
}

}  // namespace bw
