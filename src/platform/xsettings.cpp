#include "platform/xsettings.h"

#include <cstddef>

namespace bw {

namespace {

enum SettingType : std::uint8_t { INTEGER = 0, STRING = 1, COLOR = 2 };

// The property in the byte order its first byte names (0: least significant
// first, 1: most significant first).
struct Reader {
    std::span<const std::uint8_t> bytes;
    bool msb_first = false;

    bool has(std::size_t at, std::size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    std::uint32_t u16(std::size_t at) const {
        return msb_first ? (std::uint32_t(bytes[at]) << 8) | bytes[at + 1] : (std::uint32_t(bytes[at + 1]) << 8) | bytes[at];
    }
    std::uint32_t u32(std::size_t at) const {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(bytes[at + i]) << (msb_first ? 8 * (3 - i) : 8 * i);
        return v;
    }
};

std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t(3); }

}  // namespace

std::optional<std::int32_t> xsettings_integer(std::span<const std::uint8_t> property, std::string_view name) {
    // Header: byte order, 3 unused, serial, number of settings.
    if (property.size() < 12 || property[0] > 1) return std::nullopt;
    const Reader r{property, property[0] == 1};
    const std::uint32_t count = r.u32(8);
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each setting: type, 1 unused, name length, the name padded to 4,
        // the serial it last changed in, then the value.
        if (!r.has(at, 4)) return std::nullopt;
        const std::uint8_t type = property[at];
        const std::size_t name_length = r.u16(at + 2);
        at += 4;
        if (!r.has(at, padded(name_length) + 4)) return std::nullopt;
        const std::string_view this_name(reinterpret_cast<const char*>(property.data() + at), name_length);
        at += padded(name_length) + 4;
        switch (type) {
        case INTEGER:
            if (!r.has(at, 4)) return std::nullopt;
            if (this_name == name) return std::int32_t(r.u32(at));
            at += 4;
            break;
        case STRING: {
            if (!r.has(at, 4)) return std::nullopt;
            const std::size_t length = r.u32(at);
            at += 4;
            if (!r.has(at, padded(length))) return std::nullopt;
            at += padded(length);
            break;
        }
        case COLOR:
            at += 8;  // red, green, blue, alpha: 16 bits each
            break;
        default:
            return std::nullopt;  // no way to know its length
        }
    }
    return std::nullopt;
}

}  // namespace bw
