#include "ui/dialogs/show_dialogs.h"

namespace bw {

// Empty until the dialogs are built.
void show_dialogs(App&) {}

}  // namespace bw
