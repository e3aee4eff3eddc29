#include "ui/central/central_panel.h"

namespace bw {

// Empty until its screen is built.
void central_panel(App&) {}

}  // namespace bw
