// The pure parts of the browsing screens: card previews, the grid's column
// arithmetic, snippet segments, the status bar's counts and short path, and
// which notes the sidebar lists under a folder and how a row wraps its label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "i18n/unicode.h"
#include "ui/grid/card_content.h"
#include "ui/grid/card_stack.h"
#include "ui/grid/grid_layout.h"
#include "ui/search_results/snippet_segments.h"
#include "ui/sidebar/folder_notes.h"
#include "ui/sidebar/row_label.h"
#include "ui/status_bar/text_stats.h"

namespace bw {
namespace {

TEST(CardPreview, MarkersHeadingsAndBlankLines) {
    struct Case {
        const char* title;
        std::string body;
        std::string preview;
    };
    const std::string groceries = "# Groceries\n\n- [ ] milk\n- [x] bread\n> note";
    const Case cases[] = {
        {"Groceries", groceries, " milk\n bread\nnote"},  // the heading repeating the title is left out
        {"Shopping", groceries, "Groceries\n milk\n bread\nnote"},
        {"Groceries", "Intro\n# Groceries", "Intro\nGroceries"},  // not the first line: content
        {"  Groceries ", "\n\n  #   Groceries  \r\nrest", "rest"},  // trimmed on both sides, CRLF
        {"T", "## Sub heading", "Sub heading"},
        {"T", "- - nested", "nested"},
        {"T", "1. first", "1. first"},
        {"T", "- [X] done", "[X] done"},
        {"T", "* star\n> > quoted twice", "star\nquoted twice"},
        {"T", "   \n\t\n", ""},
        {"Groceries", "# Groceries\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(card_preview_text(c.title, c.body), c.preview) << c.body;
}

TEST(CardPreview, CutAt260CharactersCountedAsCharacters) {
    const std::string one_line(300, 'a');
    EXPECT_EQ(card_preview_text("T", one_line), std::string(260, 'a') + "…");
    const std::string two = std::string(200, 'b') + "\n" + std::string(200, 'c');
    EXPECT_EQ(card_preview_text("T", two), std::string(200, 'b') + "\n" + std::string(59, 'c') + "…");
    // Exactly 260 characters: no ellipsis, and the next line is not read.
    EXPECT_EQ(card_preview_text("T", std::string(260, 'd') + "\nmore"), std::string(260, 'd'));
    // Japanese is cut between characters, never inside one.
    std::string ja;
    for (int i = 0; i < 300; ++i) ja += "語";
    const std::string p = card_preview_text("T", ja);
    EXPECT_TRUE(text::is_valid_utf8(p));
    EXPECT_EQ(text::char_count(p), 261u);
}

TEST(CardPreview, DateAndOutline) {
    EXPECT_EQ(card_date_text(std::nullopt), "");
    EXPECT_EQ(card_date_text(std::chrono::system_clock::now()).size(), std::string("2024-05-01 09:30").size());
    EXPECT_EQ(card_outline(true, NoteColor::Coral), CardOutline::LastOpened);
    EXPECT_EQ(card_outline(true, NoteColor::Default), CardOutline::LastOpened);
    EXPECT_EQ(card_outline(false, NoteColor::Default), CardOutline::Border);
    EXPECT_EQ(card_outline(false, NoteColor::Mint), CardOutline::None);
}

TEST(GridColumns, WidthRules) {
    struct Case {
        float width;
        std::size_t columns;
        float card;
    };
    const Case cases[] = {
        {200, 1, 200}, {500, 1, 396.8f}, {510, 2, 248}, {1000, 3, 324}, {2000, 7, (2000 - 6 * 14) / 7.0f},
        {509, 1, 396.8f}, {510, 2, 248},  // the second column fits from (W + 14) / 262 = 2 on
    };
    for (const Case& c : cases) {
        const GridColumns g = grid_columns(c.width);
        EXPECT_EQ(g.count, c.columns) << c.width;
        EXPECT_NEAR(g.card_width, c.card, 0.01) << c.width;
    }
}

TEST(GridColumns, DegenerateWidthsGiveOneColumnWithoutUndefinedConversion) {
    for (float w : {0.0f, -5.0f, -1e9f, std::numeric_limits<float>::quiet_NaN(),
                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}) {
        const GridColumns g = grid_columns(w);
        EXPECT_EQ(g.count, 1u) << w;
        EXPECT_GE(g.card_width, 0.0f) << w;
        EXPECT_FALSE(std::isnan(g.card_width)) << w;
    }
}

Note note_at(std::string rel, bool pinned = false) {
    Note n;
    n.path = "/ws/" + rel;
    n.rel_path = std::move(rel);
    n.front_matter.pinned = pinned;
    return n;
}

TEST(GridColumns, PinnedSplitKeepsOrderAndSkipsBadIndices) {
    const std::vector<Note> notes = {note_at("a.md"), note_at("b.md", true), note_at("c.md"), note_at("d.md", true)};
    const std::vector<std::size_t> indices = {3, 0, 1, 2, 9};
    auto [pinned, others] = split_pinned(notes, indices);
    EXPECT_EQ(pinned, (std::vector<std::size_t>{3, 1}));
    EXPECT_EQ(others, (std::vector<std::size_t>{0, 2}));
}

TEST(CardStack, TopsFollowHeightsAndVisibleCardsAreFound) {
    CardStack col(14);
    for (std::size_t i = 0; i < 5; ++i) col.push(i, 100);  // tops 0, 114, 228, 342, 456
    EXPECT_EQ(col.total_height(), 556.0f);
    using R = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(col.visible(0, 50), R(0, 1));
    EXPECT_EQ(col.visible(105, 120), R(1, 2));   // the gap after card 0 belongs to nobody
    EXPECT_EQ(col.visible(99, 114), R(0, 2));    // both edges touch
    EXPECT_EQ(col.visible(600, 900), R(5, 5));
    EXPECT_EQ(col.visible(-50, -1), R(0, 0));
    col.set_height(1, 300);                      // measured taller: the cards below move down
    EXPECT_EQ(col.top(2), 428.0f);
    EXPECT_EQ(col.top(4), 656.0f);
    EXPECT_EQ(col.visible(420, 430), R(2, 3));
    CardStack empty(8);
    EXPECT_EQ(empty.total_height(), 0.0f);
    EXPECT_EQ(empty.visible(0, 100), R(0, 0));
}

TEST(SnippetSegments, RangesAreUsedInOrderAndBadOnesSkipped) {
    using S = SnippetSegment;
    struct Case {
        std::size_t length;
        std::vector<ByteRange> ranges;
        std::vector<S> segments;
    };
    const Case cases[] = {
        {10, {{2, 5}, {4, 8}}, {{0, 2, false}, {2, 5, true}, {5, 10, false}}},  // overlapping second skipped
        {10, {}, {{0, 10, false}}},
        {0, {}, {}},
        {10, {{0, 10}}, {{0, 10, true}}},
        {10, {{3, 12}}, {{0, 10, false}}},           // runs past the end
        {10, {{6, 4}, {1, 2}}, {{0, 1, false}, {1, 2, true}, {2, 10, false}}},  // start after end
        {10, {{2, 4}, {4, 6}}, {{0, 2, false}, {2, 4, true}, {4, 6, true}, {6, 10, false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(snippet_segments(c.length, c.ranges), c.segments) << c.length;
}

TEST(TextStats, Counts) {
    struct Case {
        std::string text;
        TextStats stats;
    };
    const Case cases[] = {
        {"", {0, 0, 1, 0}},
        {"abc def\n", {8, 2, 1, 2}},
        {"日本語", {3, 1, 1, 3}},
        {"  \n \n", {5, 0, 2, 1}},
        {"a\r\nb", {4, 2, 2, 1}},
        {"a\n\n", {3, 1, 2, 0}},
        {"a\u00A0b\u3000c", {5, 3, 1, 2}},  // no-break and ideographic spaces separate words
        {"Hello 世界 😀", {10, 3, 1, 1 + 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(text_stats(c.text), c.stats) << c.text;
}

// The memo must count again whenever the text changes, even to one of the
// same length, and come back to an earlier text correctly.
TEST(TextStats, MemoFollowsEveryChange) {
    const std::string texts[] = {"ab cd", "ab cd", "abxcd", "", "ab cd\n日本", "ab cd"};
    TextStatsMemo memo;
    for (const std::string& t : texts) EXPECT_EQ(memo(t), text_stats(t)) << t;
}

// Edits anywhere in a long text (line feeds, CRLF, spaces, wide and broken
// characters) keep the memo's counts exact while it decodes only the lines
// an edit touched, not the whole text again.
TEST(TextStats, MemoRecountsOnlyTheEditedLines) {
    const std::string pieces[] = {"", "a", " ", "\n", "\r\n", "日本", "x y\nz", "\xE3\x81", "\xFF", "😀 ", "\n\n"};
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " with some words 語\n";
    TextStatsMemo memo;
    ASSERT_EQ(memo(text), text_stats(text));
    std::mt19937 rng(7);
    for (int step = 0; step < 400; ++step) {
        const std::size_t a = rng() % (text.size() + 1);
        const std::size_t b = std::min(text.size(), a + rng() % 6);
        text.replace(a, b - a, pieces[rng() % std::size(pieces)]);
        ASSERT_EQ(memo(text), text_stats(text)) << "step " << step;
        EXPECT_LT(memo.last_counted(), 400u) << "step " << step << ": a small edit recounted far more than its lines";
    }
    memo(text);
    EXPECT_EQ(memo.last_counted(), 0u) << "the same text is not counted again";
}

TEST(ShortWorkspacePath, LongPathsKeepTheirLastTwoNames) {
    const std::string exactly32 = "/home/user/notes/work/abcdefghij";  // 32 characters
    ASSERT_EQ(exactly32.size(), 32u);
    EXPECT_EQ(short_workspace_path(exactly32), exactly32);
    EXPECT_EQ(short_workspace_path(exactly32 + "k"), "…/work/abcdefghijk");
    EXPECT_EQ(short_workspace_path("/" + std::string(40, 'x')), "…/" + std::string(40, 'x'));
    EXPECT_EQ(short_workspace_path("/home/user/ノート/とても長いフォルダの名前/さらに長い名前のフォルダです/"),
              "…/とても長いフォルダの名前/さらに長い名前のフォルダです");
    EXPECT_EQ(short_workspace_path("/"), "/");
}

TEST(WorkspaceFolderName, TheLastNameATrailingSlashIgnored) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/notes", "notes"}, {"/home/user/notes/", "notes"}, {"/home/user/ノート", "ノート"},
        {"notes", "notes"},            {"/", ""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(workspace_folder_name(path), name) << path;
}

TEST(FolderNotes, OnlyTheNotesDirectlyInTheFolder) {
    const std::vector<Note> notes = {note_at("root.md"), note_at("a/x.md"), note_at("a/b/y.md"), note_at("ab/z.md"),
                                     note_at("a/w.md")};
    auto indices = [](const std::vector<FolderNoteRow>& rows) {
        std::vector<std::size_t> out;
        for (const auto& r : rows) out.push_back(r.index);
        return out;
    };
    EXPECT_EQ(indices(notes_in_folder(notes, "", nullptr)), (std::vector<std::size_t>{0}));
    EXPECT_EQ(indices(notes_in_folder(notes, "a", nullptr)), (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(indices(notes_in_folder(notes, "a/b", nullptr)), (std::vector<std::size_t>{2}));
    EXPECT_EQ(indices(notes_in_folder(notes, "ab", nullptr)), (std::vector<std::size_t>{3}));
    // The open note is found component by component ("a//w.md" is "a/w.md").
    const std::filesystem::path open = "/ws/a//w.md";
    const auto rows = notes_in_folder(notes, "a", &open);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].is_open);
    EXPECT_TRUE(rows[1].is_open);
}

// Every character 10 wide, a space 5: "aaa bbb" is 65 wide.
class TenWide : public FlowMetrics {
public:
    float advance(const FlowStyle&, char32_t c) const override { return c == U' ' ? 5.0f : 10.0f; }
    float line_height(const FlowStyle&) const override { return 20.0f; }
};

// Each line's words from left to right, lines separated by "/".
std::string row_lines(std::string_view shown, bool rtl, float wrap) {
    const RowLabel label = row_label(shown, rtl, FlowStyle{}, wrap);
    const FlowLayout lay = layout_flow(label.runs, TenWide{}, label.options);
    std::string out;
    for (const FlowLine& line : lay.lines) {
        std::vector<const FlowFragment*> frags;
        for (std::uint32_t i = line.first; i < line.first + line.count; ++i) frags.push_back(&lay.fragments[i]);
        std::sort(frags.begin(), frags.end(), [](auto* a, auto* b) { return a->x < b->x; });
        if (!out.empty()) out += "/";
        std::string words;
        for (const FlowFragment* f : frags) {
            const std::string_view t = fragment_text(*f, label.runs);
            if (t == " ") continue;
            if (words.empty()) {
                if (f->x != 0) words += "@" + std::to_string(static_cast<int>(f->x)) + ":";  // not flush left
            } else {
                words += " ";
            }
            words += t;
        }
        out += words;
    }
    return out;
}

// A right-to-left title arrives in display order ("ccc bbb aaa" reads
// "aaa bbb ccc"): when it wraps, the words read first stay on the first
// line, each line still in display order and flush left.
TEST(SidebarRowLabel, RightToLeftTitlesWrapInReadingOrder) {
    struct Case {
        const char* shown;
        bool rtl;
        float wrap;
        const char* lines;
    };
    const Case cases[] = {
        {"ccc bbb aaa", true, 0, "ccc bbb aaa"},       // one line: as shown
        {"ccc bbb aaa", true, 200, "ccc bbb aaa"},     // fits: as shown
        {"ccc bbb aaa", true, 70, "bbb aaa/ccc"},      // wraps: "aaa bbb" first
        {"dd cc bb aa", true, 45, "bb aa/dd cc"},
        {"aaa bbb ccc", false, 70, "aaa bbb/ccc"},     // left to right: unchanged
    };
    for (const Case& c : cases) EXPECT_EQ(row_lines(c.shown, c.rtl, c.wrap), c.lines) << c.shown << " " << c.wrap;
}

}  // namespace
}  // namespace bw
