#pragma once
// Test fixtures for font code: temporary font folders made of links to the
// Debian fonts the set-up script installs (so results do not depend on what
// else the machine has), and small synthetic OpenType files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/opentype.h"
#include "support/temp_dir.h"

namespace bw::test {

namespace fs = std::filesystem;

inline fs::path system_font(std::string_view relative) { return fs::path("/usr/share/fonts") / relative; }

inline std::vector<std::uint8_t> read_all(const fs::path& path) {
    auto bytes = read_font_file(path);
    EXPECT_TRUE(bytes.has_value()) << "missing font (run scripts/setup.sh): " << path;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// A temporary font folder: links to installed fonts and written files.
class FontDir : public TempDir {
public:
    FontDir() : TempDir("bw-fonts") {}

    // A link at `relative` to an installed font (relative to /usr/share/fonts).
    fs::path link(const fs::path& relative, std::string_view font) {
        fs::path target = system_font(font);
        EXPECT_TRUE(fs::exists(target)) << "missing font (run scripts/setup.sh): " << target;
        fs::path at = path() / relative;
        fs::create_directories(at.parent_path());
        fs::create_symlink(target, at);
        return at;
    }
    fs::path write(const fs::path& relative, const std::vector<std::uint8_t>& bytes) {
        fs::path at = path() / relative;
        write_file(at, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return at;
    }
};

// Big-endian byte writers.
inline void be16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
inline void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    be16(out, v >> 16);
    be16(out, v & 0xFFFF);
}

using Table = std::pair<std::string, std::vector<std::uint8_t>>;

// A single-face font of the given tables (each 4-byte aligned), starting at
// `base` within a larger file (for collections).
inline std::vector<std::uint8_t> sfnt(const std::vector<Table>& tables, std::uint32_t base = 0) {
    std::vector<std::uint8_t> out;
    be32(out, 0x00010000);
    be16(out, static_cast<std::uint32_t>(tables.size()));
    be16(out, 0);
    be16(out, 0);
    be16(out, 0);
    std::uint32_t offset = base + 12 + 16 * static_cast<std::uint32_t>(tables.size());
    std::vector<std::uint8_t> data;
    for (const auto& [tag, bytes] : tables) {
        out.insert(out.end(), tag.begin(), tag.end());
        be32(out, 0);
        be32(out, offset + static_cast<std::uint32_t>(data.size()));
        be32(out, static_cast<std::uint32_t>(bytes.size()));
        data.insert(data.end(), bytes.begin(), bytes.end());
        while (data.size() % 4) data.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Table head_table() { return {"head", std::vector<std::uint8_t>(54, 0)}; }
inline Table maxp_table(std::uint16_t glyphs) {
    std::vector<std::uint8_t> t;
    be32(t, 0x00005000);
    be16(t, glyphs);
    return {"maxp", t};
}

// A 'cmap' table of the given (platform, encoding, subtable) records.
struct CmapRecord {
    std::uint16_t platform, encoding;
    std::vector<std::uint8_t> subtable;
};
inline Table cmap_table(const std::vector<CmapRecord>& records) {
    std::vector<std::uint8_t> t;
    be16(t, 0);
    be16(t, static_cast<std::uint32_t>(records.size()));
    std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(records.size());
    std::vector<std::uint8_t> body;
    for (const auto& r : records) {
        be16(t, r.platform);
        be16(t, r.encoding);
        be32(t, offset + static_cast<std::uint32_t>(body.size()));
        body.insert(body.end(), r.subtable.begin(), r.subtable.end());
    }
    t.insert(t.end(), body.begin(), body.end());
    return {"cmap", t};
}

// Format 12 (or 13) with (start, end, glyph) groups.
inline std::vector<std::uint8_t> format12(const std::vector<std::array<std::uint32_t, 3>>& groups,
                                          std::uint16_t format = 12) {
    std::vector<std::uint8_t> t;
    be16(t, format);
    be16(t, 0);
    be32(t, 16 + 12 * static_cast<std::uint32_t>(groups.size()));
    be32(t, 0);
    be32(t, static_cast<std::uint32_t>(groups.size()));
    for (const auto& g : groups) {
        be32(t, g[0]);
        be32(t, g[1]);
        be32(t, g[2]);
    }
    return t;
}

// Format 4 with (start, end, delta) segments (idRangeOffset 0); the final
// 0xFFFF segment is added.
inline std::vector<std::uint8_t> format4(std::vector<std::array<std::uint16_t, 3>> segments) {
    segments.push_back({0xFFFF, 0xFFFF, 1});
    std::uint32_t n = static_cast<std::uint32_t>(segments.size());
    std::vector<std::uint8_t> t;
    be16(t, 4);
    be16(t, 16 + 8 * n);
    be16(t, 0);
    be16(t, 2 * n);
    be16(t, 0);
    be16(t, 0);
    be16(t, 0);
    for (const auto& s : segments) be16(t, s[1]);
    be16(t, 0);
    for (const auto& s : segments) be16(t, s[0]);
    for (const auto& s : segments) be16(t, s[2]);
    for (std::uint32_t i = 0; i < n; ++i) be16(t, 0);
    return t;
}

// A 'name' table of (platform, name id, raw string bytes) records.
struct NameRecord {
    std::uint16_t platform, name_id;
    std::vector<std::uint8_t> bytes;
};
inline Table name_table(const std::vector<NameRecord>& records) {
    std::vector<std::uint8_t> t;
    std::uint32_t n = static_cast<std::uint32_t>(records.size());
    be16(t, 0);
    be16(t, n);
    be16(t, 6 + 12 * n);
    std::vector<std::uint8_t> storage;
    for (const auto& r : records) {
        be16(t, r.platform);
        be16(t, r.platform == 3 ? 1 : 0);
        be16(t, 0);
        be16(t, r.name_id);
        be16(t, static_cast<std::uint32_t>(r.bytes.size()));
        be16(t, static_cast<std::uint32_t>(storage.size()));
        storage.insert(storage.end(), r.bytes.begin(), r.bytes.end());
    }
    t.insert(t.end(), storage.begin(), storage.end());
    return {"name", t};
}
inline std::vector<std::uint8_t> utf16be(std::u16string_view s) {
    std::vector<std::uint8_t> out;
    for (char16_t c : s) be16(out, c);
    return out;
}

// A collection of single fonts, each given as its tables.
inline std::vector<std::uint8_t> collection(const std::vector<std::vector<Table>>& faces) {
    std::vector<std::uint8_t> out = {'t', 't', 'c', 'f'};
    be32(out, 0x00010000);
    be32(out, static_cast<std::uint32_t>(faces.size()));
    std::uint32_t header = 12 + 4 * static_cast<std::uint32_t>(faces.size());
    std::vector<std::vector<std::uint8_t>> bodies;
    std::uint32_t at = header;
    for (const auto& tables : faces) {
        be32(out, at);
        bodies.push_back(sfnt(tables, at));
        at += static_cast<std::uint32_t>(bodies.back().size());
    }
    for (const auto& b : bodies) out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace bw::test
