// The shaping-face registry filled as at start-up, and the display lookup
// and direction tests that read it.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "i18n/catalog.h"
#include "i18n/languages.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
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
        });
    }
    static inline TestFace* arabic_ = nullptr;
    static inline TestFace* devanagari_ = nullptr;
};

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
