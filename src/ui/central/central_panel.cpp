#include "ui/central/central_panel.h"

#include "ui/note_view/note_view.h"

namespace bw {

// Until the browsing views are built: the note view when it is shown.
void central_panel(App& app) {
    if (app.note_view_shown && app.current_note) note_view_panel(app);
}

}  // namespace bw
