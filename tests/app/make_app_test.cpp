// Building the App from the settings, the command line and the workspace.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <variant>

#include "app/app.h"
#include "app/frame_steps.h"
#include "app/getting_started.h"
#include "app/note_lifecycle.h"
#include "app/started_scan.h"
#include "app_fixture.h"
#include "support/env_var.h"
#include "i18n/languages.h"

namespace bw {
namespace {

using test::AppFixture;
using test::write_note_file;

TEST(MakeApp, EmptyWorkspaceGetsTheGettingStartedNoteQueuedOpen) {
    AppFixture f;
    f.write_settings();
    auto app = f.make();
    ASSERT_EQ(app->notes.size(), 1u);
    EXPECT_EQ(app->notes[0].title, "Getting started with BrindleWick");
    EXPECT_EQ(app->notes[0].path, f.workspace() / "Getting started with BrindleWick.md");
    EXPECT_NE(app->notes[0].body.find("## 8."), std::string::npos);
    ASSERT_EQ(app->actions.size(), 1u);
    EXPECT_EQ(app->actions[0], Action(act::OpenNote{0}));
    EXPECT_FALSE(app->status.has_value());
    EXPECT_EQ(app->signature, workspace_signature(f.workspace(), {}));
}

// Japanese gets the Japanese document; any other language the English one
// (German has no document of its own) under that language's title from its catalog.
TEST(MakeApp, GettingStartedFollowsTheInterfaceLanguage) {
    struct Case {
        const char* lang;
        const char* title;
        const char* heading;
    };
    for (const Case& c : {Case{"ja", "BrindleWick の使い方", "# BrindleWick の使い方\n"},
                          Case{"de", "Erste Schritte mit BrindleWick", "# Getting started with BrindleWick\n"}}) {
        AppFixture f;
        setenv("BRINDLE_WICK_LANG", c.lang, 1);
        f.write_settings();
        auto app = f.make();
        ASSERT_EQ(app->notes.size(), 1u) << c.lang;
        EXPECT_EQ(app->notes[0].title, c.title);
        EXPECT_TRUE(app->notes[0].body.starts_with(c.heading)) << app->notes[0].body.substr(0, 60);
    }
}

TEST(MakeApp, BothDocumentsHaveEightSectionsAndTwoTaskItems) {
    for (const auto& [code, text] : getting_started_documents()) {
        for (int n = 1; n <= 8; ++n)
            EXPECT_NE(text.find("## " + std::to_string(n) + ". "), std::string_view::npos) << code << " §" << n;
        EXPECT_NE(text.find("- [ ] "), std::string_view::npos) << code;
        EXPECT_NE(text.find("- [x] "), std::string_view::npos) << code;
        EXPECT_NE(text.find(".trash/"), std::string_view::npos) << code;
        // The keys of this platform, not another's.
        EXPECT_NE(text.find("Ctrl"), std::string_view::npos) << code;
        EXPECT_EQ(text.find("⌘"), std::string_view::npos) << code;
        EXPECT_EQ(text.find("macOS"), std::string_view::npos) << code;
    }
}

TEST(MakeApp, MissingWorkspaceGetsNoNoteAndTheOverrideIsStoredAtExit) {
    AppFixture f;
    f.write_settings();
    StartupArgs args;
    args.workspace_override = f.path("nowhere").string();
    auto app = f.make(args);
    EXPECT_TRUE(app->notes.empty());
    EXPECT_TRUE(app->actions.empty());
    EXPECT_FALSE(std::filesystem::exists(f.path("nowhere")));
    app_exit_hook(*app);
    EXPECT_EQ(load_config().workspace, f.path("nowhere"));
}

TEST(MakeApp, LastOpenQueuesTheMatchingNoteOrNothing) {
    for (const char* last_open : {"b.md", "gone.md"}) {
        AppFixture f;
        write_note_file(f.workspace() / "a.md", "A", "a\n");
        write_note_file(f.workspace() / "b.md", "B", "b\n");
        f.write_settings([&](Config& c) { c.last_open = last_open; });
        auto app = f.make();
        ASSERT_EQ(app->notes.size(), 2u);
        if (std::string(last_open) == "b.md") {
            ASSERT_EQ(app->actions.size(), 1u);
            auto* open = std::get_if<act::OpenNote>(&app->actions[0]);
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(app->notes[open->index].rel_path, "b.md");
        } else {
            EXPECT_TRUE(app->actions.empty());
        }
    }
}

// The start file comes first (made canonical when it exists, as typed when
// not) with the keyboard for its editor, and an empty workspace still gets
// its note queued after it.
TEST(MakeApp, StartFileIsQueuedBeforeTheGettingStartedNote) {
    AppFixture f;
    f.write_settings();
    test::write_file(f.path("outside/x.md"), "x\n");
    std::filesystem::create_directories(f.path("outside/link-target"));
    std::filesystem::create_symlink(f.path("outside"), f.path("via-link"));

    StartupArgs args;
    args.start_file = f.path("via-link/x.md").string();
    auto app = f.make(args);
    ASSERT_EQ(app->actions.size(), 2u);
    EXPECT_EQ(app->actions[0], Action(act::OpenPath{std::filesystem::canonical(f.path("outside/x.md")), OpenMode::Editor, true}));
    EXPECT_TRUE(std::holds_alternative<act::OpenNote>(app->actions[1]));

    args.start_file = "no/such/file.md";
    auto app2 = f.make(args);
    ASSERT_FALSE(app2->actions.empty());
    EXPECT_EQ(app2->actions[0], Action(act::OpenPath{"no/such/file.md", OpenMode::Editor, true}));
}

TEST(MakeApp, StartUpQueryIsSearchedAndSettingsAreApplied) {
    AppFixture f;
    write_note_file(f.workspace() / "a.md", "Alpha", "needle here\n");
    write_note_file(f.workspace() / "b.md", "Beta", "nothing\n");
    f.write_settings([](Config& c) {
        c.theme = Theme::Nord;
        c.pane = Pane::Preview;
    });
    StartupArgs args;
    args.query = "needle";
    auto app = f.make(args);
    EXPECT_EQ(app->query, "needle");
    ASSERT_EQ(app->results.size(), 1u);
    EXPECT_EQ(app->notes[app->results[0].note].title, "Alpha");
    EXPECT_EQ(app->highlight_terms, std::vector<std::string>{"needle"});
    EXPECT_EQ(app->pane, Pane::Preview);
    EXPECT_EQ(app->palette.background, theme_palette(Theme::Nord).background);
    EXPECT_EQ(app->palette.dark, theme_palette(Theme::Nord).dark);
    EXPECT_EQ(app->last_change_check, f.now());
    EXPECT_EQ(app->assistant.action_id, "organize");
    EXPECT_TRUE(std::holds_alternative<dlg::None>(app->dialog));
}

// The window starts reading the notes before the App exists. Its result is
// the App's when it is of the workspace and skip list the App ends up with;
// one of another folder or list (the settings changed in between) is not.
TEST(MakeApp, ScanStartedBeforeTheWindowIsTakenOnlyForTheSameWorkspace) {
    AppFixture f;
    f.write_sample_notes();
    write_note_file(f.workspace() / "skipped" / "d.md", "Delta", "delta body\n");
    test::TempDir elsewhere;
    write_note_file(elsewhere.path() / "x.md", "Elsewhere", "x\n");
    f.write_settings([](Config& c) { c.ignore_dirs = {"skipped"}; });
    auto titles = [](const App& app) {
        std::vector<std::string> out;
        for (const Note& n : app.notes) out.push_back(n.title);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> expected = {"Alpha", "Beta", "Gamma"};

    auto from_start = make_app({}, f.seams(), start_workspace_scan({}, load_config()));
    EXPECT_EQ(titles(*from_start), expected);
    EXPECT_EQ(from_start->signature, workspace_signature(f.workspace(), {"skipped"}));
    EXPECT_EQ(from_start->tree.total_count, 3u);

    struct Case {
        std::filesystem::path root;
        std::vector<std::string> ignore;
    };
    for (const Case& stale : {Case{elsewhere.path(), {"skipped"}}, Case{f.workspace(), {}}}) {
        auto app = make_app({}, f.seams(), start_scan_of(stale.root, stale.ignore));
        EXPECT_EQ(titles(*app), expected) << stale.root << " with " << stale.ignore.size() << " skipped";
        EXPECT_EQ(app->tree.total_count, 3u);
    }

    // The early result is the one the App shows: a note written after that
    // scan ended is not in it, and the next look for outside changes brings
    // it in.
    {
        std::optional<StartedScan> started = start_scan_of(f.workspace(), {"skipped"});
        ASSERT_TRUE(started.has_value());
        started->thread.join();
        write_note_file(f.workspace() / "e.md", "Epsilon", "e\n");
        auto app = make_app({}, f.seams(), std::move(started));
        EXPECT_EQ(titles(*app), expected);
        f.advance(CHANGE_CHECK_INTERVAL);
        EXPECT_TRUE(check_outside_changes(*app));
        EXPECT_EQ(titles(*app), (std::vector<std::string>{"Alpha", "Beta", "Epsilon", "Gamma"}));
        std::filesystem::remove(f.workspace() / "e.md");
    }

    // -w names the workspace for the early scan as for the App.
    StartupArgs args;
    args.workspace_override = elsewhere.path().string();
    auto overridden = make_app(args, f.seams(), start_workspace_scan(args, load_config()));
    ASSERT_EQ(overridden->notes.size(), 1u);
    EXPECT_EQ(overridden->notes[0].title, "Elsewhere");
}

// Start-up says when the settings could not be used (and what became of
// them), and when the workspace named on the command line is no folder.
TEST(MakeApp, SettingsAndWorkspaceProblemsAreTheStartUpToast) {
    struct Case {
        const char* name;
        std::function<void(AppFixture&, StartupArgs&)> setup;
        std::vector<std::string> says;  // "{settings}" stands for the settings file's path
    };
    const Case cases[] = {
        {"damaged settings",
         [](AppFixture& f, StartupArgs&) { test::write_file(f.settings_file(), "{\"theme\": \"nord\""); },
         {"The settings file {settings} could not be used", "kept in {settings}.bad"}},
        {"settings file is a folder",
         [](AppFixture& f, StartupArgs&) {
             std::filesystem::remove(f.settings_file());
             std::filesystem::create_directories(f.settings_file());
         },
         {"Couldn't read the settings file {settings}: Is a directory", "left as it is"}},
        {"workspace option names a file",
         [](AppFixture& f, StartupArgs& args) {
             test::write_file(f.path("notes.txt"), "x");
             args.workspace_override = f.path("notes.txt").string();
         },
         {"Couldn't open the workspace ", "notes.txt: Not a directory"}},
        {"workspace option names nothing",
         [](AppFixture& f, StartupArgs& args) { args.workspace_override = f.path("nowhere").string(); },
         {"nowhere: No such file or directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        // Settings that can't be used mean the default workspace: keep it
        // inside the test's folder.
        test::EnvVar home{"HOME", f.path("home").string()};
        f.write_settings();
        StartupArgs args;
        c.setup(f, args);
        auto app = f.make(args);
        ASSERT_TRUE(app->status.has_value());
        for (std::string text : c.says) {
            if (auto at = text.find("{settings}"); at != std::string::npos)
                text.replace(at, 10, f.settings_file().string());
            EXPECT_NE(app->status->text.find(text), std::string::npos) << app->status->text;
        }
    }
}

TEST(MakeApp, MissingFontForTheLanguageShowsTheWarningAsTheToast) {
    AppFixture f;
    setenv("BRINDLE_WICK_LANG", "ja", 1);
    f.write_settings();
    auto app = f.make({}, /*fonts_cover_every_script=*/false);
    ASSERT_TRUE(app->status.has_value());
    EXPECT_NE(app->status->text.find("No font for Japanese"), std::string::npos) << app->status->text;
    EXPECT_EQ(app->status->set_at, f.now());
    EXPECT_EQ(ui_language_row(), ENGLISH_ROW);
}

// A dirty note that can be written is simply saved: no copy, nothing to say.
TEST(AppExitHook, WritesTheDirtyNoteAndTheSettingsAndSaysNothing) {
    AppFixture f;
    write_note_file(f.workspace() / "a.md", "A", "old\n");
    f.write_settings();
    auto app = f.make();
    ASSERT_TRUE(open_note(*app, app->notes[0], std::nullopt));
    app->editor_text = "new text\n";
    app->dirty = true;
    app->config.sidebar_width = 333;
    std::filesystem::remove(f.settings_file());
    EXPECT_EQ(app_exit_hook(*app), std::nullopt);
    EXPECT_NE(test::read_file(f.workspace() / "a.md").find("new text"), std::string::npos);
    EXPECT_EQ(load_config().sidebar_width, 333);
    EXPECT_FALSE(std::filesystem::exists(f.workspace() / ".trash"));
}

// A note whose save fails as the window closes must not take the user's text
// with it: a copy goes into the workspace's ".trash", or beside the settings
// when ".trash" can't be written either.
TEST(AppExitHook, KeepsTheUnsavedTextWhenTheNoteCannotBeWritten) {
    struct Case {
        const char* name;
        bool trash_blocked;
    };
    for (const Case& c : {Case{"into .trash", false}, Case{"beside the settings", true}}) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        write_note_file(f.workspace() / "sub" / "c.md", "Gamma", "old\n");
        f.write_settings();
        auto app = f.make();
        ASSERT_TRUE(open_note(*app, app->notes[0], std::nullopt));
        app->editor_text = "precious unsaved words\n";
        app->dirty = true;
        test::break_folder(f.workspace() / "sub");  // the save fails
        if (c.trash_blocked) test::write_file(f.workspace() / ".trash", "not a folder");

        const std::optional<std::string> report = app_exit_hook(*app);

        const auto folder = c.trash_blocked ? f.settings_file().parent_path() : f.workspace() / ".trash";
        std::vector<std::filesystem::path> copies;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().ends_with("_c.md")) copies.push_back(e.path());
        ASSERT_EQ(copies.size(), 1u);
        const std::string kept = test::read_file(copies[0]);
        EXPECT_NE(kept.find("precious unsaved words"), std::string::npos) << kept;
        EXPECT_NE(kept.find("title: Gamma"), std::string::npos) << kept;
        EXPECT_EQ(copies[0].filename().string().size(), std::string("20250101-120000_c.md").size());
        ASSERT_TRUE(report.has_value());
        EXPECT_NE(report->find(copies[0].string()), std::string::npos) << *report;
        EXPECT_TRUE(report->ends_with("\n"));
        EXPECT_TRUE(std::filesystem::exists(f.settings_file()));
    }
}

}  // namespace
}  // namespace bw
