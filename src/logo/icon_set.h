#pragma once
// The packaging icon set: PNG files at nine sizes, a Windows ICO, a macOS
// ICNS and the two setup-wizard bitmaps, all drawn from the logo.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logo/bmp.h"

namespace bw {

inline constexpr std::array<std::uint32_t, 9> PNG_SIZES = {16, 24, 32, 48, 64, 128, 256, 512, 1024};
inline constexpr std::array<std::uint32_t, 7> ICO_SIZES = {16, 24, 32, 48, 64, 128, 256};

struct IcnsEntry {
    std::string_view type;  // four letters
    std::uint32_t size;     // pixels
};

inline constexpr std::array<IcnsEntry, 11> ICNS_ENTRIES = {{
    {"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512},
    {"ic10", 1024}, {"ic11", 32}, {"ic12", 64}, {"ic13", 256}, {"ic14", 512},
}};

struct InstallerBitmap {
    std::string_view file_name;
    std::uint32_t width, height;
    Rgb8 top, bottom;
    std::uint32_t logo_size;
    std::int32_t logo_centre_x, logo_centre_y;
};

inline constexpr std::array<InstallerBitmap, 2> INSTALLER_BITMAPS = {{
    {"wizard.bmp", 164, 314, {27, 34, 74}, {7, 10, 24}, 132, 82, 118},
    {"header.bmp", 150, 57, {255, 255, 255}, {255, 255, 255}, 50, 122, 28},
}};

// One image of an ICO file: its pixel size and PNG bytes.
struct IcoImage {
    std::uint32_t size;
    std::span<const std::uint8_t> png;
};

// One element of an ICNS file: its four-letter type and PNG bytes.
struct IcnsElement {
    std::string_view type;
    std::span<const std::uint8_t> png;
};

// An ICO file holding the images as PNGs, in the given order (at most
// 65535 images). Sizes of 256 and more are recorded as 0, the format's
// way of saying 256.
std::vector<std::uint8_t> build_ico(std::span<const IcoImage> images);

// An ICNS file holding the elements in the given order.
std::vector<std::uint8_t> build_icns(std::span<const IcnsElement> elements);

// Writes the whole set into `folder`: png/16.png … png/1024.png, icon.ico,
// icon.icns, wizard.bmp, header.bmp, creating missing folders. Existing
// files of the set are replaced and other files left alone. Returns the
// thirteen paths in writing order, or the system's error text of the first
// failure (files written before it stay).
std::expected<std::vector<std::filesystem::path>, std::string> write_icon_set(
    const std::filesystem::path& folder);

}  // namespace bw
