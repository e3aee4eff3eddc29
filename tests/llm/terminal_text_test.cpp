// A tool's terminal output made into message text: escapes removed whole,
// carriage returns resolved, and the tail of a long text cut at a line.
#include <gtest/gtest.h>

#include <string>

#include "llm/cli/terminal_text.h"

namespace bw {
namespace {

// One row for both terminal_plain_text tables below. The name is only printed when the row fails,
// so it should tell the rows apart.
struct PlainCase {
    const char* name;
    std::string in, out;
};

// Escape sequences differ in how they end, so the rows cover each form: a final byte for CSI, BEL
// or ST for OSC, one byte after the designator for a charset. Broken or unended sequences must
// stop at the line feed, so that "\x1b[31\nnext" still gives "\nnext".
TEST(TerminalPlainText, RemovesEveryEscapeWhole) {
    // A hex escape in a C++ literal takes as many hex digits as follow it. "\x1b" "7a" is
    // therefore written as two literals; joined, the 7 and the a would become part of the escape.
    const PlainCase cases[] = {
        {"colour and reset", "\x1b[1;31mError:\x1b[0m bad", "Error: bad"},
        {"tput sgr0 ends with a charset designation", "warning:\x1b[m\x1b(B something", "warning: something"},
        {"G1 charset, line drawing", "\x1b)0a\x1b(0qq\x1b(Bb", "aqqb"},
        {"DEC screen alignment test", "\x1b#8x", "x"},
        {"UTF-8 charset select", "\x1b%Gx", "x"},
        {"save and restore cursor", "\x1b" "7a\x1b" "8b", "ab"},
        {"keypad modes and full reset", "\x1b=a\x1b>b\x1b" "c", "ab"},
        {"reverse index", "a\x1bMb", "ab"},
        {"private mode CSI", "\x1b[?25lhidden cursor\x1b[?25h", "hidden cursor"},
        {"CSI with an intermediate byte", "\x1b[2 qx", "x"},
        {"erase line", "\x1b[2Kbye", "bye"},
        {"OSC ended by BEL", "\x1b]0;window title\x07text", "text"},
        {"OSC hyperlink ended by ST", "\x1b]8;;https://example.invalid\x1b\\login\x1b]8;;\x1b\\ now", "login now"},
        {"OSC cut by a new escape", "\x1b]8;;url\x1b[1mbold", "bold"},
        {"OSC never ended stops at its line", "\x1b]0;title\nnext line", "\nnext line"},
        {"DCS string", "\x1bPq#0;2;0;0;0\x1b\\after", "after"},
        {"APC string", "\x1b_Gf=100;AAAA\x1b\\after", "after"},
        {"8-bit CSI and OSC as UTF-8", "\xC2\x9B" "31mred\xC2\x9B" "0m \xC2\x9D" "0;t\xC2\x9Cok", "red ok"},
        {"lone ESC at the end", "text\x1b", "text"},
        {"ESC before a line feed", "a\x1b\nb", "a\nb"},
        {"broken CSI keeps the text after it", "\x1b[31\nnext", "\nnext"},
        {"bell, backspace and DEL dropped", "a\x07" "b\x08" "c\x7f" "d", "abcd"},
        {"tabs, line feeds and other scripts kept", "a\tb\n日本語 — ✓\n", "a\tb\n日本語 — ✓\n"},
        {"brackets and letters that only look like escapes", "[31m] (B) #8", "[31m] (B) #8"},
        {"next line, 8-bit and 7-bit, starts a line", "a\xC2\x85" "b\x1b" "Ec", "a\nb\nc"},
        {"C1-looking continuation bytes inside characters kept", "\xC4\x80\xC4\x9B\xE2\x80\x9B" "31m\xC3\x9B",
         "\xC4\x80\xC4\x9B\xE2\x80\x9B" "31m\xC3\x9B"},
    };
    // EXPECT rather than ASSERT, so one failing row doesn't hide the ones after it.
    for (const auto& c : cases) EXPECT_EQ(terminal_plain_text(c.in), c.out) << c.name;
}

// What follows the last return on a line wins: " 10%\r 50%\r100%" gives "100%". A return with
// nothing after it on its line erases nothing, which is why "one\r\n" keeps "one" and "done\r"
// keeps "done".
TEST(TerminalPlainText, ACarriageReturnKeepsTheLastStateOfItsLine) {
    const PlainCase cases[] = {
        {"progress", "50%\r100%", "100%"},
        {"progress on its own line among others", "start\n 10%\r 50%\r100%\ndone\n", "start\n100%\ndone\n"},
        {"Windows line ends", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"a return with nothing after it", "done\r", "done"},
        {"return then a cleared line", "50%\r\x1b[K100%\n", "100%\n"},
        {"spinner frames", "\r|\r/\r-\rfinished\n", "finished\n"},
        {"blank line stays", "a\n\r\nb", "a\n\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminal_plain_text(c.in), c.out) << c.name;
}

// The limit counts characters, not bytes. In the Japanese row the last 4 of 8 characters are
// "い\nうう", and dropping the partial line leaves "うう".
struct TailCase {
    const char* name;
    std::string in;
    std::size_t max;
    std::string out;
};

TEST(TextTail, KeepsTheLastCharactersFromTheStartOfALine) {
    const TailCase cases[] = {
        {"short text whole", "one\ntwo\n", 100, "one\ntwo\n"},
        {"exactly the size", "abcd", 4, "abcd"},
        {"cut inside a line starts at the next", "line 1\nline 2\nline 3\n", 10, "line 3\n"},
        {"cut right after a line feed", "line 1\nline 2\n", 7, "line 2\n"},
        {"counted in characters", "ああ\nいい\nうう", 4, "うう"},
        {"one long line stays cut", "abcdefghij", 4, "ghij"},
        {"only a line feed after the cut", "abcdefghij\n", 4, "hij\n"},
        {"only blanks after the cut line", "abcdefghij\n  \n", 6, "ij\n  \n"},
        {"a progress line cut in its middle", "old\n10%\r20%\r30%\nError: x\n", 12, "Error: x\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_tail(c.in, c.max), c.out) << c.name;
}

}  // namespace
}  // namespace bw
