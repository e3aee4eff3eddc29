#include "ui/note_view/note_view.h"

namespace bw {

// Empty until the note view is built.
void note_view_panel(App&) {}

}  // namespace bw
