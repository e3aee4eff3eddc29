/*
 * Checks the editor core through its free functions: caret motion, selection, editing, undo and
 * redo, visual lines, CRLF ends and bytes that aren't valid UTF-8. The tests build a Core, place
 * the caret or a selection, run an operation and compare the text and caret with values worked out
 * by hand. Positions count decoded characters, not bytes or visible glyphs, so an emoji with a
 * modifier spans two. The random test has no results worked out in advance: it saves the text
 * after each recorded undo step and then walks back through the saved texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor_model_fixtures.h"
#include "ui/widgets/editor_core.h"

namespace bw {
namespace {

// An editor core at a fixed width with the fake measure.
struct Core {
    EditorCore core;
    // The default width is far wider than the short texts used here, so their paragraphs stay on
    // one visual line unless a test passes a narrow width such as 10.
    explicit Core(std::string_view text, float width = 1000) {
        core_init(core, testing_support::fake_measure());
        core_set_width(core, width, 1.0f);
        core_load(core, text);
    }
    // Inserts one decoded character per call, as separate key presses would, so the history sees
    // each one and can merge them. The decoder serves just to find where a character ends; the
    // original bytes are what goes in, so "日本語" makes three inserts of three bytes each.
    void type(std::string_view chars) {
        std::size_t pos = 0;
        while (pos < chars.size()) {
            std::size_t from = pos;
            text::decode_next(chars, pos);
            core_insert(core, chars.substr(from, pos - from), EditKind::Typing);
        }
    }
    const std::string& text() const { return document_text(core.doc); }
};

TEST(EditorCore, TypingAndDeletingAcrossMultibyteCharacters) {
    Core c("");
    c.type("日本語");
    EXPECT_EQ(c.text(), "日本語");
    EXPECT_EQ(c.core.caret, 3u);
    core_move(c.core, CaretMotion::Left, false);
    c.type("e\xCC\x81");  // e + combining acute, typed as two characters
    EXPECT_EQ(c.text(), "日本e\xCC\x81語");
    // Both code points count, so the caret goes from 2 to 4 even though they show as a single é.
    EXPECT_EQ(c.core.caret, 4u);
    core_backspace(c.core);  // removes the whole cluster
    EXPECT_EQ(c.text(), "日本語");
    core_move(c.core, CaretMotion::DocumentEnd, false);
    c.type("👍🏽");
    EXPECT_EQ(c.core.caret, 5u);
    core_move(c.core, CaretMotion::Left, false);
    EXPECT_EQ(c.core.caret, 3u) << "Left steps over the emoji with its modifier";
    core_delete(c.core);
    EXPECT_EQ(c.text(), "日本語");
    core_move(c.core, CaretMotion::DocumentStart, false);
    core_move(c.core, CaretMotion::Right, true);
    core_move(c.core, CaretMotion::Right, true);
    EXPECT_EQ(core_selected_text(c.core), "日本");
    c.type("x");
    EXPECT_EQ(c.text(), "x語");
}

TEST(EditorCore, BackspaceAndDeleteJoinParagraphs) {
    Core c("ab\ncd");
    // Index 3 is the start of "cd", just after the line feed at 2, so Backspace removes that line
    // feed and the caret ends at 2.
    core_set_selection(c.core, 3, 3);
    core_backspace(c.core);
    EXPECT_EQ(c.text(), "abcd");
    EXPECT_EQ(c.core.caret, 2u);
    c.type("\n");
    core_move(c.core, CaretMotion::Left, false);
    core_delete(c.core);
    EXPECT_EQ(c.text(), "abcd");
    core_set_selection(c.core, 0, 0);
    core_backspace(c.core);
    core_set_selection(c.core, 4, 4);
    core_delete(c.core);
    EXPECT_EQ(c.text(), "abcd") << "nothing before the start or after the end";
}

TEST(EditorCore, UndoCoalescesTypingByWordAndBreaksOnCaretMoves) {
    Core c("");
    c.type("hello world");
    // Eleven inserts leave two steps, "hello " and "world": the space closes the step of the word
    // before it.
    ASSERT_EQ(c.core.history.undo.size(), 2u);
    EXPECT_TRUE(core_undo(c.core));
    EXPECT_EQ(c.text(), "hello ");
    EXPECT_EQ(c.core.caret, 6u);
    EXPECT_TRUE(core_undo(c.core));
    EXPECT_EQ(c.text(), "");
    EXPECT_FALSE(core_undo(c.core));
    EXPECT_TRUE(core_redo(c.core));
    EXPECT_TRUE(core_redo(c.core));
    EXPECT_EQ(c.text(), "hello world");
    EXPECT_FALSE(core_redo(c.core));

    // Backspaces merge; a caret move in between starts a new step.
    core_backspace(c.core);
    core_backspace(c.core);
    // The two merged Backspaces leave "hello wor" with the caret at 9. Left puts it at 8, so the
    // next Backspace removes the "o" at index 7 and not the last "r", giving "hello wr" in a step
    // of its own.
    core_move(c.core, CaretMotion::Left, false);
    core_backspace(c.core);
    EXPECT_EQ(c.text(), "hello wr");
    core_undo(c.core);
    EXPECT_EQ(c.text(), "hello wor");
    core_undo(c.core);
    EXPECT_EQ(c.text(), "hello world");
    EXPECT_EQ(c.core.caret, 11u);

    // Typing after an undo drops the redo steps.
    c.type("!");
    EXPECT_FALSE(core_redo(c.core));
    EXPECT_EQ(c.text(), "hello world!");
}

TEST(EditorCore, ReplaceAllIsOneSmallUndoableStepAndLoadClearsHistory) {
    std::string big(100000, 'a');
    Core c(big + "\nword\n" + big);
    core_set_selection(c.core, 100001, 100005);
    core_replace_all(c.core, big + "\n**word**\n" + big);
    ASSERT_EQ(c.core.history.undo.size(), 1u);
    // The texts differ just in "word" against "**word**", 4 bytes out and 8 in, so the step must
    // not hold the 200,000 bytes around them.
    EXPECT_LT(c.core.history.bytes, 100u) << "only the changed part is kept";
    // The selection keeps its indexes, not its words: after the replacement 100001 to 100005
    // covers "**wo".
    EXPECT_EQ(core_selection(c.core), (std::pair<std::size_t, std::size_t>{100001, 100005}));
    core_set_selection(c.core, 100003, 100007);
    core_undo(c.core);
    EXPECT_EQ(c.text(), big + "\nword\n" + big);
    core_redo(c.core);
    EXPECT_EQ(c.text(), big + "\n**word**\n" + big);

    // Replacing with a shorter text clamps the selection.
    core_set_selection(c.core, 5, 200000);
    core_replace_all(c.core, "short");
    EXPECT_EQ(core_selection(c.core), (std::pair<std::size_t, std::size_t>{5, 5}));
    core_replace_all(c.core, "short");  // same text: nothing recorded
    // The two steps are the "**word**" replacement, which was undone and redone, and the first
    // "short".
    EXPECT_EQ(c.core.history.undo.size(), 2u);

    core_load(c.core, "another note");
    EXPECT_FALSE(core_undo(c.core)) << "a new note starts with an empty history";
    EXPECT_EQ(c.text(), "another note");
}

TEST(EditorCore, VisualLinesDriveHomeEndUpDown) {
    // Width 10: "aaaa bbbb cccc dddd" wraps after "bbbb " and "dddd" follows.
    Core c("aaaa bbbb cccc dddd\nxy", 10);
    core_set_selection(c.core, 2, 2);
    core_move(c.core, CaretMotion::LineEnd, false);
    EXPECT_EQ(c.core.caret, 10u);
    EXPECT_TRUE(c.core.at_line_end);
    EXPECT_EQ(core_caret_place(c.core).line, 0u) << "End stays on the wrapped line";
    core_move(c.core, CaretMotion::LineStart, false);
    EXPECT_EQ(c.core.caret, 0u);

    // Column 3 is the goal through the vertical moves: 3 goes to 13, then to 22 because "xy" has
    // just two characters, and back up to 13 instead of column 2.
    core_set_selection(c.core, 3, 3);
    core_move(c.core, CaretMotion::Down, false);
    EXPECT_EQ(c.core.caret, 13u);
    core_move(c.core, CaretMotion::Down, false);
    EXPECT_EQ(c.core.caret, 22u) << "into the next paragraph, clamped to its end";
    core_move(c.core, CaretMotion::Up, false);
    EXPECT_EQ(c.core.caret, 13u) << "the preferred column survives a short line";
    core_move(c.core, CaretMotion::Up, true);
    EXPECT_EQ(core_selection(c.core), (std::pair<std::size_t, std::size_t>{3, 13}));
    core_move(c.core, CaretMotion::Up, false);
    EXPECT_EQ(c.core.caret, 0u) << "Up on the first line goes to the start";
    core_move(c.core, CaretMotion::PageDown, false, 10);
    EXPECT_EQ(c.core.caret, 22u);

    bool end = false;
    EXPECT_EQ(core_index_at(c.core, 1, 2.4f, &end), 12u);
    EXPECT_EQ(core_index_at(c.core, 0, 50.0f, &end), 10u);
    EXPECT_TRUE(end);
    EXPECT_EQ(core_index_at(c.core, 99, 50.0f, &end), 22u);
}

TEST(EditorCore, WordMotionAndWordSelection) {
    Core c("one two\nthree");
    // Within a line the stop is the start of the next word, 4. The end of the paragraph, 7, is a
    // stop of its own before the line feed is crossed to 8, and going left from 8 stops at 7
    // again.
    core_move(c.core, CaretMotion::WordRight, false);
    EXPECT_EQ(c.core.caret, 4u);
    core_move(c.core, CaretMotion::WordRight, false);
    EXPECT_EQ(c.core.caret, 7u);
    core_move(c.core, CaretMotion::WordRight, false);
    EXPECT_EQ(c.core.caret, 8u) << "crosses the line feed";
    core_move(c.core, CaretMotion::WordLeft, true);
    EXPECT_EQ(core_selection(c.core), (std::pair<std::size_t, std::size_t>{7, 8}));
    core_select_word(c.core, 10);
    EXPECT_EQ(core_selected_text(c.core), "three");
    core_select_all(c.core);
    EXPECT_EQ(core_selected_text(c.core), "one two\nthree");
}

TEST(EditorCore, NulAndInvalidBytesSurviveEditing) {
    // The explicit length is needed because a string built from a plain literal would end at the
    // NUL. The stray \xFF counts as one character, so index 4 is the end of the text.
    std::string text("a\0b\xFF", 4);
    Core c(text);
    core_set_selection(c.core, 4, 4);
    c.type("z");
    EXPECT_EQ(c.text(), std::string("a\0b\xFFz", 5));
    core_undo(c.core);
    EXPECT_EQ(c.text(), text);
}

// A CRLF line end is one unit: the caret never stops between its CR and LF,
// so no key, click or outside selection can split it and leave a stray CR.
TEST(EditorCore, CrlfLineEndIsOneUnit) {
    const std::string note = "ab\r\ncd\r\nef";  // a0 b1 CR2 LF3 c4 d5 CR6 LF7 e8 f9
    // `act` runs with the caret already at `caret`; the cases that select by themselves replace
    // that position first.
    struct Case {
        const char* what;
        std::size_t caret;
        void (*act)(Core&);
        std::string text;
        std::size_t caret_after;
    };
    const Case cases[] = {
        {"End", 4, [](Core& c) { core_move(c.core, CaretMotion::LineEnd, false); }, note, 6},
        {"Right at a line end", 2, [](Core& c) { core_move(c.core, CaretMotion::Right, false); }, note, 4},
        {"Left at a line start", 4, [](Core& c) { core_move(c.core, CaretMotion::Left, false); }, note, 2},
        {"Ctrl+Right to a line end", 0, [](Core& c) { core_move(c.core, CaretMotion::WordRight, false); }, note, 2},
        {"Ctrl+Left at a line start", 4, [](Core& c) { core_move(c.core, CaretMotion::WordLeft, false); }, note, 2},
        {"Down from a line end", 2, [](Core& c) { core_move(c.core, CaretMotion::Down, false); }, note, 6},
        {"Backspace at a line start", 4, [](Core& c) { core_backspace(c.core); }, "abcd\r\nef", 2},
        {"Delete at a line end", 2, [](Core& c) { core_delete(c.core); }, "abcd\r\nef", 2},
        {"typing after End", 0,
         [](Core& c) {
             core_move(c.core, CaretMotion::LineEnd, false);
             c.type("X");
         },
         "abX\r\ncd\r\nef", 3},
        {"outside selection between CR and LF", 0,
         [](Core& c) {
             // Index 7 lies between the CR at 6 and the LF at 7. The selection is moved back to 6,
             // so X lands before the CR and the caret ends at 7.
             core_set_selection(c.core, 7, 7);
             c.type("X");
         },
         "ab\r\ncdX\r\nef", 7},
        {"click past a line end", 0,
         [](Core& c) {
             bool end = false;
             // The click must resolve to 6, before the CR. At 7 the deletion would take the CR
             // along and leave "\nef".
             core_set_selection(c.core, 0, core_index_at(c.core, 1, 50.0f, &end));
             core_delete_selection(c.core);
         },
         "\r\nef", 0},
        {"double-click at a line end", 0,
         [](Core& c) {
             // Index 3 is between the CR and the LF; the selection must be "ab" alone, so that
             // typing Y leaves the line end whole.
             core_select_word(c.core, 3);
             c.type("Y");
         },
         "Y\r\ncd\r\nef", 1},
    };
    for (const Case& k : cases) {
        Core c(note);
        core_set_selection(c.core, k.caret, k.caret);
        k.act(c);
        EXPECT_EQ(c.text(), k.text) << k.what;
        EXPECT_EQ(c.core.caret, k.caret_after) << k.what;
    }
}

// Only the paragraph holding the caret is wrapped when the caret is placed
// in the middle of a long note.
TEST(EditorCore, LongNoteWrapsOnlyWhatIsNeeded) {
    std::string para(300, 'w');
    std::string note;
    for (int i = 0; i < 14000; ++i) note += para + "\n";
    Core c(note, 80);
    // Each paragraph is 301 characters with its line feed, so the middle, 2,107,000, is exactly
    // the start of paragraph 7,000, counted from zero.
    std::size_t middle = note.size() / 2;
    core_set_selection(c.core, middle, middle);
    // Reset after loading and selecting, so the count covers just the two caret placements and the
    // edit between them.
    c.core.layout.paragraphs_wrapped = 0;
    core_caret_place(c.core);
    c.type("x");
    core_caret_place(c.core);
    EXPECT_EQ(c.core.layout.paragraphs_wrapped, 2u) << "once before and once after the edit";
    // 300 characters at 80 a line take four lines, and the 301 of the edited paragraph still do.
    // The extra line is the empty paragraph after the last line feed.
    EXPECT_EQ(layout_total_lines(c.core.layout), 14000u * 4 + 1);
}

// Removing a character can join the invalid bytes around it into one
// character ("\xE3" + "X" + "\x81\x82" becomes "あ"); undo and redo must
// still put back exactly the bytes that were there.
TEST(EditorCore, UndoRestoresTextWhoseInvalidBytesJoined) {
    struct Case {
        const char* what;
        std::string note;
        std::size_t caret;
        void (*act)(Core&);
        std::string after;
    };
    const Case cases[] = {
        {"Backspace", "\xE3X\x81\x82", 2, [](Core& c) { core_backspace(c.core); }, "\xE3\x81\x82"},
        {"Delete", "\xE3X\x81\x82", 1, [](Core& c) { core_delete(c.core); }, "\xE3\x81\x82"},
        {"two Backspaces in one step", "\xE3XY\x81\x82", 3,
         [](Core& c) {
             core_backspace(c.core);
             core_backspace(c.core);
         },
         "\xE3\x81\x82"},
        {"Delete again after the bytes joined", "\xE3X\x81\x82Y", 1,
         [](Core& c) {
             // Once X is gone, あ is a single character and index 1 is the place after it. The
             // second Delete must therefore remove Y, not the joined character.
             core_delete(c.core);
             core_delete(c.core);
         },
         "\xE3\x81\x82"},
        {"cut of a selection", "a\xF0Z\x9F\x91\x8D", 2,
         [](Core& c) {
             // The stray \xF0 is character 1, so Z is character 2. Without Z the four bytes around
             // it become one 👍.
             core_set_selection(c.core, 2, 3);
             core_delete_selection(c.core);
         },
         "a\xF0\x9F\x91\x8D"},
        {"outside replacement", "\xE3X\x81\x82", 0, [](Core& c) { core_replace_all(c.core, "\xE3\x81\x82"); },
         "\xE3\x81\x82"},
    };
    for (const Case& k : cases) {
        Core c(k.note);
        core_set_selection(c.core, k.caret, k.caret);
        k.act(c);
        ASSERT_EQ(c.text(), k.after) << k.what;
        // Steps are drained, not counted, because the cases make different numbers of them. The
        // second round of undo shows that redo leaves steps which can again be reversed byte for
        // byte.
        while (core_undo(c.core)) {
        }
        EXPECT_EQ(c.text(), k.note) << k.what;
        while (core_redo(c.core)) {
        }
        EXPECT_EQ(c.text(), k.after) << k.what;
        while (core_undo(c.core)) {
        }
        EXPECT_EQ(c.text(), k.note) << k.what;
    }
}

// Random edits of a note full of NUL bytes, stray and broken sequences and
// CR LF line ends: undoing every step gives back every earlier text, byte
// for byte, and redoing them gives the last one.
TEST(EditorCore, RandomEditsUndoAndRedoExactly) {
    // The NUL piece needs its length given, since a view of a plain literal ends at the first NUL.
    // Broken pieces can join when they meet: \xE3 before \x81\x82 makes あ.
    const std::string_view pieces[] = {"",     "a",    "\n",       "\r\n",   std::string_view("\0", 1), "\xE3",
                                       "\x81", "\xFF", "\x81\x82", "日本", "👍🏽",                     "e\xCC\x81"};
    // The fixed seed repeats the same edits on every run with the same library, so a failing step
    // can be reproduced.
    std::mt19937 rng(777);
    Core c(std::string("start\xE3\x81\nof \0 text\r\n\x82", 20), 7);
    std::vector<std::string> texts{c.text()};
    for (int step = 0; step < 900; ++step) {
        std::size_t n = core_chars(c.core);
        std::size_t before = c.core.history.undo.size();
        // Keeps this edit from merging into the previous step. A merged edit would not make the
        // history grow, and its text would be missing from `texts`.
        history_break(c.core.history);
        core_set_selection(c.core, rng() % (n + 1), rng() % (n + 1));
        switch (rng() % 5) {
            case 0: core_backspace(c.core); break;
            case 1: core_delete(c.core); break;
            case 2: {
                std::string s = c.text();
                std::size_t at = rng() % (s.size() + 1);
                // Cuts up to two bytes at any byte offset, so it can split a character or a CRLF.
                // The limit s.size() - at makes the cut empty at the very end.
                core_replace_all(c.core, s.erase(at, std::min<std::size_t>(rng() % 3, s.size() - at)));
                break;
            }
            default: {
                core_insert(c.core, pieces[rng() % std::size(pieces)], EditKind::Typing);
            }
        }
        core_caret_place(c.core);  // lays out the caret's paragraph
        // An edit that changes nothing, such as Backspace at the start with no selection, adds no
        // step and so no text. This keeps texts[i] equal to the text after i steps, which the undo
        // loop below relies on.
        if (c.core.history.undo.size() > before) texts.push_back(c.text());
    }
    for (std::size_t i = texts.size() - 1; i > 0; --i) {
        ASSERT_EQ(c.text(), texts[i]) << "undo " << texts.size() - 1 - i;
        ASSERT_TRUE(core_undo(c.core));
    }
    EXPECT_EQ(c.text(), texts[0]);
    while (core_redo(c.core)) {
    }
    EXPECT_EQ(c.text(), texts.back());
}

}  // namespace
}  // namespace bw
