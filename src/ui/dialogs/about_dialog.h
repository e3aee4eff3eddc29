#pragma once
// The About window: logo, name and version, and under two chips the licence
// agreement as plain text and the third-party notices drawn from their
// Markdown (safe links open), each tab with its own scroll position.
//
//   std::uint8_t tab = 0;
//   about_body(app, pal, tab);   // a chip click changes `tab`
#include <cstdint>

#include "app/app.h"
#include "theme/palette.h"

namespace bw {

void about_body(App& app, const Palette& palette, std::uint8_t& tab);

}  // namespace bw
