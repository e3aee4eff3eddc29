// Shaping with explicit faces (nothing registered in the process).
#include "shape/shaping.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shape/display_paragraph.h"
#include "shape_fixtures.h"

namespace bw {
namespace {

using namespace bw::test;

std::string line_of(std::string_view line, bool rtl_base, std::span<const ShapeFace> faces = {}) {
    std::string out;
    shape_line(line, rtl_base, faces, out);
    return out;
}

TEST(Predicates, NeedsShaping) {
    const std::pair<std::string_view, bool> cases[] = {
        {"Plain English", false},  {"Русский текст", false}, {"Ελληνικά", false},
        {"日本語と中文", false},    {"አማርኛ", false},         {"\u200F", false},
        {"abc\u0E01def", true},    {"שלום", true},          {"\uFB50", true},
        {"नमस्ते", true},           {"\u0580", false},       {"", false},
        {"日本\u1000", true},     {"\uA8E0", true},        {"\uAA7F", true},
        {"\uFE70", true},        {"\uFF01\uFEFF", true}, {"\u2014\u3042\uFFFD", false},
        {"\xD6\xFF", false},  // invalid bytes decode to U+FFFD
    };
    for (auto [text, want] : cases) EXPECT_EQ(needs_shaping(text), want) << code_points(text);
}

TEST(Predicates, ShapingScriptRanges) {
    const std::pair<char32_t, std::optional<Script>> cases[] = {
        {0x058F, std::nullopt},      {0x0590, Script::Hebrew},   {0xFB4F, Script::Hebrew},
        {0x0600, Script::Arabic},    {0x08FF, Script::Arabic},   {0xFEFF, Script::Arabic},
        {0x0900, Script::Devanagari}, {0xA8FF, Script::Devanagari}, {0x09FF, Script::Bengali},
        {0x0B80, Script::Tamil},     {0x0C7F, Script::Telugu},   {0x0E7F, Script::Thai},
        {0xAA7F, Script::Myanmar},   {0x0A00, std::nullopt},     {0x1200, std::nullopt},
    };
    for (auto [c, want] : cases) EXPECT_EQ(shaping_script_of(c), want) << std::hex << std::uint32_t{c};
}

TEST(Predicates, StartsRightToLeft) {
    const std::pair<std::string_view, bool> cases[] = {
        {"123 שלום", true},       {"١٢٣ abc", false}, {"!!!", false},   {"", false},
        {"«مرحبا»", true},        {"ª שלום", false},  {"日本 שלום", false}, {"۱۲ ؟ שלום", true},
        {"\u064B abc", true},  // an Arabic mark is a right-to-left character
    };
    for (auto [text, want] : cases) EXPECT_EQ(starts_right_to_left(text), want) << text;
}

TEST(Predicates, StripBidiControls) {
    EXPECT_EQ(strip_bidi_controls("a\u200Db\u202Bc\u2067d\u061Ce\u200Bf"), "abcdef");
    EXPECT_EQ(strip_bidi_controls("a\u2060b\uFEFFc"), "a\u2060b\uFEFFc");
    EXPECT_EQ(has_rtl_glyphs("abc"), false);
    EXPECT_EQ(has_rtl_glyphs("x\u0661"), true) << "Arabic digits count";
    EXPECT_EQ(has_rtl_glyphs("\U000F0001"), false) << "no face registered";
}

// Without faces every line still comes out in visual order.
TEST(ShapeLineFallback, VisualOrder) {
    const std::tuple<std::string_view, bool, std::string_view> cases[] = {
        {"שלום (עולם)", false, "(םלוע) םולש"},
        {"שלום abc עולם", false, "םלוע abc םולש"},
        {"שלום 123 עולם", false, "םלוע 123 םולש"},
        {"abc שלום def", false, "abc םולש def"},
        {"abc שלום", true, "םולש abc"},  // interface text: the line is right to left
        {"abc def", true, "abc def"},
        // Arabic digits alone make an interface line right to left.
        {"abc ١٢", true, "١٢ abc"},
        {"abc ١٢", false, "abc ١٢"},
        // Points stay after their base letter.
        {"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", false, "\u05DD\u05D5\u05B9\u05DC\u05E9\u05B8\u05C1"},
        // A character outside the BMP keeps its place (UTF-16 offsets).
        {"שלום 😀 עולם", false, "םלוע 😀 םולש"},
        {"a\u200Eb", false, "ab"},
        {"", false, ""},
    };
    for (auto [line, rtl, want] : cases) EXPECT_EQ(line_of(line, rtl), want) << line;
}

// Every bidi paragraph of a line is shown, not only the first.
TEST(ShapeLineFallback, EveryParagraphOfALine) {
    const std::tuple<std::string_view, std::string_view> cases[] = {
        {"abc\u2029שלום", "abc\u2029םולש"},
        {"שלום\rabc", "םולש\rabc"},
        {"abc\x1Cשלום\u0085x", "abc\x1Cםולש\u0085x"},
        {"abc\r", "abc\r"},
        {"שלום\u2029", "םולש\u2029"},
    };
    for (auto [line, want] : cases) EXPECT_EQ(line_of(line, false), want) << code_points(line);
}

// Without faces, laying a text out only reorders it: every character but
// the bidi controls comes out once (brackets possibly mirrored), whatever
// mix of directions, paragraph separators and astral characters it holds.
TEST(ShapeText, UnshapedLayoutLosesNoCharacter) {
    const std::string_view pool[] = {"a", " ", "1", "(", ")", "«", "\n", "\r", "\u2029", "\u0085", "\x1C",
                                     "ש", "\u05B8", "ع", "٣", "\u064B", "\u200D", "\u202B", "\u202C", "\u2067",
                                     "😀", "क", "ก", "日"};
    auto canonical = [](std::string_view text) {
        std::u32string chars;
        std::size_t pos = 0;
        while (pos < text.size()) {
            char32_t c = text::decode_next(text, pos);
            if (c == U')') c = U'(';
            if (c == U'»') c = U'«';
            bool control = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                           (c >= 0x200B && c <= 0x200F) || c == 0x061C;
            if (!control) chars.push_back(c);
        }
        std::sort(chars.begin(), chars.end());
        return chars;
    };
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int n = next() % 16; n > 0; --n) text += pool[next() % std::size(pool)];
        bool rtl = next() % 2;
        EXPECT_EQ(canonical(shape_text(text, rtl)), canonical(text)) << code_points(text) << " rtl " << rtl;
    }
}

// Unshaped right-to-left text is reversed by grapheme cluster: an emoji
// keeps its skin tone, a flag its two letters, a letter every combining mark
// (whatever its block), each in logical order within it.
TEST(ShapeText, RightToLeftReversalKeepsClustersWhole) {
    const std::tuple<std::string_view, bool, std::string_view> one_direction[] = {
        {"👍🏽", true, "👍🏽"},
        {"🇮🇱", true, "🇮🇱"},
        {"a\u0301b", true, "ba\u0301"},
        {"a\u1DC0\u0483b", true, "ba\u1DC0\u0483"},
        {"x👍🏽(", true, ")👍🏽x"},  // brackets still mirrored
        {"👍🏽", false, "👍🏽"},
    };
    for (auto [text, rtl, want] : one_direction)
        EXPECT_EQ(shape_one_direction(text, rtl), want) << code_points(text) << " rtl " << rtl;
    const std::pair<std::string_view, std::string_view> lines[] = {
        {"שלום 👍🏽", "👍🏽 םולש"},
        {"שלום 🇮🇱 עולם", "םלוע 🇮🇱 םולש"},
        {"שלום *\u1DC0 עולם", "םלוע *\u1DC0 םולש"},
    };
    for (auto [text, want] : lines) EXPECT_EQ(shape_text(text, false), want) << code_points(text);
    // Labels and notes lay text out through the paragraph flow.
    FlowRun run;
    run.text = "שלום 👍🏽";
    const FlowRun runs[] = {run};
    std::string shown;
    for (const FlowRun& r : display_paragraph(runs, flow::BaseDirection::Auto).runs) shown += r.text;
    EXPECT_NE(shown.find("👍🏽"), std::string::npos) << code_points(shown);
}

TEST(ShapeText, LinesAndUnshapedText) {
    EXPECT_EQ(shape_text("abc\nשלום", false), "abc\nםולש");
    EXPECT_EQ(shape_text("שלום\n", false), "םולש\n");
    EXPECT_EQ(shape_text("a\n\nשלום\r\nb", false), "a\n\nםולש\r\nb");
    EXPECT_EQ(shape_text("no shaping\n", false), "no shaping\n");
    EXPECT_EQ(shape_text("", true), "");
}

class RealFaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char32_t cursor = PUA_PLANE15_START;
        const std::tuple<const char*, Script> fonts[] = {
            {"truetype/noto/NotoSansArabic-Regular.ttf", Script::Arabic},
            {"truetype/noto/NotoSansHebrew-Regular.ttf", Script::Hebrew},
            {"truetype/noto/NotoSansDevanagari-Regular.ttf", Script::Devanagari},
            {"truetype/noto/NotoSansBengali-Regular.ttf", Script::Bengali},
            {"truetype/noto/NotoSansTamil-Regular.ttf", Script::Tamil},
            {"truetype/noto/NotoSansTelugu-Regular.ttf", Script::Telugu},
            {"truetype/noto/NotoSansThai-Regular.ttf", Script::Thai},
            {"truetype/noto/NotoSansMyanmar-Regular.ttf", Script::Myanmar},
        };
        faces_ = new std::vector<TestFace>();
        shape_faces_ = new std::vector<ShapeFace>();
        for (auto [font, script] : fonts) {
            faces_->push_back(make_test_face(font, {script}, cursor));
            shape_faces_->push_back(faces_->back().face);
        }
    }
    const TestFace& face(Script s) const {
        for (const auto& f : *faces_) {
            if (f.face.serves(s)) return f;
        }
        throw std::runtime_error("no face");
    }
    static inline std::vector<TestFace>* faces_ = nullptr;
    static inline std::vector<ShapeFace>* shape_faces_ = nullptr;
};

TEST_F(RealFaces, AWordPerScriptMatchesHarfBuzzOnTheUnpatchedFont) {
    const std::tuple<Script, std::string_view, bool> words[] = {
        {Script::Arabic, "مرحبا", true},     {Script::Hebrew, "שָׁלוֹם", true},
        {Script::Devanagari, "नमस्ते", false}, {Script::Bengali, "বাংলা", false},
        {Script::Tamil, "தமிழ்", false},      {Script::Telugu, "తెలుగు", false},
        {Script::Thai, "ภาษาไทย", false},    {Script::Myanmar, "မြန်မာ", false},
    };
    for (auto [script, word, rtl] : words) {
        std::string want = reference_shaping(face(script), word, rtl);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(code_points(line_of(word, false, *shape_faces_)), code_points(want)) << word;
    }
}

TEST_F(RealFaces, RightToLeftRunInsideEnglish) {
    std::string arabic = reference_shaping(face(Script::Arabic), "مرحبا", true);
    EXPECT_EQ(line_of("Hello مرحبا world", false, *shape_faces_), "Hello " + arabic + " world");
    // An interface line in Arabic is laid out right to left.
    EXPECT_EQ(line_of("Hello مرحبا", true, *shape_faces_), arabic + " Hello");
}

TEST_F(RealFaces, NumbersInRightToLeftText) {
    std::string count = reference_shaping(face(Script::Arabic), "عدد", true);
    std::string two = reference_shaping(face(Script::Arabic), "اثنان", true);
    // Logical: word, 42, word. Shown: the second word leftmost, the number
    // left to right between them, the first word rightmost.
    EXPECT_EQ(line_of("عدد 42 اثنان", false, *shape_faces_), two + " 42 " + count);
    EXPECT_EQ(line_of("عدد 42", false, *shape_faces_), "42 " + count);
}

TEST_F(RealFaces, MixedScriptsUseTheirOwnFaces) {
    std::string hindi = reference_shaping(face(Script::Devanagari), "हिन्दी", false);
    std::string thai = reference_shaping(face(Script::Thai), "ไทย", false);
    EXPECT_EQ(line_of("हिन्दी ไทย", false, *shape_faces_), hindi + " " + thai);
    // A zero-width joiner stays in its Devanagari segment.
    std::string joined = reference_shaping(face(Script::Devanagari), "क्\u200Dष", false);
    EXPECT_EQ(line_of("क्\u200Dष", false, *shape_faces_), joined);
}

// The GUI draws each glyph at its own advance, so a joiner must not come
// out as a glyph (HarfBuzz would keep it as a space glyph of no width).
TEST_F(RealFaces, JoinersLeaveNoGlyphOfTheirOwn) {
    const std::pair<Script, std::string_view> cases[] = {
        {Script::Arabic, "می\u200Cخواهم"},
        {Script::Devanagari, "क्\u200Dष"},
    };
    for (auto [script, word] : cases) {
        const ShapeFace& f = face(script).face;
        hb_codepoint_t space = 0;
        ASSERT_TRUE(hb_font_get_nominal_glyph(f.font, ' ', &space));
        std::string shown = line_of(word, false, *shape_faces_);
        ASSERT_FALSE(shown.empty());
        std::size_t pos = 0;
        while (pos < shown.size()) {
            char32_t c = text::decode_next(shown, pos);
            EXPECT_TRUE(f.owns(c)) << "shaped: " << code_points(shown);
            EXPECT_NE(c, f.pua_base + space) << "the joiner drawn as a space: " << code_points(shown);
        }
    }
}

TEST_F(RealFaces, SegmentWithAMissingGlyphStaysUnshaped) {
    // U+0E3B is not assigned: the Thai font has no glyph for it, so the whole
    // segment is left as it is, not partly shaped.
    std::string_view thai = "กา\u0E3Bข";
    EXPECT_EQ(line_of(thai, false, *shape_faces_), thai);
    EXPECT_EQ(line_of(std::string("x ") + std::string(thai), false, *shape_faces_), "x " + std::string(thai));
}

TEST_F(RealFaces, ScriptWithoutAFaceFallsBack) {
    std::vector<ShapeFace> only_arabic = {face(Script::Arabic).face};
    EXPECT_EQ(line_of("ไทย", false, only_arabic), "ไทย");
    EXPECT_EQ(line_of("שלום", false, only_arabic), "םולש");
}

}  // namespace
}  // namespace bw
