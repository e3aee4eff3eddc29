#pragma once
// The search results view, shown while the search box holds a query: the
// query and its hit count, a close button, the cross-note summary button,
// the query syntax in one line, then one card per hit in rank order with its
// badges, highlighted snippet, date, tags and open buttons.
//
//   search_results_view(app);   // inside the central panel, at its top-left corner
//
// It draws App::results as the last search left them and only queues
// actions. Only the hit cards in view are laid out and drawn.
#include "app/app.h"

namespace bw {

void search_results_view(App& app);

}  // namespace bw
