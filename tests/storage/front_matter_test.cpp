// The front-matter format: reading, writing, foreign lines kept under their
// key, values with line breaks, titles and relative keys.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "i18n/unicode.h"
#include "storage/front_matter.h"

namespace bw {

// Readable failures for the kept lines.
void PrintTo(const FrontMatterExtra& e, std::ostream* os) {
    *os << "{key \"" << e.key << "\", value \"" << e.value << "\", line \"" << e.line << "\", "
        << e.continuation.size() << " nested, anchor " << static_cast<int>(e.anchor)
        << (e.overridden ? ", overridden}" : "}");
}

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
    EXPECT_TRUE(fm("pinned: True").pinned);  // true to YAML 1.2 readers
    EXPECT_FALSE(fm("pinned: tRUE").pinned);
    EXPECT_EQ(fm("color: Coral").color, NoteColor::Coral);
    EXPECT_EQ(fm("color: ' chalk '").color, NoteColor::Chalk);
    EXPECT_EQ(fm("color: pink").color, NoteColor::Default);
    EXPECT_EQ(fm("tags: [work, \"to do\", , 'x']").tags, (std::vector<std::string>{"work", "to do", "x"}));
    EXPECT_EQ(fm("tags: a, b").tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(fm("tags: [a]\ntags:").tags, std::vector<std::string>{});
    EXPECT_EQ(fm("created: '2024-05-01 09:30:00'").created, "2024-05-01 09:30:00");
    FrontMatter other = fm("Title: X\n: x\n# comment\n\nraw line\nkey:  v  ");
    EXPECT_FALSE(other.title);
    EXPECT_EQ(other.extra, (std::vector<Extra>{{"Title", "X", {}, {}}, {"", ": x", {}, {}}, {"", "raw line", {}, {}}, {"key", "v", {}, {}}}));
}

TEST(FrontMatterWrite, FixedOrderAndOneEmptyLine) {
    EXPECT_EQ(serialize_note(FrontMatter{}, ""), "---\ncolor: default\n---\n\n");
    // Another tool's empty block stays as it was.
    EXPECT_EQ(serialize_note(parse_note_text("---\n---\n").front_matter, ""), "---\n---\n");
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
        {"2024-05-01 09:30:00", "\"2024-05-01 09:30:00\""},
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
    EXPECT_EQ(p.front_matter.tags, (std::vector<std::string>{"a", "b"}));  // a block list is read as tags
    EXPECT_EQ(p.front_matter.extra,
              (std::vector<Extra>{{"meta", "", {"  author: Ann", "  place:", "    city: Oslo"}, "meta:"},
                                  {"aliases", "", {"- one", "- two"}, "aliases:"},
                                  {"tags", "", {"  - a", "  - b"}, "tags:"},
                                  {"summary", ">-", {"  folded", "  text"}, "summary: >-"},
                                  {"refs", "", {"  - x"}, "refs  :"}}));
    // Saved unchanged, every line comes back, the comment inside included.
    std::string saved = serialize_note(p.front_matter, p.body);
    EXPECT_EQ(saved, block);
    ParsedNote again = parse_note_text(saved);
    EXPECT_EQ(again.front_matter, p.front_matter);
    EXPECT_EQ(serialize_note(again.front_matter, again.body), saved);

    // Changing the recognised keys (a pin, a colour) leaves the foreign lines
    // as they were, in their order; the new keys go last.
    again.front_matter.pinned = true;
    again.front_matter.color = NoteColor::Coral;
    std::string pinned = serialize_note(again.front_matter, again.body);
    std::string expected = saved;
    expected.replace(expected.find("---\nBody"), 3, "color: coral\npinned: true\n---");
    EXPECT_EQ(pinned, expected);
}

TEST(FrontMatterForeignLines, RecognisedKeyWithNestedValueIsReadAsYaml) {
    ParsedNote p = parse_note_text("---\ntitle: >-\n  Long\n  title\ncolor: sage\n---\n# Heading\n");
    EXPECT_EQ(p.front_matter.title, "Long title");
    EXPECT_EQ(p.front_matter.color, NoteColor::Sage);
    EXPECT_EQ(display_title(p.front_matter, p.body, "n.md"), "Long title");
    EXPECT_EQ(serialize_note(p.front_matter, p.body), "---\ntitle: >-\n  Long\n  title\ncolor: sage\n---\n# Heading\n");
    // A list item under a key that has a value of its own is not part of it:
    // the key is still read and the item stays a raw line.
    ParsedNote stray = parse_note_text("---\ntitle: Kept\n- stray\n---\nB");
    EXPECT_EQ(stray.front_matter.title, "Kept");
    EXPECT_EQ(stray.front_matter.extra, (std::vector<Extra>{{"", "- stray", {}, "- stray", FrontMatterAnchor::Title}}));
    // Setting new tags replaces a foreign block list instead of repeating the key.
    ParsedNote list = parse_note_text("---\ntags:\n  - a\n---\nB");
    list.front_matter.tags = {"new"};
    EXPECT_EQ(serialize_note(list.front_matter, list.body), "---\ntags: [new]\n---\nB\n");
}

TEST(FrontMatterForeignLines, IndentedLinesSurviveRepeatedSaves) {
    // Every save stamps "updated"; an indented line must not end up under it
    // and vanish with it (what YAML reads as its value goes with it).
    struct Case {
        std::string_view text;
        std::string_view saved;
    } cases[] = {
        {"---\n  title: Trip\n  color: coral\n---\nBody\n",
         "---\n  title: Trip\n  color: coral\n  updated: 2025-01-01 00:00:00\n---\nBody\n"},
        {"---\n  folded\ntitle: X\n---\nB", "---\n  folded\ntitle: X\nupdated: 2025-01-01 00:00:00\n---\nB\n"},
        {"---\nupdated:\n  - 2024-01-01\n---\nB", "---\nupdated: 2025-01-01 00:00:00\n---\nB\n"},
        {"---\ncolor: coral\n  x: 1\n---\nB", "---\ncolor: coral\n  x: 1\nupdated: 2025-01-01 00:00:00\n---\nB\n"},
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

// Saving a note the user did not change gives its block back byte for byte,
// changes no value and gives the same text when saved again.
TEST(FrontMatterForeignLines, RepeatedAndEmptyKeysSurviveSaves) {
    using Tags = std::vector<std::string>;
    struct Case {
        std::string_view block;  // between the delimiters
        std::optional<std::string> title;
        Tags tags;
        bool pinned;
    } cases[] = {
        // A later line of a key replaces the earlier one; a nested value the
        // program cannot read leaves the field empty and is kept verbatim.
        {"tags: [a]\ntags:\n  - x", {}, {}, false},
        {"tags:\n  - x\ntags: [a]", {}, {"a"}, false},
        {"tags:\n- x\ntags: [a]\ncolor: sage", {}, {"a"}, false},
        {"tags:\n  - a\ntags:\n  - b", {}, {}, false},
        {"tags: [a]\ntags: [b]", {}, {"b"}, false},
        {"tags: [a]\ntags:", {}, {}, false},
        {"title: A\ntitle: |\n  text", {}, {}, false},
        {"title: |\n  text\ntitle: A", "A", {}, false},
        {"title: A\ntitle: B", "B", {}, false},
        {"pinned: true\npinned:\n  - x", {}, {}, false},
        {"pinned:\n  - x\npinned: true", {}, {}, true},
        {"pinned: yes\npinned: no", {}, {}, false},
        // A stamp that is not the program's own is quoted: bare, "2" reads as a number.
        {"color: coral\ncolor: sage\ncreated: 1\ncreated: 2\nupdated: 1\nupdated:", {},
         {}, false},
        // A line with nothing before its colon is written back as it was: it
        // cannot close the block, become a comment or a title, or vanish.
        {": ---\nauthor: me", {}, {}, false},
        {": ...", {}, {}, false},
        {":", {}, {}, false},
        {":   ", {}, {}, false},
        {": # x", {}, {}, false},
        {": a:b", {}, {}, false},
        {": k: v", {}, {}, false},
        {": title: Evil", {}, {}, false},
        {"  : x\ntitle: T", "T", {}, false},
        // An indented or list line under a field's line stays under it, where
        // no kept key line above can take it as its own nested line.
        {"foo:\ncolor: red\n  - x", {}, {}, false},
        {"foo:\ntitle: T\n- x\n- y", "T", {}, false},
        {"  lead\nupdated: u\n  - u\nbar: 1\n- b", {}, {},
         false},
        {"tags: [a]\n  tags:\n  - x\nfoo:", {}, {"a"}, false},
        {"foo:\npinned: true\n- a: 1", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.block));
        ParsedNote p = parse_note_text("---\n" + std::string(c.block) + "\n---\nB\n");
        EXPECT_EQ(p.front_matter.title, c.title);
        EXPECT_EQ(p.front_matter.tags, c.tags);
        EXPECT_EQ(p.front_matter.pinned, c.pinned);
        std::string first = serialize_note(p.front_matter, p.body);
        EXPECT_EQ(first, "---\n" + std::string(c.block) + "\n---\nB\n");
        ParsedNote again = parse_note_text(first);
        EXPECT_EQ(again.body, "B\n");
        EXPECT_EQ(again.front_matter.title, c.title);
        EXPECT_EQ(again.front_matter.tags, c.tags);
        EXPECT_EQ(again.front_matter.pinned, c.pinned);
        EXPECT_EQ(serialize_note(again.front_matter, again.body), first);
    }
    // New values from the user replace the entry that is read, the last one.
    ParsedNote replaced = parse_note_text("---\ntags:\n  - x\ntags: [a]\ntitle: |\n  t\n---\nB");
    replaced.front_matter.tags = {"new"};
    replaced.front_matter.title = "New";
    EXPECT_EQ(serialize_note(replaced.front_matter, replaced.body),
              "---\ntags:\n  - x\ntags: [new]\ntitle: New\n---\nB\n");
}

// Random blocks built from lines other tools write, repeated and empty keys
// among them: a save keeps every kept line, the second save equals the first,
// the values read back are the same and nothing leaks into the body.
TEST(FrontMatterForeignLines, RandomBlocksRoundTrip) {
    static constexpr std::string_view LINES[] = {
        "title: A", "title: B", "title:", "title: |", "title: >-", "title: \"\"", "Title: X",
        "color: coral", "color: sage", "color:", "color: red",
        "pinned: true", "pinned: no", "pinned:",
        "tags: [a, b]", "tags: c", "tags:", "tags: []",
        "created: 2024-01-01 00:00:00", "created:", "updated: u", "updated:",
        "foo:", "foo: v", "bar: a:", "baz: |",
        "  - x", "  y", "  k: v", "    deep", "- item", "-", "\t- tab", "- a: 1",
        "  title: Nested", "  tags:", "  color: fog", "  pinned: true", "  : z",
        ": ---", ": ...", ":", ": # x", ": a:b", ": k: v", ": title: Evil", ": x",
        "raw", "raw: ", "# comment", "  # nested comment", "", "   ",
    };
    static constexpr std::string_view FIELD_KEYS[] = {"title", "color", "pinned", "tags", "created", "updated"};
    auto kept = [](std::string_view line) -> std::optional<std::pair<std::string, std::string>> {
        line = text::trim_end(line);
        std::string_view t = text::trim(line);
        if (t.empty() || t.front() == '#') return std::nullopt;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return std::pair{std::string(line), std::string(line)};
        std::string key(text::trim(line.substr(0, colon)));
        for (std::string_view k : FIELD_KEYS)
            if (key == k) return std::nullopt;
        if (key.empty()) return std::pair{std::string(line), std::string(line)};
        // A key line may be written in its plain "key: value" form.
        std::string plain(text::trim_end(key + ": " + std::string(text::trim(line.substr(colon + 1)))));
        return std::pair{std::string(line), plain};
    };
    auto fields = [](const FrontMatter& fm) {
        return std::tuple{fm.title, fm.color, fm.pinned, fm.tags, fm.created, fm.updated, fm.present};
    };
    std::mt19937 rng(12);
    for (int round = 0; round < 20000; ++round) {
        std::string block;
        std::vector<std::pair<std::string, std::string>> wanted;
        int count = static_cast<int>(rng() % 10);
        const bool stamp = rng() % 2;
        // The stamp is written on a save with all its entry: what is nested
        // under an "updated:" line goes with it.
        bool under_stamp = false;
        for (int i = 0; i < count; ++i) {
            std::string_view line = LINES[rng() % std::size(LINES)];
            block += line;
            block += '\n';
            const bool nested = line.starts_with(" ") || line.starts_with("\t") || line.starts_with("-");
            if (!nested && !text::trim(line).empty() && !line.starts_with("#"))
                under_stamp = stamp && line.starts_with("updated:");
            if (nested && under_stamp) continue;
            if (auto k = kept(line)) wanted.push_back(*k);
        }
        auto save = [&](std::string_view text, ParsedNote& parsed) {
            parsed = parse_note_text(text);
            if (stamp) parsed.front_matter.updated = "2025-01-01 00:00:00";
            return serialize_note(parsed.front_matter, parsed.body);
        };
        const std::string note = "---\n" + block + "---\n# Body\n";
        ParsedNote p1, p2;
        std::string first = save(note, p1);
        std::string second = save(first, p2);
        bool ok = first == second && p1.body == "# Body\n" && p2.body == "# Body\n" &&
                  fields(p1.front_matter) == fields(p2.front_matter);
        // Every kept line is in the written block, as it was or in its plain form.
        std::map<std::string, int> written;
        std::size_t pos = 4;
        for (std::size_t lf; ok && (lf = first.find('\n', pos)) != std::string::npos; pos = lf + 1) {
            std::string line = first.substr(pos, lf - pos);
            if (line == "---") break;
            ++written[std::string(text::trim_end(line))];
        }
        for (const auto& [line, plain] : wanted) {
            if (written[line] > 0) --written[line];
            else if (written[plain] > 0) --written[plain];
            else ok = false;
        }
        if (!ok) {
            ADD_FAILURE() << "block:\n" << block << "first save:\n" << first << "second save:\n" << second;
            break;
        }
    }
}

// Random blocks, YAML or not, then one change the user makes to a field: at
// the next read the field holds what was set, and a second save writes the
// same bytes. (The other fields may read differently: a save that replaces
// the one line YAML readers refused turns the block into YAML.)
TEST(FrontMatterForeignLines, AChangedFieldReadsBackAsSet) {
    static constexpr std::string_view LINES[] = {
        "title: A", "title:", "title: |", "title: 'It''s'", "title: \"Q\\u00e9\"", "  wrapped on",
        "color: coral", "color: Mint", "color: \"#ff8800\"", "pinned: true", "pinned: True", "pinned: false",
        "pinned: yes", "tags: [a, b]", "tags: c d", "tags:", "  - x", "- y", "tags: [p,  # c", "  q]",
        "updated: 2020-01-01", "created: 2020-01-01 10:00:00", "foo: 1", "bar:", "  k: v", "raw", ": x",
        "# comment", "", "...x", "\tt: 1", "title : Spaced",
    };
    struct Change {
        const char* what;
        std::function<void(FrontMatter&)> apply;
        std::function<bool(const FrontMatter&)> holds;
    };
    const Change changes[] = {
        {"rename", [](FrontMatter& f) { f.title = "New: #1 \"x\""; },
         [](const FrontMatter& f) { return f.title == "New: #1 \"x\""; }},
        {"untitle", [](FrontMatter& f) { f.title.reset(); }, [](const FrontMatter& f) { return !f.title; }},
        {"colour", [](FrontMatter& f) { f.color = NoteColor::Sage; },
         [](const FrontMatter& f) { return f.color == NoteColor::Sage; }},
        {"uncolour", [](FrontMatter& f) { f.color = NoteColor::Default; },
         [](const FrontMatter& f) { return f.color == NoteColor::Default; }},
        {"pin", [](FrontMatter& f) { f.pinned = true; }, [](const FrontMatter& f) { return f.pinned; }},
        {"unpin", [](FrontMatter& f) { f.pinned = false; }, [](const FrontMatter& f) { return !f.pinned; }},
        {"tag", [](FrontMatter& f) { f.tags = {"n", "to do"}; },
         [](const FrontMatter& f) { return f.tags == std::vector<std::string>{"n", "to do"}; }},
        {"untag", [](FrontMatter& f) { f.tags.clear(); }, [](const FrontMatter& f) { return f.tags.empty(); }},
    };
    std::mt19937 rng(55);
    for (int round = 0; round < 20000; ++round) {
        std::string block;
        for (int i = 0, n = static_cast<int>(rng() % 9); i < n; ++i) {
            block += LINES[rng() % std::size(LINES)];
            block += '\n';
        }
        const Change& change = changes[rng() % std::size(changes)];
        ParsedNote p = parse_note_text("---\n" + block + "---\nBody\n");
        change.apply(p.front_matter);
        p.front_matter.updated = "2025-01-01 00:00:00";
        const std::string first = serialize_note(p.front_matter, p.body);
        ParsedNote again = parse_note_text(first);
        const std::string second = serialize_note(again.front_matter, again.body);
        if (!change.holds(again.front_matter) || again.body != "Body\n" || second != first) {
            ADD_FAILURE() << change.what << " in block:\n" << block << "saved:\n" << first << "saved again:\n" << second
                          << "title " << again.front_matter.title.value_or("(none)") << ", pinned "
                          << again.front_matter.pinned << ", tags " << testing::PrintToString(again.front_matter.tags)
                          << ", created " << again.front_matter.created.value_or("(none)") << " / " << p.front_matter.created.value_or("(none)");
            break;
        }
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
    // Outside the root: the absolute form, which reopens the file and can't
    // be mistaken for a workspace note "other/x.md".
    EXPECT_EQ(relative_key("/ws", "/other/x.md"), "/other/x.md");
    EXPECT_EQ(relative_key("/ws", "/wsx/x.md"), "/wsx/x.md");
    EXPECT_EQ(relative_key("/ws", "/tmp/../other/./x.md"), "/other/x.md");
    EXPECT_EQ(relative_key("/ws", "/tmp/\xFF.md"), "/tmp/\xEF\xBF\xBD.md");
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

namespace bw {
namespace {

// A note written on Windows (or checked out with CRLF) keeps CRLF on every
// line it is saved with: the block, the body as read and the lines typed
// since (which the editor ends with LF). Saving again changes nothing more.
TEST(FrontMatterLineEnds, CrlfNotesAreWrittenBackWithCrlfThroughout) {
    struct Case {
        const char* what;
        std::string file;                  // as read from disk
        std::optional<std::string> body;   // the body saved; none = as read
        std::string written;
    } cases[] = {
        {"unchanged block and body", "---\r\ntitle: A\r\ncolor: default\r\n---\r\n\r\nAlpha\r\nBeta\r\n", std::nullopt,
         "---\r\ntitle: A\r\ncolor: default\r\n---\r\n\r\nAlpha\r\nBeta\r\n"},
        {"lines typed at the top", "---\r\ntitle: A\r\n---\r\n\r\nAlpha\r\nBeta\r\n", "X\nY\nAlpha\r\nBeta\r\n",
         "---\r\ntitle: A\r\n---\r\n\r\nX\r\nY\r\nAlpha\r\nBeta\r\n"},
        // Enter at the end of a line goes before its invisible CR.
        {"a line break typed at a line's end", "---\r\ntitle: A\r\n---\r\nAlpha\r\nBeta\r\n", "Alpha\n\r\nBeta\r\n",
         "---\r\ntitle: A\r\n---\r\nAlpha\r\n\r\nBeta\r\n"},
        {"no final line end", "---\r\ntitle: A\r\n---\r\nAlpha\r\nBeta", std::nullopt,
         "---\r\ntitle: A\r\n---\r\nAlpha\r\nBeta\r\n"},
        {"several empty lines after the block", "---\r\ntitle: A\r\n---\r\n\r\n\r\nAlpha\r\n", std::nullopt,
         "---\r\ntitle: A\r\n---\r\n\r\n\r\nAlpha\r\n"},
        {"kept lines and nested values", "---\r\ntitle: A\r\nauthors:\r\n  - Ann\r\nx: y\r\n---\r\nB\r\n", std::nullopt,
         "---\r\ntitle: A\r\nauthors:\r\n  - Ann\r\nx: y\r\n---\r\nB\r\n"},
        {"no block", "Alpha\r\nBeta\r\n", std::nullopt, "---\r\ncolor: default\r\n---\r\n\r\nAlpha\r\nBeta\r\n"},
        {"LF note stays LF", "---\ntitle: A\n---\n\nAlpha\n", "X\nAlpha\n",
         "---\ntitle: A\n---\n\nX\nAlpha\n"},
        // The first line end decides; a stray CRLF in an LF note is its text.
        {"LF note with one CRLF line", "---\ntitle: A\n---\nAlpha\r\nBeta\n", std::nullopt,
         "---\ntitle: A\n---\nAlpha\r\nBeta\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedNote read = parse_note_text(c.file);
        const std::string first = serialize_note(read.front_matter, c.body.value_or(read.body));
        EXPECT_EQ(first, c.written);
        // The next save of the written file gives the same bytes: no line
        // is added or doubled save after save.
        ParsedNote again = parse_note_text(first);
        EXPECT_EQ(serialize_note(again.front_matter, again.body), first);
        EXPECT_EQ(again.front_matter.title, read.front_matter.title);
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// A comma inside a quoted item is part of the tag, not a split: "1,000" is
// written quoted so YAML readers keep it a string, and must come back as
// one tag, save after save.
TEST(FrontMatterTags, QuotedCommasStayInTheTag) {
    struct Case {
        std::string line;                    // the tags value as another tool wrote it
        std::vector<std::string> tags;
    } cases[] = {
        {"[\"1,000\"]", {"1,000"}},
        {"[\"a,b\", c]", {"a,b", "c"}},
        {"['x, y', \"2,5\"]", {"x, y", "2,5"}},
        {"[\"say \\\"hi, there\\\"\", z]", {"say \"hi, there\"", "z"}},
        {"[plain, list]", {"plain", "list"}},
        {"one, two", {"one", "two"}},
        {"[\"unclosed, x]", {"\"unclosed", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(split_tags(c.line), c.tags);
        ParsedNote read = parse_note_text("---\ntags: " + c.line + "\n---\nB\n");
        EXPECT_EQ(read.front_matter.tags, c.tags);
        const std::string written = serialize_note(read.front_matter, read.body);
        ParsedNote again = parse_note_text(written);
        EXPECT_EQ(again.front_matter.tags, c.tags) << written;
        EXPECT_EQ(serialize_note(again.front_matter, again.body), written);
    }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// A title made only of controls (DEL, C0, C1: trimming keeps them, so Rename
// takes them) is saved as spaces; read back, it is no title at all and the
// note is shown by its heading or file name, not as a blank.
TEST(DisplayTitle, ATitleOfControlsOnlyFallsBack) {
    struct Case {
        std::string title;
        std::string shown;
    } cases[] = {
        {"\x7f", "Heading"},
        {"\x01\x02", "Heading"},
        {"\u0080\u009F", "Heading"},
        {"a\x7f" "b", "a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FrontMatter fm;
        fm.title = c.title;
        ParsedNote back = parse_note_text(serialize_note(fm, "# Heading\n"));
        EXPECT_EQ(display_title(back.front_matter, back.body, "n.md"), c.shown);
    }
    FrontMatter blank;
    blank.title = "   ";
    EXPECT_EQ(display_title(blank, "text", "plan.md"), "plan");
}

}  // namespace
}  // namespace bw
