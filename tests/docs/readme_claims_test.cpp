// What README.md says the program does and does not do, held against the
// program: the messages it quotes, the missing workspace folder, failed
// saves and read-only files, a search of several words on the command line,
// the scripts it draws and the languages of the help and licence texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_fixture.h"
#include "app/command_line.h"
#include "app/autosave.h"
#include "app/dispatch.h"
#include "app/frame_steps.h"
#include "i18n/languages.h"
#include "print/print_note.h"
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

// A failed save is tried again 1 s later, then after twice as long each
// time up to 30 s, and at once after typing; the text stays in the editor.
TEST(ReadmeClaims, AFailedSaveIsTriedAgainAfterGrowingWaits) {
    const std::string readme = readme_flowing();
    for (const char* claim : {"tries again 1 second later, then waits twice as long before each further try, up to 30 seconds",
                              "typing, Ctrl+S or closing the window tries again at once"})
        EXPECT_NE(readme.find(claim), std::string::npos) << claim;
    expect_quoted("Save failed: …");

    test::AppFixture fx;
    test::write_note_file(fx.workspace() / "sub" / "a.md", "Alpha", "alpha\n");
    fx.write_settings();
    auto app = fx.make();
    apply_action(*app, act::OpenPath{fx.workspace() / "sub" / "a.md", OpenMode::Editor});
    ASSERT_TRUE(app->current_note);
    std::filesystem::remove_all(fx.workspace() / "sub");
    test::write_file(fx.workspace() / "sub", "a file: no note can be written in it");
    test::edit_open_note(*app, "kept\n");
    fx.advance(std::chrono::milliseconds(1300));
    std::vector<std::chrono::milliseconds> waits;
    Instant last = fx.now();
    ASSERT_TRUE(autosave_due(*app));
    autosave_step(*app);
    ASSERT_TRUE(app->status && app->status->text.starts_with("Save failed: "));
    while (waits.size() < 7) {
        fx.advance(std::chrono::milliseconds(10));
        if (!autosave_due(*app)) continue;
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(fx.now() - last));
        last = fx.now();
        autosave_step(*app);
    }
    using std::chrono::milliseconds;
    EXPECT_EQ(waits, (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000), milliseconds(4000),
                                                milliseconds(8000), milliseconds(16000), milliseconds(30000),
                                                milliseconds(30000)}));
    EXPECT_TRUE(app->dirty);
    EXPECT_EQ(app->editor_text, "kept\n");
    test::edit_open_note(*app, "kept, typed on\n");
    EXPECT_TRUE(autosave_due(*app));
}

// A file set to read-only opens read-only with the README's words, and is
// never written over.
TEST(ReadmeClaims, AReadOnlyFileOpensReadOnlyAndIsNeverWrittenOver) {
    expect_quoted("Read-only: this file is set to read-only, so it can't be saved from here");
    EXPECT_NE(readme_flowing().find("Make the file writable and open the note again to edit it."), std::string::npos);

    test::AppFixture fx;
    const std::filesystem::path path = fx.workspace() / "locked.md";
    test::write_note_file(path, "Locked", "as it was\n");
    fx.write_settings();
    const std::string bytes = test::read_file(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    auto app = fx.make();
    apply_action(*app, act::OpenPath{path, OpenMode::Editor});
    ASSERT_TRUE(app->current_note);
    EXPECT_TRUE(app->current_note->read_only);
    apply_action(*app, act::TogglePin{});
    EXPECT_EQ(test::read_file(path), bytes);

    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    apply_action(*app, act::OpenPath{path, OpenMode::Editor});
    EXPECT_FALSE(app->current_note->read_only);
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
