#pragma once
// Labels that do not fit where they are drawn, read from a headless frame.
//
//   ui.frame([&] { draw_my_screen(); });
//   for (const std::string& line : bw::test::label_overflows(ui)) ADD_FAILURE() << line;
//
// Every text that reached the draw list in the harness's last frame (ImGui's
// own button, combo, checkbox and selectable labels included) is checked:
//   - cut: ImGui clipped it glyph by glyph because it is longer than its box,
//     or it runs past the clip rectangle it is drawn in (a column, a window);
//   - past: it ends beyond the smallest widget its first line starts in;
//   - into: it runs into a button or chip beside it on its line;
// and every widget against the visible width of its window. Windows that
// scroll sideways on purpose and tooltips are left out.
#include <string>
#include <vector>

#include "support/ui_harness.h"

namespace bw::test {

std::vector<std::string> label_overflows(const UiHarness& ui);

}  // namespace bw::test
