// The layout core with fixed advances: 10 per Latin character (5 for a
// space), 20 per CJK character, a size-dependent line height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "text_flow/text_flow.h"

namespace bw {
namespace {

class FixedMetrics : public FlowMetrics {
public:
    float advance(const FlowStyle& style, char32_t c) const override {
        const float scale = style.size / 16.0f;
        if (c == U' ') return 5 * scale;
        return (c >= 0x2E80 ? 20 : 10) * scale;
    }
    float line_height(const FlowStyle& style) const override { return style.size + 4; }
};

const FixedMetrics METRICS;

FlowRun run(std::string text, FlowStyle style = {}) { return FlowRun{std::move(text), style, false}; }

// Each line's fragments as text joined by "|" (one fragment per style run
// piece), lines separated by "/".
std::string lines_of(const FlowLayout& lay, const std::vector<FlowRun>& runs) {
    std::string out;
    for (const FlowLine& line : lay.lines) {
        if (!out.empty()) out += "/";
        for (std::uint32_t i = 0; i < line.count; ++i) {
            if (i) out += "|";
            out += fragment_text(lay.fragments[line.first + i], runs);
        }
    }
    return out;
}

FlowLayout lay_out(const std::vector<FlowRun>& runs, float width, FlowDirection dir = FlowDirection::LeftToRight) {
    FlowOptions opt;
    opt.wrap_width = width;
    opt.direction = dir;
    return layout_flow(runs, METRICS, opt);
}

TEST(TextFlow, BreaksWhereLinesMayBreak) {
    struct Case {
        const char* text;
        float width;
        const char* lines;
    };
    const Case cases[] = {
        {"hello world", 200, "hello world"},
        {"hello world", 60, "hello/world"},             // the gap is dropped at the break
        {"hello    world", 200, "hello    world"},       // drawn as written, measured as one gap
        {"well-known fact", 60, "well-/known/fact"},     // after "-"
        {"aaa -5", 45, "aaa/-5"},                       // not inside a negative number
        {"aaa -x", 45, "aaa/-x"},                       // nor after a hyphen that starts a word
        {"ab a1-2", 55, "ab/a1-2"},                     // nor between "-" and a digit
        {"日本語の文章", 60, "日本語/の文章"},           // between CJK characters
        {"あいう。えお", 60, "あい/う。え/お"},          // "。" never starts a line
        {"あいう「え」", 80, "あいう/「え」"},         // "「" never ends a line
        {"abcdefghij", 45, "abcd/efgh/ij"},             // a word wider than the line
        {"one\ntwo", 500, "one/two"},                   // hard break
        {"", 100, ""},                                  // one empty line
    };
    for (const Case& c : cases) {
        const std::vector<FlowRun> runs = {run(c.text)};
        const FlowLayout lay = lay_out(runs, c.width);
        std::string got;
        for (const FlowLine& line : lay.lines) {
            if (!got.empty()) got += "/";
            if (line.count == 0) continue;
            const FlowFragment& a = lay.fragments[line.first];
            const FlowFragment& b = lay.fragments[line.first + line.count - 1];
            got += std::string(c.text).substr(a.begin, b.end - a.begin);
        }
        EXPECT_EQ(got, c.lines) << c.text << " at " << c.width;
        for (const FlowLine& line : lay.lines) EXPECT_LE(line.width, c.width) << c.text;
    }
    EXPECT_EQ(lay_out({run("")}, 100).lines.size(), 1u);
    EXPECT_FLOAT_EQ(lay_out({run("")}, 100).height, 20.0f);
}

TEST(TextFlow, MixedRunsKeepTheirStylesAcrossABreak) {
    FlowStyle bold;
    bold.bold = true;
    FlowStyle code;
    code.font = 1;
    code.size = 15;
    code.background = 0x112233;
    // "un" + "**break**" + "able" is one word: it moves to the next line whole.
    const std::vector<FlowRun> runs = {run("some text un"), run("break", bold), run("able "), run("x y", code)};
    const FlowLayout lay = lay_out(runs, 130);
    EXPECT_EQ(lines_of(lay, runs), "some text/un|break|able|x/y");
    ASSERT_EQ(lay.lines.size(), 3u);
    const FlowLine& second = lay.lines[1];
    EXPECT_EQ(lay.fragments[second.first + 1].run, 1u);  // still bold
    EXPECT_EQ(lay.fragments[second.first + 3].run, 3u);  // code keeps its background run
    EXPECT_EQ(lay.fragments[lay.lines[2].first].run, 3u);
    // Fragments of a word touch; a gap stands between words.
    const FlowFragment& un = lay.fragments[second.first];
    const FlowFragment& brk = lay.fragments[second.first + 1];
    EXPECT_FLOAT_EQ(brk.x, un.x + un.width);
    // The smaller code text is centred on the taller line.
    EXPECT_FLOAT_EQ(second.height, 20.0f);
    EXPECT_GT(lay.fragments[second.first + 3].y, second.y);
}

TEST(TextFlow, RightToLeftPlacesWordsFromTheRightEdge) {
    FlowStyle b;
    b.bold = true;
    const std::vector<FlowRun> runs = {run("aa bb"), run("c", b), run(" dd")};
    FlowOptions opt;
    opt.wrap_width = 100;
    opt.direction = FlowDirection::RightToLeft;
    const FlowLayout lay = layout_flow(runs, METRICS, opt);
    ASSERT_EQ(lay.lines.size(), 1u);
    ASSERT_EQ(lay.fragments.size(), 4u);
    EXPECT_FLOAT_EQ(lay.fragments[0].x + lay.fragments[0].width, 100.0f);  // first word at the right edge
    EXPECT_LT(lay.fragments[1].x, lay.fragments[0].x);
    // "bbc" is one word over two runs: its runs keep their order inside it.
    EXPECT_FLOAT_EQ(lay.fragments[2].x, lay.fragments[1].x + lay.fragments[1].width);
    EXPECT_LT(lay.fragments[3].x, lay.fragments[1].x);
    // Wrapping continues on the next line, again from the right edge.
    opt.wrap_width = 40;
    const FlowLayout wrapped = layout_flow(runs, METRICS, opt);
    ASSERT_EQ(wrapped.lines.size(), 3u);
    for (const FlowLine& line : wrapped.lines) {
        float right = 0;
        for (std::uint32_t i = 0; i < line.count; ++i)
            right = std::max(right, wrapped.fragments[line.first + i].x + wrapped.fragments[line.first + i].width);
        EXPECT_FLOAT_EQ(right, 40.0f);
    }
}

// Each line as drawn, left to right: fragment texts in x order, a space
// where a gap stands between them, lines separated by "/".
std::string shown_lines(const FlowLayout& lay, const std::vector<FlowRun>& runs) {
    std::string out;
    for (const FlowLine& line : lay.lines) {
        if (!out.empty()) out += "/";
        std::vector<FlowFragment> row(lay.fragments.begin() + line.first,
                                      lay.fragments.begin() + line.first + line.count);
        std::sort(row.begin(), row.end(), [](const FlowFragment& a, const FlowFragment& b) { return a.x < b.x; });
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i && row[i].x > row[i - 1].x + row[i - 1].width + 0.5f) out += " ";
            out += fragment_text(row[i], runs);
        }
    }
    return out;
}

// Words in reading order, one run each, a space apart. Upper-case words and
// numbers stand for text against the flow (depth 1, one more per "+" after
// them: "12+" is at depth 2), lower-case ones for text with it.
std::vector<FlowRun> words_with_depths(std::string_view words) {
    std::vector<FlowRun> runs;
    std::size_t pos = 0;
    while (pos < words.size()) {
        const std::size_t end = std::min(words.find(' ', pos), words.size());
        std::string word(words.substr(pos, end - pos));
        FlowRun r = run("");
        const bool against = std::isupper(static_cast<unsigned char>(word[0])) || std::isdigit(static_cast<unsigned char>(word[0]));
        r.depth = against ? 1 : 0;
        while (!word.empty() && word.back() == '+') {
            word.pop_back();
            ++r.depth;
        }
        r.text = word;
        if (!runs.empty()) runs.push_back(run(" "));
        runs.push_back(std::move(r));
        pos = end + 1;
    }
    return runs;
}

// Lines are broken in reading order, then each line's stretches against the
// flow are put into their order on that line: a phrase that wraps keeps its
// start on its first line, in either direction.
TEST(TextFlow, StretchesAgainstTheFlowAreOrderedLineByLine) {
    struct Case {
        const char* words;
        FlowDirection dir;
        float width;
        const char* shown;
    };
    using enum FlowDirection;
    const Case cases[] = {
        // An Arabic phrase (A1..A4) wrapping inside an English line.
        {"s1 s2 A1 A2 A3 A4 e1 e2", LeftToRight, 70, "s1 s2 A1/A4 A3 A2/e1 e2"},
        {"s1 s2 A1 A2 A3 A4 e1 e2", LeftToRight, 500, "s1 s2 A4 A3 A2 A1 e1 e2"},
        // An English phrase (a1..a3 against the flow) wrapping in a
        // right-to-left line: r1 stands at the right, the phrase reads on.
        {"r1 A1 A2 A3 r2", RightToLeft, 70, "A1 A2 r1/r2 A3"},
        {"r1 A1 A2 A3 r2", RightToLeft, 500, "r2 A1 A2 A3 r1"},
        // A number inside an Arabic phrase of an English line keeps its place.
        {"s1 A1 12+ A2 e1", LeftToRight, 500, "s1 A2 12 A1 e1"},
        // Right to left with nothing against the flow: every word mirrored.
        {"r1 r2 r3", RightToLeft, 500, "r3 r2 r1"},
    };
    for (const Case& c : cases) {
        const std::vector<FlowRun> runs = words_with_depths(c.words);
        const FlowLayout lay = lay_out(runs, c.width, c.dir);
        EXPECT_EQ(shown_lines(lay, runs), c.shown) << c.words << " at " << c.width;
        // Right-to-left lines still end at the right edge, left-to-right ones start at 0.
        for (const FlowLine& line : lay.lines) {
            float lo = 1e9f, hi = 0;
            for (std::uint32_t i = line.first; i < line.first + line.count; ++i) {
                lo = std::min(lo, lay.fragments[i].x);
                hi = std::max(hi, lay.fragments[i].x + lay.fragments[i].width);
            }
            if (c.dir == RightToLeft) {
                EXPECT_FLOAT_EQ(hi, std::max(c.width, lay.width)) << c.words;
            } else {
                EXPECT_FLOAT_EQ(lo, 0.0f) << c.words;
            }
            EXPECT_NEAR(hi - lo, line.width, 0.01f) << c.words;
        }
    }
    // The period after an Arabic phrase in an English sentence touches the
    // phrase's left end in reading order, so it stays at the phrase's right.
    std::vector<FlowRun> runs = {run("see "), run("AB"), run("."), run(" ok")};
    runs[1].depth = 1;
    EXPECT_EQ(shown_lines(lay_out(runs, 500), runs), "see AB. ok");
}

// A word wider than a line is cut from where it starts: the left end of
// left-to-right text, the right end of right-to-left display text (its
// characters stand reversed), whichever way the flow runs.
TEST(TextFlow, AWordWiderThanALineIsCutFromItsStart) {
    struct Case {
        FlowDirection dir;
        std::uint8_t depth;
        const char* lines;
    };
    using enum FlowDirection;
    const Case cases[] = {
        {LeftToRight, 0, "abcd/efgh/ij"},
        {RightToLeft, 1, "abcd/efgh/ij"},  // an English word in a right-to-left line
        {RightToLeft, 0, "ghij/cdef/ab"},  // a Hebrew word, in display order
        {LeftToRight, 1, "ghij/cdef/ab"},  // the same inside an English line
    };
    for (const Case& c : cases) {
        std::vector<FlowRun> runs = {run("abcdefghij")};
        runs[0].depth = c.depth;
        const FlowLayout lay = lay_out(runs, 45, c.dir);
        EXPECT_EQ(lines_of(lay, runs), c.lines) << int(c.dir) << " depth " << int(c.depth);
        for (const FlowLine& line : lay.lines) EXPECT_LE(line.width, 45.0f);
    }
    // Multi-byte characters are cut whole.
    std::vector<FlowRun> hebrew = {run("\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5")};
    EXPECT_EQ(lines_of(lay_out(hebrew, 45, RightToLeft), hebrew),
              "\u05D2\u05D3\u05D4\u05D5/\u05D0\u05D1");
}

TEST(TextFlow, KeptTogetherRunsBreakOnlyWhenWiderThanALine) {
    std::vector<FlowRun> runs = {run("a"), run("b c d"), run("e")};
    runs[1].keep_together = true;
    FlowOptions opt;
    opt.wrap_width = 60;
    opt.direction = FlowDirection::RightToLeft;
    const FlowLayout lay = layout_flow(runs, METRICS, opt);
    EXPECT_EQ(lines_of(lay, runs), "a|b c d|e");
    // Code keeps its indentation and its runs of spaces.
    std::vector<FlowRun> code = {run("f {\n    x  y\n}")};
    code[0].keep_together = true;
    opt.direction = FlowDirection::LeftToRight;
    opt.wrap_width = 500;
    const FlowLayout block = layout_flow(code, METRICS, opt);
    ASSERT_EQ(lines_of(block, code), "f {/    x  y/}");
    EXPECT_FLOAT_EQ(block.lines[1].width, 4 * 5 + 10 + 2 * 5 + 10);
}

// A kept-together run wider than a line (a long line of code, a licence
// text in a code block) breaks after its last space that fits, so words stay
// whole; only a stretch without spaces is cut between characters, and
// indentation alone never takes a line.
TEST(TextFlow, AKeptTogetherRunWiderThanALineBreaksAtItsSpaces) {
    struct Case {
        const char* text;
        float width;
        const char* lines;
    } cases[] = {
        {"alpha beta gamma", 110, "alpha beta /gamma"},          // "alpha beta " is 105 wide
        {"the rights to use", 80, "the /rights /to use"},        // never "ri/ghts"
        {"abcdefghij", 45, "abcd/efgh/ij"},                       // no space: between characters
        {"    abcdefghij", 60, "    abcd/efghij"},              // the indentation stays with the word
        {"ab cdefghijklmn", 60, "ab /cdefgh/ijklmn"},             // a word wider than a line after a space
    };
    for (const Case& c : cases) {
        std::vector<FlowRun> runs = {run(c.text)};
        runs[0].keep_together = true;
        EXPECT_EQ(lines_of(lay_out(runs, c.width), runs), c.lines) << c.text << " in " << c.width;
    }
}

TEST(TextFlow, EllipsisCutsTheLastKeptLine) {
    const std::vector<FlowRun> runs = {run("alpha beta gamma delta")};
    FlowOptions opt;
    opt.wrap_width = 110;
    opt.max_lines = 1;
    opt.ellipsis = true;
    const FlowLayout lay = layout_flow(runs, METRICS, opt);
    ASSERT_EQ(lay.lines.size(), 1u);
    EXPECT_TRUE(lay.truncated);
    EXPECT_EQ(lines_of(lay, runs), "alpha beta|…");
    EXPECT_LE(lay.lines[0].width, 110.0f);
    // An unwrapped line too long for its box is cut within the word.
    const std::vector<FlowRun> word = {run("abcdefghijklmnop")};
    const FlowLayout cut = layout_flow(word, METRICS, opt);
    EXPECT_EQ(lines_of(cut, word), "abcdefghij|…");
    EXPECT_LE(cut.lines[0].width, 110.0f);
    // Nothing is cut: no ellipsis.
    opt.max_lines = 2;
    const std::vector<FlowRun> fits = {run("alpha beta")};
    const FlowLayout whole = layout_flow(fits, METRICS, opt);
    EXPECT_FALSE(whole.truncated);
    EXPECT_EQ(lines_of(whole, fits), "alpha beta");
}

TEST(TextFlow, LinkHitBoxesFollowTheWrappedFragments) {
    FlowStyle link;
    link.link = 7;
    const std::vector<FlowRun> runs = {run("see "), run("the manual", link), run(" now")};
    const FlowLayout lay = lay_out(runs, 80);  // "see the" / "manual" / "now"
    EXPECT_EQ(lines_of(lay, runs), "see|the/manual/now");
    const FlowFragment& the = lay.fragments[1];
    const FlowFragment& manual = lay.fragments[2];
    EXPECT_EQ(flow_link_at(lay, runs, the.x + 1, the.y + 1), 7);
    EXPECT_EQ(flow_link_at(lay, runs, manual.x + manual.width - 1, manual.y + 1), 7);
    EXPECT_EQ(flow_link_at(lay, runs, 1, 1), std::nullopt);  // "see"
    EXPECT_EQ(flow_link_at(lay, runs, manual.x + manual.width + 5, manual.y + 1), std::nullopt);
    EXPECT_EQ(flow_link_at(lay, runs, 1, lay.lines[2].y + 1), std::nullopt);  // "now"
}

TEST(TextFlow, AlignsLinesInsideTheWrapWidth) {
    const std::vector<FlowRun> runs = {run("ab")};
    FlowOptions opt;
    opt.wrap_width = 100;
    opt.align = FlowAlign::Center;
    EXPECT_FLOAT_EQ(layout_flow(runs, METRICS, opt).fragments[0].x, 40.0f);
    opt.align = FlowAlign::End;
    EXPECT_FLOAT_EQ(layout_flow(runs, METRICS, opt).fragments[0].x, 80.0f);
    opt.max_lines = 0;
    opt.line_gap = 3;
    const std::vector<FlowRun> two = {run("a\nb")};
    const FlowLayout lay = layout_flow(two, METRICS, opt);
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_FLOAT_EQ(lay.lines[1].y, 23.0f);
    EXPECT_FLOAT_EQ(lay.height, 43.0f);
}

TEST(TextFlow, EmptyLinesFromLineFeedsKeepTheirHeight) {
    const std::vector<FlowRun> runs = {run("a\n\nb\n")};
    const FlowLayout lay = lay_out(runs, 100);
    ASSERT_EQ(lay.lines.size(), 4u);  // "a", "", "b", ""
    EXPECT_EQ(lay.lines[1].count, 0u);
    EXPECT_FLOAT_EQ(lay.lines[1].height, 20.0f);
    EXPECT_FLOAT_EQ(lay.height, 80.0f);
}

// Right-to-left display text (depth 1 in a left-to-right flow, depth 0 in a
// right-to-left one) already stands in display order inside each run: the
// line's reordering must not take it apart again. Lower-case letters stand
// for the reversed characters of a Hebrew word ("dc-ba" is "ab-cd" read).
TEST(TextFlow, RightToLeftDisplayTextIsNotReorderedInsideAWord) {
    struct Case {
        std::vector<std::pair<const char*, std::uint8_t>> runs;  // text, depth (no spaces between: one word)
        FlowDirection dir;
        float width;
        const char* shown;
    };
    using enum FlowDirection;
    const Case cases[] = {
        // A line break may fall after "-" or "/", which splits the word
        // into two pieces; on one line they keep their display order.
        {{{"dc-ba", 1}}, LeftToRight, 500, "dc-ba"},
        {{{"dc/ba", 1}}, LeftToRight, 500, "dc/ba"},
        {{{"dc-ba", 0}}, RightToLeft, 500, "dc-ba"},
        {{{"x dc-ba y", 0}}, RightToLeft, 500, "y dc-ba x"},
    };
    for (const Case& c : cases) {
        std::vector<FlowRun> runs;
        std::string all;
        for (const auto& [text, depth] : c.runs) {
            runs.push_back(run(text));
            runs.back().depth = depth;
            all += text;
        }
        EXPECT_EQ(shown_lines(lay_out(runs, c.width, c.dir), runs), c.shown) << all << " at " << c.width;
    }
}

// Odd input in every mix: empty runs, runs of spaces or line feeds only,
// multi-byte and CJK text, words wider than a line made of several runs,
// every depth, both directions, with and without a line limit. Every
// fragment lies inside its run's text, fragments of a line do not overlap,
// and without a line limit every character that is not white space is
// drawn exactly once.
TEST(TextFlow, OddRunsInEveryMixKeepEveryCharacterOnce) {
    const char* pieces[] = {"", " ", "  ", "\n", "ab", "abcdefghijkl", "\u05D0\u05D1\u05D2", "\u4E2D\u6587\u5B57",
                            "x\ny", "-", "a-b", "\u1000\u103C\u1004\u103A", "e\u0301", "\U0001F600", " q "};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 3000; ++round) {
        std::vector<FlowRun> runs;
        const std::uint32_t count = next(7);
        for (std::uint32_t i = 0; i < count; ++i) {
            FlowRun r = run(pieces[next(std::size(pieces))]);
            r.depth = static_cast<std::uint8_t>(next(3));
            r.keep_together = next(4) == 0;
            runs.push_back(std::move(r));
        }
        FlowOptions opt;
        opt.wrap_width = static_cast<float>(next(6) * 15);
        opt.direction = next(2) ? FlowDirection::RightToLeft : FlowDirection::LeftToRight;
        opt.max_lines = static_cast<int>(next(3));
        opt.ellipsis = opt.max_lines > 0;
        const FlowLayout lay = layout_flow(runs, METRICS, opt);
        std::string trace;
        for (const FlowRun& r : runs) trace += "[" + r.text + "|" + std::to_string(r.depth) + (r.keep_together ? "k" : "") + "]";
        trace += " w=" + std::to_string(opt.wrap_width) + " rtl=" + std::to_string(int(opt.direction)) +
                 " max=" + std::to_string(opt.max_lines);
        std::string drawn;
        for (const FlowLine& line : lay.lines) {
            ASSERT_LE(line.first + line.count, lay.fragments.size()) << trace;
            std::vector<FlowFragment> row(lay.fragments.begin() + line.first, lay.fragments.begin() + line.first + line.count);
            std::sort(row.begin(), row.end(), [](const FlowFragment& a, const FlowFragment& b) { return a.x < b.x; });
            for (std::size_t i = 0; i < row.size(); ++i) {
                const FlowFragment& f = row[i];
                if (!f.ellipsis) {
                    ASSERT_LT(f.run, runs.size()) << trace;
                    ASSERT_LE(f.begin, f.end) << trace;
                    ASSERT_LE(f.end, runs[f.run].text.size()) << trace;
                    drawn += fragment_text(f, runs);
                }
                if (i) EXPECT_GE(f.x + 0.01f, row[i - 1].x + row[i - 1].width) << "overlap: " << trace;
            }
        }
        if (opt.max_lines == 0) {
            std::string all, got;
            for (const FlowRun& r : runs)
                for (char c : r.text)
                    if (c != ' ' && c != '\n') all += c;
            for (char c : drawn)
                if (c != ' ' && c != '\n') got += c;
            std::sort(all.begin(), all.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, all) << trace;
        }
    }
}

}  // namespace
}  // namespace bw
