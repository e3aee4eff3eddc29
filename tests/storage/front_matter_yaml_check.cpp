// The front-matter block as other tools read it: every title and tag the
// program writes parses as YAML and comes back as the same string, not as a
// boolean, a null, a number or a date, and not as a list or a mapping.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <nlohmann/json.hpp>

#include <functional>

#include <regex>
#include <string>
#include <vector>

#include "i18n/unicode.h"
#include "platform/programs.h"
#include "storage/front_matter.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

// The implicit types of YAML 1.1 (booleans, nulls, integers, floats,
// timestamps, merge and value keys) and of the YAML 1.2 core schema. A plain
// scalar matching any of them is not read back as a string by some reader.
bool resolves_to_non_string(const std::string& s) {
    static const std::regex patterns[] = {
        std::regex("y|Y|yes|Yes|YES|n|N|no|No|NO|true|True|TRUE|false|False|FALSE|on|On|ON|off|Off|OFF"),
        std::regex("~|null|Null|NULL|"),
        std::regex("[-+]?0b[0-1_]+|[-+]?0[0-7_]+|[-+]?(0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+|"
                   "[-+]?[1-9][0-9_]*(:[0-5]?[0-9])+"),
        std::regex("[-+]?([0-9][0-9_]*)?\\.[0-9_.]*([eE][-+][0-9]+)?|[-+]?[0-9][0-9_]*(:[0-5]?[0-9])+\\.[0-9_]*|"
                   "[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN)"),
        std::regex("[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+|[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?"),
        std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}|[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}([Tt]|[ \\t]+)[0-9]{1,2}:[0-9]{2}:[0-9]{2}"
                   "(\\.[0-9]*)?(([ \\t]*)Z|[-+][0-9]{1,2}(:[0-9]{2})?)?"),
        std::regex("<<|="),
    };
    for (const auto& p : patterns)
        if (std::regex_match(s, p)) return true;
    return false;
}

// The lines between the opening and the closing "---".
std::string block_of(const std::string& file) {
    std::size_t start = file.find('\n') + 1;
    std::size_t end = file.find("\n---\n", start - 1);
    return file.substr(start, end + 1 - start);
}

void expect_same_string(const YAML::Node& node, const std::string& want, const std::string& block) {
    ASSERT_TRUE(node.IsScalar()) << block;
    EXPECT_EQ(node.Scalar(), want) << block;
    // "?" marks a plain (bare) scalar, whose type a reader resolves from its text.
    if (node.Tag() == "?") {
        EXPECT_FALSE(resolves_to_non_string(node.Scalar())) << block;
    }
}

// Values that YAML reads as something else, or not at all, when bare.
const std::vector<std::string> SPECIAL = {
    "a]b", "- dash", "-", "? q", "?", ": c", ":", "[x]", "{x}", "}x", ",x", "x[y", "a{b}", "#tag", "a #b",
    "a\t#b", "&anchor", "*alias", "!tag", "|", "> q", "'x'", "\"x\"", "%p", "@at", "`code`", " padded",
    "trail ", "Plan: Q3", "ends:", "a:\tb", "yes", "No", "ON", "off", "y", "N", "True", "fAlSe", "null",
    "NULL", "~", "123", "-7", "+7", "0x1F", "0o17", "017", "0b101", "1_000", "1:30", "190:20:30", "3.14",
    "1e3", "6.8523015e+5", ".5", ".inf", "-.INF", ".NaN", "2024-05-01", "2024-05-01 09:30:00",
    "2001-12-14t21:59:43.10-05:00", "---", "...", "<<", "=", ".", "-.", "._5", "+.5_0", "..", "._5e+3", ":-)",
    ":x",
};
// Values that stay bare, as they always were.
const std::vector<std::string> PLAIN = {
    "Plain words", "3 ideas", "Version 1.0", "-dash", "C#", "100%", "it's", "Say \"hi\"", "a\\b",
    "日本語", "Ünïcode é", "yes please", "null and void", "e-mail", "2024 05",
};

TEST(FrontMatterYaml, TitlesParseBackAsTheSameString) {
    std::vector<std::string> all = SPECIAL;
    all.insert(all.end(), PLAIN.begin(), PLAIN.end());
    all.insert(all.end(), {"a,b", "Apples, pears", "[draft] plan", "a:b", "q?", "Why? Because"});
    for (const auto& title : all) {
        FrontMatter fm;
        fm.title = title;
        fm.created = "2024-05-01 09:30:00";
        std::string block = block_of(serialize_note(fm, "Body\n"));
        YAML::Node doc;
        ASSERT_NO_THROW(doc = YAML::Load(block)) << block;
        ASSERT_TRUE(doc.IsMap()) << block;
        expect_same_string(doc["title"], title, block);
        EXPECT_EQ(parse_note_text(serialize_note(fm, "Body\n")).front_matter.title, title) << block;
    }
}

TEST(FrontMatterYaml, TagsParseBackAsTheSameStrings) {
    // A tag never holds a comma or white space at its ends: the program
    // splits and trims them away when it reads the list.
    std::vector<std::string> tags;
    for (const auto& v : SPECIAL)
        if (v.find(',') == std::string::npos && v.front() != ' ' && v.back() != ' ') tags.push_back(v);
    tags.insert(tags.end(), PLAIN.begin(), PLAIN.end());
    tags.insert(tags.end(), {"a:b", "x]", "[", "{", "q?", "a?b", "q? x"});
    // All in one list, and each alone (first, last and only item differ in a flow list).
    std::vector<std::vector<std::string>> lists = {tags};
    for (const auto& t : tags) lists.push_back({t});
    for (const auto& list : lists) {
        FrontMatter fm;
        fm.tags = list;
        std::string file = serialize_note(fm, "Body\n");
        std::string block = block_of(file);
        YAML::Node doc;
        ASSERT_NO_THROW(doc = YAML::Load(block)) << block;
        YAML::Node got = doc["tags"];
        ASSERT_TRUE(got.IsSequence()) << block;
        ASSERT_EQ(got.size(), list.size()) << block;
        for (std::size_t i = 0; i < list.size(); ++i) expect_same_string(got[i], list[i], block);
        EXPECT_EQ(parse_note_text(file).front_matter.tags, list) << block;
    }
}

TEST(FrontMatterYaml, PlainValuesStayBareAndOwnStampsStayTimestamps) {
    for (const auto& v : PLAIN) {
        EXPECT_EQ(quote_value(v), v);
        EXPECT_EQ(quote_value(v, ValueContext::Flow), v);
    }
    FrontMatter fm;
    fm.created = "2024-05-01 09:30:00";
    fm.updated = "yes";
    std::string file = serialize_note(fm, "");
    EXPECT_NE(file.find("\ncreated: 2024-05-01 09:30:00\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\nupdated: \"yes\"\n"), std::string::npos) << file;
}

// yaml-cpp takes a tab inside a plain value, but PyYAML stops the value at
// the tab and rejects the whole block: a value holding a tab is quoted.
TEST(FrontMatterYaml, ValueWithTabIsQuoted) {
    for (std::string v : {"a\tb", "Plan\tQ3", "x\t\ty"}) {
        EXPECT_EQ(quote_value(v), "\"" + v + "\"");
        EXPECT_EQ(quote_value(v, ValueContext::Flow), "\"" + v + "\"");
        FrontMatter fm;
        fm.title = v;
        fm.tags = {v};
        const ParsedNote back = parse_note_text(serialize_note(fm, "Body\n"));
        EXPECT_EQ(back.front_matter.title, v);
        EXPECT_EQ(back.front_matter.tags, std::vector<std::string>{v});
    }
}

TEST(FrontMatterYaml, FilesWrittenBareBeforeReadTheSame) {
    ParsedNote old = parse_note_text("---\ntitle: 123\ntags: [yes, 123, null, - dash, a:b]\n---\nBody\n");
    EXPECT_EQ(old.front_matter.title, "123");
    EXPECT_EQ(old.front_matter.tags, (std::vector<std::string>{"yes", "123", "null", "- dash", "a:b"}));
}

// Reads each file's block with PyYAML, a YAML 1.1 reader, in a child
// process, and gives per file the title and the tags as read: the value (its
// repr when not a string), the type's name and the scalar's style ("" for a
// bare value), or {"error": …} when the block is refused.
const char* const PY_READER = R"(
import json, sys, yaml
def scalar(node, value):
    text = value if isinstance(value, str) else repr(value)
    return [text, type(value).__name__, node.style or ""]
for path in sys.argv[1:]:
    lines = open(path, encoding="utf-8", newline="").read().split("\n")
    end = next(i for i in range(1, len(lines)) if lines[i].rstrip("\r") == "---")
    block = "\n".join(lines[1:end])
    try:
        node, data = yaml.compose(block), yaml.safe_load(block)
        nodes = {k.value: v for k, v in node.value}
        tags = zip(nodes["tags"].value, data["tags"]) if "tags" in nodes else []
        got = {"title": scalar(nodes["title"], data["title"]), "tags": [scalar(n, v) for n, v in tags]}
    except Exception as e:
        got = {"error": str(e)}
    print(json.dumps(got))
)";

// Debian's own interpreter, which has python3-yaml.
constexpr const char* PYTHON = "/usr/bin/python3";

// Runs one of the reader scripts over the files: one JSON line a file.
std::vector<nlohmann::json> run_python_reader(const char* script, const std::vector<std::filesystem::path>& files) {
    SpawnOptions o;
    o.argv = {PYTHON, "-c", script};
    for (const auto& f : files) o.argv.push_back(f.string());
    o.out = StdStream::Pipe;
    o.err = StdStream::Pipe;
    auto run = run_captured(o, 1 << 22, std::chrono::seconds(60));
    std::vector<nlohmann::json> out;
    if (!run) {
        ADD_FAILURE() << PYTHON << ": " << run.error();
        return out;
    }
    EXPECT_TRUE(run->status.success()) << run->err;
    std::size_t pos = 0;
    while (pos < run->out.size()) {
        std::size_t lf = run->out.find('\n', pos);
        if (lf == std::string::npos) lf = run->out.size();
        out.push_back(nlohmann::json::parse(run->out.substr(pos, lf - pos)));
        pos = lf + 1;
    }
    return out;
}

std::vector<nlohmann::json> read_with_pyyaml(const std::vector<std::filesystem::path>& files) {
    return run_python_reader(PY_READER, files);
}

// Values whose titles and tags other tools must read back as the string
// the writer meant: controls and separators (which YAML readers refuse) are
// written as spaces, and YAML 1.1 shapes that its readers (PyYAML, Ruby's)
// take for floats, numbers with digit grouping or symbols are quoted.
struct Tricky {
    std::string value;
    std::string read;   // the string every reader gets back
    bool quoted;        // written in quotes
};
const std::vector<Tricky> TRICKY = {
    {"x\u2028y", "x y", false},
    {"para\u2029graph", "para graph", false},
    {"line\u0085next", "line next", false},
    {"a\x7f" "b", "a b", false},
    {"a\u0080b\u009Fc", "a b c", false},
    {"bell\x07ring", "bell ring", false},
    {"esc\x1bZ", "esc Z", false},
    {"tab\tkept", "tab\tkept", true},
    {"\u2028lead", " lead", true},
    {".", ".", true},
    {"-.", "-.", true},
    {"._5", "._5", true},
    {"+._1", "+._1", true},
    {"..", "..", true},
    {"._5e+3", "._5e+3", true},
    {"1,000", "1,000", true},
    {"2,5", "2,5", true},
    {"-1,234.5", "-1,234.5", true},
    {":-)", ":-)", true},
    {":symbol", ":symbol", true},
    {"yes", "yes", true},
    {"1:30", "1:30", true},
    {".NET notes", ".NET notes", false},
    {"Version 1.0", "Version 1.0", false},
    {"v.1.0 final", "v.1.0 final", false},
    {"日本語", "日本語", false},
};

TEST(FrontMatterYaml, TrickyValuesReadBackByYaml11AndYamlCpp) {
    test::TempDir dir;
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < TRICKY.size(); ++i) {
        FrontMatter fm;
        fm.title = TRICKY[i].value;
        // Tags with commas ("1,000") too: quoted, the comma is the tag's.
        fm.tags = {TRICKY[i].value, "plain"};
        const std::string file = serialize_note(fm, "Body\n");
        files.push_back(dir / ("n" + std::to_string(i) + ".md"));
        test::write_file(files.back(), file);

        SCOPED_TRACE(file);
        YAML::Node doc;
        ASSERT_NO_THROW(doc = YAML::Load(block_of(file)));
        EXPECT_EQ(doc["title"].Scalar(), TRICKY[i].read);
        EXPECT_EQ(doc["title"].Tag() == "?", !TRICKY[i].quoted);
        // A tag is trimmed, and written without what was at its ends, so
        // readers get the tag the program reads.
        const std::string tag(text::trim(TRICKY[i].read));
        EXPECT_EQ(doc["tags"][0].Scalar(), tag);
        // The program reads its own file back the same way.
        ParsedNote back = parse_note_text(file);
        EXPECT_EQ(back.front_matter.title, TRICKY[i].read);
        EXPECT_EQ(back.front_matter.tags, (std::vector<std::string>{tag, "plain"}));
    }
    const std::vector<nlohmann::json> read = read_with_pyyaml(files);
    ASSERT_EQ(read.size(), TRICKY.size());
    for (std::size_t i = 0; i < TRICKY.size(); ++i) {
        const Tricky& c = TRICKY[i];
        SCOPED_TRACE(test::read_file(files[i]));
        const nlohmann::json& got = read[i];
        ASSERT_FALSE(got.contains("error")) << got["error"];
        const std::string style = c.quoted ? "\"" : "";
        EXPECT_EQ(got["title"], nlohmann::json::array({c.read, "str", style}));
        const std::string tag(text::trim(c.read));
        if (tag == c.read) EXPECT_EQ(got["tags"][0], nlohmann::json::array({c.read, "str", style}));
        else EXPECT_EQ(got["tags"][0][0], tag);
        EXPECT_EQ(got["tags"][1], nlohmann::json::array({"plain", "str", ""}));
    }
}


// Reads each file's whole block with PyYAML: the mapping as JSON (dates and
// other non-JSON values as their text), or {"error": …}.
const char* const PY_BLOCK_READER = R"(
import json, sys, yaml
for path in sys.argv[1:]:
    lines = open(path, encoding="utf-8-sig", newline="").read().split("\n")
    end = next(i for i in range(1, len(lines)) if lines[i].rstrip("\r") in ("---", "..."))
    try:
        got = {"value": yaml.safe_load("".join(line + "\n" for line in lines[1:end]))}
    except Exception as e:
        got = {"error": str(e)}
    print(json.dumps(got, default=str))
)";

std::vector<nlohmann::json> read_blocks_with_pyyaml(const std::vector<std::filesystem::path>& files) {
    return run_python_reader(PY_BLOCK_READER, files);
}

// The lines between the delimiters, each with its line end.
std::vector<std::string> block_lines(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t pos = file.find('\n') + 1;
    while (pos < file.size()) {
        std::size_t lf = file.find('\n', pos);
        std::string line = file.substr(pos, lf == std::string::npos ? std::string::npos : lf + 1 - pos);
        std::string_view bare = text::trim_end(line);
        if (bare == "---" || bare == "...") break;
        lines.push_back(line);
        if (lf == std::string::npos) break;
        pos = lf + 1;
    }
    return lines;
}

// The closing line's end and what follows it: empty lines and the body.
std::string after_block(const std::string& file) {
    std::size_t pos = file.find('\n') + 1;
    for (const auto& line : block_lines(file)) pos += line.size();
    std::size_t lf = file.find('\n', pos);
    return lf == std::string::npos ? "" : file.substr(lf + 1);
}

// The block's lines without the entries of `keys`: a top-level "key:" line
// with the indented lines and list items under it (comments and blank lines
// after its last such line stay).
std::vector<std::string> without_entries(const std::vector<std::string>& lines, const std::vector<std::string>& keys) {
    auto indent_of = [](std::string_view line) { return line.find_first_not_of(' '); };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size();) {
        // A block may be indented as a whole: keys are matched after the indentation.
        const std::size_t key_indent = indent_of(lines[i]);
        const std::string_view line = text::trim_start(lines[i]);
        bool entry = false;
        for (const auto& k : keys)
            entry = entry || (line.starts_with(k) && text::trim_start(line.substr(k.size())).starts_with(":"));
        if (!entry) {
            out.push_back(lines[i++]);
            continue;
        }
        std::size_t end = ++i;
        for (std::size_t j = i; j < lines.size(); ++j) {
            std::string_view t = text::trim(lines[j]);
            if (t.empty() || t.front() == '#') continue;
            const std::size_t indent = indent_of(lines[j]);
            const bool nested = indent > key_indent || (indent == key_indent && (t == "-" || t.starts_with("- ")));
            if (!nested) break;
            end = j + 1;
        }
        i = end;
    }
    return out;
}

// Notes as static-site generators, document converters, desktop note apps
// and Windows tools write them. Each is saved after typing into its body and
// after each change the program can make to its fields; PyYAML must then read
// the same mapping as before but for the stamp and the changed field, and
// every line but those entries must come back as it was, in its place.
TEST(ForeignFrontMatterYaml, OtherToolsBlocksComeBackAsWritten) {
    const std::vector<std::pair<const char*, std::string>> shapes = {
        {"site generator with comments",
         "---\n# managed by the site generator: do not edit\ntitle: \"Release notes\"\n"
         "date: 2024-03-01T10:00:00+01:00\nparams:\n  # shown in the sidebar\n  weight: 10\ndraft: false\n---\nText\n"},
        {"blog post", "---\nlayout: post\ntitle:  \"Welcome to Jekyll!\"\ndate: 2024-01-05 10:00:00 +0100\n"
                      "categories: jekyll update\ntags: jekyll liquid\n---\nText\n"},
        {"document converter", "---\ntitle: Report\nauthor:\n  - Ann\n  - Bo\nabstract: |\n  First paragraph.\n\n"
                               "  Second paragraph.\n...\n\nText\n"},
        {"desktop note app", "---\naliases: [Plan]\ntags:\n  - review\n  - weekly\ncssclasses:\n  - wide\n---\nText\n"},
        {"single-quote escape", "---\nid: 20240101\ntitle: 'It''s mine'\ntags: ['c''d', plain]\n---\nText\n"},
        {"comment after values", "---\ntitle: Meeting notes # from the calendar\ntags: [cms, sync]   # synced\n---\nT\n"},
        {"Windows tool", "\xEF\xBB\xBF---\r\ntitle: \"Caf\\u00e9\"\r\nkeywords: [a, b]\r\n---\r\nText\r\n"},
        {"escapes in a title", "---\ntitle: \"Caf\\u00e9 \\\"Le Bon\\\" \\u2014 menu\"\n---\nText\n"},
        {"wrapped title", "---\ntitle: This is a long title that another\n  editor wrapped onto a second line\n---\nT\n"},
        {"values the program cannot show", "---\ncolor: \"#ff8800\"\npinned: false\ncreated: 2024-04-01\n---\nT\n"},
        {"colour in capitals", "---\ncolor: Mint\ntitle: Mint note\n---\nT\n"},
        {"flow list over lines", "---\ntags: [\"to do\",  # first\n  'b']\ntitle: Flow\n---\nT\n"},
        {"folded summary", "---\nsummary: >-\n  One\n  line.\n\n  Next paragraph.\ntitle: Folded\n---\nT\n"},
        {"empty title", "---\ntitle:\nsubtitle: none\n---\n# Heading\n"},
        {"nested map with comments", "---\nseo:\n  # the description\n  description: x\n  image:\n    src: a.png\n"
                                     "title: Seo\n---\nT\n"},
        {"list at the key's indentation", "---\ntags:\n- a\n- b\ntitle: Items\n---\nT\n"},
        {"colon in a quoted title", "---\ntitle: \"Plan: Q3\"\ndraft: true\nweight: 3\n---\nT\n"},
        {"blank lines between keys", "---\ntitle: Spaced\n\n\nauthor: Ann\n\n---\nT\n"},
        {"a stamp already there", "---\ntitle: Stamped\nupdated: 2020-01-01\nlang: en\n---\nT\n"},
        {"mixed line ends", "---\r\ntitle: Mixed\nlang: en\r\n# c\n---\r\nT\r\n"},
        {"byte-order mark, LF", "\xEF\xBB\xBF---\ntitle: Marked\nlang: en\n---\n\nT\n"},
        {"own keys in another order and quoting",
         "---\ntags: ['a']\ntitle: 'Own'\ncolor: \"mint\"\ncreated: 2024-01-01 00:00:00\n---\n\nT\n"},
        {"empty tags and title", "---\ntags:\ntitle:\nlang: en\n---\nT\n"},
        {"spaces around keys and values", "---\ntitle   : Spaced key   \ntags : [a]  \nlang: en\n---\nT\n"},
        {"a block indented as a whole", "---\n  title: Indented\n  lang: en\n---\nT\n"},
        {"closing line ends the file", "---\nlang: en\n---"},
        {"a title holding signs", "---\ntitle: \"C# : 'q' \\\"d\\\"\\tend\"\nlang: en\n---\nT\n"},
    };
    struct Change {
        const char* what;
        std::vector<std::string> keys;  // the entries it replaces (updated always)
        std::function<void(FrontMatter&)> apply;
        std::function<void(nlohmann::json&)> expect;
    };
    const std::vector<Change> changes = {
        {"body", {}, [](FrontMatter&) {}, [](nlohmann::json&) {}},
        {"title", {"title"}, [](FrontMatter& f) { f.title = "Renamed 14"; },
         [](nlohmann::json& v) { v["title"] = "Renamed 14"; }},
        {"colour", {"color"}, [](FrontMatter& f) { f.color = NoteColor::Coral; },
         [](nlohmann::json& v) { v["color"] = "coral"; }},
        {"pin", {"pinned"}, [](FrontMatter& f) { f.pinned = true; }, [](nlohmann::json& v) { v["pinned"] = true; }},
        {"tags", {"tags"}, [](FrontMatter& f) { f.tags = {"x", "y z"}; },
         [](nlohmann::json& v) { v["tags"] = {"x", "y z"}; }},
        {"title with signs", {"title"}, [](FrontMatter& f) { f.title = "#1: 'a' \"b\"\tc # d"; },
         [](nlohmann::json& v) { v["title"] = "#1: 'a' \"b\"\tc # d"; }},
        {"unpinned, untagged, untitled", {"title", "pinned", "tags"},
         [](FrontMatter& f) {
             f.title.reset();
             f.pinned = false;
             f.tags.clear();
         },
         [](nlohmann::json& v) {
             // An entry with nothing to show is left as it was.
             for (const char* k : {"title", "pinned", "tags"})
                 if (v.contains(k) && !v[k].is_null() && v[k] != false) v.erase(k);
         }},
    };
    test::TempDir dir;
    std::vector<std::filesystem::path> files;
    std::vector<std::string> written;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        files.push_back(dir / ("in" + std::to_string(s) + ".md"));
        test::write_file(files.back(), shapes[s].second);
        for (std::size_t c = 0; c < changes.size(); ++c) {
            ParsedNote p = parse_note_text(shapes[s].second);
            changes[c].apply(p.front_matter);
            p.front_matter.updated = "2024-06-01 10:00:00";
            written.push_back(serialize_note(p.front_matter, p.body + "x"));
            files.push_back(dir / ("out" + std::to_string(s) + "-" + std::to_string(c) + ".md"));
            test::write_file(files.back(), written.back());
        }
    }
    const std::vector<nlohmann::json> read = read_blocks_with_pyyaml(files);
    ASSERT_EQ(read.size(), files.size());
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const std::string& file = shapes[s].second;
        const nlohmann::json& before = read[s * (changes.size() + 1)];
        SCOPED_TRACE(shapes[s].first);
        ASSERT_TRUE(before.contains("value")) << before;
        // The program reads its keys as PyYAML does.
        const FrontMatter fm = parse_note_text(file).front_matter;
        const nlohmann::json& v = before["value"];
        if (v.contains("title") && v["title"].is_string()) {
            EXPECT_EQ(fm.title, v["title"].get<std::string>());
        } else {
            EXPECT_FALSE(fm.title);
        }
        if (v.contains("tags") && v["tags"].is_array()) {
            EXPECT_EQ(nlohmann::json(fm.tags), v["tags"]);
        }
        for (std::size_t c = 0; c < changes.size(); ++c) {
            SCOPED_TRACE(changes[c].what);
            const std::string& out = written[s * changes.size() + c];
            // Read back, the fields are as set, and a second save with
            // nothing changed writes the same bytes.
            {
                ParsedNote want = parse_note_text(file);
                changes[c].apply(want.front_matter);
                ParsedNote again = parse_note_text(out);
                EXPECT_EQ(again.front_matter.title, want.front_matter.title) << out;
                EXPECT_EQ(again.front_matter.tags, want.front_matter.tags) << out;
                EXPECT_EQ(again.front_matter.pinned, want.front_matter.pinned) << out;
                EXPECT_EQ(again.front_matter.color, want.front_matter.color) << out;
                EXPECT_EQ(serialize_note(again.front_matter, again.body), out);
            }
            const nlohmann::json& after = read[s * (changes.size() + 1) + 1 + c];
            ASSERT_TRUE(after.contains("value")) << after << "\n" << out;
            nlohmann::json want = v;
            want["updated"] = "2024-06-01 10:00:00";
            changes[c].expect(want);
            EXPECT_EQ(after["value"], want) << out;
            std::vector<std::string> keys = changes[c].keys;
            keys.push_back("updated");
            EXPECT_EQ(without_entries(block_lines(out), keys), without_entries(block_lines(file), keys)) << out;
            // Everything before the block and after it is as it was.
            EXPECT_EQ(out.substr(0, out.find('\n')), file.substr(0, file.find('\n')));
            const std::string eol = file.ends_with("\r\n") ? "\r\n" : "\n";
            const std::string rest = after_block(file);
            EXPECT_EQ(after_block(out), rest + "x" + eol);
        }
    }
}

}  // namespace
}  // namespace bw
