#pragma once
// Whether the central area shows the open note although a query is typed:
// the note was opened from the results and is still shown. And whether the
// open note's text is on screen at all, the one case where keys may edit it.
//
//   if (!query_blank && !note_covers_results(app)) draw the results;
//   if (note_text_on_screen(app) && !dialog_open(app.dialog)) queue a formatting key's command;
#include "app/app.h"
#include "i18n/unicode.h"

namespace bw {

inline bool note_covers_results(const App& app) {
    return app.note_over_results && app.note_view_shown && app.current_note.has_value();
}

// The central area shows the open note (editor, split or viewer) rather than
// the grid or the search results. A query of white space only counts as none.
inline bool note_text_on_screen(const App& app) {
    return app.current_note.has_value() && app.note_view_shown &&
           (text::trim(app.query).empty() || note_covers_results(app));
}

}  // namespace bw
