/*
 * Builds the packaging images in memory and writes them one after another, stopping at the first
 * error. write_icon_set renders the PNGs into a map, then build_ico and build_icns pack those same
 * bytes into their containers, and the setup bitmaps are painted last. The container lists hold
 * only spans, so the map must outlive them.
 */
#include "logo/icon_set.h"

#include <map>
#include <system_error>

#include "logo/file_write.h"
#include "logo/logo.h"
#include "logo/png.h"

namespace bw {

namespace {

void put_u16_le(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32_le(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// ICNS numbers are stored with the high byte first, ICO numbers with the low byte first, hence the
// separate writers.
void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// `size` must be at least 16: render_logo never draws smaller, and encode_png aborts when the
// pixel count differs from the size it is given.
std::vector<std::uint8_t> logo_png(std::uint32_t size) {
    std::vector<std::uint8_t> pixels = render_logo(size);
    return encode_png(pixels, size, size);
}

}  // namespace

std::vector<std::uint8_t> build_ico(std::span<const IcoImage> images) {
    constexpr std::size_t HEADER = 6, ENTRY = 16;
    std::vector<std::uint8_t> out;
    put_u16_le(out, 0);  // reserved
    put_u16_le(out, 1);  // icon
    put_u16_le(out, static_cast<std::uint16_t>(images.size()));
    // Image data starts right after the directory: seven images give 6 + 7 × 16 = 118.
    std::uint32_t offset = static_cast<std::uint32_t>(HEADER + ENTRY * images.size());
    for (const IcoImage& image : images) {
        const std::uint8_t side = image.size >= 256 ? 0 : static_cast<std::uint8_t>(image.size);
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);    // no palette
        out.push_back(0);    // reserved
        put_u16_le(out, 1);  // colour planes
        put_u16_le(out, 32); // bits per pixel
        put_u32_le(out, static_cast<std::uint32_t>(image.png.size()));
        put_u32_le(out, offset);
        // Offsets are running sums in list order, so the loop that appends the data must visit the
        // images in the same order.
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    for (const IcoImage& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
    return out;
}

std::vector<std::uint8_t> build_icns(std::span<const IcnsElement> elements) {
    // Lengths in this format include their own 8-byte headers. A single 100-byte PNG gives an
    // element length of 108 and a file length of 116.
    std::size_t total = 8;
    for (const IcnsElement& e : elements) total += 8 + e.png.size();
    std::vector<std::uint8_t> out;
    out.reserve(total);
    for (char ch : std::string_view("icns")) out.push_back(static_cast<std::uint8_t>(ch));
    put_u32_be(out, static_cast<std::uint32_t>(total));
    for (const IcnsElement& e : elements) {
        // The type must be exactly four bytes, because the lengths count four for it and four for
        // the length field.
        out.insert(out.end(), e.type.begin(), e.type.end());
        put_u32_be(out, static_cast<std::uint32_t>(8 + e.png.size()));
        out.insert(out.end(), e.png.begin(), e.png.end());
    }
    return out;
}

std::expected<std::vector<std::filesystem::path>, std::string> write_icon_set(
    const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> written;
    auto write = [&](const std::filesystem::path& path,
                     std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
        auto ok = write_file_bytes(path, bytes);
        // Only a completed write is recorded, which keeps the returned list in writing order.
        if (ok) written.push_back(path);
        return ok;
    };

    const std::filesystem::path png_folder = folder / "png";
    std::error_code ec;
    // Also creates `folder` itself as the parent. A folder that already exists is not an error,
    // and the error_code form reports system failures without throwing.
    std::filesystem::create_directories(png_folder, ec);
    if (ec) return std::unexpected(ec.message());

    // The logo is deterministic, so each size is rendered and encoded once
    // and its PNG reused by the ICO and ICNS files: the bytes are the same
    // as a second render would give, for half the work.
    std::map<std::uint32_t, std::vector<std::uint8_t>> pngs;
    for (std::uint32_t size : PNG_SIZES) {
        // References into a std::map survive later insertions, so spans taken from its entries
        // stay valid.
        const auto& png = pngs[size] = logo_png(size);
        if (auto ok = write(png_folder / (std::to_string(size) + ".png"), png); !ok)
            return std::unexpected(ok.error());
    }
    auto png_of = [&](std::uint32_t size) -> const std::vector<std::uint8_t>& {
        auto it = pngs.find(size);
        // Every ICO and ICNS size is at present also in PNG_SIZES, so this renders nothing new; it
        // serves a size added to only one of those lists.
        if (it == pngs.end()) it = pngs.emplace(size, logo_png(size)).first;
        return it->second;
    };

    std::vector<IcoImage> ico_images;
    for (std::uint32_t size : ICO_SIZES) ico_images.push_back({size, png_of(size)});
    if (auto ok = write(folder / "icon.ico", build_ico(ico_images)); !ok) return std::unexpected(ok.error());

    std::vector<IcnsElement> icns_elements;
    for (const IcnsEntry& entry : ICNS_ENTRIES) icns_elements.push_back({entry.type, png_of(entry.size)});
    if (auto ok = write(folder / "icon.icns", build_icns(icns_elements)); !ok)
        return std::unexpected(ok.error());

    // These need logos of 132 and 50 pixels, sizes absent from the map, so each picture is painted
    // separately.
    for (const InstallerBitmap& b : INSTALLER_BITMAPS) {
        std::vector<std::uint8_t> rgb = paint_installer_bitmap(b.width, b.height, b.top, b.bottom,
                                                               b.logo_size, b.logo_centre_x, b.logo_centre_y);
        if (auto ok = write(folder / b.file_name, encode_bmp24(rgb, b.width, b.height)); !ok)
            return std::unexpected(ok.error());
    }
    return written;
}

}  // namespace bw
