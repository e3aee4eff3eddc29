#pragma once
// The Help window: the user guide, drawn by the Markdown renderer in a
// scrolling area; its task boxes can't be ticked.
//
//   help_body(app.config.font_size, pal);
#include "theme/palette.h"

namespace bw {

void help_body(float font_size, const Palette& palette);

}  // namespace bw
