// The front-matter format: reading, writing, foreign lines kept under their
// key, values with line breaks, titles and relative keys.
#include <gtest/gtest.h>

#include "storage/front_matter.h"

namespace bw {
namespace {

using Extra = FrontMatterExtra;

TEST(FrontMatterParse, SplitsBlockAndBody) {
    struct Case {
        std::string_view text;
        bool present;
        std::optional<std::string> title;
        std::string body;
    } cases[] = {
        {"---", false, std::nullopt, "---"},
        {"---\r\ntitle: A\r\n---\r\nText", true, "A", "Text"},
        {"---\n---\n", true, std::nullopt, ""},
        {"---\ntitle: Dots\n...\n\n\nBody", true, "Dots", "Body"},
        {"---\ntitle: Open\nno close", false, std::nullopt, "---\ntitle: Open\nno close"},
        {" ---\ntitle: X\n---\n", false, std::nullopt, " ---\ntitle: X\n---\n"},
        {"--- \ntitle: X\n---  \t\nB", true, "X", "B"},
        {"\xEF\xBB\xBF---\ntitle: Bom\n---\nB", true, "Bom", "B"},
        {"---\ntitle: T\n---\n\r\nB", true, "T", "\r\nB"},
        {"---\ntitle:\n---\nB", true, std::nullopt, "B"},
        {"---\ntitle: a\ntitle: b\n---\n", true, "b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        ParsedNote p = parse_note_text(c.text);
        EXPECT_EQ(p.front_matter.present, c.present);
        EXPECT_EQ(p.front_matter.title, c.title);
        EXPECT_EQ(p.body, c.body);
    }
}

TEST(FrontMatterParse, RecognisedKeys) {
    auto fm = [](std::string_view block) { return parse_note_text("---\n" + std::string(block) + "\n---\n").front_matter; };
    EXPECT_TRUE(fm("pinned: yes").pinned);
    EXPECT_TRUE(fm("pinned: 1").pinned);
    EXPECT_TRUE(fm("pinned: \"true\"").pinned);
    EXPECT_FALSE(fm("pinned: True").pinned);
    EXPECT_EQ(fm("color: Coral").color, NoteColor::Coral);
    EXPECT_EQ(fm("color: ' chalk '").color, NoteColor::Chalk);
    EXPECT_EQ(fm("color: pink").color, NoteColor::Default);
    EXPECT_EQ(fm("tags: [work, \"to do\", , 'x']").tags, (std::vector<std::string>{"work", "to do", "x"}));
    EXPECT_EQ(fm("tags: a, b").tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(fm("tags: [a]\ntags:").tags, std::vector<std::string>{});
    EXPECT_EQ(fm("created: '2024-05-01 09:30:00'").created, "2024-05-01 09:30:00");
    FrontMatter other = fm("Title: X\n: x\n# comment\n\nraw line\nkey:  v  ");
    EXPECT_FALSE(other.title);
    EXPECT_EQ(other.extra, (std::vector<Extra>{{"Title", "X", {}, {}}, {"", "x", {}, {}}, {"", "raw line", {}, {}}, {"key", "v", {}, {}}}));
}

TEST(FrontMatterWrite, FixedOrderAndOneEmptyLine) {
    EXPECT_EQ(serialize_note(parse_note_text("---\n---\n").front_matter, ""), "---\ncolor: default\n---\n\n");
    FrontMatter fm;
    fm.title = "Plan: Q3";
    fm.color = NoteColor::Mint;
    fm.pinned = true;
    fm.tags = {"work", "to do"};
    fm.created = "2024-05-01 09:30:00";
    fm.updated = "2024-05-02 10:00:00";
    fm.extra = {{"Title", "X", {}, {}}, {"", "x", {}, {}}};
    EXPECT_EQ(serialize_note(fm, "\n\nBody"),
              "---\ntitle: \"Plan: Q3\"\ncolor: mint\npinned: true\ntags: [work, to do]\n"
              "created: 2024-05-01 09:30:00\nupdated: 2024-05-02 10:00:00\nTitle: X\nx\n---\n\n\n\nBody\n");
    // Reading drops blank lines at the start of the body; the writer puts one.
    std::string once = serialize_note(fm, "Body\n");
    ParsedNote back = parse_note_text(once);
    EXPECT_EQ(back.body, "Body\n");
    EXPECT_EQ(serialize_note(back.front_matter, back.body), once);
}

TEST(FrontMatterWrite, QuotingRoundTrips) {
    struct Case {
        std::string value;
        std::string written;
    } cases[] = {
        {"\"Say hi\"", "\"\\\"Say hi\\\"\""},
        {"Say \"hi\"", "Say \"hi\""},
        {"a\\b", "a\\b"},
        {"\"x\\", "\"\\\"x\\\\\""},
        {"Plan: Q3", "\"Plan: Q3\""},
        {"ends:", "\"ends:\""},
        {"#tag", "\"#tag\""},
        {"", "\"\""},
        {" padded ", "\" padded \""},
        {"2024-05-01 09:30:00", "2024-05-01 09:30:00"},
        {"it's", "it's"},
        {"'quoted'", "\"'quoted'\""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_value(c.value), c.written) << c.value;
        EXPECT_EQ(unquote_value(c.written), c.value) << c.written;
    }
    EXPECT_EQ(unquote_value("'it''s'"), "it''s");
    EXPECT_EQ(unquote_value("\"a\\nb\""), "a\\nb");
}

TEST(FrontMatterForeignLines, NestedYamlStaysUnderItsKeyVerbatim) {
    const std::string block =
        "---\n"
        "title: Trip\n"
        "meta:\n"
        "  author: Ann\n"
        "  # a comment inside\n"
        "  place:\n"
        "    city: Oslo\n"
        "aliases:\n"
        "- one\n"
        "- two\n"
        "tags:\n"
        "  - a\n"
        "  - b\n"
        "summary: >-\n"
        "  folded\n"
        "  text\n"
        "refs  :\n"
        "  - x\n"
        "---\n"
        "Body\n";
    ParsedNote p = parse_note_text(block);
    EXPECT_EQ(p.front_matter.title, "Trip");
    EXPECT_TRUE(p.front_matter.tags.empty());  // a block list is not read as tags
    EXPECT_EQ(p.front_matter.extra,
              (std::vector<Extra>{{"meta", "", {"  author: Ann", "  place:", "    city: Oslo"}, "meta:"},
                                  {"aliases", "", {"- one", "- two"}, "aliases:"},
                                  {"tags", "", {"  - a", "  - b"}, "tags:"},
                                  {"summary", ">-", {"  folded", "  text"}, "summary: >-"},
                                  {"refs", "", {"  - x"}, "refs  :"}}));
    std::string saved = serialize_note(p.front_matter, p.body);
    EXPECT_EQ(saved,
              "---\ntitle: Trip\ncolor: default\n"
              "meta:\n  author: Ann\n  place:\n    city: Oslo\n"
              "aliases:\n- one\n- two\n"
              "tags:\n  - a\n  - b\n"
              "summary: >-\n  folded\n  text\n"
              "refs  :\n  - x\n"
              "---\n\nBody\n");
    // Saving again changes nothing.
    ParsedNote again = parse_note_text(saved);
    EXPECT_EQ(again.front_matter, p.front_matter);
    EXPECT_EQ(serialize_note(again.front_matter, again.body), saved);

    // Changing the recognised keys (a pin, a colour) leaves the foreign lines
    // as they were, in their order.
    again.front_matter.pinned = true;
    again.front_matter.color = NoteColor::Coral;
    std::string pinned = serialize_note(again.front_matter, again.body);
    std::string expected = saved;
    expected.replace(expected.find("color: default\n"), 15, "color: coral\npinned: true\n");
    EXPECT_EQ(pinned, expected);
}

TEST(FrontMatterForeignLines, RecognisedKeyWithNestedValueIsNotInterpreted) {
    ParsedNote p = parse_note_text("---\ntitle: >-\n  Long\n  title\ncolor: sage\n---\n# Heading\n");
    EXPECT_FALSE(p.front_matter.title);
    EXPECT_EQ(p.front_matter.color, NoteColor::Sage);
    EXPECT_EQ(display_title(p.front_matter, p.body, "n.md"), "Heading");
    EXPECT_EQ(serialize_note(p.front_matter, p.body),
              "---\ncolor: sage\ntitle: >-\n  Long\n  title\n---\n\n# Heading\n");
    // A list item under a key that has a value of its own is not part of it:
    // the key is still read and the item stays a raw line.
    ParsedNote stray = parse_note_text("---\ntitle: Kept\n- stray\n---\nB");
    EXPECT_EQ(stray.front_matter.title, "Kept");
    EXPECT_EQ(stray.front_matter.extra, (std::vector<Extra>{{"", "- stray", {}, {}}}));
    // Setting new tags replaces a foreign block list instead of repeating the key.
    ParsedNote list = parse_note_text("---\ntags:\n  - a\n---\nB");
    list.front_matter.tags = {"new"};
    EXPECT_EQ(serialize_note(list.front_matter, list.body), "---\ncolor: default\ntags: [new]\n---\n\nB\n");
}

TEST(FrontMatterForeignLines, IndentedLinesSurviveRepeatedSaves) {
    // Every save stamps "updated" and writes the colour from its field; an
    // indented line must not end up under those keys and vanish with them.
    struct Case {
        std::string_view text;
        std::string_view saved;
    } cases[] = {
        {"---\n  title: Trip\n  color: coral\n---\nBody\n",
         "---\ntitle: Trip\ncolor: coral\nupdated: 2025-01-01 00:00:00\n---\n\nBody\n"},
        {"---\n  folded\ntitle: X\n---\nB",
         "---\ntitle: X\ncolor: default\nupdated: 2025-01-01 00:00:00\n  folded\n---\n\nB\n"},
        {"---\nupdated:\n  - 2024-01-01\n---\nB",
         "---\ncolor: default\nupdated: 2025-01-01 00:00:00\n  - 2024-01-01\n---\n\nB\n"},
        {"---\ncolor: coral\n  x: 1\n---\nB", "---\ncolor: coral\nupdated: 2025-01-01 00:00:00\nx: 1\n---\n\nB\n"},
    };
    auto save = [](std::string_view text) {
        ParsedNote p = parse_note_text(text);
        p.front_matter.updated = "2025-01-01 00:00:00";
        return serialize_note(p.front_matter, p.body);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        std::string first = save(c.text);
        EXPECT_EQ(first, c.saved);
        EXPECT_EQ(save(first), first);
    }
}

TEST(FrontMatterWrite, LineBreaksInValuesCannotCloseTheBlock) {
    FrontMatter fm;
    fm.title = "x\n---\ny";
    fm.tags = {"a\r\nb"};
    fm.created = "2024\r05";
    std::string text = serialize_note(fm, "Body");
    EXPECT_EQ(text, "---\ntitle: x --- y\ncolor: default\ntags: [a b]\ncreated: 2024 05\n---\n\nBody\n");
    ParsedNote back = parse_note_text(text);
    EXPECT_EQ(back.front_matter.title, "x --- y");
    EXPECT_EQ(back.front_matter.tags, std::vector<std::string>{"a b"});
    EXPECT_EQ(back.body, "Body\n");
}

TEST(DisplayTitle, Chain) {
    FrontMatter none;
    FrontMatter titled;
    titled.title = "From block";
    EXPECT_EQ(display_title(titled, "# Heading", "f.md"), "From block");
    EXPECT_EQ(display_title(none, "\n  #   Heading  \r\nx", "f.md"), "Heading");
    EXPECT_EQ(display_title(none, "#\n# \n#x\n# Late", "f.md"), "Late");
    EXPECT_EQ(display_title(none, "## Part\n# Main", "file.md"), "file");
    std::string forty(40, '\n');
    EXPECT_EQ(display_title(none, forty + "# Too late", "notes.tar.md"), "notes.tar");
    EXPECT_EQ(display_title(none, std::string(39, '\n') + "# Line 40", "x.md"), "Line 40");
    EXPECT_EQ(fallback_title(".md"), ".md");
    EXPECT_EQ(fallback_title("dir/bad\xFF.md"), "bad\xEF\xBF\xBD");
    EXPECT_EQ(fallback_title(""), "Untitled");
}

TEST(RelativeKey, ComponentsBelowRoot) {
    EXPECT_EQ(relative_key("/ws", "/ws/a/b.md"), "a/b.md");
    EXPECT_EQ(relative_key("/ws/", "/ws/a/b.md"), "a/b.md");
    EXPECT_EQ(relative_key("/ws", "/ws"), "");
    EXPECT_EQ(relative_key("/ws", "/other/x.md"), "other/x.md");
    EXPECT_EQ(relative_key("/ws", "/wsx/x.md"), "wsx/x.md");
    EXPECT_EQ(relative_key("/ws", "/ws/./a/../b.md"), "a/b.md");
    EXPECT_EQ(relative_key("/ws", "/ws/\xFF.md"), "\xEF\xBF\xBD.md");
}

TEST(NowTimestamp, Format) {
    std::string ts = now_timestamp();
    ASSERT_EQ(ts.size(), 19u);
    EXPECT_EQ(ts[4], '-');
    EXPECT_EQ(ts[10], ' ');
    EXPECT_EQ(ts[13], ':');
}

}  // namespace
}  // namespace bw
