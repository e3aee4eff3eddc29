#pragma once
// Bounds-checked readers for the parts of OpenType files the program needs:
// the collection header, a face's table directory, the 'name' strings and
// the Unicode character maps. Font files are untrusted input: every read is
// checked against the bytes, and a malformed structure reads as absent.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_only_bytes.h"

namespace bw {

using FontBytes = std::span<const std::uint8_t>;

// The whole file; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path);

// Font bytes shared between the GUI, the shaper and the font lists, never
// written to: a system font file is mapped, so only the pages read cost
// memory (see load_read_only for which files are read instead).
using SharedFontBytes = std::shared_ptr<const ReadOnlyBytes>;
// The file's bytes as above; nothing when it cannot be read.
SharedFontBytes load_font_file(const std::filesystem::path& path);

// Faces read from a collection header at most (more are ignored).
inline constexpr std::uint32_t MAX_COLLECTION_FACES = 64;

struct TableRecord {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// The table-directory offsets of the faces of a file: the collection's
// (capped at 64) for a "ttcf" file, else the single offset 0. Nothing for a
// file shorter than 12 bytes, a collection of 0 faces, or a header too short
// to hold all its offsets.
std::optional<std::vector<std::uint32_t>> face_directory_offsets(FontBytes bytes);

// The first table record tagged `tag` in the directory at `dir_offset`.
std::optional<TableRecord> find_table(FontBytes bytes, std::size_t dir_offset, std::string_view tag);

// The family (name ID 1) and full (name ID 4) names of the face whose table
// directory starts at `dir_offset`, in record order, duplicates kept, strings
// holding only whitespace left out.
std::vector<std::string> read_font_names(FontBytes bytes, std::size_t dir_offset);

// One parsed face: the bytes it was read from (not owned), where its table
// directory is, its glyph count ('maxp') and its character map, if any.
struct OpenTypeFace {
    FontBytes bytes;
    std::uint32_t dir_offset = 0;
    std::uint32_t glyph_count = 0;
    std::optional<TableRecord> cmap;
};

// Parses face `face_index` of a single font or a collection. Fails when the
// index is not a face of the file or the face lacks a readable 'head' and
// 'maxp' table.
std::optional<OpenTypeFace> parse_face(FontBytes bytes, std::uint32_t face_index);

// The glyph the face's character map gives for `c`, trying the Unicode
// subtables in table order — platform 0, (3,1), and (3,10) in format 12 or
// 13 — in formats 0, 2, 4, 6, 10, 12 and 13; the first non-zero glyph
// decides. 0 when none maps it.
std::uint32_t cmap_glyph(const OpenTypeFace& face, char32_t c);

// True when the character map gives a glyph for `c`.
bool face_has_glyph(const OpenTypeFace& face, char32_t c);

// Every code point the face maps (by the rule of cmap_glyph) with its glyph,
// ascending, surrogates left out. Glyph ids at or above the glyph count are
// left out too: they name no glyph. Nothing when reading the map would cost
// more than MAX_CMAP_LOOKUPS_PER_CODE_POINT subtable lookups per code point
// of Unicode on average (a hostile file with thousands of empty subtables).
struct CharMapping {
    char32_t code_point;
    std::uint32_t glyph;
};
inline constexpr std::uint32_t MAX_CMAP_LOOKUPS_PER_CODE_POINT = 16;
std::optional<std::vector<CharMapping>> unicode_mappings(const OpenTypeFace& face);

}  // namespace bw
