#include "ui/status_bar/status_bar.h"

namespace bw {

// Empty until its screen is built.
void status_bar(App&) {}

}  // namespace bw
