#pragma once
// Whether the central area shows the open note although a query is typed:
// the note was opened from the results and is still shown.
//
//   if (!query_blank && !note_covers_results(app)) draw the results;
#include "app/app.h"

namespace bw {

inline bool note_covers_results(const App& app) {
    return app.note_over_results && app.note_view_shown && app.current_note.has_value();
}

}  // namespace bw
