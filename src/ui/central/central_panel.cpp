#include "ui/central/central_panel.h"

#include "app/note_over_results.h"
#include "i18n/unicode.h"
#include "ui/grid/card_grid.h"
#include "ui/note_view/note_view.h"
#include "ui/search_results/search_results.h"

namespace bw {

CentralView central_view(const App& app) {
    if (!text::trim(app.query).empty() && !note_covers_results(app)) return CentralView::SearchResults;
    if (!app.note_view_shown || !app.current_note) return CentralView::Grid;
    return CentralView::NoteView;
}

void central_panel(App& app) {
    switch (central_view(app)) {
    case CentralView::SearchResults: search_results_view(app); break;
    case CentralView::Grid: card_grid(app); break;
    case CentralView::NoteView: note_view_panel(app); break;
    }
}

}  // namespace bw
