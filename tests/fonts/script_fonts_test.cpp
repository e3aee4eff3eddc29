/*
 * Checks how installed fonts are made ready for scripts that need shaping: a face gets a block of
 * private-use code points, and a copy of its 'cmap' maps block start + glyph id back to that
 * glyph. The tests go from the parts to the whole: first the block allocator, then patch_cmap on
 * real and synthetic fonts, then build_script_fonts, which uses both on a scanned folder. FreeType
 * and HarfBuzz read the results as independent judges beside the program's own lookup. Faces
 * registered for shaping outlast a single test, so the build tests count them beforehand and check
 * only what was added.
 */
#include "fonts/script_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include "font_fixtures.h"

namespace bw {
namespace {

using namespace bw::test;
namespace fs = std::filesystem;

// FreeType as ImGui's font builder uses it: the Unicode charmap it selects.
class FreeTypeFace {
public:
    // FreeType reads a memory face straight from the caller's bytes without copying them, so
    // `bytes` must outlive this object. The charmap is selected only if the face opened; ok() is
    // true when both steps succeeded.
    FreeTypeFace(std::span<const std::uint8_t> bytes, std::uint32_t index) {
        FT_Init_FreeType(&lib_);
        ok_ = FT_New_Memory_Face(lib_, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face_) == 0 &&
              FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0;
    }
    // The face goes before the library, because closing the library destroys the faces that still
    // belong to it.
    ~FreeTypeFace() {
        if (face_) FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    bool ok() const { return ok_; }
    // 0 means that the selected charmap has no glyph for the character.
    std::uint32_t glyph(char32_t c) const { return FT_Get_Char_Index(face_, c); }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

// Copies the shared bytes into a plain vector, so that a test can compare them with a file's
// contents by value.
std::vector<std::uint8_t> copy_of(const SharedFontBytes& bytes) {
    const std::span<const std::uint8_t> view = bytes->bytes();
    return {view.begin(), view.end()};
}

// Shapes `text` with one face and returns the glyph ids in HarfBuzz's output order, which for
// right-to-left text is left to right as drawn. A 0 among them is a character the font lacks.
std::vector<std::uint32_t> harfbuzz_glyphs(const std::vector<std::uint8_t>& bytes, std::uint32_t index,
                                           std::string_view text) {
    // The blob only borrows the bytes: read-only mode and no destroy callback mean that HarfBuzz
    // neither writes to them nor frees them.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, index);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    // Sets script, direction and language from the text itself. Shaping needs a direction, and
    // Arabic or Devanagari forms depend on the script.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    std::vector<std::uint32_t> out;
    // After hb_shape the `codepoint` field holds a glyph id, no longer a character. The array
    // belongs to the buffer, so the ids are copied out before the buffer is destroyed.
    for (unsigned i = 0; i < n; ++i) out.push_back(info[i].codepoint);
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

TEST(AllocatePuaBlock, FillsTheBasicPlanesAreaFirst) {
    // A font's glyph lookup grows to its highest code point: blocks go below
    // U+F900 while they fit there.
    char32_t cursor = PUA_BMP_START;
    // Sizes are rounded up to whole blocks of 256: 1648 glyphs take 7 blocks (0x700), and 4000
    // take 16 (0x1000), which puts the cursor on U+F700.
    EXPECT_EQ(allocate_pua_block(cursor, 1648), char32_t{0xE000});
    EXPECT_EQ(cursor, char32_t{0xE700});
    EXPECT_EQ(allocate_pua_block(cursor, 4000), char32_t{0xE700});
    EXPECT_EQ(cursor, char32_t{0xF700});
    EXPECT_EQ(allocate_pua_block(cursor, 256), char32_t{0xF700}) << "up to U+F7FF fits";
    // From U+F800, 257 glyphs need two blocks and would end at U+F9FF. A face is not split, so all
    // of it moves to plane 15 and the cursor leaves U+F800–U+F8FF behind unused.
    EXPECT_EQ(allocate_pua_block(cursor, 257), char32_t{0xF0000}) << "512 would reach past U+F8FF";
    EXPECT_EQ(cursor, char32_t{0xF0200});
}

TEST(AllocatePuaBlock, BlocksAfterAFilledBasicPlaneAreaGoToPlane15) {
    // U+E000–U+F8FF is 25 blocks of 256: faces that fill it exactly leave
    // the cursor on U+F900, the compatibility ideographs.
    struct Case {
        std::uint32_t first, next;
        char32_t first_at, next_at;
    };
    // 6400 glyphs fill the area exactly, and 6399 do too once rounded up. 6144 glyphs are 24
    // blocks and leave one at U+F800: 256 glyphs still fit there, while 300 round up to 512 and do
    // not.
    const Case cases[] = {
        {6400, 1, 0xE000, 0xF0000},
        {6144, 256, 0xE000, 0xF800},
        {6144, 300, 0xE000, 0xF0000},
        {6399, 1, 0xE000, 0xF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.next);
        char32_t cursor = PUA_BMP_START;
        EXPECT_EQ(allocate_pua_block(cursor, c.first), c.first_at);
        const std::optional<char32_t> next = allocate_pua_block(cursor, c.next);
        ASSERT_TRUE(next);
        EXPECT_EQ(*next, c.next_at);
        // Whichever way the block went, it must end inside the basic plane's area or start in
        // plane 15 or later, with nothing in between.
        EXPECT_TRUE(*next + c.next - 1 <= PUA_BMP_END || *next >= PUA_PLANE15_START) << std::hex << unsigned(*next);
    }
}

TEST(AllocatePuaBlock, LayoutAcrossPlanes) {
    char32_t cursor = PUA_PLANE15_START;
    EXPECT_EQ(allocate_pua_block(cursor, 3000), char32_t{0xF0000});
    EXPECT_EQ(cursor, char32_t{0xF0C00}) << "3000 glyphs take 3072 code points";
    EXPECT_EQ(allocate_pua_block(cursor, 256), char32_t{0xF0C00});
    EXPECT_EQ(cursor, char32_t{0xF0D00});

    char32_t fresh = PUA_PLANE15_START;
    // Private use in planes 15 and 16 stops at xFFFD, which leaves 65534 code points in each. A
    // refusal must not move the cursor, or later and smaller faces would lose their room.
    EXPECT_FALSE(allocate_pua_block(fresh, 65535)) << "65536 code points fit in neither plane";
    EXPECT_EQ(fresh, PUA_PLANE15_START);

    cursor = 0xF8000;
    // 40000 glyphs round up to 157 blocks, 40192 code points. From U+F8000 they would end at
    // U+101CFF, so the block starts at plane 16 instead; a second one from U+109D00 would end at
    // U+1139FF, past the last code point.
    EXPECT_EQ(allocate_pua_block(cursor, 40000), char32_t{0x100000}) << "40192 would reach past plane 15";
    EXPECT_EQ(cursor, char32_t{0x100000 + 40192});
    char32_t before = cursor;
    EXPECT_FALSE(allocate_pua_block(cursor, 40000)) << "a second one would end past U+10FFFD";
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(allocate_pua_block(cursor, 100), before) << "a smaller face still fits";
}

// The patched font must keep every ordinary character for both libraries
// the program uses: FreeType and HarfBuzz each prefer the (3,10) subtable
// the patch adds, so a subtable holding only the private-use block would
// make them lose the whole font.
TEST(PatchCmap, RoundTripThroughFreeTypeAndHarfBuzz) {
    // `probes` are looked up one character at a time through FreeType; `word` is shaped as a whole
    // through HarfBuzz, so its contextual forms and ligatures are compared too.
    struct Case {
        const char* font;
        std::u32string probes;
        std::string word;
    };
    const Case cases[] = {
        {"truetype/noto/NotoSansArabic-Regular.ttf", U"\u0639\u0628\u06CC", "عربي"},
        {"truetype/dejavu/DejaVuSans.ttf", U"A\u0639\u05D0", "שלום"},
        {"truetype/noto/NotoSansDevanagari-Regular.ttf", U"\u0915\u093F", "हिन्दी"},
        {"truetype/noto/NotoSansThai-Regular.ttf", U"\u0E01\u0E32", "ภาษาไทย"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto original = read_all(system_font(c.font));
        auto face = parse_face(original, 0);
        ASSERT_TRUE(face);
        const std::uint32_t base = 0xF0000;
        auto patched = patch_cmap(original, 0, base, face->glyph_count);
        ASSERT_TRUE(patched);

        FreeTypeFace before(original, 0), after(*patched, 0);
        ASSERT_TRUE(before.ok());
        ASSERT_TRUE(after.ok());
        for (char32_t probe : c.probes) {
            EXPECT_NE(before.glyph(probe), 0u) << std::hex << std::uint32_t{probe};
            EXPECT_EQ(after.glyph(probe), before.glyph(probe)) << std::hex << std::uint32_t{probe};
        }
        // Samples from the start, middle and end of the block. Glyph 0 is left out because its
        // result could not be told from a failed lookup.
        for (std::uint32_t g : {1u, 2u, face->glyph_count / 2, face->glyph_count - 1}) {
            EXPECT_EQ(after.glyph(base + g), g);
        }
        // The block holds exactly glyph_count code points, so the one after it must stay unmapped.
        EXPECT_EQ(after.glyph(base + face->glyph_count), 0u);

        auto shaped_before = harfbuzz_glyphs(original, 0, c.word);
        ASSERT_FALSE(shaped_before.empty());
        // If the original font lacked a character, two equal results full of glyph 0 would prove
        // nothing about the patch.
        EXPECT_EQ(std::count(shaped_before.begin(), shaped_before.end(), 0u), 0);
        EXPECT_EQ(harfbuzz_glyphs(*patched, 0, c.word), shaped_before);

        // Our own lookup: the private-use block and everything mapped before.
        auto check = parse_face(*patched, 0);
        ASSERT_TRUE(check);
        EXPECT_TRUE(face_has_glyph(*check, base + 1));
        // The expected mappings come from the original face and are looked up in the patched one,
        // so a character that got lost or changed its glyph shows up here.
        auto mapped = unicode_mappings(*face);
        ASSERT_TRUE(mapped);
        for (const auto& m : *mapped) {
            ASSERT_EQ(cmap_glyph(*check, m.code_point), m.glyph) << std::hex << std::uint32_t{m.code_point};
        }
    }
}

TEST(PatchCmap, LayoutAndAlignment) {
    // A 'cmap' whose length is not a multiple of 4, in a file whose length
    // is not a multiple of 4 either.
    std::vector<std::uint8_t> sub;
    be16(sub, 0);
    be16(sub, 262);
    be16(sub, 0);
    std::vector<std::uint8_t> glyphs(256, 0);
    glyphs['A'] = 3;
    sub.insert(sub.end(), glyphs.begin(), glyphs.end());
    auto cmap = cmap_table({{0, 3, sub}});  // 4 + 8 + 262 = 274 bytes
    auto bytes = sfnt({cmap, head_table(), maxp_table(5), {"zzzz", {1, 2, 3}}});
    // The four padded tables make a file of 420 bytes; without the last zero it has 419, so the
    // patch must add a byte before its new table.
    bytes.resize(bytes.size() - 1);  // drop the last table's padding: 3 mod 4
    ASSERT_NE(bytes.size() % 4, 0u);
    const std::uint32_t old_length = static_cast<std::uint32_t>(cmap.second.size());
    // 274 bytes leave 2 over a multiple of 4, so 2 bytes of padding go between the old subtables
    // and the new one.
    const std::uint32_t padding = (4 - old_length % 4) % 4;

    auto patched = patch_cmap(bytes, 0, 0xF0000, 5);
    ASSERT_TRUE(patched);
    EXPECT_EQ(patched->size() % 4, 0u);
    auto record = find_table(*patched, 0, "cmap");
    ASSERT_TRUE(record);
    // The old file stays in front; only the cmap record's offset and length
    // change (the record is the first of the directory).
    std::vector<std::uint8_t> front(patched->begin(), patched->begin() + static_cast<std::ptrdiff_t>(bytes.size()));
    // Bytes 20 to 27 are the offset and length in the first directory record, after the 12-byte
    // header, the tag and the checksum. With the old values put back, the whole front must match,
    // the checksum included.
    std::copy(bytes.begin() + 12 + 8, bytes.begin() + 12 + 16, front.begin() + 12 + 8);
    EXPECT_EQ(front, bytes);
    // 419 rounds up to 420, where the new 'cmap' starts.
    EXPECT_EQ(record->offset, (bytes.size() + 3) / 4 * 4);
    // One group for 'A' plus the private-use group.
    EXPECT_EQ(record->length, old_length + padding + 8 + 16 + 2 * 12);
    auto face = parse_face(*patched, 0);
    ASSERT_TRUE(face);
    std::uint32_t t = record->offset;
    // Big-endian readers for the raw bytes, so that the layout is checked without the parser under
    // test.
    auto u16 = [&](std::uint32_t at) { return (std::uint32_t{(*patched)[at]} << 8) | (*patched)[at + 1]; };
    auto u32 = [&](std::uint32_t at) { return (u16(at) << 16) | u16(at + 2); };
    EXPECT_EQ(u16(t + 2), 2u);
    // The added encoding record takes 8 bytes ahead of the subtables: the old one moves from 12 to
    // 20.
    EXPECT_EQ(u32(t + 8), 12u + 8) << "old subtable offsets move by 8";
    EXPECT_EQ(u16(t + 12), 3u);
    EXPECT_EQ(u16(t + 14), 10u);
    std::uint32_t sub_at = u32(t + 16);
    // 274 + 8 + 2 = 284, a multiple of 4 within a table that is itself aligned.
    EXPECT_EQ(sub_at, old_length + 8 + padding);
    EXPECT_EQ(sub_at % 4, 0u);
    EXPECT_EQ(u16(t + sub_at), 12u);
    EXPECT_EQ(cmap_glyph(*face, 'A'), 3u);
    EXPECT_EQ(cmap_glyph(*face, 0xF0004), 4u);
    EXPECT_EQ(cmap_glyph(*face, 0xF0005), 0u);
}

TEST(PatchCmap, OnlyTheChosenFaceOfACollectionChanges) {
    // `glyph` is used as a format 4 delta: 'A' reads as 0x41 + 1 in the first face and 0x41 + 2 in
    // the second. Both are above the 10 glyphs claimed, which cmap_glyph does not check.
    auto face_tables = [](std::uint16_t glyph) {
        return std::vector<Table>{head_table(), maxp_table(10), cmap_table({{3, 1, format4({{0x41, 0x41, glyph}})}})};
    };
    auto ttc = collection({face_tables(1), face_tables(2)});
    auto patched = patch_cmap(ttc, 1, 0xF0000, 10);
    ASSERT_TRUE(patched);
    auto offsets = face_directory_offsets(ttc);
    ASSERT_TRUE(offsets);
    std::uint32_t face1_dir = (*offsets)[1];
    // The compared bytes end where face 1's directory starts, so they hold face 0's table data as
    // well as its directory.
    EXPECT_TRUE(std::equal(patched->begin(), patched->begin() + face1_dir, ttc.begin()))
        << "the header and face 0's directory are left alone";
    auto face0 = parse_face(*patched, 0), face1 = parse_face(*patched, 1);
    ASSERT_TRUE(face0 && face1);
    EXPECT_FALSE(face_has_glyph(*face0, 0xF0001));
    EXPECT_EQ(cmap_glyph(*face1, 0xF0001), 1u);
    EXPECT_EQ(cmap_glyph(*face1, 'A'), 0x41u + 2);
    EXPECT_EQ(cmap_glyph(*face0, 'A'), 0x41u + 1);
}

TEST(PatchCmap, RefusesStructuresThatDoNotAllowIt) {
    auto good_cmap = cmap_table({{3, 1, format4({{0x41, 0x41, 1}})}});
    // The unspoiled font must be accepted first; otherwise the refusals below could have some
    // other cause.
    EXPECT_TRUE(patch_cmap(sfnt({head_table(), maxp_table(4), good_cmap}), 0, 0xF0000, 4));

    EXPECT_FALSE(patch_cmap(sfnt({head_table(), maxp_table(4)}), 0, 0xF0000, 4)) << "no cmap";
    auto claims_records = good_cmap;
    // Byte 3 is the low byte of the record count. 200 records would need 4 + 200 * 8 = 1604 bytes,
    // and this table has 44.
    claims_records.second[3] = 200;  // 200 records cannot fit in the table
    EXPECT_FALSE(patch_cmap(sfnt({head_table(), maxp_table(4), claims_records}), 0, 0xF0000, 4));
    auto past_end = sfnt({head_table(), maxp_table(4), good_cmap});
    // 'cmap' is the last table and its 44 bytes need no padding, so the cut removes 8 bytes of the
    // table itself.
    past_end.resize(past_end.size() - 8);
    EXPECT_FALSE(patch_cmap(past_end, 0, 0xF0000, 4)) << "cmap reaching past the end of the file";
    auto ttc = collection({{head_table(), maxp_table(4), good_cmap}});
    EXPECT_FALSE(patch_cmap(ttc, 1, 0xF0000, 4)) << "no such face";
    EXPECT_FALSE(patch_cmap(std::vector<std::uint8_t>{0, 1, 0}, 0, 0xF0000, 4));
    EXPECT_FALSE(patch_cmap(std::vector<std::uint8_t>{'t', 't', 'c', 'f', 0, 0, 0, 0}, 0, 0xF0000, 4));
}

TEST(BuildScriptFonts, GroupsScriptsByFontAndPatchesShapedOnes) {
    FontDir dir;
    dir.link("DejaVuSans.ttf", "truetype/dejavu/DejaVuSans.ttf");
    dir.link("NotoSansEthiopic-Regular.ttf", "truetype/noto/NotoSansEthiopic-Regular.ttf");
    dir.link("NotoSansThai-Regular.ttf", "truetype/noto/NotoSansThai-Regular.ttf");
    std::vector<fs::path> dirs = {dir.path()};
    auto map = scan_font_dirs(dirs);
    // Taken before the build, since faces from earlier tests may already be registered.
    std::size_t faces_before = ShapeFacesReader().faces().size();

    auto fonts = build_script_fonts(map);
    ASSERT_EQ(fonts.size(), 3u);
    // DejaVu Sans is the fallback of both Arabic and Hebrew: one group.
    EXPECT_EQ(fonts[0].scripts, (std::vector<Script>{Script::Arabic, Script::Hebrew}));
    EXPECT_EQ(fonts[0].path, dir.path() / "DejaVuSans.ttf");
    EXPECT_EQ(fonts[1].scripts, (std::vector<Script>{Script::Thai}));
    EXPECT_EQ(fonts[2].scripts, (std::vector<Script>{Script::Ethiopic}));

    auto dejavu = read_all(system_font("truetype/dejavu/DejaVuSans.ttf"));
    auto ethiopic = read_all(system_font("truetype/noto/NotoSansEthiopic-Regular.ttf"));
    EXPECT_GT(fonts[0].bytes->size(), dejavu.size()) << "patched copy";
    EXPECT_EQ(copy_of(fonts[2].bytes), ethiopic) << "Ethiopic is never shaped: the file's own bytes";

    ShapeFacesReader reader;
    // Three fonts but two new faces: Ethiopic is not shaped, so its font is not registered. New
    // faces are appended in the order of `fonts`.
    ASSERT_EQ(reader.faces().size(), faces_before + 2);
    const ShapeFace& arabic_hebrew = reader.faces()[faces_before];
    const ShapeFace& thai = reader.faces()[faces_before + 1];
    EXPECT_EQ(arabic_hebrew.scripts, (std::vector<Script>{Script::Arabic, Script::Hebrew}));
    EXPECT_EQ(arabic_hebrew.pua_base, 0xE000u);
    EXPECT_EQ(arabic_hebrew.glyph_count, parse_face(dejavu, 0)->glyph_count);
    // Right after it while it fits below U+F900, else in plane 15 (DejaVu
    // Sans alone fills U+E000–U+F8FF): never on the ordinary characters.
    const char32_t after = 0xE000u + (arabic_hebrew.glyph_count + 255) / 256 * 256;
    // The allocator tests the rounded size and this line the plain glyph count. Both agree because
    // `after` and U+F900 are multiples of 256.
    EXPECT_EQ(thai.pua_base, after + thai.glyph_count <= PUA_BMP_END + 1 ? after : PUA_PLANE15_START);
    EXPECT_TRUE(thai.pua_base + thai.glyph_count <= PUA_BMP_END + 1 || thai.pua_base >= PUA_PLANE15_START);
    EXPECT_EQ(thai.scripts, (std::vector<Script>{Script::Thai}));

    // The bytes the GUI gets map the private-use block for FreeType too.
    FreeTypeFace ft(*fonts[0].bytes, 0);
    ASSERT_TRUE(ft.ok());
    EXPECT_EQ(ft.glyph(arabic_hebrew.pua_base + 7), 7u);
    EXPECT_NE(ft.glyph(U'ع'), 0u);
}

TEST(BuildScriptFonts, FailedCheckAndUnshapedScriptsInAGroup) {
    // One glyph only: the private-use block would hold just its first code
    // point, so the check of the patched face fails and the font is used
    // unshaped; its block is still used up.
    auto to_glyph = [](std::uint16_t c, std::uint16_t g) {
        return std::array<std::uint16_t, 3>{c, c, static_cast<std::uint16_t>(g - c)};
    };
    auto one_glyph = sfnt({head_table(), maxp_table(1), cmap_table({{3, 1, format4({to_glyph(0x0995, 5)})}})});
    // One file serving Thai and (by the key "ebrima") Ethiopic.
    auto thai_ethiopic = sfnt({head_table(), maxp_table(10),
                               cmap_table({{3, 1, format4({to_glyph(0x0E01, 1), to_glyph(0x1200, 2)})}})});
    FontDir dir;
    // These fonts have no 'name' table, so the scan can match them to scripts only by file name.
    dir.write("NotoSansBengali-Regular.ttf", one_glyph);
    dir.write("NotoSansThaiRegularEbrima.ttf", thai_ethiopic);
    std::vector<fs::path> dirs = {dir.path()};
    std::size_t faces_before = ShapeFacesReader().faces().size();

    auto fonts = build_script_fonts(scan_font_dirs(dirs));
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].scripts, (std::vector<Script>{Script::Bengali}));
    EXPECT_EQ(copy_of(fonts[0].bytes), one_glyph);
    EXPECT_EQ(fonts[1].scripts, (std::vector<Script>{Script::Thai, Script::Ethiopic}));
    EXPECT_NE(copy_of(fonts[1].bytes), thai_ethiopic) << "patched for Thai";

    ShapeFacesReader reader;
    ASSERT_EQ(reader.faces().size(), faces_before + 1);
    const ShapeFace& thai = reader.faces().back();
    // The font also serves Ethiopic, but the registered face lists only the script that gets
    // shaped.
    EXPECT_EQ(thai.scripts, (std::vector<Script>{Script::Thai}));
    // The single glyph of the Bengali face still took a whole block, U+E000–U+E0FF.
    EXPECT_EQ(thai.pua_base, 0xE100u) << "the failed face's block stays used";
    EXPECT_EQ(thai.glyph_count, 10u);
    auto patched = parse_face(*fonts[1].bytes, 0);
    ASSERT_TRUE(patched);
    EXPECT_EQ(cmap_glyph(*patched, 0x1200), 2u) << "Ethiopic still drawn from the patched copy";
    // The last of the 10 glyphs: 0xE100 + 9.
    EXPECT_EQ(cmap_glyph(*patched, 0xE109), 9u);
}

TEST(BuildScriptFonts, TwoFacesOfOneCollectionArePatchedApart) {
    // "kohinoor" (face "Kohinoor Devanagari") and "kohinoorbangla" (face
    // "Kohinoor Bangla") both match this one file, each in its own face.
    auto face = [](std::u16string_view name, std::uint16_t c) {
        return std::vector<Table>{head_table(), maxp_table(8),
                                  cmap_table({{3, 1, format4({{c, c, static_cast<std::uint16_t>(3 - c)}})}}),
                                  name_table({{3, 4, utf16be(name)}})};
    };
    // The two faces differ in full name and in the one character they map, each to its own glyph
    // 3.
    auto ttc = collection({face(u"Kohinoor Devanagari", 0x0915), face(u"Kohinoor Bangla", 0x0995)});
    FontDir dir;
    fs::path path = dir.write("KohinoorBangla.ttc", ttc);
    std::vector<fs::path> dirs = {dir.path()};
    std::size_t faces_before = ShapeFacesReader().faces().size();

    auto fonts = build_script_fonts(scan_font_dirs(dirs));
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].scripts, (std::vector<Script>{Script::Devanagari}));
    EXPECT_EQ(fonts[1].scripts, (std::vector<Script>{Script::Bengali}));
    EXPECT_EQ(fonts[0].path, path);
    EXPECT_EQ(fonts[1].path, path);
    EXPECT_EQ(fonts[0].face_index, 0u);
    EXPECT_EQ(fonts[1].face_index, 1u);
    ASSERT_EQ(ShapeFacesReader().faces().size(), faces_before + 2);

    // Each copy maps the private-use block in its own face only.
    for (std::uint32_t own : {0u, 1u}) {
        SCOPED_TRACE(own);
        // Eight glyphs round up to one block of 256, so the second face starts at U+E100.
        const std::uint32_t base = own == 0 ? 0xE000 : 0xE100;
        // Each font's bytes are a copy of the whole collection, so both faces can be read from
        // either copy.
        auto patched = parse_face(*fonts[own].bytes, own), other = parse_face(*fonts[own].bytes, 1 - own);
        ASSERT_TRUE(patched && other);
        EXPECT_EQ(cmap_glyph(*patched, base + 5), 5u);
        EXPECT_FALSE(face_has_glyph(*other, 0xE005));
        EXPECT_FALSE(face_has_glyph(*other, 0xE105));
        EXPECT_EQ(cmap_glyph(*patched, own == 0 ? 0x0915 : 0x0995), 3u);
    }
}

// An empty scan result is no error: no fonts come back and no face is registered.
TEST(BuildScriptFonts, NothingInstalledGivesNothing) {
    std::size_t faces_before = ShapeFacesReader().faces().size();
    EXPECT_TRUE(build_script_fonts(InstalledFonts{}).empty());
    EXPECT_EQ(ShapeFacesReader().faces().size(), faces_before);
}

}  // namespace
}  // namespace bw
