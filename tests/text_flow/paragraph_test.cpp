// Running text read as one paragraph by the Unicode algorithms, then laid
// out by the flow: checked by the order the glyphs stand in, left to right,
// with right-to-left text in its display form (reversed, unshaped).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/unicode.h"
#include "text_flow/paragraph.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace bw {
namespace {

class FixedMetrics : public FlowMetrics {
public:
    float advance(const FlowStyle&, char32_t c) const override { return c == U' ' ? 5 : 10; }
    float line_height(const FlowStyle&) const override { return 20; }
};
const FixedMetrics METRICS;

struct Laid {
    FlowParagraph para;
    FlowLayout layout;
};

Laid lay(const std::vector<FlowRun>& logical, float width, flow::BaseDirection base = flow::BaseDirection::Auto) {
    Laid l;
    l.para = prepare_paragraph(logical, base);
    FlowOptions opt;
    opt.wrap_width = width;
    opt.direction = l.para.direction;
    l.layout = layout_flow(l.para.runs, METRICS, opt);
    return l;
}

// Each line as drawn: fragment texts by x, a space where a gap stands, "/"
// between lines.
std::string shown(const Laid& l) {
    std::string out;
    for (const FlowLine& line : l.layout.lines) {
        if (!out.empty()) out += "/";
        std::vector<FlowFragment> row(l.layout.fragments.begin() + line.first,
                                      l.layout.fragments.begin() + line.first + line.count);
        std::sort(row.begin(), row.end(), [](const FlowFragment& a, const FlowFragment& b) { return a.x < b.x; });
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i && row[i].x > row[i - 1].x + row[i - 1].width + 0.5f) out += " ";
            out += fragment_text(row[i], l.para.runs);
        }
    }
    return out;
}

std::string rev(std::string_view logical) { return unshaped_display_form(logical, true); }

FlowRun text_run(std::string t, bool bold = false) {
    FlowRun r;
    r.text = std::move(t);
    r.style.bold = bold;
    return r;
}

// One line each: the order the bidirectional algorithm gives, whatever the
// inline styles. Before, the viewer put the full stop between the English
// phrase and the Arabic words, and kept "50%" and "2026-05-01" in English
// order inside Arabic text.
TEST(Paragraph, OneLineReadsAsTheBidiAlgorithmOrdersIt) {
    struct Case {
        std::vector<FlowRun> runs;
        std::string shown;
    };
    const Case cases[] = {
        {{text_run("قرأت كتاب Harry Potter.")}, ".Harry Potter " + rev("كتاب") + " " + rev("قرأت")},
        {{text_run("قرأت كتاب "), text_run("Harry Potter", true), text_run(".")},
         ".Harry Potter " + rev("كتاب") + " " + rev("قرأت")},
        {{text_run("קראתי את Harry Potter.")}, ".Harry Potter " + rev("את") + " " + rev("קראתי")},
        {{text_run("ورقم 3.14.")}, ".3.14 " + rev("ورقم")},
        {{text_run("והמספר 3.14.")}, ".3.14 " + rev("והמספר")},
        {{text_run("نسبة 50%")}, "%50 " + rev("نسبة")},
        {{text_run("التاريخ 2026-05-01 اليوم.")}, "." + rev("اليوم") + " 01-05-2026 " + rev("التاريخ")},
        {{text_run("اضغط Ctrl + S")}, "Ctrl + S " + rev("اضغط")},
        {{text_run("see "), text_run("שלום", true), text_run(". ok")}, "see " + rev("שלום") + ". ok"},
        {{text_run("(كلمة).")}, "." + rev("(كلمة)")},
    };
    for (const Case& c : cases) {
        const Laid l = lay(c.runs, 1000);
        EXPECT_EQ(shown(l), c.shown) << c.runs[0].text;
    }
}

// The paragraph's direction comes from the whole paragraph: an English
// paragraph ending in Hebrew words keeps every line left to right, its
// full stop at the right of the Hebrew words.
TEST(Paragraph, EveryLineTakesTheParagraphsDirection) {
    const Laid l = lay({text_run("Some English words: שלום עולם.")}, 200);
    EXPECT_EQ(shown(l), "Some English words:/" + rev("עולם") + " " + rev("שלום") + ".");
    EXPECT_EQ(l.para.direction, FlowDirection::LeftToRight);
    for (const FlowLine& line : l.layout.lines) {
        float left = 1e9f;
        for (std::uint32_t i = line.first; i < line.first + line.count; ++i) left = std::min(left, l.layout.fragments[i].x);
        EXPECT_FLOAT_EQ(left, 0.0f);
    }
    // A right-to-left paragraph keeps every line at the right edge, an
    // English line among them included.
    const Laid rtl = lay({text_run("שלום עולם: Some English words here.")}, 200);
    EXPECT_EQ(rtl.para.direction, FlowDirection::RightToLeft);
    ASSERT_GT(rtl.layout.lines.size(), 1u);
    for (const FlowLine& line : rtl.layout.lines) {
        float right = 0;
        for (std::uint32_t i = line.first; i < line.first + line.count; ++i)
            right = std::max(right, rtl.layout.fragments[i].x + rtl.layout.fragments[i].width);
        EXPECT_FLOAT_EQ(right, 200.0f);
    }
    EXPECT_EQ(shown(rtl).substr(shown(rtl).find('/')), "/.English words here");
}

// Lines break where the Unicode rules allow: Thai and Myanmar words stay
// whole (no dictionary word is cut, no mark or vowel starts a line), and
// the Japanese line rules still hold.
TEST(Paragraph, LinesBreakBetweenWordsInEveryScript) {
    struct Case {
        const char* text;
        float width;
        std::vector<const char*> whole;  // never cut by a line end
    };
    const Case cases[] = {
        {"คำดังนั้นหาตำแหน่งใหม่ให้กับข้อความนี้", 90, {"ดังนั้น", "ตำแหน่ง", "ใหม่", "ข้อความ"}},
        {"ภาษาไทยเขียนติดกันโดยไม่เว้นวรรคระหว่างคำ", 80, {"ภาษา", "เขียน", "ระหว่าง", "วรรค"}},
        {"မြန်မာစာသည်ရေးထားသောစာဖြစ်ပြီး", 100, {"ထား", "သော", "ဖြစ်", "ပြီး"}},
        {"あいう。えお「か」", 40, {"う。", "「か"}},
    };
    for (const Case& c : cases) {
        const Laid l = lay({text_run(c.text)}, c.width);
        EXPECT_GT(l.layout.lines.size(), 1u) << c.text;
        std::string joined;
        for (const FlowLine& line : l.layout.lines) {
            std::string row;
            for (std::uint32_t i = line.first; i < line.first + line.count; ++i) row += fragment_text(l.layout.fragments[i], l.para.runs);
            // No line starts with a mark (a dependent vowel, the visarga, a tone mark).
            std::size_t pos = 0;
            const char32_t first = text::decode_next(row, pos);
            const int8_t type = static_cast<int8_t>(u_charType(static_cast<UChar32>(first)));
            EXPECT_TRUE(type != U_NON_SPACING_MARK && type != U_COMBINING_SPACING_MARK) << c.text << ": " << row;
            joined += row + "/";
        }
        EXPECT_EQ(text::without_bidi_controls(std::string(joined)).size(), std::string(c.text).size() + l.layout.lines.size());
        for (const char* word : c.whole) {
            EXPECT_NE(joined.find(word), std::string::npos) << word << " cut in " << joined;
        }
    }
}

// Styles, links and kept-together code survive; "\n" still ends a line;
// white space is a gap only where a line may break after it.
TEST(Paragraph, RunsKeepTheirStylesAndTheFlowsRules) {
    FlowRun code = text_run("a b");
    code.keep_together = true;
    code.style.font = 1;
    FlowRun link = text_run("שלום");
    link.style.link = 0;
    const Laid l = lay({text_run("x "), code, text_run(" y\nz "), link}, 1000);
    EXPECT_EQ(shown(l), "x a b y/z " + rev("שלום"));
    bool saw_code = false, saw_link = false;
    for (const FlowFragment& f : l.layout.fragments) {
        const FlowRun& r = l.para.runs[f.run];
        if (fragment_text(f, l.para.runs) == "a b") saw_code = r.style.font == 1;
        if (fragment_text(f, l.para.runs) == rev("שלום")) saw_link = r.style.link == 0;
    }
    EXPECT_TRUE(saw_code);
    EXPECT_TRUE(saw_link);
    // An empty text (a blank line of a label) still takes a line.
    EXPECT_EQ(lay({text_run("")}, 100).layout.lines.size(), 1u);
    EXPECT_FLOAT_EQ(lay({text_run("")}, 100).layout.height, 20.0f);
    // "50 %" and "word !" keep their space as text: no line starts with "%" or "!".
    for (const char* t : {"aaaa 50 %", "aaaa word !"}) {
        const Laid narrow = lay({text_run(t)}, 80);
        const std::string s = shown(narrow);
        EXPECT_EQ(s.find("/%"), std::string::npos) << s;
        EXPECT_EQ(s.find("/!"), std::string::npos) << s;
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The code points of a text as a multiset, brackets folded to one of their
// pair, white space and invisible characters dropped: what any reordering must keep.
std::vector<char32_t> kept_chars(std::string_view s) {
    std::vector<char32_t> out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        const char32_t c = text::decode_next(s, pos);
        if (c == U'\n' || text::is_whitespace(c)) continue;  // the flow drops spaces where lines wrap
        const auto dir = u_charDirection(static_cast<UChar32>(c));
        if (dir == U_LEFT_TO_RIGHT_EMBEDDING || dir == U_LEFT_TO_RIGHT_OVERRIDE || dir == U_RIGHT_TO_LEFT_EMBEDDING ||
            dir == U_RIGHT_TO_LEFT_OVERRIDE || dir == U_POP_DIRECTIONAL_FORMAT || dir == U_LEFT_TO_RIGHT_ISOLATE ||
            dir == U_RIGHT_TO_LEFT_ISOLATE || dir == U_FIRST_STRONG_ISOLATE || dir == U_POP_DIRECTIONAL_ISOLATE ||
            u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            continue;  // invisible: joiners and direction marks draw nothing
        out.push_back(std::min(c, static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c)))));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Awkward paragraphs at every width down to none: nothing crashes, every
// character is drawn exactly once, whatever the reordering and breaking.
TEST(Paragraph, AwkwardTextKeepsEveryCharacterOnce) {
    std::string deep;
    for (int i = 0; i < 130; ++i) deep += (i % 2 ? "\u202B" : "\u202A") + std::string(i % 3 ? "a" : "א");
    std::string deep_isolates;
    for (int i = 0; i < 130; ++i) deep_isolates += (i % 2 ? "\u2067" : "\u2066") + std::string("ب1");
    std::string long_mixed;
    for (int i = 0; i < 400; ++i) long_mixed += i % 3 ? "שלום world 12.5% " : "مرحبا (نص) ";
    const std::string cases[] = {
        "", " ", "     ", "\u0301", "\u0301\u0301\u0301", "\u05B0\u05B0", "a\xFF\xFE" "b", "\xD7\x90\xD7\x80\x80", "\xD7",
        "\xC3\xA9\x80\x80\xD7\x91 ok", "\xE0\xB8\xA3\x80\xE0\xB8\xB1", "שלום\xF0\x9F\x91" " x",
        "👨‍👩‍👧‍👦👨‍👩‍👧‍👦🇯🇵🇺🇸👍🏽", "שלום 👨‍👩‍👧‍👦 🇮🇱 עולם", "ภาษาไทยเป็นภาษาที่มีวรรณยุกต์", "กกกกกกกกกกกกกกกกกกกกกกกก",
        "မြန်မာစာသည်မြန်မာနိုင်ငံ၏", "日本語の文章です。「括弧」、句読点。", deep, deep_isolates, long_mixed,
        "\u202E\u202E\u202E", "\u2067", "a\u2069b\u202Cc", "\u200F\u200E\u061C", "(\u05D0[b)c]", "\n\n", "a\n\u05D0\n",
    };
    const float widths[] = {-10, 0, 1, 9, 25, 60, 1000};
    for (const std::string& text : cases) {
        for (const float w : widths) {
            for (const auto base : {flow::BaseDirection::Auto, flow::BaseDirection::RightToLeft,
                                    flow::BaseDirection::LeftToRight}) {
                const Laid l = lay({text_run(text)}, w, base);
                std::string drawn;
                for (const FlowFragment& f : l.layout.fragments) drawn += fragment_text(f, l.para.runs);
                EXPECT_EQ(kept_chars(drawn), kept_chars(text))
                    << "text \"" << text.substr(0, 60) << "\" width " << w << " base " << static_cast<int>(base);
            }
        }
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The order ICU's levels give one line of `text` (paragraph direction from
// its first strong character), right-to-left runs reversed with their
// brackets mirrored, every stretch of spaces one space.
std::string icu_visual_line(std::string_view text) {
    UErrorCode err = U_ZERO_ERROR;
    std::u16string units(text.size() + 1, u'\0');
    int32_t n = 0;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &n, text.data(), static_cast<int32_t>(text.size()),
                  &err);
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, units.data(), n, UBIDI_DEFAULT_LTR, nullptr, &err);
    std::u16string visual(static_cast<std::size_t>(n) + 1, u'\0');
    const int32_t m = ubidi_writeReordered(bidi, visual.data(), static_cast<int32_t>(visual.size()),
                                           UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &err);
    ubidi_close(bidi);
    std::string utf8(static_cast<std::size_t>(m) * 3 + 1, '\0');
    int32_t bytes = 0;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &bytes, visual.data(), m, &err);
    EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
    utf8.resize(static_cast<std::size_t>(bytes));
    std::string out;
    for (const char c : utf8)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Numbers separated by spaces inside right-to-left text each stand where
// ICU's levels put them: the space between two numbers reads right to left,
// so "1 555 0100" in an Arabic line shows as "0100 555 1". Before, the flow
// gave such a space the numbers' level and drew them as one left-to-right
// run. Styles splitting the line change nothing.
TEST(Paragraph, NumbersBetweenSpacesStandWhereTheBidiLevelsPutThem) {
    const char* lines[] = {
        "اتصل على +1 555 0100 الآن.",
        "الأسعار 10 20 30 ريال.",
        "המחירים 10 20 30 שקל.",
        "התקשרו ל-03 555 1234 היום",
        "التاريخ 01 05 2026 اليوم",
        "בתאריך 1.5.2026 15:30 נפגשנו",
        "السعر $ 5 00 فقط",
        "see המחירים 10 20 30 שקל today",
        "Call +1 555 0100 now",
        "اتصل على ١ ٥٥٥ ٠١٠٠ الآن",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::string want = icu_visual_line(line);
        EXPECT_EQ(shown(lay({text_run(line)}, 2000)), want);
        // The same line with its middle in bold.
        const std::string_view s = line;
        const std::size_t third = s.size() / 3;
        std::size_t a = third, b = 2 * third;
        while (a < s.size() && !text::is_char_boundary(s, a)) ++a;
        while (b < s.size() && !text::is_char_boundary(s, b)) ++b;
        EXPECT_EQ(shown(lay({text_run(std::string(s.substr(0, a))), text_run(std::string(s.substr(a, b - a)), true),
                             text_run(std::string(s.substr(b)))},
                            2000)),
                  want)
            << "split at bytes " << a << " and " << b;
    }
}

// A word wider than the line is cut between grapheme clusters, never inside
// one: a flag stays whole, a mark stays on its letter's line.
std::string long_cluster(std::string base, std::string_view mark) {
    for (int i = 0; i < 40; ++i) base += mark;
    return base;
}

TEST(Paragraph, AWordWiderThanTheLineIsCutBetweenClusters) {
    struct Case {
        std::string text;
        float width;
        std::string shown;
    };
    const Case cases[] = {
        {"🇯🇵🇺🇸🇩🇪", 25, "🇯🇵/🇺🇸/🇩🇪"},
        {"e\u0301e\u0301e\u0301", 25, "e\u0301/e\u0301/e\u0301"},
        {"a👍🏽b", 15, "a/👍🏽/b"},
        {"א\u05B8ב\u05B8ג\u05B8", 25, "א\u05B8/ב\u05B8/ג\u05B8"},
        {"e\u0301e\u0301", 15, "e\u0301/e\u0301"},
        {"א\u05B8ב\u05B8", 15, "א\u05B8/ב\u05B8"},
        // Clusters longer than 64 bytes, in both directions.
        {"x" + long_cluster("a", "\u0301") + "y", 15, "x/" + long_cluster("a", "\u0301") + "/y"},
        {"ב" + long_cluster("א", "\u05B8") + "ג", 15, "ב/" + long_cluster("א", "\u05B8") + "/ג"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(lay({text_run(c.text)}, c.width)), c.shown) << c.text;
}

}  // namespace
}  // namespace bw
