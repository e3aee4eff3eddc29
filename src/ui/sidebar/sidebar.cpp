#include "ui/sidebar/sidebar.h"

namespace bw {

// Empty until its screen is built.
void sidebar(App&) {}

}  // namespace bw
