/*
 * Chooses the central view afresh from the App's state on each call and passes the App to that
 * view's drawing function.
 */
#include "ui/central/central_panel.h"

#include "app/note_over_results.h"
#include "i18n/unicode.h"
#include "ui/grid/card_grid.h"
#include "ui/note_view/note_view.h"
#include "ui/search_results/search_results.h"

namespace bw {

CentralView central_view(const App& app) {
    // Tested before the query, so a note on screen wins while text is still typed.
    if (note_text_on_screen(app)) return CentralView::NoteView;
    if (!text::trim(app.query).empty()) return CentralView::SearchResults;
    return CentralView::Grid;
}

void central_panel(App& app) {
    switch (central_view(app)) {
    case CentralView::SearchResults: search_results_view(app); break;
    case CentralView::Grid: card_grid(app); break;
    case CentralView::NoteView: note_view_panel(app); break;
    }
}

}  // namespace bw
