// What README.md says the program does and does not do, held against the
// program: the messages it quotes and where they show, the missing workspace
// folder, failed saves and read-only files, a search of several words on the
// command line, the export folder first proposed, the names of deleted notes,
// the scripts it draws (with the fonts installed on this machine) and the
// languages of the help and licence texts.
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
#include "app/note_lifecycle.h"
#include "fonts/discovery.h"
#include "fonts/install/font_install.h"
#include "fonts/opentype.h"
#include "i18n/languages.h"
#include "print/export/export_dialog.h"
#include "print/print_note.h"
#include "storage/front_matter.h"
#include "storage/note_file.h"
#include "support/env_var.h"
#include "support/fake_programs.h"
#include "support/fixed_wall_clock.h"
#include "support/temp_dir.h"
#include "ui/dialogs/delete_dialog.h"

namespace bw {
namespace {

// Ties sentences of README.md to behaviour: a test typically makes the program do something,
// checks the result and checks that the README holds the matching words. Lookups go through
// readme_flowing(), often by way of expect_quoted() for messages in quotation marks or
// expect_said() for plain sentences. Changing either the wording or the behaviour alone fails a
// test, so the two have to change together. Tests that run the application write notes and
// settings through AppFixture first and then call make(); those about time move the fixture's
// clock instead of waiting.
std::string readme_text() { return test::read_file(std::filesystem::path(BW_SOURCE_DIR) / "README.md"); }

// The README's lines joined with single spaces, so a quote may wrap.
std::string readme_flowing() {
    std::string text = readme_text(), out;
    for (char c : text) {
        if (c == '\n') c = ' ';
        // Folds a run of spaces and line breaks into one space, so a line break followed by an
        // indent reads as a single space. Tabs and Markdown marks stay as they are, so a sentence
        // with backticks has to be looked up with them.
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// Puts straight quotation marks directly around the message, so the README has to quote it whole;
// the same words within a longer quotation are not enough.
void expect_quoted(const std::string& message) {
    EXPECT_NE(readme_flowing().find("\"" + message + "\""), std::string::npos)
        << "the README should quote the program's message \"" << message << "\"";
}

TEST(ReadmeClaims, QuotesWhatThePrintButtonReportsWithoutABrowser) {
    test::AppFixture fx;  // English
    // Holds no programs at first, so the first call finds no xdg-open at all. The script added
    // later can be started but exits with 4, which leads to the second outcome.
    test::FakePrograms fake;
    const NoteForPage note{"T", "t.md", ""};
    // Looks up the very text print_note returns, so a reworded message fails here until the README
    // follows.
    expect_quoted(print_note(note, {}, fake.folders()));
    // xdg-open is there but finds nothing to open the page with.
    fake.add("xdg-open", "exit 4");
    expect_quoted(print_note(note, {}, fake.folders()));
}

// The print page's outcome is a toast above the status bar that fades, not
// a text of the status bar.
TEST(ReadmeClaims, ThePrintPagesMessageIsAToastThatFades) {
    test::AppFixture fx;
    test::write_note_file(fx.workspace() / "plan.md", "Plan", "# Plan\n");
    fx.write_settings();
    auto app = fx.make();
    test::FakePrograms fake;  // no xdg-open in it
    // Has to be set before the print action, which looks for xdg-open in these folders.
    app->seams.program_folders = fake.folders();
    apply_action(*app, act::OpenPath{fx.workspace() / "plan.md", OpenMode::Editor});
    ASSERT_TRUE(app->current_note);
    // Clears anything that opening the note may have reported, so the wait below can end only on a
    // message that came later.
    app->status.reset();
    apply_action(*app, act::Print{});
    // The outcome arrives as a reply, which take_one_shot_replies has to pick up before the status
    // is set, so the test polls for it.
    ASSERT_TRUE(test::eventually([&] {
        take_one_shot_replies(*app);
        return app->status.has_value();
    }));
    EXPECT_EQ(app->status->text, "Couldn't open the print page: xdg-open not found");
    const std::optional<std::uint8_t> shown = status_toast_alpha(*app);
    ASSERT_TRUE(shown);
    // Puts the clock 200 ms before the end of the message's time, when it is already fading. The
    // step of 400 ms further down then lands 200 ms past the end.
    fx.advance(STATUS_DURATION - std::chrono::milliseconds(200));
    const std::optional<std::uint8_t> fading = status_toast_alpha(*app);
    ASSERT_TRUE(fading);
    EXPECT_LT(*fading, *shown);
    fx.advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(status_toast_alpha(*app)) << "the message should be gone";

    const std::string text = readme_flowing();
    EXPECT_NE(text.find("a message above the status bar says \"Couldn't open the print page: xdg-open not found\" "
                        "and fades after a few seconds"),
              std::string::npos);
    // Nothing it says is in the status bar itself.
    auto count = [&](std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // The longer phrase contains the shorter one, so equal counts mean that the README mentions
    // the status bar in no other way.
    EXPECT_EQ(count("status bar"), count("above the status bar"));
}

// Downloads only where there is one; else Documents; else the home folder.
TEST(ReadmeClaims, TheFirstExportFolderIsDownloadsDocumentsOrHome) {
    test::AppFixture fx;  // English, no export folder remembered yet
    const Config config = default_config();
    // A remembered folder would take the place of the first proposal, which is what this test is
    // about.
    ASSERT_FALSE(config.export_dir);
    struct Case {
        const char* name;
        std::vector<const char*> folders;
        bool downloads_file;   // a file named Downloads is no folder
        const char* proposed;  // below home; "" for home itself
    } cases[] = {
        {"both", {"Downloads", "Documents"}, false, "Downloads"},
        {"Documents only", {"Documents"}, false, "Documents"},
        {"neither", {}, false, ""},
        {"Downloads is a file", {"Documents"}, true, "Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a home of its own, so the folders of one case cannot decide the next.
        test::TempDir home("bw-home");
        for (const char* f : c.folders) std::filesystem::create_directories(home / f);
        if (c.downloads_file) test::write_file(home / "Downloads", "x");
        // Declared after `home` and therefore destroyed before it, while the folder that HOME
        // names still exists.
        test::EnvVar home_var("HOME", home.path().string());
        ExportDialogState state;
        ASSERT_TRUE(prepare_export_dialog(state, config, std::string_view("Plan"), {}));
        // An empty `proposed` begins with its terminating zero, which reads as false and selects
        // the home folder itself.
        const std::filesystem::path want = *c.proposed ? home / c.proposed : home.path();
        // path_text names the proposed file, not just the folder, so the folder is its parent.
        EXPECT_EQ(std::filesystem::path(state.path_text).parent_path(), want) << state.path_text;
    }
    EXPECT_NE(readme_flowing().find("The first proposal is your Downloads folder, or Documents when there is no "
                                    "Downloads folder, or your home folder when there is neither; after that, the "
                                    "folder you last saved to."),
              std::string::npos);
}

// A deleted note keeps its file name behind the time, whatever its title.
TEST(ReadmeClaims, ADeletedNoteIsNamedAfterItsFile) {
    test::AppFixture fx;
    const std::filesystem::path note = fx.workspace() / "Trip plan.md";
    test::write_note_file(note, "Trip plan", "# Trip plan\n");
    fx.write_settings();
    auto app = fx.make();
    // The time is passed in, which makes the new name predictable: 1 May 2026, 09:30:00 local
    // time, gives the prefix `20260501-093000_`.
    move_note_to_trash(*app, note, test::local_time(2026, 5, 1, 9, 30, 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(fx.workspace() / ".trash" / "20260501-093000_Trip plan.md"));
    EXPECT_FALSE(std::filesystem::exists(note));
    EXPECT_NE(readme_flowing().find("named with the time of deletion and the note's file name (for example "
                                    "`.trash/20260501-093000_Trip plan.md` for `Trip plan.md`)"),
              std::string::npos);

    // A second one of that name in the same second, and a long name.
    const std::filesystem::path again = fx.workspace() / "sub" / "Trip plan.md";
    const std::string long_stem(120, 'w');
    const std::filesystem::path long_note = fx.workspace() / (long_stem + ".md");
    test::write_note_file(again, "Trip plan", "# Again\n");
    test::write_note_file(long_note, "Long", "# Long\n");
    // Both notes were written to disk while the application was already running; the reload lets
    // it list them before they are moved.
    reload_workspace(*app);
    // Uses the same second as the first deletion, so the time does not tell the two names apart
    // and the number `(2)` has to.
    move_note_to_trash(*app, again, test::local_time(2026, 5, 1, 9, 30, 0));
    move_note_to_trash(*app, long_note, test::local_time(2026, 5, 1, 9, 30, 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(fx.workspace() / ".trash" / "20260501-093000_Trip plan(2).md"));
    // The name before the extension is cut to 80 characters. The time and its underscore take 16
    // of them, which leaves 64 of the 120 letters.
    const std::string cut = "20260501-093000_" + long_stem.substr(0, 80 - 16) + ".md";
    EXPECT_TRUE(std::filesystem::is_regular_file(fx.workspace() / ".trash" / cut)) << cut;
    EXPECT_NE(readme_flowing().find("A long name is shortened before its extension, and a second note of the same "
                                    "name deleted in the same second gets a number before it "
                                    "(`20260501-093000_Trip plan(2).md`)."),
              std::string::npos);
}

TEST(ReadmeClaims, AMissingWorkspaceGivesAnEmptyWindowUntilTheFirstNewNote) {
    test::AppFixture fx;
    // Two levels below the fixture's folder, so creating it can mean creating its parent as well.
    const std::filesystem::path missing = fx.path("not-yet/work");
    fx.write_settings([&](Config& c) { c.workspace = missing; });
    auto app = fx.make();
    EXPECT_FALSE(std::filesystem::exists(missing)) << "start-up must not create the folder";
    EXPECT_TRUE(app->notes.empty());
    expect_quoted("No notes in this folder yet");

    // scanned_workspace stands for the folder that does not exist yet, so the new note has to end
    // up directly in it, as the last check on its path confirms.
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
    // The ellipsis is a literal character in the README, in the place of the reason. The words
    // before it are compared with the real status further down.
    expect_quoted("Save failed: …");

    test::AppFixture fx;
    test::write_note_file(fx.workspace() / "sub" / "a.md", "Alpha", "alpha\n");
    fx.write_settings();
    auto app = fx.make();
    apply_action(*app, act::OpenPath{fx.workspace() / "sub" / "a.md", OpenMode::Editor});
    ASSERT_TRUE(app->current_note);
    // Puts a plain file where the note's folder was, so each save fails for as long as it stays
    // there. Taking away permissions would not have this effect for root, who may write regardless
    // of them.
    std::filesystem::remove_all(fx.workspace() / "sub");
    test::write_file(fx.workspace() / "sub", "a file: no note can be written in it");
    test::edit_open_note(*app, "kept\n");
    // Goes past the delay after typing, so that the first save is due. `last` then holds the
    // moment of the first failure, from which the waits are measured.
    fx.advance(std::chrono::milliseconds(1300));
    std::vector<std::chrono::milliseconds> waits;
    Instant last = fx.now();
    ASSERT_TRUE(autosave_due(*app));
    autosave_step(*app);
    ASSERT_TRUE(app->status && app->status->text.starts_with("Save failed: "));
    // Moves the clock in steps of 10 ms and records how long it took until a save came due again.
    // The exact comparison below works because the expected waits are multiples of 10 ms. Seven
    // waits are enough to reach the upper limit and to see it repeated.
    while (waits.size() < 7) {
        fx.advance(std::chrono::milliseconds(10));
        if (!autosave_due(*app)) continue;
        waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(fx.now() - last));
        last = fx.now();
        autosave_step(*app);
    }
    using std::chrono::milliseconds;
    // Doubling from 1 second gives 1, 2, 4, 8 and 16; the next would be 32 and is held at 30, as
    // is the one after it.
    EXPECT_EQ(waits, (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000), milliseconds(4000),
                                                milliseconds(8000), milliseconds(16000), milliseconds(30000),
                                                milliseconds(30000)}));
    // After eight failed saves, the first and seven repeats, the text is still marked as unsaved
    // and has not changed.
    EXPECT_TRUE(app->dirty);
    EXPECT_EQ(app->editor_text, "kept\n");
    // The clock does not move between this edit and the check, so the new text ends the 30-second
    // wait without even the usual delay after typing.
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
    // Read before anything is opened, so the later comparison covers the whole file, front matter
    // included.
    const std::string bytes = test::read_file(path);
    // Replaces all the file's rights with reading for owner, group and others, which is 0444.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    auto app = fx.make();
    apply_action(*app, act::OpenPath{path, OpenMode::Editor});
    ASSERT_TRUE(app->current_note);
    EXPECT_TRUE(app->current_note->read_only);
    // A pin is kept in the note's front matter, so carrying it out would mean writing the file
    // without a word typed in the editor.
    apply_action(*app, act::TogglePin{});
    EXPECT_EQ(test::read_file(path), bytes);

    // `add` leaves the read rights in place; without it the owner could write the file but no
    // longer read it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // Opening the note again is what ends its read-only state, just as the README tells the reader
    // to do.
    apply_action(*app, act::OpenPath{path, OpenMode::Editor});
    EXPECT_FALSE(app->current_note->read_only);
}

TEST(ReadmeClaims, ASearchOfSeveralWordsNeedsQuotes) {
    // A shell hands quoted words over as one argument, and the list has no program name in front.
    // -s takes a single argument, so in the second call `plan` is left over and becomes the file
    // to open.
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
    const std::string_view lead = "It draws text in these scripts: ";
    const std::size_t at = text.find(lead);
    ASSERT_NE(at, std::string::npos);
    // Cuts from behind the lead to the next full stop, so the list itself must not contain one.
    const std::string list = text.substr(at + lead.size(), text.find('.', at) - at - lead.size());
    std::set<std::string> named;
    for (std::size_t i = 0; i < SCRIPT_COUNT; ++i) {
        std::string name(script_name(static_cast<Script>(i)));
        // Three names are written differently in the README. The two Han entries share one item
        // with brackets, whose halves are looked for separately, and Hangul appears as Korean.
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

// Beyond the table's scripts, the fonts the program loads draw a few more;
// the others named stay "?" although this machine has a font for each.
TEST(ReadmeClaims, NamesTheOtherScriptsItDrawsAndSomeItDoesNot) {
    const std::string text = readme_flowing();
    EXPECT_NE(text.find("Its built-in font also draws Armenian, Georgian and Lao."), std::string::npos);
    EXPECT_NE(text.find("A character of any other script (Sinhala, Gujarati, Tibetan or Khmer, for example) shows as "
                        "\"?\", even with a font for it installed."),
              std::string::npos);
    // Letters to try for one script. Each is looked up by itself, so a font with only some of them
    // does not settle the matter.
    struct Sample {
        const char* script;
        std::u32string letters;
    };
    const Sample drawn[] = {{"Armenian", U"Աբգա"}, {"Georgian", U"აბგ"}, {"Lao", U"ກຂຄ"}};
    const Sample missing[] = {{"Sinhala", U"අආක"}, {"Gujarati", U"અકખ"}, {"Tibetan", U"ཀཁག"}, {"Khmer", U"កខគ"}};

    // Reads the fonts of the machine the test runs on, so the outcome depends on what is installed
    // there.
    const InstalledFonts installed = scan_font_dirs();
    // Four pairings with two interface scripts make eight font plans, and the README's claim has
    // to hold for each of them.
    for (FontPairing pairing : {FontPairing::Gothic, FontPairing::Mincho, FontPairing::Mono, FontPairing::LatinFirst}) {
        for (Script ui : {Script::Latin, Script::Japanese}) {
            SCOPED_TRACE(testing::Message() << "pairing " << int(pairing) << ", interface " << script_name(ui));
            const FontDefinitions defs = plan_fonts(installed, pairing, ui).first;
            // Whether any font of either family has a glyph for `c`.
            auto loaded_has = [&](char32_t c) {
                // Goes through both families and stops at the first font that has the glyph. A
                // name without loaded bytes can draw nothing and is passed over. The face index is
                // needed for collection files, where one file holds several faces.
                for (const auto* family : {&defs.proportional, &defs.monospace})
                    for (const std::string& name : *family) {
                        auto it = defs.font_data.find(name);
                        if (it == defs.font_data.end() || !it->second.bytes) continue;
                        auto face = parse_face(*it->second.bytes, it->second.face_index);
                        if (face && face_has_glyph(*face, c)) return true;
                    }
                return false;
            };
            for (const Sample& s : drawn)
                for (char32_t c : s.letters) EXPECT_TRUE(loaded_has(c)) << s.script << " U+" << std::hex << int(c);
            for (const Sample& s : missing)
                for (char32_t c : s.letters) EXPECT_FALSE(loaded_has(c)) << s.script << " U+" << std::hex << int(c);
        }
    }
    // "even with a font for it installed": this machine has one for each.
    for (const Sample& s : missing) {
        bool found = false;
        for (const auto& [key, path] : installed) {
            if (path.filename().string().find(s.script) == std::string::npos) continue;
            SharedFontBytes bytes = load_font_file(path);
            // Empty bytes are turned into an empty face, which the next line tests, so nothing is
            // dereferenced when a file could not be loaded.
            auto face = bytes ? parse_face(*bytes, 0) : std::nullopt;
            if (face && face_has_glyph(*face, s.letters[0])) found = true;
        }
        EXPECT_TRUE(found) << "no installed font for " << s.script;
    }
}

TEST(ReadmeClaims, HelpAndLicenceTextsExistInEnglishAndJapaneseOnly) {
    std::set<std::string> help, licence;
    const std::filesystem::path data = std::filesystem::path(BW_SOURCE_DIR) / "data";
    // Takes in each entry of the folder, so a third language or a stray file fails the comparison.
    // Sets are used because a directory is listed in no particular order.
    for (const auto& e : std::filesystem::directory_iterator(data / "help")) help.insert(e.path().filename());
    // The folder also holds notices.md, hence the filter on the beginning of the name.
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

// Adds no quotation marks, unlike expect_quoted: the sentence is searched for as it stands, so it
// needs single spaces and the README's own backticks.
void expect_said(std::string_view sentence) {
    EXPECT_NE(readme_flowing().find(sentence), std::string::npos) << "the README should say: " << sentence;
}

TEST(ReadmeClaims, TitlesAreOneLineAndNamesHoldNoLineBreaks) {
    FrontMatter fm;
    // The literal is split after \x7f and \x01 because a hexadecimal escape swallows the hex
    // digits that follow, and `e` and `f` are such digits. The five breaks and control characters
    // become five spaces, giving `a b c d e f`.
    fm.title = "a\nb\u2028c\u0085d\x7f" "e\x01" "f";
    fm.tags = {"x\u2029y"};
    const std::string text = serialize_note(fm, "");
    EXPECT_NE(text.find("\ntitle: a b c d e f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntags: [x y]\n"), std::string::npos) << text;
    FrontMatter tabbed;
    tabbed.title = "a\tb";
    // A tab stays inside a tag but goes at its ends, together with control characters and
    // separators: the first tag comes out as `in`, a tab and `side`, the third as plain `sep`.
    tabbed.tags = {"\x01in\tside\t", "end\x02", "\u2028sep\u2029"};
    const std::string tabbed_text = serialize_note(tabbed, "");
    EXPECT_NE(tabbed_text.find(", end, sep]\n"), std::string::npos) << tabbed_text;
    // Reads the text back, so the inner tabs have to survive both writing and parsing. The first
    // tag is checked only here, as the search above covers just the last two.
    const ParsedNote tabs = parse_note_text(tabbed_text);
    EXPECT_EQ(tabs.front_matter.title, "a\tb");
    EXPECT_EQ(tabs.front_matter.tags, (std::vector<std::string>{"in\tside", "end", "sep"}));
    EXPECT_EQ(title_to_file_stem("a\u2028b\u0085c\x7f" "d\x01" "e\n" "f\u2029g"), "abcd e fg");
    expect_said("A title or tag is one line of text: a tab stays, while line breaks, line separators and the other "
                "control characters in it are saved as spaces; at a tag's ends a control character or line separator is "
                "removed.");
    expect_said("A file name made from a title turns line breaks and the ASCII control characters into spaces and "
                "leaves line separators, DEL and the other control characters out.");

    test::TempDir dir;
    // A lone \xe9 is not valid UTF-8, so a detour through Unicode text could change or lose the
    // byte. The target folder is empty, so no number has to be added to the name.
    EXPECT_EQ(unique_moved_path(dir.path(), "/elsewhere/lat\xe9.md"), dir / "lat\xe9.md");
    expect_said("A note moved to another folder keeps its file name byte for byte.");
}

TEST(ReadmeClaims, APinIsReadAsYamlReadsIt) {
    for (std::string_view value : {"true", "True", "TRUE", "yes", "1"}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(parse_note_text("---\npinned: " + std::string(value) + "\n---\n").front_matter.pinned);
    }
    // A reader that took any value at all for a pin would pass the loop above; this case rules
    // that out.
    EXPECT_FALSE(parse_note_text("---\npinned: false\n---\n").front_matter.pinned);
    expect_said("`pinned: true` keeps the card at the top of the grid (`True`, `TRUE`, `yes` and `1` do too).");
}

TEST(ReadmeClaims, ANoteKeepsItsLineEnds) {
    // Parsing records the line end in the front matter, and serialize_note applies it to the whole
    // note. The typed line arrives with a bare \n and still comes out with one \r before it, like
    // the line that was there already.
    const ParsedNote crlf = parse_note_text("---\r\ntitle: W\r\n---\r\nA\r\n");
    EXPECT_EQ(serialize_note(crlf.front_matter, "typed\n" + crlf.body), "---\r\ntitle: W\r\n---\r\ntyped\r\nA\r\n");
    const ParsedNote lf = parse_note_text("---\ntitle: U\n---\nA\n");
    EXPECT_EQ(serialize_note(lf.front_matter, "typed\n" + lf.body), "---\ntitle: U\n---\ntyped\nA\n");
    FrontMatter fresh;
    // A note that was not parsed from a file gets its line end set by hand. Its front matter is
    // written with `color: default` and a blank line before the body, and these end in CRLF too.
    fresh.line_end = LineEnd::CrLf;
    EXPECT_EQ(serialize_note(fresh, "typed\n"), "---\r\ncolor: default\r\n---\r\n\r\ntyped\r\n");
    expect_said("A note keeps its line ends: a file with Windows line ends (CRLF) is saved with CRLF on every line, "
                "the lines you type included; a file with Unix line ends (LF) keeps LF.");
}

// Another tool's front matter: read as YAML, and a save changes only the
// stamp and the keys changed here.
TEST(ReadmeClaims, OtherToolsFrontMatterIsKeptAsWritten) {
    const std::string block = "---\n# from the generator\ntitle: \"Caf\\u00e9\" # shown\ntags:\n  - a\n\n"
                              "layout: post\ncolor: mint\n---\nBody\n";
    ParsedNote p = parse_note_text(block);
    EXPECT_EQ(p.front_matter.title, "Caf\u00e9");
    EXPECT_EQ(p.front_matter.tags, std::vector<std::string>{"a"});
    // The block lacks both keys, so they are added behind its last one, `pinned` before `updated`
    // whatever the order of assignment here. The title was decoded for reading, yet it is written
    // back with its escape and comment because it was not changed.
    p.front_matter.updated = "2026-05-02 18:05:12";
    p.front_matter.pinned = true;
    EXPECT_EQ(serialize_note(p.front_matter, p.body),
              "---\n# from the generator\ntitle: \"Caf\\u00e9\" # shown\ntags:\n  - a\n\nlayout: post\ncolor: mint\n"
              "pinned: true\nupdated: 2026-05-02 18:05:12\n---\nBody\n");
    expect_said("Front matter another tool wrote is read as YAML reads it, and a save changes only `updated` and the "
                "keys you change in BrindleWick: other keys, comments, blank lines, quoting and key order stay as "
                "they are.");
}

}  // namespace
}  // namespace bw
