// Front matter other tools wrote: read as YAML reads it, and written back
// line for line, only the entries of the fields the user changed replaced.
#include <gtest/gtest.h>

#include <functional>

#include "storage/front_matter.h"

namespace bw {
namespace {

constexpr const char* STAMP = "2024-06-01 10:00:00";

// An ordinary save: a letter typed at the end of the body, `updated` stamped.
std::string body_save(std::string_view file) {
    ParsedNote p = parse_note_text(file);
    p.front_matter.updated = STAMP;
    return serialize_note(p.front_matter, p.body + "x");
}

using Tags = std::vector<std::string>;

// What the program reads from each shape, and the bytes of a body save.
TEST(ForeignFrontMatter, ReadAsYamlAndSavedLineForLine) {
    struct Case {
        const char* what;
        std::string file;
        std::optional<std::string> title;
        Tags tags;
        NoteColor color;
        bool pinned;
        std::string saved;
    } cases[] = {
        {"comment lines, top level and nested",
         "---\n# managed by the site generator: do not edit\ntitle: Release\nparams:\n  # shown in the sidebar\n"
         "  weight: 10\n---\nText\n",
         "Release", {}, NoteColor::Default, false,
         "---\n# managed by the site generator: do not edit\ntitle: Release\nparams:\n  # shown in the sidebar\n"
         "  weight: 10\nupdated: 2024-06-01 10:00:00\n---\nText\nx\n"},
        {"blank lines inside block scalars",
         "---\ntitle: Doc\ndescription: |\n  One.\n\n  Two.\nsummary: >-\n  A\n  b.\n\n  C.\n---\n\nText\n",
         "Doc", {}, NoteColor::Default, false,
         "---\ntitle: Doc\ndescription: |\n  One.\n\n  Two.\nsummary: >-\n  A\n  b.\n\n  C.\n"
         "updated: 2024-06-01 10:00:00\n---\n\nText\nx\n"},
        {"escapes in a double-quoted title", "---\ntitle: \"Caf\\u00e9 \\\"Le Bon\\\" \\u2014 menu\\tA\\nB\"\n---\nT",
         "Café \"Le Bon\" — menu\tA\nB", {}, NoteColor::Default, false,
         "---\ntitle: \"Caf\\u00e9 \\\"Le Bon\\\" \\u2014 menu\\tA\\nB\"\nupdated: 2024-06-01 10:00:00\n---\nTx\n"},
        {"comments after values", "---\ntitle: Meeting notes # from the calendar\ntags: [cms, sync]   # synced\n---\nT\n",
         "Meeting notes", {"cms", "sync"}, NoteColor::Default, false,
         "---\ntitle: Meeting notes # from the calendar\ntags: [cms, sync]   # synced\n"
         "updated: 2024-06-01 10:00:00\n---\nT\nx\n"},
        {"single-quote escape", "---\ntitle: 'It''s mine'\ntags: ['c''d', \"e, f\"]\n---\nT\n", "It's mine",
         {"c'd", "e, f"}, NoteColor::Default, false,
         "---\ntitle: 'It''s mine'\ntags: ['c''d', \"e, f\"]\nupdated: 2024-06-01 10:00:00\n---\nT\nx\n"},
        {"a title wrapped onto a second line",
         "---\ntitle: This is a long title that another\n  editor wrapped onto a second line\ndraft: true\n---\nT\n",
         "This is a long title that another editor wrapped onto a second line", {}, NoteColor::Default, false,
         "---\ntitle: This is a long title that another\n  editor wrapped onto a second line\ndraft: true\n"
         "updated: 2024-06-01 10:00:00\n---\nT\nx\n"},
        {"values the program cannot show",
         "---\ncolor: \"#ff8800\"\ncreated: 2024-04-01\npinned: false\ntags: jekyll liquid\n---\nT\n", std::nullopt,
         {"jekyll liquid"}, NoteColor::Default, false,
         "---\ncolor: \"#ff8800\"\ncreated: 2024-04-01\npinned: false\ntags: jekyll liquid\n"
         "updated: 2024-06-01 10:00:00\n---\nT\nx\n"},
        {"a colour in capitals", "---\ncolor: Mint\n---\nT\n", std::nullopt, {}, NoteColor::Mint, false,
         "---\ncolor: Mint\nupdated: 2024-06-01 10:00:00\n---\nT\nx\n"},
        {"a byte-order mark", "\xEF\xBB\xBF---\ntitle: Bom\n---\nT\n", "Bom", {}, NoteColor::Default, false,
         "\xEF\xBB\xBF---\ntitle: Bom\nupdated: 2024-06-01 10:00:00\n---\nT\nx\n"},
        {"tags as a block list", "---\ntags:\n  - review\n  - weekly\n---\nT\n", std::nullopt, {"review", "weekly"},
         NoteColor::Default, false, "---\ntags:\n  - review\n  - weekly\nupdated: 2024-06-01 10:00:00\n---\nT\nx\n"},
        {"a stamp replaced in its place, the end marker kept",
         "---\nupdated: 2020-01-01\n# below\npinned: yes\n...\n\n\nT\n", std::nullopt, {}, NoteColor::Default, true,
         "---\nupdated: 2024-06-01 10:00:00\n# below\npinned: yes\n...\n\n\nT\nx\n"},
        {"a flow list over two lines with quotes and a comment",
         "---\ntags: [\"to do\",  # first\n  'b']\ntitle: ~\n---\n# Head\n", std::nullopt, {"to do", "b"},
         NoteColor::Default, false,
         "---\ntags: [\"to do\",  # first\n  'b']\ntitle: ~\nupdated: 2024-06-01 10:00:00\n---\n# Head\nx\n"},
        {"CRLF line ends", "---\r\n# c\r\ntitle: \"W\\u00e9\"\r\n\r\n---\r\nA\r\n", "Wé", {}, NoteColor::Default, false,
         "---\r\n# c\r\ntitle: \"W\\u00e9\"\r\n\r\nupdated: 2024-06-01 10:00:00\r\n---\r\nA\r\nx\r\n"},
        {"the closing line ends the file", "---\ntitle: 'q'\n---", "q", {}, NoteColor::Default, false,
         "---\ntitle: 'q'\nupdated: 2024-06-01 10:00:00\n---\nx\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrontMatter fm = parse_note_text(c.file).front_matter;
        EXPECT_EQ(fm.title, c.title);
        EXPECT_EQ(fm.tags, c.tags);
        EXPECT_EQ(fm.color, c.color);
        EXPECT_EQ(fm.pinned, c.pinned);
        const std::string saved = body_save(c.file);
        EXPECT_EQ(saved, c.saved);
        // The saved file reads the same, and saving it again changes nothing
        // but the stamp that is already there.
        const FrontMatter again = parse_note_text(saved).front_matter;
        EXPECT_EQ(again.title, c.title);
        EXPECT_EQ(again.tags, c.tags);
        EXPECT_EQ(body_save(saved), c.saved + (c.saved.ends_with("\r\n") ? "x\r\n" : "x\n"));
    }
}

// A field the user changes has its whole entry replaced (continuation lines
// and list items included) and nothing else moves; a field new to the block
// goes before its closing line; the next read gives the field as set.
TEST(ForeignFrontMatter, AChangedFieldReplacesItsWholeEntry) {
    struct Case {
        const char* what;
        std::string block;
        std::function<void(FrontMatter&)> change;
        std::string written;
    } cases[] = {
        {"rename a wrapped title", "# top\ntitle: This is a long title that another\n  editor wrapped\nauthor: Ann\n",
         [](FrontMatter& f) { f.title = "Renamed 14"; }, "# top\ntitle: Renamed 14\nauthor: Ann\n"},
        {"new tags over a block list with a comment after it", "tags:\n  - review\n  - weekly\n# end\nx: 1\n",
         [](FrontMatter& f) { f.tags = {"a", "to do"}; }, "tags: [a, to do]\n# end\nx: 1\n"},
        {"a colour over one it could not show", "color: \"#ff8800\" # brand\ntitle: T\n",
         [](FrontMatter& f) { f.color = NoteColor::Coral; }, "color: coral\ntitle: T\n"},
        {"a colour new to the block", "title: T\n# last\n", [](FrontMatter& f) { f.color = NoteColor::Sage; },
         "title: T\n# last\ncolor: sage\n"},
        {"a pin over pinned: false", "pinned: false\ntitle: T\n", [](FrontMatter& f) { f.pinned = true; },
         "pinned: true\ntitle: T\n"},
        {"unpinned", "title: T\npinned: yes\nz: 1\n", [](FrontMatter& f) { f.pinned = false; }, "title: T\nz: 1\n"},
        {"tags emptied", "tags: jekyll liquid\ntitle: T\n", [](FrontMatter& f) { f.tags.clear(); }, "title: T\n"},
        {"a title with escapes renamed", "title: \"Caf\\u00e9\"\n", [](FrontMatter& f) { f.title = "Say \"hi\""; },
         "title: Say \"hi\"\n"},
        {"several fields at once", "date: 2024-01-01\ntitle: A\ncolor: Mint\nsummary: |\n  x\n\n  y\n",
         [](FrontMatter& f) {
             f.title = "B";
             f.pinned = true;
             f.tags = {"t"};
         },
         "date: 2024-01-01\ntitle: B\ncolor: Mint\nsummary: |\n  x\n\n  y\npinned: true\ntags: [t]\n"},
        // Not YAML (a line that is no key): read and replaced line by line.
        {"a block that is not YAML", "title: Old\nraw line\n# c\ncolor: red\n",
         [](FrontMatter& f) { f.title = "New"; }, "title: New\nraw line\n# c\ncolor: red\n"},
        // An indented line the line reader kept on its own stays so: a bare
        // value above it would take it as a continuation line.
        {"a colour above an indented line", "color: \"#ff8800\"\n  q]\n",
         [](FrontMatter& f) { f.color = NoteColor::Sage; }, "color: \"sage\"\n  q]\n"},
        {"a pin above an indented line", "pinned: no\n\n  - x\nraw\n", [](FrontMatter& f) { f.pinned = true; },
         "pinned: \"true\"\n\n  - x\nraw\n"},
        {"a title above an indented line", "title: [a\n  b\n", [](FrontMatter& f) { f.title = "Say \"hi\""; },
         "title: \"Say \\\"hi\\\"\"\n  b\n"},
        // A key given twice (a block YAML readers refuse, read line by
        // line, the last line winning): the entry read is the one replaced,
        // so the field reads back as set.
        {"unpinned", "pinned: true\ntitle: T\n# c\npinned: true\nz: 1\n", [](FrontMatter& f) { f.pinned = false; },
         "pinned: true\ntitle: T\n# c\npinned: false\nz: 1\n"},
        {"tags emptied", "tags: [a]\nx: 1\ntags: b, c\n", [](FrontMatter& f) { f.tags.clear(); },
         "tags: [a]\nx: 1\ntags: []\n"},
        {"tags emptied after a block list", "tags:\n  - b\nx: 1\ntags: [a]\n", [](FrontMatter& f) { f.tags.clear(); },
         "tags:\n  - b\nx: 1\ntags: []\n"},
        {"title cleared", "title: Older\nraw line\n  title: Old\n  title: Old\ntitle: Old\n",
         [](FrontMatter& f) { f.title.reset(); }, "title: Older\nraw line\n  title: Old\n  title: Old\ntitle: \"\"\n"},
        {"renamed", "title: A\nraw line\ntitle: B\n", [](FrontMatter& f) { f.title = "C"; },
         "title: A\nraw line\ntitle: C\n"},
        {"recoloured", "color: mint\ncolor: coral\nraw line\n", [](FrontMatter& f) { f.color = NoteColor::Default; },
         "color: mint\ncolor: default\nraw line\n"},
        {"unpinned, given once", "pinned: true\nraw line\n", [](FrontMatter& f) { f.pinned = false; }, "raw line\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedNote p = parse_note_text("---\n" + c.block + "---\nBody\n");
        c.change(p.front_matter);
        const FrontMatter wanted = p.front_matter;
        const std::string saved = serialize_note(p.front_matter, p.body);
        EXPECT_EQ(saved, "---\n" + c.written + "---\nBody\n");
        const FrontMatter again = parse_note_text(saved).front_matter;
        EXPECT_EQ(again.title, wanted.title);
        EXPECT_EQ(again.pinned, wanted.pinned);
        EXPECT_EQ(again.tags, wanted.tags);
        EXPECT_EQ(again.color, wanted.color);
    }
}


// "pinned" is read as YAML 1.2 readers read a boolean, in a YAML block and in
// one read line by line, keeping the spellings the program always took; a
// body save leaves the line as written.
TEST(ForeignFrontMatter, PinnedReadAsYamlReadsIt) {
    struct Case {
        const char* value;
        bool pinned;
    } cases[] = {
        {"true", true},    {"True", true},     {"TRUE", true},   {"yes", true},   {"1", true},
        {"\"true\"", true}, {"'True'", true},  {"false", false}, {"False", false}, {"FALSE", false},
        {"no", false},     {"tRUE", false},    {"0", false},     {"", false},     {"truth", false},
    };
    for (const auto& c : cases) {
        for (std::string_view rest : {"title: T\n", "title: T\nraw line\n"}) {
            SCOPED_TRACE(std::string(c.value) + " with " + std::string(rest));
            const std::string file = "---\npinned: " + std::string(c.value) + "\n" + std::string(rest) + "---\nB\n";
            ParsedNote p = parse_note_text(file);
            EXPECT_EQ(p.front_matter.pinned, c.pinned);
            EXPECT_EQ(serialize_note(p.front_matter, p.body), file);
        }
    }
}

// A tag with a control character at an end is written without it, so every
// reader and the program read the same tag; inside, it is a space.
TEST(ForeignFrontMatter, ControlsAtATagsEndsAreRemoved) {
    struct Case {
        std::string tag;
        std::string written;
    } cases[] = {
        {"work\x01", "work"},         {"\x1f" "work", "work"},   {"wo\x01rk", "wo rk"},
        {"work\t", "work"},           {"work\u0085", "work"},    {"\x7f" "a\x7f", "a"},
        {"caf\u00e9\x02", "caf\u00e9"}, {"\u00a0nbsp\x01", "\"\u00a0nbsp\""},
        {"work\u2028", "work"},       {"\u2029work\u2028", "work"}, {"wo\u2028rk", "wo rk"},
        {"\u2028\x01\u2029", ""},      {"a\u00a8", "a\u00a8"},  {"\u2027x", "\u2027x"},
    };
    FrontMatter only_controls;
    only_controls.tags = {"\x01", " \u2028"};
    EXPECT_EQ(serialize_note(only_controls, ""), "---\ncolor: default\n---\n\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        FrontMatter fm;
        fm.tags = {c.tag, "b"};
        const std::string file = serialize_note(fm, "");
        const std::string list = c.written.empty() ? "b" : c.written + ", b";
        EXPECT_EQ(file, "---\ncolor: default\ntags: [" + list + "]\n---\n\n");
    }
}

// A note the program wrote comes back byte for byte as it always did: the
// fixed key order, one empty line, keys kept after its own.
TEST(ForeignFrontMatter, OwnFilesKeepTheFixedOrder) {
    const std::string own = "---\ntitle: T\ncolor: default\ntags: [a]\ncreated: 2024-01-01 00:00:00\n"
                            "updated: 2024-01-01 00:00:00\nauthor: Ann\n---\n\nBody\n";
    ParsedNote p = parse_note_text(own);
    EXPECT_FALSE(p.front_matter.source);
    p.front_matter.pinned = true;
    EXPECT_EQ(serialize_note(p.front_matter, p.body),
              "---\ntitle: T\ncolor: default\npinned: true\ntags: [a]\ncreated: 2024-01-01 00:00:00\n"
              "updated: 2024-01-01 00:00:00\nauthor: Ann\n---\n\nBody\n");
}

}  // namespace
}  // namespace bw
