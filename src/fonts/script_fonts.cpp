/*
 * Picks an installed font for each script in the fallback table, gives the shaped ones a
 * private-use block, and registers HarfBuzz faces over patched in-memory copies of them. The GUI
 * list and the shaping face share the same patched bytes, so a glyph id plus the block's base
 * names the same glyph on both sides. A readable font that fails at a later step is still listed
 * with its original bytes, but has no shaping face. script_fonts_once runs the build once and
 * publishes the list through an atomic pointer; the face registry has its own shared mutex.
 */
#include "fonts/script_fonts.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "fonts/candidates.h"

namespace bw {
namespace {

// Appending takes the lock exclusively, because push_back may move the elements while another
// thread walks them. A pointer to an element is good only while a lock is held.
struct Registry {
    std::shared_mutex mutex;
    std::vector<ShapeFace> faces;
};

// Never destroyed: worker threads may still read it while the process ends.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

// Big-endian, as OpenType stores its numbers. Nothing is checked here: the caller must have shown
// that at + 3 lies inside b.
std::uint32_t get_u32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}
std::uint16_t get_u16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
// Writes only the low 16 bits of v, high byte first.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v >> 16);
    put_u16(out, v & 0xFFFF);
}
// Overwrites four bytes that already exist, where the put functions append. patch_cmap needs this
// to redirect a directory record after the new table's position is known.
void set_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v >> 24);
    out[at + 1] = static_cast<std::uint8_t>(v >> 16);
    out[at + 2] = static_cast<std::uint8_t>(v >> 8);
    out[at + 3] = static_cast<std::uint8_t>(v);
}
void pad_to_4(std::vector<std::uint8_t>& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

// Both ends are inclusive, and code point c maps to glyph + (c - start).
struct Group {
    std::uint32_t start, end, glyph;
};

// Sequential runs of (code point, glyph) as format-12 groups, with the
// private-use block as one group taking precedence over anything the font
// itself mapped in that range.
std::vector<Group> union_groups(const std::vector<CharMapping>& original, std::uint32_t pua_base,
                                std::uint32_t glyph_count) {
    std::vector<Group> groups;
    // The end is inclusive, so glyph_count must not be 0; patch_cmap rejects that first. Base
    // 0xE000 with 300 glyphs ends at 0xE12B.
    std::uint32_t pua_end = pua_base + glyph_count - 1;
    auto add = [&](std::uint32_t c, std::uint32_t g) {
        // A group grows only when code point and glyph both continue it. After {0x41, 0x43, 10},
        // the pair (0x44, 13) extends the group, while (0x44, 20) starts another.
        if (!groups.empty() && groups.back().end + 1 == c &&
            groups.back().glyph + (groups.back().end - groups.back().start) + 1 == g) {
            groups.back().end = c;
        } else {
            groups.push_back({c, c, g});
        }
    };
    std::size_t i = 0;
    // The input is ascending, so inserting the block between the lower and the higher mappings
    // keeps the groups sorted, as format 12 requires.
    for (; i < original.size() && original[i].code_point < pua_base; ++i) add(original[i].code_point, original[i].glyph);
    groups.push_back({pua_base, pua_end, 0});
    for (; i < original.size(); ++i) {
        // Groups may not overlap, so a mapping of the font's own inside the block is skipped.
        if (original[i].code_point > pua_end) add(original[i].code_point, original[i].glyph);
    }
    return groups;
}

bool is_scalar_value(std::uint64_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

}  // namespace

bool ShapeFace::serves(Script script) const {
    return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
}

std::optional<char32_t> allocate_pua_block(char32_t& cursor, std::uint32_t glyph_count) {
    // 1 glyph takes 256 code points and 300 take 512. The sums below are done in 64 bits so that a
    // huge count cannot wrap.
    std::uint64_t width = (std::uint64_t{glyph_count} + 255) / 256 * 256;
    std::uint64_t start = cursor;
    // A block that would end past U+F8FF, or start there because the area
    // is full, goes to plane 15: never onto the ordinary characters after it.
    if (start <= PUA_BMP_END ? start + width > PUA_BMP_END + 1 : start < PUA_PLANE15_START) start = PUA_PLANE15_START;
    // A block of 256 at 0xFFF00 would run to 0xFFFFF, past the last private-use character 0xFFFFD,
    // so it starts at 0x100000 instead.
    if (start < PUA_PLANE15_END + 1 && start + width >= PUA_PLANE15_END + 1) start = PUA_PLANE16_START;
    // A font of more than 65280 glyphs rounds up to at least 65536 code points, which no plane can
    // hold, so it ends here too.
    if (start + width > PUA_PLANE16_END) return std::nullopt;
    // The cursor only moves forward: space skipped at the end of an area is not used by a later,
    // smaller block.
    cursor = static_cast<char32_t>(start + width);
    return static_cast<char32_t>(start);
}

std::optional<std::vector<std::uint8_t>> patch_cmap(FontBytes file, std::uint32_t face_index, std::uint32_t pua_base,
                                                     std::uint32_t glyph_count) {
    const std::uint64_t size = file.size();
    if (glyph_count == 0 || std::uint64_t{pua_base} + glyph_count - 1 > PUA_PLANE16_END) return std::nullopt;

    // The face's table directory.
    std::uint64_t dir = 0;
    // A collection keeps its face count at byte 8 and the directory offsets from byte 12.
    // Otherwise the directory is at 0, and parse_face below judges the face index.
    if (size >= 4 && file[0] == 't' && file[1] == 't' && file[2] == 'c' && file[3] == 'f') {
        // The offset entry of face 2 takes bytes 20 to 23, so the file must have at least 24
        // bytes.
        if (size < 12 || face_index >= get_u32(file, 8) || size < 16 + 4ULL * face_index) return std::nullopt;
        dir = get_u32(file, 12 + 4 * face_index);
    } else if (size < 4) {
        return std::nullopt;
    }
    if (dir + 6 > size) return std::nullopt;
    // The count comes from the file, so it is capped by the number of 16-byte records the
    // remaining bytes could hold.
    std::uint64_t tables = std::min<std::uint64_t>(get_u16(file, dir + 4), (size - dir) / 16);
    std::optional<std::uint64_t> record;
    for (std::uint64_t i = 0; i < tables; ++i) {
        std::uint64_t rec = dir + 12 + 16 * i;
        if (rec + 16 > size) break;
        if (file[rec] == 'c' && file[rec + 1] == 'm' && file[rec + 2] == 'a' && file[rec + 3] == 'p') {
            record = rec;
            break;
        }
    }
    if (!record) return std::nullopt;

    // The old table must be whole and hold its encoding records.
    std::uint64_t old_offset = get_u32(file, *record + 8), old_length = get_u32(file, *record + 12);
    if (old_offset + old_length > size || old_length <= 3) return std::nullopt;
    std::uint64_t records = get_u16(file, old_offset + 2);
    if (old_length < 4 + 8 * records) return std::nullopt;

    // Everything the face mapped stays mapped: FreeType and HarfBuzz both
    // prefer a (3,10) subtable over the others, so the new one must carry
    // the old mappings as well as the private-use block.
    // A face whose map cannot be read (or not at a sane cost) is not
    // patched: a copy mapping only the private-use block would lose its
    // ordinary characters.
    auto face = parse_face(file, face_index);
    if (!face) return std::nullopt;
    auto original = unicode_mappings(*face);
    if (!original) return std::nullopt;
    auto groups = union_groups(*original, pua_base, glyph_count);

    // The new subtable has to start on a multiple of 4. An old length of 262 needs 2 bytes of
    // padding, which puts the subtable at 262 + 8 + 2 = 272.
    std::uint64_t padding = (4 - old_length % 4) % 4;
    std::uint64_t subtable_length = 16 + 12 * std::uint64_t{groups.size()};
    std::uint64_t new_length = old_length + 8 + padding + subtable_length;
    // Offsets and lengths are stored in 32 bits; the 3 allows for the most padding that can follow
    // the file.
    if (new_length > 0xFFFFFFFFULL || size + 3 + new_length > 0xFFFFFFFFULL) return std::nullopt;

    std::vector<std::uint8_t> out;
    out.reserve(size + 6 + new_length);
    // The file is kept whole and the new table goes after it, so no other table moves and their
    // offsets stay right.
    out.assign(file.begin(), file.end());
    pad_to_4(out);
    const std::uint64_t table_at = out.size();

    put_u16(out, 0);
    put_u16(out, static_cast<std::uint32_t>(records + 1));
    for (std::uint64_t i = 0; i < records; ++i) {
        std::uint64_t rec = old_offset + 4 + 8 * i;
        put_u16(out, get_u16(file, rec));
        put_u16(out, get_u16(file, rec + 2));
        // Subtable offsets count from the start of the table, and the added record pushes every
        // subtable back by 8 bytes. With 3 old records, a subtable at 28 is now at 36.
        put_u32(out, static_cast<std::uint32_t>(get_u32(file, rec + 4) + 8));
    }
    put_u16(out, 3);
    put_u16(out, 10);
    put_u32(out, static_cast<std::uint32_t>(old_length + 8 + padding));
    // The old subtables are copied as one block, so their distances from each other do not change.
    auto body = file.subspan(old_offset + 4 + 8 * records, old_length - 4 - 8 * records);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), padding, 0);

    // The format-12 header: format, a reserved 0, the length with header and groups, language 0,
    // and the group count.
    put_u16(out, 12);
    put_u16(out, 0);
    put_u32(out, static_cast<std::uint32_t>(subtable_length));
    put_u32(out, 0);
    put_u32(out, static_cast<std::uint32_t>(groups.size()));
    for (const auto& g : groups) {
        put_u32(out, g.start);
        put_u32(out, g.end);
        put_u32(out, g.glyph);
    }
    pad_to_4(out);

    // The copy begins with the original file, so the record's position is the same in both. It can
    // be redirected only now that the table's place is fixed.
    set_u32(out, *record + 8, static_cast<std::uint32_t>(table_at));
    set_u32(out, *record + 12, static_cast<std::uint32_t>(new_length));
    return out;
}

std::optional<ShapeFace> make_shape_face(SharedFontBytes bytes, std::uint32_t face_index,
                                         std::vector<Script> scripts, std::uint32_t pua_base,
                                         std::uint32_t glyph_count) {
    if (!bytes || bytes->empty()) return std::nullopt;
    // The blob gets its own heap-allocated shared pointer, which the callback deletes, so the
    // bytes live as long as HarfBuzz holds the blob.
    auto* keep = new SharedFontBytes(bytes);
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes->data()),
                                     static_cast<unsigned>(bytes->size()), HB_MEMORY_MODE_READONLY, keep,
                                     [](void* p) { delete static_cast<SharedFontBytes*>(p); });
    hb_face_t* face = hb_face_create(blob, face_index);
    // The face keeps its own reference to the blob, so only ours is given up.
    hb_blob_destroy(blob);
    // HarfBuzz returns an empty face, not null, for data it cannot use, so the glyph count is what
    // shows failure.
    if (hb_face_get_glyph_count(face) == 0) {
        hb_face_destroy(face);
        return std::nullopt;
    }
    hb_face_make_immutable(face);
    hb_font_t* font = hb_font_create(face);
    hb_font_make_immutable(font);
    // ShapeFace does not free its pointers: the caller must either register it or destroy both.
    return ShapeFace{face, font, std::move(scripts), pua_base, glyph_count};
}

std::vector<ScriptFont> build_script_fonts(const InstalledFonts& fonts) {
    struct Found {
        std::vector<Script> scripts;
        FontFile file;
    };
    std::vector<Found> groups;
    for (const auto& entry : SCRIPT_FALLBACK_FONTS) {
        auto font = find_font_covering(fonts, entry.candidates, entry.sample);
        if (!font) continue;
        // Scripts found in the same file and face share one group, and so one patched copy and one
        // private-use block.
        auto same = std::find_if(groups.begin(), groups.end(), [&](const Found& g) { return g.file == *font; });
        if (same != groups.end()) {
            same->scripts.push_back(entry.script);
        } else {
            groups.push_back({{entry.script}, *font});
        }
    }

    std::vector<ScriptFont> out;
    char32_t cursor = PUA_BMP_START;
    for (const auto& group : groups) {
        SharedFontBytes original = load_font_file(group.file.path);
        // An unreadable file drops its whole group from the list; later failures fall back to the
        // plain entry.
        if (!original) continue;
        ScriptFont plain{group.scripts, group.file.path, original, group.file.face_index};

        std::vector<Script> shaped;
        for (Script s : group.scripts) {
            // Ethiopic is not shaped, so a group serving it alone keeps the original bytes and
            // uses no private-use space.
            if (s != Script::Ethiopic) shaped.push_back(s);
        }
        auto face = parse_face(*original, group.file.face_index);
        if (shaped.empty() || !face) {
            out.push_back(std::move(plain));
            continue;
        }
        auto base = allocate_pua_block(cursor, face->glyph_count);
        if (!base) {
            out.push_back(std::move(plain));
            continue;
        }
        auto patched_bytes = patch_cmap(*original, group.file.face_index, *base, face->glyph_count);
        if (!patched_bytes) {
            out.push_back(std::move(plain));
            continue;
        }
        auto patched = std::make_shared<const ReadOnlyBytes>(ReadOnlyBytes::copy_of(std::move(*patched_bytes)));
        auto shape_face = make_shape_face(patched, group.file.face_index, shaped, *base, face->glyph_count);
        auto check = parse_face(*patched, group.file.face_index);
        // Glyph 1 is tested because the base itself maps to glyph 0, which face_has_glyph reports
        // as missing.
        bool maps = is_scalar_value(std::uint64_t{*base} + 1) && check && face_has_glyph(*check, *base + 1);
        if (!shape_face || !maps) {
            if (shape_face) {
                // Nothing else owns these yet, so they are released before the group falls back to
                // its plain entry.
                hb_font_destroy(shape_face->font);
                hb_face_destroy(shape_face->face);
            }
            out.push_back(std::move(plain));
            continue;
        }
        // Registration comes after the checks because the registry has no way to remove a face.
        register_shape_face(std::move(*shape_face));
        out.push_back(ScriptFont{group.scripts, group.file.path, patched, group.file.face_index});
    }
    return out;
}

namespace {
std::once_flag script_fonts_flag;
// Separate from the once flag so that script_fonts_if_built can look without waiting for a build
// in progress.
std::atomic<const std::vector<ScriptFont>*> script_fonts_list{nullptr};
}  // namespace

const std::vector<ScriptFont>& script_fonts_once(const InstalledFonts& fonts) {
    std::call_once(script_fonts_flag, [&] {
        // The release store pairs with the acquire loads: a thread that sees the pointer also sees
        // the finished list. The list is not deleted, so references to it stay valid.
        script_fonts_list.store(new std::vector<ScriptFont>(build_script_fonts(fonts)), std::memory_order_release);
    });
    return *script_fonts_list.load(std::memory_order_acquire);
}

const std::vector<ScriptFont>* script_fonts_if_built() { return script_fonts_list.load(std::memory_order_acquire); }

// lock_ is declared before faces_, so the lock is held before faces() can be used, and until the
// reader is destroyed.
ShapeFacesReader::ShapeFacesReader() : lock_(registry().mutex), faces_(&registry().faces) {}

void register_shape_face(ShapeFace face) {
    // Waits for all readers to finish, so a thread must not call this while it holds a
    // ShapeFacesReader.
    std::unique_lock lock(registry().mutex);
    registry().faces.push_back(std::move(face));
}

// The lock ends with the call, but faces are only added, so a true answer stays true.
bool has_shape_faces() {
    ShapeFacesReader reader;
    return !reader.faces().empty();
}

std::size_t shape_face_count() {
    ShapeFacesReader reader;
    return reader.faces().size();
}

bool shape_faces_serve(Script script) {
    ShapeFacesReader reader;
    return std::any_of(reader.faces().begin(), reader.faces().end(),
                       [&](const ShapeFace& f) { return f.serves(script); });
}

}  // namespace bw
