#pragma once
// The central area: the search results while a query is typed, else the card
// grid of the selected folder, or the open note's view when it is shown.
//
//   central_panel(app);                 // by App::update inside the central panel
//   if (central_view(app) == CentralView::Grid) …
#include <cstdint>

#include "app/app.h"

namespace bw {

enum class CentralView : std::uint8_t { SearchResults, Grid, NoteView };

// A query of white space only counts as none; hiding the note view keeps the
// note open and shows the grid. A note opened from the results is shown over
// them until the note view is hidden or the search box is used again.
CentralView central_view(const App& app);

void central_panel(App& app);

}  // namespace bw
