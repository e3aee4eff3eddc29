#include "fonts/opentype.h"

#include <gtest/gtest.h>

#include "font_fixtures.h"
#include "fonts/script_fonts.h"

namespace bw {
namespace {

using namespace bw::test;

std::vector<std::uint8_t> font_with_cmap(const std::vector<CmapRecord>& records, std::uint16_t glyphs = 500) {
    return sfnt({head_table(), maxp_table(glyphs), cmap_table(records)});
}

std::vector<std::uint8_t> format0(std::uint8_t a_glyph) {
    std::vector<std::uint8_t> t;
    be16(t, 0);
    be16(t, 262);
    be16(t, 0);
    std::vector<std::uint8_t> glyphs(256, 0);
    glyphs['A'] = a_glyph;
    t.insert(t.end(), glyphs.begin(), glyphs.end());
    return t;
}

std::vector<std::uint8_t> format6(std::uint16_t first, std::vector<std::uint16_t> glyphs) {
    std::vector<std::uint8_t> t;
    be16(t, 6);
    be16(t, 10 + 2 * static_cast<std::uint32_t>(glyphs.size()));
    be16(t, 0);
    be16(t, first);
    be16(t, static_cast<std::uint32_t>(glyphs.size()));
    for (auto g : glyphs) be16(t, g);
    return t;
}

std::vector<std::uint8_t> format10(std::uint32_t first, std::vector<std::uint16_t> glyphs) {
    std::vector<std::uint8_t> t;
    be16(t, 10);
    be16(t, 0);
    be32(t, 20 + 2 * static_cast<std::uint32_t>(glyphs.size()));
    be32(t, 0);
    be32(t, first);
    be32(t, static_cast<std::uint32_t>(glyphs.size()));
    for (auto g : glyphs) be16(t, g);
    return t;
}

// Format 2: subheader 0 covers the single bytes 'A' and 'B' (glyphs 5, 6),
// but 'B' is the first byte of the two-byte codes 0x4240, 0x4241 (subheader
// 1: glyph 7 + delta 100, and an empty entry), so it is no character itself.
std::vector<std::uint8_t> format2() {
    std::vector<std::uint8_t> t;
    be16(t, 2);
    be16(t, 542);
    be16(t, 0);
    for (std::uint32_t high = 0; high < 256; ++high) be16(t, high == 0x42 ? 8 : 0);
    // Subheaders at 518 and 526; their range offsets (at 524 and 532) point
    // into the glyph array at 534.
    be16(t, 0x41), be16(t, 2), be16(t, 0), be16(t, 534 - 524);
    be16(t, 0x40), be16(t, 2), be16(t, 100), be16(t, 538 - 532);
    for (std::uint16_t g : {5, 6, 7, 0}) be16(t, g);
    return t;
}

// Format 4 with one segment 'a'..'c' read through its glyph array (the
// delta is added to non-zero entries), then the final segment.
std::vector<std::uint8_t> format4_with_array() {
    std::vector<std::uint8_t> t;
    be16(t, 4);
    be16(t, 16 + 16 + 6);
    be16(t, 0);
    be16(t, 4);  // two segments
    be16(t, 0), be16(t, 0), be16(t, 0);
    be16(t, 'c'), be16(t, 0xFFFF);  // end codes
    be16(t, 0);
    be16(t, 'a'), be16(t, 0xFFFF);  // start codes
    be16(t, 3), be16(t, 1);         // deltas
    be16(t, 4), be16(t, 0);         // range offsets: 4 bytes on, the array
    for (std::uint16_t g : {20, 0, 22}) be16(t, g);
    return t;
}

std::vector<std::uint8_t> format14() {
    std::vector<std::uint8_t> t;
    be16(t, 14);
    be32(t, 10);
    be32(t, 0);
    return t;
}

TEST(CmapLookup, ReadsEachFormatAndOnlyUnicodeSubtables) {
    struct Case {
        const char* what;
        std::vector<CmapRecord> records;
        char32_t c;
        std::uint32_t glyph;
    };
    const std::vector<Case> cases = {
        {"format 0", {{0, 3, format0(7)}}, 'A', 7},
        {"format 0 entry 0 is no glyph", {{0, 3, format0(0)}}, 'A', 0},
        {"format 4 delta", {{3, 1, format4({{0x41, 0x5A, 10}})}}, 'C', 0x43 + 10},
        {"format 4 outside segments", {{3, 1, format4({{0x41, 0x5A, 10}})}}, 'a', 0},
        {"format 2 single byte", {{0, 3, format2()}}, 'A', 5},
        {"format 2 first byte alone", {{0, 3, format2()}}, 'B', 0},
        {"format 2 two bytes", {{0, 3, format2()}}, 0x4240, 107},
        {"format 2 empty entry", {{0, 3, format2()}}, 0x4241, 0},
        {"format 2 past the subheader's count", {{0, 3, format2()}}, 0x4242, 0},
        {"format 2 second byte after a single byte", {{0, 3, format2()}}, 0x4140, 0},
        {"format 4 glyph array", {{3, 1, format4_with_array()}}, 'c', 25},
        {"format 4 glyph array zero entry", {{3, 1, format4_with_array()}}, 'b', 0},
        {"format 6", {{0, 3, format6(0x600, {0, 11, 12})}}, 0x602, 12},
        {"format 10", {{0, 4, format10(0x1F600, {5, 6})}}, 0x1F601, 6},
        {"format 12", {{3, 10, format12({{0x10000, 0x10010, 40}})}}, 0x10002, 42},
        {"format 13 maps a range to one glyph", {{3, 10, format12({{0x3000, 0x30FF, 9}}, 13)}}, 0x30AA, 9},
        {"(3,10) in format 4 does not count", {{3, 10, format4({{0x41, 0x5A, 10}})}}, 'A', 0},
        {"symbol encoding does not count", {{3, 0, format4({{0x41, 0x5A, 10}})}}, 'A', 0},
        {"Macintosh platform does not count", {{1, 0, format0(7)}}, 'A', 0},
        {"format 14 is skipped", {{0, 5, format14()}, {0, 3, format0(7)}}, 'A', 7},
        {"first subtable with a glyph decides",
         {{3, 1, format4({{0x41, 0x41, 1}})}, {3, 10, format12({{0x41, 0x42, 90}})}},
         'A',
         0x42},
        {"later subtable fills what the first lacks",
         {{3, 1, format4({{0x41, 0x41, 1}})}, {3, 10, format12({{0x41, 0x42, 90}})}},
         'B',
         91},
    };
    for (const auto& c : cases) {
        auto bytes = font_with_cmap(c.records);
        auto face = parse_face(bytes, 0);
        ASSERT_TRUE(face) << c.what;
        EXPECT_EQ(cmap_glyph(*face, c.c), c.glyph) << c.what;
        EXPECT_EQ(face_has_glyph(*face, c.c), c.glyph != 0) << c.what;
    }
}

TEST(CmapLookup, TruncatedOrHostileTablesReadAsNoGlyph) {
    auto bytes = font_with_cmap({{3, 10, format12({{0x41, 0x5A, 3}})}});
    auto face = parse_face(bytes, 0);
    ASSERT_TRUE(face);
    // Cut the file inside the format-12 group: every read is refused.
    for (std::size_t cut = bytes.size(); cut-- > face->cmap->offset;) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        if (auto f = parse_face(part, 0)) {
            (void)cmap_glyph(*f, 'B');
            (void)unicode_mappings(*f);
        }
    }
    // A group count far beyond the bytes.
    auto huge = format12({{0x41, 0x5A, 3}});
    huge[12] = huge[13] = huge[14] = 0xFF;
    auto hostile = font_with_cmap({{3, 10, huge}});
    auto f = parse_face(hostile, 0);
    ASSERT_TRUE(f);
    EXPECT_EQ(cmap_glyph(*f, 'B'), 4u);
    EXPECT_EQ(cmap_glyph(*f, 0x10FFFF), 0u);
}

TEST(CmapLookup, UnicodeMappingsFollowTheLookupRule) {
    auto bytes = font_with_cmap({{3, 1, format4({{0x41, 0x42, 1}})},
                                 {3, 10, format12({{0x41, 0x43, 90}, {0x10000, 0x10001, 495}})}},
                                /*glyphs=*/496);
    auto face = parse_face(bytes, 0);
    ASSERT_TRUE(face);
    auto map = unicode_mappings(*face);
    ASSERT_TRUE(map);
    std::vector<std::pair<char32_t, std::uint32_t>> got;
    for (auto m : *map) got.emplace_back(m.code_point, m.glyph);
    // 'A' and 'B' from the first subtable, 'C' from the second; U+10001
    // would be glyph 496, past the glyph count, so it names no glyph.
    std::vector<std::pair<char32_t, std::uint32_t>> want = {{0x41, 0x42}, {0x42, 0x43}, {0x43, 92}, {0x10000, 495}};
    EXPECT_EQ(got, want);
}

TEST(CmapLookup, ManyEmptySubtablesStopTheFullReading) {
    // Distinct subtables that each cover all of Unicode and map it to glyph
    // 0: a full reading would try every code point against each of them.
    std::vector<CmapRecord> records;
    for (std::uint32_t i = 0; i < 2 * MAX_CMAP_LOOKUPS_PER_CODE_POINT + 2; ++i) {
        records.push_back({0, 4, format12({{0, 0x10FFFF, 0}}, 13)});
    }
    records.push_back({3, 10, format12({{0x41, 0x41, 7}})});
    auto bytes = font_with_cmap(records);
    auto face = parse_face(bytes, 0);
    ASSERT_TRUE(face);
    EXPECT_EQ(cmap_glyph(*face, 'A'), 7u) << "single lookups still work";
    EXPECT_FALSE(unicode_mappings(*face));
    // Without its mappings the face cannot be patched without losing them.
    EXPECT_FALSE(patch_cmap(bytes, 0, 0xF0000, face->glyph_count));
}

TEST(ParseFace, NeedsAFaceWithHeadAndMaxp) {
    auto single = sfnt({head_table(), maxp_table(42)});
    ASSERT_TRUE(parse_face(single, 0));
    EXPECT_EQ(parse_face(single, 0)->glyph_count, 42u);
    EXPECT_FALSE(parse_face(single, 1));
    EXPECT_FALSE(parse_face(sfnt({maxp_table(42)}), 0));
    EXPECT_FALSE(parse_face(std::vector<std::uint8_t>{}, 0));

    auto ttc = collection({{head_table(), maxp_table(1)}, {head_table(), maxp_table(2)}});
    ASSERT_TRUE(parse_face(ttc, 1));
    EXPECT_EQ(parse_face(ttc, 1)->glyph_count, 2u);
    EXPECT_FALSE(parse_face(ttc, 2));
}

TEST(FaceDirectoryOffsets, CollectionHeaderRules) {
    EXPECT_EQ(face_directory_offsets(sfnt({head_table()})), std::vector<std::uint32_t>{0});
    std::vector<std::uint8_t> short_file = {'t', 't', 'c', 'f', 0, 1, 0, 0};
    EXPECT_FALSE(face_directory_offsets(short_file));

    std::vector<std::uint8_t> header = {'t', 't', 'c', 'f'};
    be32(header, 0x00010000);
    be32(header, 0);
    EXPECT_FALSE(face_directory_offsets(header)) << "a collection of 0 faces";

    std::vector<std::uint8_t> many = {'t', 't', 'c', 'f'};
    be32(many, 0x00010000);
    be32(many, 100);
    for (std::uint32_t i = 0; i < 64; ++i) be32(many, 1000 + i);
    auto offsets = face_directory_offsets(many);
    ASSERT_TRUE(offsets) << "100 faces claimed, only the first 64 are read";
    EXPECT_EQ(offsets->size(), 64u);
    EXPECT_EQ(offsets->back(), 1063u);
    many.resize(many.size() - 4);
    EXPECT_FALSE(face_directory_offsets(many)) << "too short for all its offsets";
}

TEST(ReadFontNames, FamilyAndFullNamesInRecordOrder) {
    auto latin1 = std::vector<std::uint8_t>{'C', 'a', 'f', 0xE9};
    auto bytes = sfnt({name_table({
        {3, 1, utf16be(u"Noto Sans")},
        {3, 2, utf16be(u"Regular")},            // subfamily: not read
        {3, 4, utf16be(u"Noto Sans Regular")},
        {1, 4, latin1},                         // Macintosh: ISO 8859-1
        {3, 4, utf16be(u"  ")},                 // only whitespace
        {0, 1, utf16be(u"\xD835\xDC00x\xD800")},  // a pair, then a lone surrogate
        {3, 1, utf16be(u"Noto Sans")},          // duplicates stay
        {3, 4, {0, 'A', 0}},                    // odd last byte ignored
    })});
    std::vector<std::string> want = {"Noto Sans", "Noto Sans Regular", "Café", "𝐀x\uFFFD", "Noto Sans", "A"};
    EXPECT_EQ(read_font_names(bytes, 0), want);
}

TEST(ReadFontNames, StringsOutsideTheFileAreSkipped) {
    auto bytes = sfnt({name_table({{3, 1, utf16be(u"Good")}, {3, 4, utf16be(u"Cut")}})});
    // The last string ends exactly at the end of the table data; chop it.
    bytes.resize(bytes.size() - 2);
    EXPECT_EQ(read_font_names(bytes, 0), std::vector<std::string>{"Good"});
    EXPECT_TRUE(read_font_names(sfnt({head_table()}), 0).empty());
    EXPECT_TRUE(read_font_names(std::vector<std::uint8_t>{1, 2, 3}, 0).empty());
}

TEST(ReadFontNames, RealCollectionFaces) {
    auto bytes = read_all(system_font("opentype/noto/NotoSansCJK-Regular.ttc"));
    auto offsets = face_directory_offsets(bytes);
    ASSERT_TRUE(offsets);
    ASSERT_GE(offsets->size(), 4u);
    auto names = read_font_names(bytes, (*offsets)[2]);
    EXPECT_NE(std::find(names.begin(), names.end(), "Noto Sans CJK SC"), names.end());
}

}  // namespace
}  // namespace bw
