#include "ui/assistant_panel/assistant_panel.h"

namespace bw {

// Empty until its screen is built.
void assistant_panel(App&) {}

}  // namespace bw
