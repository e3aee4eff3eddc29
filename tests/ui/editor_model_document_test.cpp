/*
 * Checks the document that stores the editor's text: exact bytes, character and paragraph counts,
 * conversion between character, byte and paragraph positions, and the running counts. Fixed cases
 * cover the position rules. Two seeded random tests then edit one document thousands of times and
 * compare it after each edit with something simpler: a plain UTF-32 string in one, a full recount
 * of the text in the other. An error in the incremental bookkeeping therefore shows at the step
 * that caused it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "i18n/unicode.h"
#include "ui/widgets/editor_document.h"

namespace bw {
namespace {

TEST(EditorDocument, KeepsBytesExactlyAndCountsCharacters) {
    struct Case {
        std::string text;
        std::size_t chars;
        std::size_t paragraphs;
    };
    // A paragraph count is the number of line feeds plus one, so empty text has one paragraph and
    // "a\nb\n" has three, the last one empty. Characters are code points: the final case has five,
    // though it shows as é, a space and one emoji.
    const Case cases[] = {
        {"", 0, 1},
        {"abc", 3, 1},
        {"a\nb\n", 4, 3},
        {"日本語\nテキスト", 8, 2},
        {std::string("a\0b", 3), 3, 1},        // NUL is an ordinary character
        {"x\xE3\x81y", 4, 1},                  // truncated sequence: one char per byte
        {"\xFF\xFE\n\xC0", 4, 2},
        {"e\xCC\x81 👍🏽", 5, 1},
    };
    for (const Case& c : cases) {
        EditorDocument doc;
        document_assign(doc, c.text);
        EXPECT_EQ(document_text(doc), c.text);
        EXPECT_EQ(document_chars(doc), c.chars) << c.text;
        EXPECT_EQ(document_paragraphs(doc), c.paragraphs) << c.text;
        EXPECT_EQ(document_chars(doc), text::to_u32(c.text).size()) << "counts as the lossy decoder does";
        EXPECT_EQ(document_slice(doc, 0, c.chars), c.text);
    }
}

TEST(EditorDocument, LocatesPositionsAcrossParagraphs) {
    EditorDocument doc;
    document_assign(doc, "ab\n日本\n\nxyz");
    struct Case {
        std::size_t index, para, offset, byte;
    };
    // A line feed's own index is the end of the paragraph it closes: index 2 is paragraph 0,
    // offset 2. Each kanji takes three bytes, so index 4 is byte 3 + 3 = 6. Index 99 is clamped to
    // the end, character 10 at byte 14.
    const Case cases[] = {{0, 0, 0, 0}, {2, 0, 2, 2}, {3, 1, 0, 3}, {4, 1, 1, 6}, {5, 1, 2, 9},
                          {6, 2, 0, 10}, {7, 3, 0, 11}, {10, 3, 3, 14}, {99, 3, 3, 14}};
    for (const Case& c : cases) {
        TextPos pos = document_locate(doc, c.index);
        EXPECT_EQ(pos.para, c.para) << c.index;
        EXPECT_EQ(pos.offset, c.offset) << c.index;
        EXPECT_EQ(document_byte_of(doc, c.index), c.byte) << c.index;
        // The clamped index can't make the round trip, since byte 14 maps back to 10 and not to
        // 99.
        if (c.index <= 10) {
            EXPECT_EQ(document_char_of_byte(doc, c.byte), c.index);
        }
    }
    EXPECT_EQ(document_char_of_byte(doc, 4), 3u) << "a byte inside 日 belongs to it";
}

// Random edits against a plain character array: the paragraph index and its
// sums must agree with the text after every edit.
TEST(EditorDocument, RandomEditsMatchAPlainModel) {
    // All pieces are valid UTF-8 and go in at character positions, so converting the model back to
    // UTF-8 gives exactly the document's bytes.
    const char* pieces[] = {"", "a", "\n", "日本", "x\ny", "\n\n", "👍🏽", "é", "long text without breaks "};
    std::mt19937 rng(12345);
    EditorDocument doc;
    document_assign(doc, "start\nof 文書\n");
    std::u32string model = text::to_u32(document_text(doc));
    for (int step = 0; step < 2000; ++step) {
        std::size_t n = model.size();
        std::size_t a = rng() % (n + 1);
        std::size_t b = rng() % (n + 1);
        std::string piece = pieces[rng() % std::size(pieces)];
        DocumentChange change = document_replace(doc, a, b, piece);
        // The document takes its two ends in either order and was given them as drawn; just the
        // model's replace needs them sorted.
        if (b < a) std::swap(a, b);
        model.replace(a, b - a, text::to_u32(piece));
        ASSERT_EQ(document_text(doc), text::to_utf8(model)) << "step " << step;
        ASSERT_EQ(document_chars(doc), model.size());
        std::size_t paragraphs = 1;
        for (char32_t c : model) paragraphs += c == U'\n';
        ASSERT_EQ(document_paragraphs(doc), paragraphs);
        ASSERT_LE(change.first + change.inserted, paragraphs);
        std::size_t probe = rng() % (model.size() + 1);
        // The search starts at probe - 1 because a line feed at the probe itself still belongs to
        // the paragraph it ends. In "ab\ncd", probe 2 gives start 0 and offset 2, while probe 3
        // gives start 3 and offset 0. Probe 0 has nothing before it and is set to 0 on the next
        // line.
        std::size_t line_start = model.rfind(U'\n', probe == 0 ? std::u32string::npos : probe - 1);
        line_start = (probe == 0 || line_start == std::u32string::npos) ? 0 : line_start + 1;
        ASSERT_EQ(document_locate(doc, probe).offset, probe - line_start);
        // A paragraph's text reads in one piece wherever the last edit was.
        std::size_t line_end = model.find(U'\n', line_start);
        if (line_end == std::u32string::npos) line_end = model.size();
        ASSERT_EQ(paragraph_text(doc, document_locate(doc, probe).para),
                  text::to_utf8(model.substr(line_start, line_end - line_start)))
            << "step " << step;
    }
}

// The counts a status line shows are kept by the edits themselves: after any
// edit at any byte (joining or splitting words and lines, cutting a
// character in two, CRLF ends) they equal a count of the whole text.
TEST(EditorDocument, CountsFollowEveryEditAsAWholeRecountWould) {
    const char* pieces[] = {"", "a", " ", "\n", "\r\n", "\t", "x y", "日本", "\xE3\x81", "\xFF", "😀 ", "\n\n", "w\u3000z"};
    std::mt19937 rng(2024);
    EditorDocument doc;
    document_assign(doc, "two words\nand 三 more\r\nlast");
    ASSERT_EQ(doc.counts, count_text(document_text(doc)));
    for (int step = 0; step < 3000; ++step) {
        const std::size_t n = document_bytes(doc);
        const std::size_t a = rng() % (n + 1);
        // Removes at most four bytes, with the end clipped to the text. Offsets are bytes, so an
        // edit can begin or end inside a character or between a CR and its LF.
        const std::size_t b = std::min(n, a + rng() % 5);
        document_replace_bytes(doc, a, b, pieces[rng() % std::size(pieces)]);
        const std::string& all = document_text(doc);
        ASSERT_EQ(doc.counts, count_text(all)) << "step " << step;
        ASSERT_EQ(document_ends_with_line_feed(doc), all.ends_with('\n')) << "step " << step;
    }
}

}  // namespace
}  // namespace bw
