// Unicode's own conformance data (Debian's unicode-data package, the
// Unicode version ICU 72 implements: 15.0) run through the functions the
// text flow lays every view's running text out with.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "i18n/unicode.h"
#include "text_flow/line_breaks.h"
#include "text_flow/unicode_text.h"

namespace bw {
namespace {

const char* const DATA_DIR = "/usr/share/unicode/";

std::vector<std::string> data_lines(const std::string& name) {
    std::ifstream in(std::string(DATA_DIR) + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(s);
    while (std::getline(in, piece, sep)) out.push_back(piece);
    return out;
}

// "× 0023 ÷ 0020 ÷" style lines: the text, and for each position between two
// characters (by character index, 1..n-1) whether it breaks.
struct BreakCase {
    std::string text;
    std::vector<std::uint32_t> byte_of;  // byte offset of each character, and the end
    std::vector<bool> breaks;            // before character i (1..n-1)
};

BreakCase read_break_case(const std::string& line) {
    BreakCase c;
    std::istringstream in(line);
    std::vector<bool> marks;
    for (std::string token; in >> token;) {
        if (token == "\u00D7" || token == "\u00F7") {
            marks.push_back(token == "\u00F7");
        } else {
            c.byte_of.push_back(static_cast<std::uint32_t>(c.text.size()));
            text::append_utf8(c.text, static_cast<char32_t>(std::stoul(token, nullptr, 16)));
        }
    }
    c.byte_of.push_back(static_cast<std::uint32_t>(c.text.size()));
    c.breaks.assign(c.byte_of.size() - 1, false);
    for (std::size_t i = 1; i + 1 < marks.size(); ++i) c.breaks[i] = marks[i];
    return c;
}

std::vector<bool> breaks_by_char(const BreakCase& c, const std::vector<std::uint32_t>& bytes) {
    std::vector<bool> out(c.breaks.size(), false);
    for (const std::uint32_t b : bytes)
        for (std::size_t i = 1; i < c.breaks.size(); ++i)
            if (c.byte_of[i] == b) out[i] = true;
    return out;
}

std::string describe(const BreakCase& c, std::size_t at) {
    std::ostringstream o;
    for (std::size_t i = 0; i + 1 < c.byte_of.size(); ++i) {
        if (i) o << (i == at ? " | " : " ");
        std::size_t pos = c.byte_of[i];
        o << std::hex << static_cast<std::uint32_t>(text::decode_next(c.text, pos));
    }
    return o.str();
}

TEST(UnicodeConformance, DataFilesAreThere) {
    for (const char* name : {"BidiCharacterTest.txt", "auxiliary/LineBreakTest.txt", "auxiliary/GraphemeBreakTest.txt"})
        EXPECT_TRUE(std::ifstream(std::string(DATA_DIR) + name).good()) << DATA_DIR << name << " is missing: scripts/setup.sh installs unicode-data";
}

// Where ICU 72 resolves BidiCharacterTest 15.0 differently (31 of its
// 91,000 lines; the same on every machine with this ICU):
// - explicit embeddings and overrides (LRE, RLE, LRO, RLO, PDF) nested with
//   isolates, or around text whose order they do not change: ICU leaves such
//   levels at the paragraph level. Notes hardly ever hold these controls;
// - a non-spacing mark after the closing bracket of a pair (the mark takes
//   the bracket's direction in the data, the level before it in ICU), also
//   with a joiner between;
// - more bracket pairs open at once than the algorithm's stack of 63 holds.
// Every other line must match exactly.
bool known_icu_difference(const std::u32string& cps) {
    std::size_t open = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c >= 0x202A && c <= 0x202E) return true;
        if (c == U'(') ++open;
        if (u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK) {
            std::size_t k = i;
            while (k > 0 && u_charDirection(static_cast<UChar32>(cps[k - 1])) == U_BOUNDARY_NEUTRAL) --k;
            if (k > 0 && (cps[k - 1] == U')' || cps[k - 1] == U']' || cps[k - 1] == U'}')) return true;
        }
    }
    return open > 63;
}

// Every line of BidiCharacterTest: the paragraph level, each character's
// resolved level (characters the algorithm removes are left out), and the
// order the line is shown in.
TEST(UnicodeConformance, BidiCharacterTestLevelsAndOrder) {
    const std::vector<std::string> lines = data_lines("BidiCharacterTest.txt");
    std::size_t checked = 0, wrong = 0, known = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> f = split(line, ';');
        if (f.size() < 5) continue;
        std::string textbuf;
        std::u32string cps;
        std::vector<std::uint32_t> byte_of;
        for (const std::string& cp : split(f[0], ' ')) {
            if (cp.empty()) continue;
            byte_of.push_back(static_cast<std::uint32_t>(textbuf.size()));
            cps.push_back(static_cast<char32_t>(std::stoul(cp, nullptr, 16)));
            text::append_utf8(textbuf, cps.back());
        }
        const int dir = std::stoi(f[1]);
        const auto base = dir == 0 ? flow::BaseDirection::LeftToRight
                          : dir == 1 ? flow::BaseDirection::RightToLeft
                                     : flow::BaseDirection::Auto;
        const flow::BidiLevels got = flow::bidi_levels(textbuf, base);
        bool ok = got.paragraph_level == std::stoi(f[2]);
        std::vector<std::string> want_levels;
        for (const std::string& l : split(f[3], ' '))
            if (!l.empty()) want_levels.push_back(l);
        std::vector<std::uint8_t> kept_levels;
        for (std::size_t i = 0; i < byte_of.size() && i < want_levels.size(); ++i) {
            const bool removed = got.removed[byte_of[i]];
            if (want_levels[i] == "x") {
                ok = ok && removed;
                continue;
            }
            ok = ok && !removed && got.levels[byte_of[i]] == std::stoi(want_levels[i]);
            kept_levels.push_back(got.levels[byte_of[i]]);
        }
        // The order, over the characters kept, by their index in the line.
        std::vector<int> kept_index;
        for (std::size_t i = 0; i < want_levels.size(); ++i)
            if (want_levels[i] != "x") kept_index.push_back(static_cast<int>(i));
        std::vector<int> want_order;
        for (const std::string& v : split(f[4], ' '))
            if (!v.empty()) want_order.push_back(std::stoi(v));
        std::vector<int> got_order;
        for (const std::int32_t k : flow::visual_order(kept_levels)) got_order.push_back(kept_index[static_cast<std::size_t>(k)]);
        ok = ok && got_order == want_order;
        ++checked;
        if (!ok && known_icu_difference(cps)) {
            ++known;
            continue;
        }
        if (!ok && ++wrong <= 10) ADD_FAILURE() << "BidiCharacterTest: " << line;
    }
    EXPECT_GT(checked, 90000u);
    EXPECT_EQ(wrong, 0u);
    EXPECT_LE(known, 31u) << "more lines than ICU 72 is known to resolve otherwise";
}

// The Japanese and Chinese rules the program keeps on top of the Unicode
// ones (line_breaks.h): where no white space stands before it, a line never
// starts with a closing bracket, a stop, a small kana, the prolonged sound
// mark, "%", "!" or "?" … nor ends with an opening bracket or quote. The
// Unicode rules allow some of these breaks, for example before a small kana
// (ぁ, ッ, …: class CJ, which the default rules break before like an
// ideograph), before "ー" and "々", and, in LineBreakTest's mixes, before
// "%" after a closing bracket ("）%") or after an opening quote followed by
// an ideograph ("“中"). The program also never breaks inside a grapheme
// cluster, where the line rules alone would: before an emoji modifier or a
// joiner that follows a letter or a space ("# 🏻", " ZWJ"), which cluster
// with what stands before them. A program break the data has none at is
// never allowed.
bool program_keeps_together(const BreakCase& c, std::size_t at) {
    std::size_t pos = c.byte_of[at - 1];
    const char32_t before = text::decode_next(c.text, pos);
    pos = c.byte_of[at];
    const char32_t after = text::decode_next(c.text, pos);
    return !text::is_whitespace(before) && (flow::forbidden_line_start(after) || flow::forbidden_line_end(before));
}

// Where ICU 72's line rules are tailored away from LineBreakTest 15.0 (46
// positions of its 7,600 lines), as ICU documents in its rules:
// - a hyphen that starts a word keeps what follows it ("-#", "-§"): the rule
//   Unicode itself took up in version 15.1;
// - a full stop or comma before a digit reads as part of the number ("A.1",
//   ",0", "equals .35 cents", where ICU may break before the "." instead).
bool known_icu_line_difference(const BreakCase& c, std::size_t at) {
    auto char_at = [&](std::size_t i) {
        std::size_t pos = c.byte_of[i];
        return text::decode_next(c.text, pos);
    };
    std::size_t before = at - 1;
    while (before > 0 && u_charDirection(static_cast<UChar32>(char_at(before))) == U_DIR_NON_SPACING_MARK) --before;
    const char32_t prev = char_at(before), next = char_at(at);
    const bool digit_next = next >= U'0' && next <= U'9';
    if (prev == U'-' && (before == 0 || char_at(before - 1) == U' ')) return true;
    if ((prev == U'.' || prev == U',') && digit_next) return true;
    return next == U'.' && prev == U' ' && at + 1 < c.breaks.size() && char_at(at + 1) >= U'0' && char_at(at + 1) <= U'9';
}

TEST(UnicodeConformance, LineBreakTestOpportunities) {
    const std::vector<std::string> lines = data_lines("auxiliary/LineBreakTest.txt");
    std::size_t checked = 0, wrong = 0, kept_together = 0, inside_cluster = 0, known = 0;
    std::string examples;
    for (const std::string& line : lines) {
        const BreakCase c = read_break_case(line);
        const std::vector<bool> unicode = breaks_by_char(c, flow::unicode_line_breaks(c.text));
        const std::vector<bool> program = breaks_by_char(c, flow::line_break_opportunities(c.text));
        const std::vector<bool> clusters = breaks_by_char(c, flow::grapheme_boundaries(c.text));
        for (std::size_t i = 1; i < c.breaks.size(); ++i) {
            if (unicode[i] != c.breaks[i]) {
                if (known_icu_line_difference(c, i)) {
                    ++known;
                    continue;
                }
                if (++wrong <= 10)
                    ADD_FAILURE() << "LineBreakTest (" << (c.breaks[i] ? "break" : "no break") << "): " << describe(c, i);
            }
            if (program[i] == unicode[i] || program[i] == c.breaks[i]) continue;
            if (unicode[i] && !clusters[i]) {
                ++inside_cluster;
                continue;
            }
            if (unicode[i] && program_keeps_together(c, i)) {
                if (++kept_together <= 5) examples += "\n  " + describe(c, i);
                continue;
            }
            if (++wrong <= 10) ADD_FAILURE() << "program breaks (" << program[i] << "): " << describe(c, i);
        }
        ++checked;
    }
    EXPECT_GT(checked, 7000u);
    EXPECT_EQ(wrong, 0u);
    // The deliberate differences are few and all of the kind listed above.
    EXPECT_LT(kept_together, checked / 10) << examples;
    EXPECT_LT(inside_cluster, checked / 10);
    EXPECT_LE(known, 46u) << "more positions than ICU 72's rules are known to tailor";
    RecordProperty("kept_together_by_cjk_rules", static_cast<int>(kept_together));
    RecordProperty("kept_together_as_one_cluster", static_cast<int>(inside_cluster));
}

// Grapheme clusters: where a word wider than a line may be cut, and where a
// line may never break.
TEST(UnicodeConformance, GraphemeBreakTestBoundaries) {
    const std::vector<std::string> lines = data_lines("auxiliary/GraphemeBreakTest.txt");
    std::size_t checked = 0, wrong = 0;
    for (const std::string& line : lines) {
        const BreakCase c = read_break_case(line);
        const std::vector<bool> got = breaks_by_char(c, flow::grapheme_boundaries(c.text));
        for (std::size_t i = 1; i < c.breaks.size(); ++i)
            if (got[i] != c.breaks[i] && ++wrong <= 10) ADD_FAILURE() << "GraphemeBreakTest: " << describe(c, i);
        ++checked;
    }
    EXPECT_GT(checked, 600u);
    EXPECT_EQ(wrong, 0u);
}

// No line break falls inside a grapheme cluster, even where the line rules
// alone would allow one.
TEST(UnicodeConformance, LineBreaksNeverSplitAGraphemeCluster) {
    for (const std::string& line : data_lines("auxiliary/GraphemeBreakTest.txt")) {
        const BreakCase c = read_break_case(line);
        const std::vector<bool> clusters = breaks_by_char(c, flow::grapheme_boundaries(c.text));
        const std::vector<bool> lines = breaks_by_char(c, flow::line_break_opportunities(c.text));
        for (std::size_t i = 1; i < c.breaks.size(); ++i)
            EXPECT_FALSE(lines[i] && !clusters[i]) << describe(c, i);
    }
}

}  // namespace
}  // namespace bw
