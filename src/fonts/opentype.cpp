/*
 * Reads names, face offsets and character-to-glyph maps out of OpenType files and collections.
 * Bytes are reached through Reader's bounds checks, so a damaged table leads to an empty answer or
 * glyph 0. parse_face locates the tables of one face and returns a view into the caller's bytes,
 * which must outlive it. cmap_glyph and unicode_mappings then collect the face's Unicode subtables
 * and ask subtable_glyph about each one in turn, the first nonzero glyph deciding.
 */
#include "fonts/opentype.h"

#include <algorithm>
#include <cerrno>

#include "i18n/unicode.h"

namespace bw {
namespace {

// Big-endian reads that answer nothing when the bytes do not hold them.
struct Reader {
    FontBytes b;

    // Written with a subtraction because offset + length could wrap around. The first test
    // guarantees that size - offset does not go below zero. A zero length at the very end of the
    // data is accepted.
    bool has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= b.size() && length <= b.size() - offset;
    }
    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        if (!has(offset, 2)) return std::nullopt;
        return static_cast<std::uint16_t>((b[offset] << 8) | b[offset + 1]);
    }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        if (!has(offset, 4)) return std::nullopt;
        return (std::uint32_t{b[offset]} << 24) | (std::uint32_t{b[offset + 1]} << 16) |
               (std::uint32_t{b[offset + 2]} << 8) | std::uint32_t{b[offset + 3]};
    }
    // `tag` must have at least four characters, as four are read from it.
    bool tag_at(std::uint64_t offset, std::string_view tag) const {
        if (!has(offset, 4)) return false;
        for (std::size_t i = 0; i < 4; ++i) {
            if (b[offset + i] != static_cast<std::uint8_t>(tag[i])) return false;
        }
        return true;
    }
};

// Joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A surrogate
// without its partner becomes the replacement character, and the unit after it is still decoded by
// itself.
std::string decode_utf16be(FontBytes s) {
    std::string out;
    std::size_t n = s.size() / 2;  // an odd last byte is ignored
    for (std::size_t i = 0; i < n; ++i) {
        char32_t unit = static_cast<char32_t>((s[2 * i] << 8) | s[2 * i + 1]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n) {
            char32_t low = static_cast<char32_t>((s[2 * i + 2] << 8) | s[2 * i + 3]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                text::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = text::REPLACEMENT_CHARACTER;
        text::append_utf8(out, unit);
    }
    return out;
}

// A Latin-1 byte equals its code point, so 0xE9 becomes U+00E9, which takes two bytes in UTF-8.
std::string decode_latin1(FontBytes s) {
    std::string out;
    for (std::uint8_t byte : s) text::append_utf8(out, byte);
    return out;
}

bool holds_more_than_whitespace(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (!text::is_whitespace(text::decode_next(s, pos))) return true;
    }
    return false;
}

// The glyph one subtable gives for c; 0 for none.
std::uint32_t subtable_glyph(const Reader& r, std::uint64_t st, char32_t c) {
    auto format = r.u16(st);
    if (!format) return 0;
    switch (*format) {
    case 0: {
        // One glyph byte per code follows the 6-byte header.
        if (c > 0xFF || !r.has(st + 6 + c, 1)) return 0;
        return r.b[st + 6 + c];
    }
    case 2: {
        if (c > 0xFFFF) return 0;
        // A code below 256 is a single-byte code only when its byte is not
        // the first byte of two-byte codes; a longer code needs a first byte
        // that is one. Single-byte codes all go through subheader 0.
        std::uint32_t high = c >> 8, byte = c & 0xFF;
        auto key = r.u16(st + 6 + 2 * (high == 0 ? byte : high));
        if (!key) return 0;
        if ((high == 0) != (*key / 8 == 0)) return 0;
        // The 256 two-byte keys end at 6 + 512 = 518, where the 8-byte subheaders start. A key is
        // a subheader index times 8, so key 16 selects subheader 2 at st + 534.
        std::uint64_t sub = st + 518 + (*key / 8) * 8ULL;
        auto first = r.u16(sub), count = r.u16(sub + 2), delta = r.u16(sub + 4), range = r.u16(sub + 6);
        if (!first || !count || !delta || !range) return 0;
        if (byte < *first || byte >= std::uint32_t{*first} + *count) return 0;
        // The range offset counts from its own field, at sub + 6, not from the start of the
        // subtable.
        auto g = r.u16(sub + 6 + *range + 2ULL * (byte - *first));
        // Zero means no glyph and must be caught before the delta is added, or it would turn into
        // a real glyph number.
        if (!g || *g == 0) return 0;
        return (*g + *delta) & 0xFFFF;
    }
    case 4: {
        if (c > 0xFFFF) return 0;
        auto seg_x2 = r.u16(st + 6);
        if (!seg_x2) return 0;
        std::uint32_t segs = *seg_x2 / 2;
        // The four arrays lie one after another, with a padding word between the end codes and the
        // start codes: hence the extra 2.
        std::uint64_t ends = st + 14, starts = ends + 2ULL * segs + 2, deltas = starts + 2ULL * segs,
                      ranges = deltas + 2ULL * segs;
        // Covers all four arrays and the padding at once (4 arrays of 2 bytes per segment, plus
        // 2), which is why the reads below are dereferenced without a test.
        if (!r.has(ends, 8ULL * segs + 2)) return 0;
        // First segment whose end code is at least c (end codes ascend).
        std::uint32_t lo = 0, hi = segs;
        while (lo < hi) {
            std::uint32_t mid = (lo + hi) / 2;
            if (*r.u16(ends + 2ULL * mid) < c) lo = mid + 1; else hi = mid;
        }
        // c lies beyond the last end code.
        if (lo == segs) return 0;
        std::uint32_t start = *r.u16(starts + 2ULL * lo);
        if (c < start) return 0;
        std::uint16_t delta = *r.u16(deltas + 2ULL * lo);
        std::uint64_t range_at = ranges + 2ULL * lo;
        std::uint16_t range = *r.u16(range_at);
        // Without a range offset the glyph comes from the delta alone, modulo 65536: c = 65 with
        // delta 65507 (-29) gives 65572 & 0xFFFF = 36.
        if (range == 0) return (c + delta) & 0xFFFF;
        // The offset counts from the range field itself and leads into the glyph array, outside
        // the area checked above, so this read needs its own test.
        auto g = r.u16(range_at + range + 2ULL * (c - start));
        if (!g || *g == 0) return 0;
        return (*g + delta) & 0xFFFF;
    }
    case 6: {
        auto first = r.u16(st + 6), count = r.u16(st + 8);
        // The sum is widened to 32 bits so it cannot wrap: first 0xFFFF with count 1 ends at
        // 0x10000.
        if (!first || !count || c < *first || c >= std::uint32_t{*first} + *count) return 0;
        return r.u16(st + 10 + 2ULL * (c - *first)).value_or(0);
    }
    case 10: {
        auto first = r.u32(st + 12), count = r.u32(st + 16);
        if (!first || !count || c < *first || std::uint64_t{c} >= std::uint64_t{*first} + *count) return 0;
        return r.u16(st + 20 + 2ULL * (c - *first)).value_or(0);
    }
    case 12:
    case 13: {
        auto groups = r.u32(st + 12);
        if (!groups) return 0;
        // Limits the claimed group count to the whole 12-byte groups the file has room for, so the
        // search stays inside the data. With 100 bytes left, that is at most 8 groups.
        std::uint64_t n = std::min<std::uint64_t>(*groups, r.has(st + 16, 0) ? (r.b.size() - st - 16) / 12 : 0);
        std::uint64_t lo = 0, hi = n;
        while (lo < hi) {  // first group whose end is at least c
            std::uint64_t mid = (lo + hi) / 2;
            if (*r.u32(st + 16 + 12 * mid + 4) < c) lo = mid + 1; else hi = mid;
        }
        if (lo == n) return 0;
        std::uint64_t g = st + 16 + 12 * lo;
        // A group is start code, end code and glyph, four bytes each. The search compared end
        // codes only, so c may still fall in the gap before this group's start.
        std::uint32_t start = *r.u32(g), start_glyph = *r.u32(g + 8);
        if (c < start) return 0;
        // Format 12 counts up through the group, while format 13 gives its whole range one glyph.
        // For start_glyph 50 and c = start + 3, that is 53 against 50.
        return *format == 12 ? start_glyph + (c - start) : start_glyph;
    }
    default:
        return 0;  // format 14 and unknown formats map nothing here
    }
}

// Offsets of the subtables that count as Unicode, in table order.
std::vector<std::uint64_t> unicode_subtables(const OpenTypeFace& face) {
    std::vector<std::uint64_t> out;
    if (!face.cmap) return out;
    Reader r{face.bytes};
    std::uint64_t table = face.cmap->offset;
    auto count = r.u16(table + 2);
    if (!count) return out;
    for (std::uint32_t i = 0; i < *count; ++i) {
        std::uint64_t rec = table + 4 + 8ULL * i;
        auto platform = r.u16(rec), encoding = r.u16(rec + 2);
        auto offset = r.u32(rec + 4);
        // The records are cut off by the end of the data, so the later ones cannot be read either.
        if (!platform || !encoding || !offset) break;
        std::uint64_t st = table + *offset;
        auto format = r.u16(st);
        // Only this record points outside the data; the others may still be usable.
        if (!format) continue;
        // Platform 0 is Unicode. Platform 3 is Windows, where encoding 1 covers the Basic
        // Multilingual Plane and 10 the full range. Format 14 can enter the list through platform
        // 0, but its lookups give 0.
        bool unicode = *platform == 0 || (*platform == 3 && *encoding == 1) ||
                       (*platform == 3 && *encoding == 10 && (*format == 12 || *format == 13));
        // Fonts often list one subtable under several encodings; reading it
        // twice could never decide anything new.
        if (unicode && std::find(out.begin(), out.end(), st) == out.end()) out.push_back(st);
    }
    return out;
}

}  // namespace

// Copies the bytes into a vector the caller owns and may change; load_font_file shares the loaded
// block instead.
std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path) {
    std::optional<ReadOnlyBytes> file = load_read_only(path);
    if (!file) return std::nullopt;
    return std::vector<std::uint8_t>(file->bytes().begin(), file->bytes().end());
}

// Null when the file cannot be loaded, so callers test the pointer before using the bytes.
SharedFontBytes load_font_file(const std::filesystem::path& path) {
    std::optional<ReadOnlyBytes> file = load_read_only(path);
    if (!file) return nullptr;
    return std::make_shared<const ReadOnlyBytes>(std::move(*file));
}

std::optional<std::vector<std::uint32_t>> face_directory_offsets(FontBytes bytes) {
    Reader r{bytes};
    // Twelve bytes also guarantee that the face count at offset 8 can be read below.
    if (bytes.size() < 12) return std::nullopt;
    // A file that is not a collection is a single face whose directory starts at 0.
    if (!r.tag_at(0, "ttcf")) return std::vector<std::uint32_t>{0};
    // Faces past the limit are left out without an error. The offsets themselves are not checked
    // against the file size here; parse_face does that for the face it opens.
    std::uint32_t count = std::min(*r.u32(8), MAX_COLLECTION_FACES);
    if (count == 0) return std::nullopt;
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto offset = r.u32(12 + 4ULL * i);
        if (!offset) return std::nullopt;
        out.push_back(*offset);
    }
    return out;
}

// Returns the first record with this tag. Its offset and length are taken from the file as they
// stand, so callers must check them before reading the table.
std::optional<TableRecord> find_table(FontBytes bytes, std::size_t dir_offset, std::string_view tag) {
    Reader r{bytes};
    auto count = r.u16(std::uint64_t{dir_offset} + 4);
    if (!count) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        std::uint64_t rec = std::uint64_t{dir_offset} + 12 + 16ULL * i;
        if (!r.has(rec, 16)) break;
        if (r.tag_at(rec, tag)) return TableRecord{*r.u32(rec + 8), *r.u32(rec + 12)};
    }
    return std::nullopt;
}

std::vector<std::string> read_font_names(FontBytes bytes, std::size_t dir_offset) {
    std::vector<std::string> names;
    auto table = find_table(bytes, dir_offset, "name");
    if (!table) return names;
    Reader r{bytes};
    std::uint64_t at = table->offset;
    auto count = r.u16(at + 2), storage = r.u16(at + 4);
    if (!count || !storage || *count == 0) return names;
    for (std::uint32_t i = 0; i < *count; ++i) {
        std::uint64_t rec = at + 6 + 12ULL * i;
        if (!r.has(rec, 12)) break;
        std::uint16_t platform = *r.u16(rec), name_id = *r.u16(rec + 6);
        std::uint16_t length = *r.u16(rec + 8), offset = *r.u16(rec + 10);
        // Name 1 is the family name and 4 the full name.
        if (name_id != 1 && name_id != 4) continue;
        // Strings are placed relative to the storage area, which is itself relative to the table.
        // One that runs past the end is skipped and the rest are still read.
        std::uint64_t str = at + *storage + offset;
        if (!r.has(str, length)) continue;
        FontBytes raw = bytes.subspan(str, length);
        // Unicode and Windows names are UTF-16, and other platforms are read as Latin-1. A name
        // stored for several platforms or languages appears several times in the result.
        std::string s = (platform == 0 || platform == 3) ? decode_utf16be(raw) : decode_latin1(raw);
        if (holds_more_than_whitespace(s)) names.push_back(std::move(s));
    }
    return names;
}

std::optional<OpenTypeFace> parse_face(FontBytes bytes, std::uint32_t face_index) {
    Reader r{bytes};
    std::uint32_t dir = 0;
    if (r.tag_at(0, "ttcf")) {
        auto count = r.u32(8);
        if (!count || face_index >= *count) return std::nullopt;
        auto offset = r.u32(12 + 4ULL * face_index);
        if (!offset) return std::nullopt;
        dir = *offset;
    } else if (face_index != 0) {
        // A plain font has only face 0.
        return std::nullopt;
    }
    if (!r.has(dir, 12)) return std::nullopt;
    auto head = find_table(bytes, dir, "head");
    auto maxp = find_table(bytes, dir, "maxp");
    // The lengths are checked against the file, not the table records: 54 bytes is a full head
    // table, and 6 bytes of maxp reach the glyph count read below.
    if (!head || !maxp || !r.has(head->offset, 54) || !r.has(maxp->offset, 6)) return std::nullopt;
    OpenTypeFace face;
    face.bytes = bytes;
    face.dir_offset = dir;
    face.glyph_count = *r.u16(maxp->offset + 4);
    face.cmap = find_table(bytes, dir, "cmap");
    // A cmap without room for its own header counts as absent. The face still parses, but has no
    // glyph for any character.
    if (face.cmap && !r.has(face.cmap->offset, 4)) face.cmap.reset();
    return face;
}

// The subtable list is rebuilt on each call, so unicode_mappings, which collects it once, suits
// whole-font work better. The glyph is not compared with glyph_count here.
std::uint32_t cmap_glyph(const OpenTypeFace& face, char32_t c) {
    Reader r{face.bytes};
    for (std::uint64_t st : unicode_subtables(face)) {
        if (std::uint32_t g = subtable_glyph(r, st, c)) return g;
    }
    return 0;
}

bool face_has_glyph(const OpenTypeFace& face, char32_t c) { return cmap_glyph(face, c) != 0; }

std::optional<std::vector<CharMapping>> unicode_mappings(const OpenTypeFace& face) {
    std::vector<CharMapping> out;
    Reader r{face.bytes};
    auto subtables = unicode_subtables(face);
    // No Unicode subtable gives an empty list, whereas nullopt means that the lookup budget ran
    // out.
    if (subtables.empty()) return out;
    // Every code point may be tried against every subtable; a file with
    // thousands of subtables that map nothing would take minutes, so the
    // reading stops after a budget no real font comes near.
    std::uint64_t budget = std::uint64_t{MAX_CMAP_LOOKUPS_PER_CODE_POINT} * 0x110000;
    // Only the wide formats can reach past the Basic Multilingual Plane.
    bool wide = false;
    for (std::uint64_t st : subtables) {
        auto format = r.u16(st).value_or(0);
        wide = wide || format == 10 || format == 12 || format == 13;
    }
    // Stopping at 0xFFFF spares over a million lookups per subtable when none can map anything
    // higher.
    char32_t last = wide ? 0x10FFFF : 0xFFFF;
    for (char32_t c = 0; c <= last; ++c) {
        // Surrogates are not characters and are left out even if a subtable maps them.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        for (std::uint64_t st : subtables) {
            if (budget-- == 0) return std::nullopt;
            std::uint32_t g = subtable_glyph(r, st, c);
            if (g == 0) continue;
            // A glyph number the face does not have is dropped, but the break still follows: a
            // later subtable is not asked, in line with the first-nonzero rule of cmap_glyph.
            if (g < face.glyph_count) out.push_back({c, g});
            break;
        }
    }
    return out;
}

}  // namespace bw
