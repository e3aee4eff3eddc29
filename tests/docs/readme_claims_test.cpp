// What README.md says the program does and does not do, held against the
// program: the messages it quotes, the missing workspace folder, a search of
// several words on the command line, the scripts it draws and the languages
// of the help and licence texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "app/app_fixture.h"
#include "app/command_line.h"
#include "app/dispatch.h"
#include "i18n/languages.h"
#include "print/print_note.h"
#include "storage/front_matter.h"
#include "storage/note_file.h"
#include "support/fake_programs.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

std::string readme_text() { return test::read_file(std::filesystem::path(BW_SOURCE_DIR) / "README.md"); }

// The README's lines joined with single spaces, so a quote may wrap.
std::string readme_flowing() {
    std::string text = readme_text(), out;
    for (char c : text) {
        if (c == '\n') c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

void expect_quoted(const std::string& message) {
    EXPECT_NE(readme_flowing().find("\"" + message + "\""), std::string::npos)
        << "the README should quote the program's message \"" << message << "\"";
}

TEST(ReadmeClaims, QuotesWhatThePrintButtonReportsWithoutABrowser) {
    test::AppFixture fx;  // English
    test::FakePrograms fake;
    const NoteForPage note{"T", "t.md", ""};
    expect_quoted(print_note(note, {}, fake.folders()));
    // xdg-open is there but finds nothing to open the page with.
    fake.add("xdg-open", "exit 4");
    expect_quoted(print_note(note, {}, fake.folders()));
}

TEST(ReadmeClaims, AMissingWorkspaceGivesAnEmptyWindowUntilTheFirstNewNote) {
    test::AppFixture fx;
    const std::filesystem::path missing = fx.path("not-yet/work");
    fx.write_settings([&](Config& c) { c.workspace = missing; });
    auto app = fx.make();
    EXPECT_FALSE(std::filesystem::exists(missing)) << "start-up must not create the folder";
    EXPECT_TRUE(app->notes.empty());
    expect_quoted("No notes in this folder yet");

    apply_action(*app, act::NewNote{app->scanned_workspace});
    EXPECT_TRUE(std::filesystem::is_directory(missing)) << "the first new note creates the folder";
    ASSERT_TRUE(app->current_note.has_value());
    EXPECT_EQ(app->current_note->path.parent_path(), missing);
    EXPECT_NE(readme_flowing().find("The first new note (Ctrl+N, or + at the top left) creates the folder"),
              std::string::npos);
}

TEST(ReadmeClaims, ASearchOfSeveralWordsNeedsQuotes) {
    auto quoted = parse_command_line(std::vector<std::string_view>{"-s", "garden plan"});
    ASSERT_TRUE(quoted.has_value());
    EXPECT_EQ(quoted->args.query, "garden plan");
    auto unquoted = parse_command_line(std::vector<std::string_view>{"-s", "garden", "plan"});
    ASSERT_TRUE(unquoted.has_value());
    EXPECT_EQ(unquoted->args.query, "garden");
    EXPECT_EQ(unquoted->args.start_file, "plan");
    EXPECT_NE(readme_flowing().find("`brindlewick -s \"garden plan\"`; without them only `garden` is searched and "
                                    "`plan` is taken as a file to open"),
              std::string::npos);
}

// The README lists exactly the scripts of the program's table.
TEST(ReadmeClaims, NamesEveryScriptTheProgramDraws) {
    const std::string text = readme_flowing();
    const std::string_view lead = "It draws text in these scripts only: ";
    const std::size_t at = text.find(lead);
    ASSERT_NE(at, std::string::npos);
    const std::string list = text.substr(at + lead.size(), text.find('.', at) - at - lead.size());
    std::set<std::string> named;
    for (std::size_t i = 0; i < SCRIPT_COUNT; ++i) {
        std::string name(script_name(static_cast<Script>(i)));
        if (name == "HanSimplified") name = "Chinese (Simplified";
        else if (name == "HanTraditional") name = "Traditional)";
        else if (name == "Hangul") name = "Korean";
        EXPECT_NE(list.find(name), std::string::npos) << "the README's list of scripts lacks " << name;
        named.insert(name);
    }
    // Nothing beyond them: count the list's names.
    std::size_t names = 1;
    for (std::size_t p = list.find(", "); p != std::string::npos; p = list.find(", ", p + 1)) ++names;
    if (list.find(" and ") != std::string::npos) ++names;  // the last one
    EXPECT_EQ(names, SCRIPT_COUNT - 1) << list;            // Simplified and Traditional share one entry
    EXPECT_NE(text.find("The editor pane does not shape complex scripts"), std::string::npos);
    // ImGui's text fields draw what is typed letter by letter, unshaped.
    EXPECT_NE(text.find("The same holds for the text you type"), std::string::npos);
}

TEST(ReadmeClaims, HelpAndLicenceTextsExistInEnglishAndJapaneseOnly) {
    std::set<std::string> help, licence;
    const std::filesystem::path data = std::filesystem::path(BW_SOURCE_DIR) / "data";
    for (const auto& e : std::filesystem::directory_iterator(data / "help")) help.insert(e.path().filename());
    for (const auto& e : std::filesystem::directory_iterator(data / "about"))
        if (e.path().filename().string().starts_with("license")) licence.insert(e.path().filename());
    EXPECT_EQ(help, (std::set<std::string>{"help-en.md", "help-ja.md"}));
    EXPECT_EQ(licence, (std::set<std::string>{"license-en.txt", "license-ja.txt"}));
    EXPECT_NE(readme_flowing().find("The help (F1) and the licence texts in the About window are in English and "
                                    "Japanese only"),
              std::string::npos);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

void expect_said(std::string_view sentence) {
    EXPECT_NE(readme_flowing().find(sentence), std::string::npos) << "the README should say: " << sentence;
}

TEST(ReadmeClaims, TitlesAreOneLineAndNamesLeaveControlsOut) {
    FrontMatter fm;
    fm.title = "a\nb\u2028c\u0085d\x7f" "e\x01" "f";
    fm.tags = {"x\u2029y"};
    const std::string text = serialize_note(fm, "");
    EXPECT_NE(text.find("\ntitle: a b c d e f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntags: [x y]\n"), std::string::npos) << text;
    EXPECT_EQ(title_to_file_stem("a\u2028b\u0085c\x7f" "d\x01" "e"), "abcd e");
    expect_said("line breaks, line separators and control characters in it are saved as spaces, and file names made "
                "from a title leave them out.");

    test::TempDir dir;
    EXPECT_EQ(unique_moved_path(dir.path(), "/elsewhere/lat\xe9.md"), dir / "lat\xe9.md");
    expect_said("A note moved to another folder keeps its file name byte for byte.");
}

TEST(ReadmeClaims, ANoteKeepsItsLineEnds) {
    const ParsedNote crlf = parse_note_text("---\r\ntitle: W\r\n---\r\nA\r\n");
    EXPECT_EQ(serialize_note(crlf.front_matter, "typed\n" + crlf.body),
              "---\r\ntitle: W\r\ncolor: default\r\n---\r\n\r\ntyped\r\nA\r\n");
    const ParsedNote lf = parse_note_text("---\ntitle: U\n---\nA\n");
    EXPECT_EQ(serialize_note(lf.front_matter, "typed\n" + lf.body), "---\ntitle: U\ncolor: default\n---\n\ntyped\nA\n");
    expect_said("A note keeps its line ends: a file with Windows line ends (CRLF) is saved with CRLF on every line, "
                "the lines you type included; a file with Unix line ends (LF) keeps LF.");
}

}  // namespace
}  // namespace bw
