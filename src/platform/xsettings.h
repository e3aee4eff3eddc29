#pragma once
// The settings an XSETTINGS manager publishes for the desktop (GNOME, Xfce,
// MATE and Cinnamon run one; KDE runs one for GTK programs): every setting in
// one window property, laid out as the XSETTINGS protocol says. Reading the
// property is the display's part (x11/display.h); this only parses it.
//
//   if (auto ms = xsettings_integer(property_bytes, "Net/DoubleClickTime")) …*ms…
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace bw {

// The integer setting `name`; nothing when the property has no such integer
// or is cut short or malformed before it.
std::optional<std::int32_t> xsettings_integer(std::span<const std::uint8_t> property, std::string_view name);

}  // namespace bw
