/*
 * Checks editor commands through marked texts: the input of a case carries its selection as
 * brackets or a caret, run() parses it, applies the command and compares the result, written back
 * in the same notation, with the expected string. Text and selection are thus checked in one
 * comparison. A fixed clock and a chosen language row keep dates and inserted words predictable.
 * Beside these tables, one test follows contents links through the Markdown parser and the HTML
 * writer, one calls a command with its default context, and the last sweeps commands and
 * selections for general properties instead of exact output.
 */
#include "editor/editor_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "markdown/block_parser.h"
#include "markdown/html_writer.h"
#include "marked.h"

namespace bw {
namespace {

using test::parse_marked;
using test::show;

EditorContext context_for(std::uint8_t row) {
    EditorContext c;
    c.language_row = row;
    // A constant time makes the date rows repeatable. std::tm counts years from 1900 and months
    // from 0, so month 2 is March and the rows expect "2026-03-04 09:05", with zeros filled in.
    c.local_time = [] {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 4;
        t.tm_hour = 9;
        t.tm_min = 5;
        return t;
    };
    return c;
}

// The level stands last so that rows can leave it out; they then pass 1.
struct Case {
    EditorCommand command;
    const char* input;
    const char* expected;
    std::uint8_t level = 1;
};

void run(std::uint8_t row, const std::vector<Case>& cases) {
    const EditorContext context = context_for(row);
    for (const Case& c : cases) {
        test::Marked m = parse_marked(c.input);
        EditResult r = apply_editor_command(m.text, m.start, m.end, c.command, c.level, context);
        // EXPECT lets the remaining rows run after a mismatch. The command is a scoped enum, which
        // has no stream output of its own, so its number is printed.
        EXPECT_EQ(show(r), c.expected) << "command " << int(c.command) << " on " << c.input;
    }
}

using enum EditorCommand;

// A line that already has the wanted prefix loses it, while a different prefix of the same family
// is replaced: "## Title" at level 2 becomes plain, at level 1 it becomes "# Title". The selection
// moves with the change in length, so turning "# A" into "## A" moves a start at 0 to 1. A ticked
// task counts as another prefix and is reset to an open one, not removed. "+ " is not replaced by
// the task prefix, which goes in front of it.
TEST(EditorCommands, LinePrefixes) {
    run(ENGLISH_ROW, {
                         {Heading, "## Title‸", "Title‸", 2},
                         {Heading, "## Ti‸tle", "# Ti‸tle", 1},
                         {Heading, "Title‸", "### Title‸", 3},
                         {Heading, "⟨# A\nB⟩", "#⟨# A\n## B⟩", 2},
                         {Heading, "日本語😀‸", "# 日本語😀‸", 1},
                         {Heading, "x‸", "###### x‸", 9},  // out-of-range levels are held to 1–6
                         {BulletList, "⟨* a\nb⟩", "⟨- a\n- b⟩"},
                         {BulletList, "⟨- [ ] a\n- [ ] b⟩", "⟨[ ] a\n[ ] b⟩"},
                         {TaskList, "- [x] done‸", "- [ ] done‸"},
                         {TaskList, "+ item‸", "- [ ] + item‸"},
                         {TaskList, "- [ ] a‸", "a‸"},
                         {Quote, "> a‸", "a‸"},
                         {Quote, "a‸", "> a‸"},
                         {Quote, "⟨> a\n⟩", "⟨> a\n> ⟩"},
                         {Quote, "本文\n⟨行1\n行2⟩", "本文\n> ⟨行1\n> 行2⟩"},
                     });
}

// Unlike the other line prefixes, numbering leaves the selection's indices as they were and only
// cuts them to the new length. In the first row the end stays at 4, which now falls after "1. a";
// in the second, 13 is cut to 4, the length of the result. Blank lines take a number too, and
// numbers restart at 1 whatever the old lines held.
TEST(EditorCommands, NumberedList) {
    run(ENGLISH_ROW, {
                         {NumberedList, "⟨a\n\nb⟩", "⟨1. a⟩\n2. \n3. b"},
                         {NumberedList, "⟨1. a\n2. \n3. b⟩", "⟨a\n\nb⟩"},
                         {NumberedList, "⟨- x\n3. y⟩", "⟨1. x\n2. ⟩y"},
                         {NumberedList, "⟨a\nb⟩", "⟨1. ⟩a\n2. b"},
                         {NumberedList, "  - [x] t‸", "  1. t‸"},
                         {NumberedList, "> q‸", "1. ‸> q"},
                         {NumberedList, "語😀‸", "1.‸ 語😀"}  // indices stay, markers do not move them,
                     });
}

// With a caret, a placeholder word goes between the markers and is left selected, so typing
// replaces it. With a selection, markers directly around it are taken away, otherwise added.
// Italic inside "**" must add a third asterisk: taking one from the pair would break the bold.
TEST(EditorCommands, InlineMarkers) {
    run(ENGLISH_ROW, {
                         {Bold, "‸", "**⟨bold⟩**"},
                         {Italic, "‸", "*⟨italic⟩*"},
                         {Strikethrough, "‸", "~~⟨strikethrough⟩~~"},
                         {Highlight, "‸", "==⟨highlight⟩=="},
                         {InlineCode, "‸", "`⟨code⟩`"},
                         {Bold, "日本⟨語⟩", "日本**⟨語⟩**"},
                         {Bold, "**⟨語⟩**", "⟨語⟩"},
                         {Italic, "**⟨word⟩**", "***⟨word⟩***"},  // the bold stays
                         {InlineCode, "😀`⟨x⟩`", "😀⟨x⟩"},
                     });
    // The placeholders follow the language row, except the one for inline code, which is "code" in
    // both languages.
    run(JAPANESE_ROW, {
                          {Bold, "‸", "**⟨太字⟩**"},
                          {Italic, "‸", "*⟨斜体⟩*"},
                          {Strikethrough, "‸", "~~⟨打ち消し⟩~~"},
                          {Highlight, "‸", "==⟨強調⟩=="},
                          {InlineCode, "‸", "`⟨code⟩`"},
                      });
}

// Fences and blocks start on a line of their own, so "a‸b" is split around the code block, while a
// table or a rule goes after the whole line and leaves its text in one piece. With several lines
// selected, the table follows the last of them. The caret of a code block stays at the end of the
// opening fence, where a language name can be typed.
TEST(EditorCommands, BlocksAndInsertions) {
    run(ENGLISH_ROW, {
                         {CodeBlock, "a‸b", "a\n```‸\n\n```\nb"},
                         {CodeBlock, "‸", "```‸\n\n```\n"},
                         {CodeBlock, "x\n⟨let 語⟩", "x\n```‸\nlet 語\n```\n"},
                         {CodeBlock, "😀⟨x⟩!", "😀\n```‸\nx\n```\n!"},
                         {Link, "‸", "[link](‸)"},
                         {Link, "⟨https://a.b⟩", "[link](⟨https://a.b⟩)"},
                         {Image, "‸", "![image](‸)"},
                         {Table, "abc‸\ndef",
                          "abc\n| Item | Details |\n| --- | --- |\n|  |  |\n|  |  |\n‸\ndef"},
                         {Table, "‸", "| Item | Details |\n| --- | --- |\n|  |  |\n|  |  |\n‸"},
                         {Table, "⟨ab\ncd⟩\nef", "ab\ncd\n| Item | Details |\n| --- | --- |\n|  |  |\n|  |  |\n‸\nef"},
                         {HorizontalRule, "abc‸", "abc\n\n---\n\n‸"},
                         {HorizontalRule, "日本‸語\nx", "日本語\n\n---\n\n‸\nx"},
                         {Date, "⟨x⟩y", "2026-03-04‸y"},
                         {DateTime, "語‸", "語2026-03-04 09:05‸"},
                     });
    run(JAPANESE_ROW, {
                          {Table, "‸", "| 項目 | 内容 |\n| --- | --- |\n|  |  |\n|  |  |\n‸"},
                          {Link, "⟨説明⟩", "[説明](‸)"},
                          {Image, "‸", "![画像](‸)"},
                      });
}

// The list takes headings from the whole text, also below the caret, but not from code fences; a
// "~~~" fence is not closed by "```". "#Title", seven hashes and a tab after the hash are no
// headings. A heading equal to the contents title is left out of the list, yet it still prevents
// the "no headings" note. It also seems to count for the depth: below "## Contents", "### A" is
// expected with (3 - 2) * 2 = 2 spaces.
TEST(EditorCommands, TableOfContents) {
    run(ENGLISH_ROW,
        {
            {TableOfContents, "# Guide\n## Setup steps\n## Q&A_list‸",
             "# Guide\n## Setup steps\n## Q&A_list\n## Contents\n\n- [Guide](#guide)\n  - [Setup steps](#setup-steps)\n  "
             "- [Q&A_list](#qa-list)\n\n‸"},
            {TableOfContents, "x‸", "x\n<!-- No headings yet -->\n‸"},
            {TableOfContents, "‸", "<!-- No headings yet -->\n‸"},
            {TableOfContents, "```\n# not\n```\n# Yes‸", "```\n# not\n```\n# Yes\n## Contents\n\n- [Yes](#yes)\n\n‸"},
            {TableOfContents, "~~~\n# not\n```\n#Title\n####### x\n#\ty‸",
             "~~~\n# not\n```\n#Title\n####### x\n#\ty\n<!-- No headings yet -->\n‸"},
            {TableOfContents, "## Contents‸", "## Contents\n## Contents\n\n\n‸"},
            {TableOfContents, "## Contents\n### A‸", "## Contents\n### A\n## Contents\n\n  - [A](#a)\n\n‸"},
            {TableOfContents, "‸top\r\n  # **Bold** title  \r\n## \n",
             // the carriage return is an ordinary character of its line
             "top\r\n## Contents\n\n- [**Bold** title](#bold-title)\n  - [](#)\n\n‸\n  # **Bold** title  \r\n## \n"},
        });
    run(JAPANESE_ROW, {
                          {TableOfContents, "# 概要‸", "# 概要\n## 目次\n\n- [概要](#概要)\n\n‸"},
                          {TableOfContents, "## 目次\n# A‸", "## 目次\n# A\n## 目次\n\n- [A](#a)\n\n‸"},
                          {TableOfContents, "x‸", "x\n<!-- 見出しがまだありません -->\n‸"},
                      });
}

// The contents block, once written as HTML, links only to headings of the
// page: every "#anchor" it inserts is the id of a heading.
TEST(EditorCommands, TableOfContentsLinksReachHeadingsInHtml) {
    // The headings mix what can make an anchor and an id drift apart: inline markup, punctuation,
    // a link, letters with unusual lower-case forms, Japanese, indentation and closing hashes. The
    // fenced line must not be counted.
    const std::string note =
        "# Guide\n## Setup *steps*\n### Q&A_list\n## Use `std::vector` [docs](https://a.b)\n"
        "## _Notes_ on Ⅻ İstanbul\n## 日本語の見出し\n  # Indented #\n```\n# in code\n```\n";
    EditResult r = apply_editor_command(note, 0, 0, TableOfContents, 1, context_for(ENGLISH_ROW));
    std::string html;
    for (const Block& b : parse_markdown(r.text)) write_block_html(html, b);

    // Collects the text between each occurrence of the key and the next double quote. The search
    // goes on one byte after the last hit, so repeated values are kept.
    auto values_after = [&](std::string_view key) {
        std::vector<std::string> out;
        for (std::size_t p = html.find(key); p != std::string::npos; p = html.find(key, p + 1)) {
            std::size_t from = p + key.size();
            out.push_back(html.substr(from, html.find('"', from) - from));
        }
        return out;
    };
    // The "#" in the key leaves out the outside link of the fourth heading. The space before "id"
    // keeps out attributes whose names merely end in these letters.
    const std::vector<std::string> hrefs = values_after("href=\"#");
    const std::vector<std::string> ids = values_after(" id=\"");
    // Seven is the number of headings outside the fence. Without this check an empty list of links
    // would pass the loop below.
    EXPECT_EQ(hrefs.size(), 7u) << html;
    for (const std::string& href : hrefs)
        EXPECT_NE(std::find(ids.begin(), ids.end(), href), ids.end()) << "#" << href << " has no target in\n" << html;
}

// Indenting adds two spaces to a line, an empty one included. Outdenting takes one tab or at most
// two spaces, so three spaces leave one, and a line without indentation stays as it is.
TEST(EditorCommands, IndentAndOutdent) {
    run(ENGLISH_ROW, {
                         {Indent, "abc‸", "  abc‸"},
                         {Indent, "‸", "  ‸"},
                         {Indent, "- 語😀‸", "  - 語😀‸"},
                         {Outdent, "  - a‸", "- a‸"},
                         {Outdent, "abc‸", "abc‸"},
                         {Outdent, "⟨\ta\n   b⟩", "⟨a\n b⟩"},
                     });
}

// Only the text before the caret decides what happens. A marker with text after it is repeated on
// the new line, with the number raised and a task box unticked. A marker with nothing after it is
// removed, which ends the list, even when text follows the caret: "- ‸abc" gives an empty line and
// "abc". Leading zeros are dropped, as 007 is followed by 8. "1." without a space is no marker,
// and "[X]" is treated as item text, so a plain bullet follows.
TEST(EditorCommands, Newline) {
    run(ENGLISH_ROW, {
                         {Newline, "- item‸", "- item\n- ‸"},
                         {Newline, "  * x‸", "  * x\n  * ‸"},
                         {Newline, "+ x‸", "+ x\n+ ‸"},
                         {Newline, "7. x‸", "7. x\n8. ‸"},
                         {Newline, "- [x] done‸", "- [x] done\n- [ ] ‸"},
                         {Newline, "\t- [ ] a‸", "\t- [ ] a\n\t- [ ] ‸"},
                         {Newline, "> q‸", "> q\n> ‸"},
                         {Newline, "- a\n- ‸", "- a\n\n‸"},
                         {Newline, "1. ‸", "\n‸"},
                         {Newline, "- ab‸cd", "- ab\n- ‸cd"},
                         {Newline, "- ‸abc", "\n‸abc"},
                         {Newline, "1.‸", "1.\n‸"},
                         {Newline, "plain‸", "plain\n‸"},
                         {Newline, "‸", "\n‸"},
                         {Newline, "007. x‸", "007. x\n8. ‸"},
                         {Newline, "99999999999999999999999. x‸", "99999999999999999999999. x\n2. ‸"},
                         {Newline, "18446744073709551614. x‸", "18446744073709551614. x\n18446744073709551615. ‸"},
                         // The last number that fits has no successor: restart at 2 as for longer numbers.
                         {Newline, "18446744073709551615. x‸", "18446744073709551615. x\n2. ‸"},
                         {Newline, "日本語😀\n- 項目‸", "日本語😀\n- 項目\n- ‸"},
                         {Newline, "- a⟨bc⟩", "- a\n- ‸"},
                         {Newline, "a⟨bc⟩", "a\n‸"},
                         {Newline, "- ⟨x⟩", "\n‸x"},
                         {Newline, "- [X] a‸", "- [X] a\n- ‸"},
                     });
}

// All 21 commands with Japanese and an emoji (one character, four bytes)
// before a caret at the end of a line that another line follows.
TEST(EditorCommands, EveryCommandAfterWideCharactersAtALineEnd) {
    // "日本😀" is 3 characters but 3 + 3 + 4 = 10 bytes, so a byte offset used as a position would
    // show at once. The line after it must come through unchanged.
    run(ENGLISH_ROW, {
                         {Heading, "日本😀‸\n次", "## 日本😀‸\n次", 2},
                         {Bold, "日本😀‸\n次", "日本😀**⟨bold⟩**\n次"},
                         {Italic, "日本😀‸\n次", "日本😀*⟨italic⟩*\n次"},
                         {Strikethrough, "日本😀‸\n次", "日本😀~~⟨strikethrough⟩~~\n次"},
                         {Highlight, "日本😀‸\n次", "日本😀==⟨highlight⟩==\n次"},
                         {InlineCode, "日本😀‸\n次", "日本😀`⟨code⟩`\n次"},
                         {CodeBlock, "日本😀‸\n次", "日本😀\n```‸\n\n```\n\n次"},
                         {Quote, "日本😀‸\n次", "> 日本😀‸\n次"},
                         {BulletList, "日本😀‸\n次", "- 日本😀‸\n次"},
                         {NumberedList, "日本😀‸\n次", "1. ‸日本😀\n次"},
                         {TaskList, "日本😀‸\n次", "- [ ] 日本😀‸\n次"},
                         {Link, "日本😀‸\n次", "日本😀[link](‸)\n次"},
                         {Image, "日本😀‸\n次", "日本😀![image](‸)\n次"},
                         {Table, "日本😀‸\n次", "日本😀\n| Item | Details |\n| --- | --- |\n|  |  |\n|  |  |\n‸\n次"},
                         {HorizontalRule, "日本😀‸\n次", "日本😀\n\n---\n\n‸\n次"},
                         {Date, "日本😀‸\n次", "日本😀2026-03-04‸\n次"},
                         {DateTime, "日本😀‸\n次", "日本😀2026-03-04 09:05‸\n次"},
                         {TableOfContents, "日本😀‸\n次", "日本😀\n<!-- No headings yet -->\n‸\n次"},
                         {Indent, "日本😀‸\n次", "  日本😀‸\n次"},
                         {Outdent, "日本😀‸\n次", "日本😀‸\n次"},
                         {Newline, "日本😀‸\n次", "日本😀\n‸\n次"},
                     });
}

TEST(EditorCommands, CodesAndTheDefaultContext) {
    EXPECT_EQ(editor_command_from_code(0), EditorCommand::Heading);
    EXPECT_EQ(editor_command_from_code(20), EditorCommand::Newline);
    // Codes run from 0 to 20 without a gap; the first one past the end gives no value instead of
    // an invalid command.
    EXPECT_EQ(editor_command_from_code(21), std::nullopt);
    // The real clock writes a date of the expected shape.
    EditResult r = apply_editor_command("", 0, 0, EditorCommand::Date);
    // This must stop the test on failure, because the next lines index into the text.
    ASSERT_EQ(r.text.size(), 10u);
    EXPECT_EQ(r.text[4], '-');
    EXPECT_EQ(r.text[7], '-');
    EXPECT_EQ(r.selection, (TextSelection{10, 10}));
}

// Every command on texts with multi-byte characters, at every selection
// (including positions beyond the end): a valid text and a selection inside it.
TEST(EditorCommands, EveryCommandKeepsTheSelectionInsideValidText) {
    // An empty text, a lone line break, wide characters alone, nested list and quote lines with a
    // blank line between, and markers with a carriage return.
    const std::vector<std::string> texts = {"", "\n", "日本語😀", "- 項目\n  > 😀 x\n\n1. a", "**語**\r\n`c`\n"};
    const EditorContext context = context_for(ENGLISH_ROW);
    for (const std::string& text : texts) {
        const std::size_t n = text::char_count(text);
        // The codes have no gaps below the count, so the optional read in the loop body holds a
        // value.
        for (std::uint8_t code = 0; code < EDITOR_COMMAND_COUNT; ++code) {
            // Positions are characters, not bytes, and n + 1 lies one past the end. For "日本語😀" n
            // is 4, which gives 6 + 5 + 4 + 3 + 2 + 1 = 21 ordered pairs for each command.
            for (std::size_t start = 0; start <= n + 1; ++start) {
                for (std::size_t end = start; end <= n + 1; ++end) {
                    EditResult r = apply_editor_command(text, start, end, *editor_command_from_code(code), 2, context);
                    // Validity is checked first, since the character count used as the bound below
                    // has a clear meaning only for valid UTF-8.
                    ASSERT_TRUE(text::is_valid_utf8(r.text));
                    ASSERT_LE(r.selection.start, r.selection.end);
                    ASSERT_LE(r.selection.end, text::char_count(r.text))
                        << "command " << int(code) << " on '" << text << "' " << start << ".." << end;
                }
            }
        }
    }
}

}  // namespace
}  // namespace bw
