// The shaping-face registry filled as at start-up, and the display lookup
// and direction tests that read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <optional>
#include <string>
#include <thread>

#include "i18n/catalog.h"
#include "i18n/languages.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "i18n/unicode.h"
#include "shape_fixtures.h"

namespace bw {
namespace {

using namespace bw::test;

constexpr std::uint8_t ARABIC_ROW = 2;

struct InterfaceLanguage {
    explicit InterfaceLanguage(std::uint8_t row) { UI_LANGUAGE.store(row); }
    ~InterfaceLanguage() { UI_LANGUAGE.store(ENGLISH_ROW); }
};

// Arabic and Devanagari faces registered once for the whole process.
class Registered : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static std::once_flag once;
        std::call_once(once, [] {
            char32_t cursor = PUA_PLANE15_START;
            arabic_ = new TestFace(make_test_face("truetype/noto/NotoSansArabic-Regular.ttf", {Script::Arabic}, cursor));
            devanagari_ = new TestFace(
                make_test_face("truetype/noto/NotoSansDevanagari-Regular.ttf", {Script::Devanagari}, cursor));
            register_shape_face(arabic_->face);
            register_shape_face(devanagari_->face);
            // One face in the Basic Multilingual Plane's private-use area,
            // where icon fonts keep their symbols too.
            char32_t bmp = PUA_BMP_START;
            thai_ = new TestFace(make_test_face("truetype/noto/NotoSansThai-Regular.ttf", {Script::Thai}, bmp));
            register_shape_face(thai_->face);
        });
    }
    static inline TestFace* arabic_ = nullptr;
    static inline TestFace* devanagari_ = nullptr;
    static inline TestFace* thai_ = nullptr;
};

std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) text::append_utf8(out, c);
    return out;
}

TEST_F(Registered, RawPrivateUseCharactersNeverDrawAsShapedGlyphs) {
    const ShapeFace& thai = thai_->face;
    const ShapeFace& arabic = arabic_->face;
    ASSERT_EQ(thai.pua_base, PUA_BMP_START);
    ASSERT_LT(thai.pua_base + thai.glyph_count, PUA_BMP_END);
    const char32_t first = thai.pua_base, last = thai.pua_base + thai.glyph_count - 1;
    const char32_t past = last + 1, in_arabic = arabic.pua_base + 5, before = PUA_BMP_START - 1;
    const char32_t R = text::REPLACEMENT_CHARACTER;
    struct Case {
        std::u32string raw, shown;
    };
    const Case cases[] = {
        {U"", U""},
        {U"plain text, ünïcode, 日本語", U"plain text, ünïcode, 日本語"},
        {{first}, {R}},
        {{last}, {R}},
        {{U'a', past, U'b'}, {U'a', past, U'b'}},  // past the face's block
        {{PUA_BMP_END, U' ', before}, {PUA_BMP_END, U' ', before}},  // no face's glyph
        {{U'x', in_arabic, U'y'}, {U'x', R, U'y'}},  // plane 15
        {{0xFFFFD, 0x10FFFD}, {0xFFFFD, 0x10FFFD}},
        {{first, U'\n', last}, {R, U'\n', R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.raw));
        EXPECT_EQ(without_shaped_glyph_codes(utf8(c.raw)), utf8(c.shown));
    }
    const std::pair<char32_t, bool> codes[] = {
        {U'A', false}, {before, false}, {first, true}, {last, true},
        {past, false}, {PUA_BMP_END, false}, {arabic.pua_base, true}, {PUA_PLANE16_END, false},
    };
    for (auto [code, shaped] : codes) EXPECT_EQ(is_shaped_glyph_code(code), shaped) << std::hex << unsigned(code);
    // Masked first, then shaped: the note's own icon stays a replacement
    // box while the Thai word beside it is drawn with the face's glyphs.
    const std::string word = shape_text("สวัสดี", false);
    std::size_t pos = 0;
    ASSERT_TRUE(thai.owns(text::decode_next(word, pos)));
    EXPECT_EQ(shape_text(without_shaped_glyph_codes("สวัสดี" + utf8({last})), false), word + utf8({R}));
}

TEST_F(Registered, ShapeTextUsesTheRegistry) {
    std::string word = reference_shaping(*arabic_, "مرحبا", true);
    EXPECT_EQ(shape_text("Hello مرحبا\nworld", false), "Hello " + word + "\nworld");
    // Hebrew has no face here: visual order only.
    EXPECT_EQ(shape_text("שלום", false), "םולש");
}

TEST_F(Registered, RightToLeftGlyphsAreRecognisedAfterShaping) {
    std::string arabic = shape_text("مرحبا", false);
    std::string hindi = shape_text("नमस्ते", false);
    ASSERT_TRUE(needs_shaping("مرحبا"));
    EXPECT_FALSE(needs_shaping(arabic)) << "shaped text is private-use characters only";
    EXPECT_TRUE(has_rtl_glyphs(arabic));
    EXPECT_FALSE(has_rtl_glyphs(hindi));
    EXPECT_FALSE(has_rtl_glyphs("\U0010FFFD"));
    // The Arabic face's block holds exactly its glyphs.
    const ShapeFace& face = arabic_->face;
    auto one = [](char32_t c) {
        std::string s;
        text::append_utf8(s, c);
        return s;
    };
    EXPECT_TRUE(has_rtl_glyphs(one(face.pua_base)));
    EXPECT_TRUE(has_rtl_glyphs(one(face.pua_base + face.glyph_count - 1)));
    EXPECT_FALSE(has_rtl_glyphs(one(face.pua_base + face.glyph_count)));
    EXPECT_FALSE(has_rtl_glyphs(one(devanagari_->face.pua_base + 1)));
    EXPECT_TRUE(has_shape_faces());
    EXPECT_TRUE(shape_faces_serve(Script::Arabic));
    EXPECT_FALSE(shape_faces_serve(Script::Hebrew));
}

TEST_F(Registered, TrInArabicGivesCachedPrivateUseText) {
    InterfaceLanguage lang(ARABIC_ROW);
    // The Arabic catalog does not hold this key, so it comes back as itself.
    std::string_view ja = "テスト", en = "كلمة مرور";
    std::size_t runs = tr_shaping_count(), cached = shaped_text_cache_size();
    std::string_view first = tr(ja, en);
    std::string_view second = tr(ja, en);
    EXPECT_EQ(first.data(), second.data()) << "the same stored text both times";
    EXPECT_EQ(tr_shaping_count(), runs + 1) << "shaped once";
    EXPECT_EQ(shaped_text_cache_size(), cached + 1);
    EXPECT_EQ(first, shape_text(en, true));
    std::size_t pos = 0;
    while (pos < first.size()) {
        char32_t c = text::decode_next(first, pos);
        EXPECT_TRUE(c == U' ' || arabic_->face.owns(c)) << std::hex << std::uint32_t{c};
    }
    EXPECT_EQ(first.data()[first.size()], '\0');
    // Text that needs no shaping is handed back untouched.
    std::string_view latin = "Plain";
    EXPECT_EQ(tr(ja, latin).data(), latin.data());
}

TEST_F(Registered, TrFromTheArabicCatalog) {
    const auto& catalog = catalog_map(ARABIC_ROW);
    auto entry = std::find_if(catalog.begin(), catalog.end(), [](const auto& kv) { return needs_shaping(kv.second); });
    if (entry == catalog.end()) GTEST_SKIP() << "no Arabic catalog entry to look up";
    InterfaceLanguage lang(ARABIC_ROW);
    std::string_view shown = tr("", entry->first);
    EXPECT_EQ(shown, shape_text(entry->second, true));
    EXPECT_NE(shown, entry->second);
}

TEST_F(Registered, TrInEnglishGivesTheTextUnchanged) {
    InterfaceLanguage lang(ENGLISH_ROW);
    std::string_view ja = "保存", en = "Save";
    std::size_t cached = shaped_text_cache_size();
    EXPECT_EQ(tr(ja, en).data(), en.data());
    EXPECT_EQ(shaped_text_cache_size(), cached);
}

TEST_F(Registered, TwoThreadsFillingTheCacheShapeOnce) {
    InterfaceLanguage lang(ARABIC_ROW);
    for (int round = 0; round < 20; ++round) {
        std::string en = "مرحبا " + std::to_string(round);
        std::size_t runs = tr_shaping_count();
        std::latch start(2);
        std::string_view a, b;
        std::thread t1([&] { start.arrive_and_wait(); a = tr("", en); });
        std::thread t2([&] { start.arrive_and_wait(); b = tr("", en); });
        t1.join();
        t2.join();
        EXPECT_EQ(a.data(), b.data());
        EXPECT_EQ(tr_shaping_count(), runs + 1);
    }
}

// Wrapping labels ask for the text tr shaped; the caller's own strings may be
// gone by then, so the answer must not point into them.
TEST_F(Registered, LogicalFormOfATrTextOutlivesTheCallersStrings) {
    InterfaceLanguage lang(ARABIC_ROW);
    std::string en = "نص منقول إلى سلة المهملات";  // not in the catalog: tr falls back to it
    const std::string original = en;
    const std::string_view shown = tr("", en);
    std::fill(en.begin(), en.end(), 'x');  // the caller reuses its buffer
    const std::optional<LogicalText> logical = logical_form(shown);
    ASSERT_TRUE(logical);
    EXPECT_EQ(logical->text, original);
    EXPECT_TRUE(logical->rtl_base);
    // Only the very text tr handed out: not an equal copy, not a part of it.
    const std::string copy(shown);
    EXPECT_FALSE(logical_form(copy));
    EXPECT_FALSE(logical_form(shown.substr(0, shown.size() / 2)));
    EXPECT_FALSE(logical_form(""));
}

TEST_F(Registered, TrFmtShapesWithoutCaching) {
    InterfaceLanguage lang(ARABIC_ROW);
    std::size_t cached = shaped_text_cache_size();
    std::string_view ja = "{n}", en = "عدد {n}";
    std::string shown = tr_fmt(ja, en, {{"n", "42"}});
    EXPECT_EQ(shown, shape_text("عدد 42", true));
    EXPECT_EQ(shaped_text_cache_size(), cached);
}

}  // namespace
}  // namespace bw
