// Running text in the real frame with the fonts the program installs, read
// by the glyphs drawn: the viewer, the cards and the tag chips lay out a
// paragraph as the bidi algorithm orders it and break its lines where the
// line breaking rules allow (Thai and Myanmar words stay whole).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/note_lifecycle.h"
#include "i18n/languages.h"
#include "shape/shaping.h"
#include "text_flow/unicode_text.h"
#include "translated_app_fixture.h"

namespace bw::test {
namespace {

class UnicodeTextViews : public TranslatedApp {
protected:
    std::uint8_t row() const override { return ENGLISH_ROW; }

    void open(const char* file, Pane pane) {
        const auto i = find_note_index(*app, fx.workspace() / file);
        ASSERT_TRUE(i.has_value()) << file;
        ASSERT_TRUE(open_note(*app, app->notes[*i], pane));
        settle(file);
    }
    std::vector<DrawnText> drawn_in(std::string_view window) const {
        std::vector<DrawnText> out;
        for (const DrawnText& t : ui.drawn_texts())
            if (t.window.find(window) != std::string::npos && !t.in_tooltip) out.push_back(t);
        return out;
    }
    std::vector<DrawnText> row_of(const std::vector<DrawnText>& texts, const DrawnText& t) const {
        std::vector<DrawnText> out;
        for (const DrawnText& o : texts)
            if (std::fabs(o.pos.y - t.pos.y) < 2.0f) out.push_back(o);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.pos.x < b.pos.x; });
        return out;
    }
};

std::optional<DrawnText> first_holding(const std::vector<DrawnText>& texts, std::string_view piece) {
    for (const DrawnText& t : texts)
        if (t.text.find(piece) != std::string::npos) return t;
    return std::nullopt;
}

// The shaped forms of the paragraph's pieces between two line break
// opportunities (with the spaces after them): every drawn text of the
// paragraph is a run of whole pieces, without the space after the last.
std::vector<std::string> shaped_pieces(std::string_view paragraph) {
    std::vector<std::uint32_t> cuts = flow::line_break_opportunities(paragraph);
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(static_cast<std::uint32_t>(paragraph.size()));
    std::vector<std::string> out;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        std::string_view piece = paragraph.substr(cuts[k], cuts[k + 1] - cuts[k]);
        std::size_t spaces = 0;
        while (spaces < piece.size() && piece[piece.size() - 1 - spaces] == ' ') ++spaces;
        out.push_back(shape_one_direction(piece.substr(0, piece.size() - spaces), false) + std::string(spaces, ' '));
    }
    return out;
}

bool is_whole_pieces(std::string_view drawn, const std::vector<std::string>& pieces) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string joined;
        for (std::size_t j = i; j < pieces.size() && joined.size() < drawn.size(); ++j) {
            joined += pieces[j];
            if (joined == drawn || (joined.back() == ' ' && std::string_view(joined).substr(0, joined.size() - 1) == drawn))
                return true;
        }
    }
    return false;
}

constexpr const char* THAI =
    "คำดังนั้นหาตำแหน่งใหม่ให้กับข้อความนี้ ภาษาไทยเขียนติดกันโดยไม่เว้นวรรคระหว่างคำ และตัดบรรทัดได้เฉพาะระหว่างคำเท่านั้น "
    "ใบไม้ร่วงหล่นในฤดูใบไม้ร่วงทุกปี";
constexpr const char* MYANMAR =
    "မြန်မာစာသည်ရေးထားသောစာဖြစ်ပြီး စကားလုံးများကြားတွင်နေရာလွတ်မထားပါ။ "
    "ဤစာကြောင်းသည်ရှည်လျားသောကြောင့်မျဉ်းကြောင်းများစွာဖြင့်ပြသရမည်ဖြစ်သည်။ "
    "စာလုံးတစ်လုံးကိုနှစ်ပိုင်းမခွဲရပါ။";

// A line ending in a full stop after an English phrase or a number, in a
// right-to-left paragraph: the full stop at the far left. Numbers in Arabic
// text by the Arabic-number rules: "%50" and "01-05-2026".
TEST_F(UnicodeTextViews, TheViewerOrdersRightToLeftLinesAsTheBidiAlgorithm) {
    write_file(fx.workspace() / "bidi.md",
               "---\ntitle: bidi\n---\nقرأت كتاب Harry Potter.\n\nورقم 3.14.\n\nنسبة 50%\n\n"
               "التاريخ 2026-05-01 اليوم.\n\nקראתי את Harry Potter.\n");
    start_app();
    settle("the grid");
    open("bidi.md", Pane::Preview);
    const std::vector<DrawnText> texts = drawn_in("viewer");
    struct Case {
        const char* anchor;                   // a piece of the line
        std::vector<const char*> from_left;  // pieces of the line, in order from the left
    };
    const Case cases[] = {
        {"Harry", {".", "Harry", "Potter"}},
        {"3.14", {".", "3.14"}},
        {"50", {"%", "50"}},
        {"2026", {".", "01", "05", "2026"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        const auto anchor = first_holding(texts, c.anchor);
        ASSERT_TRUE(anchor) << "not drawn";
        std::vector<DrawnText> row = row_of(texts, *anchor);
        std::string drawn;
        for (const DrawnText& t : row) drawn += t.text;
        std::size_t at = 0;
        for (const char* piece : c.from_left) {
            const std::size_t found = drawn.find(piece, at);
            ASSERT_NE(found, std::string::npos) << piece << " out of order in the row " << drawn;
            at = found + 1;
        }
        EXPECT_EQ(drawn.find(c.from_left.front()), 0u) << "\"" << c.from_left.front() << "\" is not at the far left: " << drawn;
    }
}

// An English paragraph ending in Hebrew words keeps its wrapped lines left
// to right on the card: the row holding the Hebrew words starts at the left
// edge, its full stop right of them.
TEST_F(UnicodeTextViews, ACardKeepsTheParagraphsDirectionOnEveryLine) {
    write_file(fx.workspace() / "card.md",
               "---\ntitle: Card\n---\nA paragraph of English words that goes on long enough to wrap on a card, ending "
               "in these words: שלום עולם.\n");
    start_app();
    settle("the grid");
    const auto first = first_holding(ui.drawn_texts(), "A paragraph");
    ASSERT_TRUE(first);
    // The card's own texts: its column.
    std::vector<DrawnText> texts;
    for (const DrawnText& t : drawn_in("grid"))
        if (t.pos.x >= first->pos.x - 1 && t.pos.x < first->pos.x + 240) texts.push_back(t);
    const auto hebrew = first_holding(texts, shape_text("עולם", false));
    ASSERT_TRUE(hebrew);
    ASSERT_GT(hebrew->pos.y, first->pos.y + 2) << "the paragraph does not wrap";
    const std::vector<DrawnText> row = row_of(texts, *hebrew);
    EXPECT_NEAR(row.front().pos.x, first->pos.x, 1.0f) << "the row holding the Hebrew words is not at the left edge";
    EXPECT_EQ(row.back().text.back(), '.') << "the full stop is not at the right end: " << row.back().text;
    EXPECT_LT(hebrew->pos.x, row.back().pos.x);
}

// A Hebrew or Arabic tag's chip reads "#" and the tag as one text: the "#"
// stands at the right, where the tag starts, on the card and in the note's
// header.
TEST_F(UnicodeTextViews, TagChipsReadTheHashWithTheTag) {
    write_file(fx.workspace() / "tags.md", "---\ntitle: Tags\ntags: [שלום, مرحبا, work]\n---\nbody\n");
    start_app();
    settle("the grid");
    auto chips = [&](std::string_view tag) {
        const std::string shaped = shape_text(tag, false);
        std::vector<std::string> out;
        for (const PaintedText& t : ui.painted_texts())
            if (t.text.find(shaped) != std::string::npos && t.text.find('#') != std::string::npos) out.push_back(t.text);
        return out;
    };
    for (const char* tag : {"שלום", "مرحبا"}) {
        SCOPED_TRACE(tag);
        const std::vector<std::string> on_card = chips(tag);
        ASSERT_FALSE(on_card.empty()) << "no chip drawn";
        for (const std::string& chip : on_card) EXPECT_EQ(chip.back(), '#') << chip;
    }
    for (const std::string& chip : chips("work")) EXPECT_EQ(chip.front(), '#') << chip;
    open("tags.md", Pane::Preview);
    const std::vector<std::string> in_header = chips("שלום");
    ASSERT_FALSE(in_header.empty());
    for (const std::string& chip : in_header) EXPECT_EQ(chip.back(), '#') << chip;
}

// Thai and Myanmar lines break only between words (Thai by the dictionary,
// Myanmar between syllables): every drawn piece of the paragraph is a run
// of whole words, in the viewer beside the editor and on the card.
TEST_F(UnicodeTextViews, ThaiAndMyanmarLinesBreakBetweenWords) {
    write_file(fx.workspace() / "thai.md", std::string("---\ntitle: Thai\n---\n") + THAI + "\n");
    write_file(fx.workspace() / "myanmar.md", std::string("---\ntitle: Myanmar\n---\n") + MYANMAR + "\n");
    start_app();
    settle("the grid");
    struct Case {
        const char* paragraph;
        Script script;
    };
    const Case cases[] = {{THAI, Script::Thai}, {MYANMAR, Script::Myanmar}};
    auto check = [&](const Case& c, const char* where) {
        SCOPED_TRACE(where);
        const std::vector<std::string> pieces = shaped_pieces(c.paragraph);
        std::size_t checked = 0;
        std::vector<float> rows;
        for (const DrawnText& t : ui.drawn_texts()) {
            if (!has_script_glyphs(t.text, c.script) || t.text.size() < 3) continue;
            if (t.text == shape_text(c.script == Script::Thai ? "Thai" : "Myanmar", false)) continue;
            ++checked;
            if (std::find(rows.begin(), rows.end(), t.pos.y) == rows.end()) rows.push_back(t.pos.y);
            EXPECT_TRUE(is_whole_pieces(t.text, pieces)) << "a word is cut at a line end (y " << t.pos.y << ")";
        }
        EXPECT_GE(rows.size(), 2u) << "the paragraph does not wrap";
        EXPECT_GT(checked, 0u);
    };
    check(cases[0], "Thai card");
    check(cases[1], "Myanmar card");
    open("thai.md", Pane::Split);
    check(cases[0], "Thai viewer");
    open("myanmar.md", Pane::Split);
    check(cases[1], "Myanmar viewer");
}

}  // namespace
}  // namespace bw::test
