#include "ui/top_bar/top_bar_panel.h"

namespace bw {

// Empty until its screen is built.
void top_bar_panel(App&) {}

}  // namespace bw
