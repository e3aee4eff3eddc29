// The dispatcher over a temporary workspace: every note, file, view and
// appearance action, their failures, the save-first rules and queue order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/dispatch.h"
#include "app/frame_steps.h"
#include "app/note_lifecycle.h"
#include "app/system_access.h"
#include "app_fixture.h"
#include "platform/programs.h"
#include "support/no_replace_rename.h"
#include "support/ordinary_user.h"
#include "storage/note_file.h"
#include "support/fake_programs.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::break_folder;
using test::edit_open_note;
using test::write_note_file;

struct Actions : ::testing::Test {
    AppFixture f;
    std::unique_ptr<App> app;
    void SetUp() override {
        f.write_sample_notes();
        f.write_settings();
        app = f.make();
        app->actions.clear();
    }
    std::filesystem::path ws(const std::string& rel) const { return f.workspace() / rel; }
    void run(Action a) { apply_action(*app, std::move(a)); }
    void open(const std::string& rel) {
        run(act::OpenPath{ws(rel), OpenMode::Editor});
        ASSERT_TRUE(app->current_note) << rel;
    }
    std::string status() const { return app->status ? app->status->text : std::string(); }
    // Takes the frames' one-shot replies until a status arrives (bounded).
    bool reported() {
        return test::eventually([&] {
            take_one_shot_replies(*app);
            return app->status.has_value();
        });
    }
    std::string open_rel() const { return app->current_note ? app->current_note->rel_path : std::string(); }
};

TEST_F(Actions, SaveReportsNothingNoChangesSavedOrTheFailure) {
    run(act::Save{});
    EXPECT_FALSE(app->status);

    open("a.md");
    run(act::Save{});
    EXPECT_EQ(status(), "No changes");

    edit_open_note(*app, "new alpha\n");
    run(act::Save{});
    EXPECT_EQ(status(), "Saved");
    EXPECT_NE(test::read_file(ws("a.md")).find("new alpha"), std::string::npos);

    open("sub/c.md");
    edit_open_note(*app, "unsaved gamma\n");
    break_folder(ws("sub"));
    run(act::Save{});
    EXPECT_TRUE(status().starts_with("Save failed: ")) << status();
    EXPECT_TRUE(app->dirty);
}

// A note whose save fails is never closed or replaced: each of these actions
// stops, the note stays open and dirty with its text.
TEST_F(Actions, FailedSaveBlocksEverySwitchingAction) {
    const std::vector<std::pair<const char*, Action>> cases = {
        {"OpenNote", act::OpenNote{0}},
        {"OpenPath", act::OpenPath{f.workspace() / "a.md", OpenMode::Viewer}},
        {"SelectFolder", act::SelectFolder{std::nullopt}},
        {"NewNote", act::NewNote{f.workspace()}},
        {"CreateNote", act::CreateNote{f.workspace(), "Made", "body"}},
        {"Rename", act::Rename{"Renamed"}},
        {"MoveNote", act::MoveNote{f.workspace() / "elsewhere"}},
        {"ShowNoteView", act::ShowNoteView{false}},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        test::write_note_file(ws("sub/c.md"), "Gamma", "gamma body\n");
        reload_workspace(*app);
        app->current_note.reset();
        app->dirty = false;
        open("sub/c.md");
        edit_open_note(*app, "precious text\n");
        break_folder(ws("sub"));
        const auto notes_before = app->notes.size();
        run(action);
        EXPECT_EQ(open_rel(), "sub/c.md");
        EXPECT_TRUE(app->dirty);
        EXPECT_EQ(app->editor_text, "precious text\n");
        EXPECT_TRUE(app->note_view_shown);
        EXPECT_TRUE(status().starts_with("Save failed: ")) << status();
        EXPECT_FALSE(std::filesystem::exists(ws("elsewhere")));
        EXPECT_EQ(app->notes.size(), notes_before);  // nothing was created
        std::filesystem::remove(ws("sub"));
    }
}

TEST_F(Actions, OpenPathListedOutsideAndUnreadable) {
    run(act::OpenPath{ws("b.md"), OpenMode::Viewer});
    EXPECT_EQ(open_rel(), "b.md");
    EXPECT_EQ(app->pane, Pane::Preview);
    app->pane = Pane::Edit;
    run(act::OpenPath{ws("a.md"), OpenMode::Editor});
    EXPECT_EQ(app->pane, Pane::Edit);

    const auto outside = f.path("outside.md");
    write_note_file(outside, "Outside", "far away\n");
    const auto count = app->notes.size();
    run(act::OpenPath{outside, OpenMode::Editor});
    EXPECT_EQ(app->current_note->path, outside);
    EXPECT_EQ(app->notes.size(), count);  // joins the list only when saved

    // What could not be opened, and why.
    ASSERT_EQ(::mkfifo(f.path("pipe.md").c_str(), 0600), 0);
    struct Case {
        std::filesystem::path path;
        const char* reason;
    };
    for (const Case& c : {Case{ws("sub"), "Is a directory"}, Case{f.path("pipe.md"), "Invalid argument"},
                          Case{f.path("missing.md"), "No such file or directory"}}) {
        run(act::OpenPath{c.path, OpenMode::Editor});
        EXPECT_TRUE(status().starts_with("Couldn't open " + c.path.string() + ": ")) << status();
        EXPECT_NE(status().find(c.reason), std::string::npos) << status();
        EXPECT_EQ(app->current_note->path, outside);
    }
}

TEST_F(Actions, OpenNoteOutOfRangeDoesNothing) {
    run(act::OpenNote{99});
    EXPECT_FALSE(app->current_note);
    EXPECT_FALSE(app->status);
}

TEST_F(Actions, NewAndCreateNoteOpenTheNewNote) {
    run(act::NewNote{ws("fresh")});
    EXPECT_EQ(open_rel(), "fresh/Untitled note.md");
    EXPECT_EQ(app->pane, Pane::Split);
    EXPECT_EQ(status(), "Note created");

    run(act::CreateNote{f.workspace(), "Made here", "made body\n"});
    EXPECT_EQ(open_rel(), "Made here.md");
    EXPECT_EQ(app->editor_text, "made body\n");

    test::write_file(ws("plain"), "a file");
    run(act::CreateNote{ws("plain/deeper"), "Nope", "x"});  // a folder under a regular file
    EXPECT_TRUE(status().starts_with("Couldn't create: ")) << status();
    EXPECT_EQ(open_rel(), "Made here.md");
}

TEST_F(Actions, AskDialogsCarryTheirPayload) {
    run(act::AskNewFolder{ws("sub")});
    EXPECT_EQ(app->dialog, Dialog(dlg::NewFolder{ws("sub"), ""}));
    run(act::AskDelete{ws("b.md")});
    EXPECT_EQ(app->dialog, Dialog(dlg::Delete{ws("b.md"), "Beta"}));
    run(act::AskDelete{ws("gone.md")});
    EXPECT_EQ(app->dialog, Dialog(dlg::Delete{ws("gone.md"), ws("gone.md").string()}));
    run(act::OpenSettings{});
    EXPECT_EQ(app->dialog, Dialog(dlg::Settings{}));
}

TEST_F(Actions, RenameKeepsTheFileForTheSameStemAndNumbersAClash) {
    run(act::Rename{"Nothing open"});
    EXPECT_FALSE(app->status);

    open("a.md");
    run(act::Rename{"   "});
    EXPECT_FALSE(app->status);

    run(act::Rename{"  a  "});  // the same file stem: rewritten in place
    EXPECT_EQ(open_rel(), "a.md");
    EXPECT_EQ(app->current_note->title, "a");
    EXPECT_EQ(status(), "Renamed");

    run(act::Rename{"b"});  // b.md is taken by another note
    EXPECT_EQ(open_rel(), "b-2.md");
    EXPECT_FALSE(std::filesystem::exists(ws("a.md")));
    EXPECT_NE(test::read_file(ws("b-2.md")).find("title: b"), std::string::npos);
    EXPECT_EQ(test::read_file(ws("b.md")).find("title: b\n"), std::string::npos);
}

// Line separators and control characters pasted into Rename: the title
// keeps them as spaces in the front matter (where YAML readers refuse them
// raw), the file name drops them.
TEST_F(Actions, RenameWithControlsWritesSpacesAndAPlainName) {
    struct Case {
        std::string typed;
        std::string title_line;
        std::string file;
    } cases[] = {
        {"x\u2028y", "\ntitle: x y\n", "xy.md"},
        {"line\u0085next", "\ntitle: line next\n", "linenext.md"},
        {"a\x7f" "b", "\ntitle: a b\n", "ab.md"},
        {"c\u0080d\u2029e", "\ntitle: c d e\n", "cde.md"},
    };
    open("a.md");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        run(act::Rename{c.typed});
        EXPECT_EQ(status(), "Renamed");
        EXPECT_EQ(open_rel(), c.file);
        const std::string text = test::read_file(ws(c.file));
        EXPECT_NE(text.find(c.title_line), std::string::npos) << text;
        EXPECT_EQ(app->current_note->front_matter.title, c.title_line.substr(8, c.title_line.size() - 9));
    }
}

// The file was renamed but the new text could not be written: the open note
// follows the file at once, so its next save can't recreate the old name.
TEST_F(Actions, RenameWhoseWriteFailsRetargetsTheOpenNote) {
    open("a.md");
    std::filesystem::create_directories(ws("Omega.md.tmp" + std::to_string(::getpid())));
    run(act::Rename{"Omega"});
    EXPECT_TRUE(status().starts_with("Couldn't rename: ")) << status();
    EXPECT_TRUE(std::filesystem::exists(ws("Omega.md")));
    EXPECT_FALSE(std::filesystem::exists(ws("a.md")));
    EXPECT_EQ(app->current_note->path, ws("Omega.md"));
    EXPECT_EQ(app->last_opened_path, ws("Omega.md"));

    std::filesystem::remove(ws("Omega.md.tmp" + std::to_string(::getpid())));
    edit_open_note(*app, "after the failed rename\n");
    run(act::Save{});
    EXPECT_EQ(status(), "Saved");
    EXPECT_FALSE(std::filesystem::exists(ws("a.md")));
    EXPECT_NE(test::read_file(ws("Omega.md")).find("after the failed rename"), std::string::npos);
}

TEST_F(Actions, RenameOfAReadOnlyNoteIsRefused) {
    open("a.md");
    app->current_note->read_only = true;
    run(act::Rename{"Other"});
    EXPECT_TRUE(status().starts_with("Couldn't rename: ")) << status();
    EXPECT_TRUE(std::filesystem::exists(ws("a.md")));
}

// A note opened from outside the list (here: outside the workspace) is not
// found by the reload after a rename; the open note must still carry the new
// title, or the next save writes the old one back over the rename.
TEST_F(Actions, RenameOfANoteOutsideTheListKeepsTheNewTitle) {
    write_note_file(f.path("elsewhere/x.md"), "Old title", "outside body\n");
    run(act::OpenPath{f.path("elsewhere/x.md"), OpenMode::Editor});
    ASSERT_TRUE(app->current_note);
    run(act::Rename{"New title"});
    EXPECT_EQ(status(), "Renamed");
    ASSERT_EQ(app->current_note->path, f.path("elsewhere/New title.md"));
    EXPECT_EQ(app->current_note->title, "New title");

    edit_open_note(*app, "outside body, edited\n");
    run(act::Save{});
    EXPECT_EQ(status(), "Saved");
    const std::string file = test::read_file(f.path("elsewhere/New title.md"));
    EXPECT_NE(file.find("title: New title"), std::string::npos) << file;
    EXPECT_NE(file.find("edited"), std::string::npos) << file;
    EXPECT_FALSE(std::filesystem::exists(ws(".trash")));  // our own rename is no outside change
}

// A note cut at 4 MiB is never written; an action that would change it
// says so and leaves the editor, the note and the file as they were.
TEST_F(Actions, ChangesToANoteCutAtTheSizeLimitAreRefused) {
    const std::string big = "---\ntitle: Big\n---\n" + std::string(MAX_NOTE_BYTES + 10, 'x') + "\n";
    test::write_file(ws("big.md"), big);
    run(act::Reload{});
    open("big.md");
    ASSERT_TRUE(app->current_note->read_only);
    const std::string shown = app->editor_text;
    const std::vector<Action> changes = {act::FormatText{EditorCommand::Bold, 0}, act::SetColor{NoteColor::Mint, std::nullopt},
                                         act::TogglePin{}, act::SetTags{{"t"}}};
    for (const Action& a : changes) {
        SCOPED_TRACE(a.index());
        app->status.reset();
        app->pane = Pane::Preview;
        run(a);
        EXPECT_TRUE(app->editor_text == shown);  // 4 MiB: not printed
        EXPECT_FALSE(app->dirty);
        EXPECT_EQ(app->pane, Pane::Preview);
        EXPECT_NE(status().find("4 MiB"), std::string::npos) << status();
        EXPECT_FALSE(app->current_note->front_matter.pinned);
        EXPECT_EQ(app->current_note->front_matter.color, NoteColor::Default);
        EXPECT_TRUE(app->current_note->front_matter.tags.empty());
    }
    EXPECT_EQ(test::read_file(ws("big.md")), big);
}

TEST_F(Actions, MoveNote) {
    open("a.md");
    run(act::MoveNote{ws("new/deep")});  // created with its parents
    EXPECT_EQ(open_rel(), "new/deep/a.md");
    EXPECT_EQ(status(), "Moved");
    EXPECT_FALSE(std::filesystem::exists(ws("a.md")));

    write_note_file(ws("sub/a.md"), "Other a", "x\n");
    run(act::MoveNote{ws("sub")});  // the plain name is taken there
    EXPECT_EQ(open_rel(), "sub/a-2.md");

    app->status.reset();
    run(act::MoveNote{ws("sub")});  // its own folder: stays as it is
    EXPECT_EQ(open_rel(), "sub/a-2.md");
    EXPECT_FALSE(std::filesystem::exists(ws("sub/a-3.md")));
    EXPECT_FALSE(app->status);

    test::write_file(ws("plain"), "a file");
    run(act::MoveNote{ws("plain/inside")});
    EXPECT_TRUE(status().starts_with("Couldn't move: ")) << status();
    EXPECT_EQ(open_rel(), "sub/a-2.md");
}

// A name from an older system that is not UTF-8 keeps its bytes when the
// note is moved, and so does a Markdown extension other than ".md".
TEST_F(Actions, MoveKeepsTheNamesBytes) {
    const std::string latin1 = "lat\xe9.md";
    test::write_file(ws(latin1), "---\ntitle: Latin\n---\n\nbody\n");
    test::write_file(ws("plan.markdown"), "plan body\n");
    test::write_file(ws("sub/lat\xe9.md"), "already there\n");
    run(act::Reload{});

    open(latin1);
    run(act::MoveNote{ws("new")});
    EXPECT_EQ(status(), "Moved");
    EXPECT_EQ(app->current_note->path, ws("new/" + latin1));
    EXPECT_EQ(test::read_file(ws("new/" + latin1)), "---\ntitle: Latin\n---\n\nbody\n");
    run(act::MoveNote{ws("sub")});  // the name is taken there: numbered, still its bytes
    EXPECT_EQ(app->current_note->path, ws("sub/lat\xe9-2.md"));
    EXPECT_EQ(test::read_file(ws("sub/lat\xe9.md")), "already there\n");

    open("plan.markdown");
    run(act::MoveNote{ws("sub")});
    EXPECT_EQ(app->current_note->path, ws("sub/plan.markdown"));
    EXPECT_FALSE(std::filesystem::exists(ws("plan.markdown")));
}

// Moving a note out of a folder the user may not write to fails, on the
// same file system (the rename is refused), to another one (the copy is
// made, but the original can't be removed) and on a file system without the
// rename that refuses to replace (the link is made, but the original can't
// be removed): each way the note stays where it was, nothing is left at the
// target, and a second try adds nothing.
TEST_F(Actions, AFailedMoveLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::filesystem::path target;  // the folder moved to; empty: no such place here
        int no_replace_refusal = 0;    // what the no-replace rename answers; 0: it works
    };
    // A folder on another file system, reached from inside the workspace.
    std::filesystem::path other_fs;
    char shm[] = "/dev/shm/bw-move-XXXXXX";
    struct stat a {}, b {};
    if (::stat("/dev/shm", &a) == 0 && ::stat(f.workspace().c_str(), &b) == 0 && a.st_dev != b.st_dev && ::mkdtemp(shm)) {
        other_fs = shm;
        test::open_to_everyone(other_fs);
        std::filesystem::create_directory_symlink(other_fs, ws("elsewhere"));
    }
    const std::vector<Case> cases = {
        {"same file system", f.workspace()},
        {"another file system", other_fs.empty() ? std::filesystem::path() : ws("elsewhere")},
        {"no no-replace rename", f.workspace(), EINVAL},
    };
    test::write_note_file(ws("locked/plan.md"), "Plan", "the plan\n");
    // The user's own note: the kernel refuses a hard link to another's file.
    if (::geteuid() == 0) ASSERT_EQ(::chown(ws("locked/plan.md").c_str(), test::NOBODY, gid_t(-1)), 0);
    for (const auto& dir : {f.path(""), f.workspace(), ws("elsewhere")}) test::open_to_everyone(dir);
    ::chmod(ws("locked").c_str(), 0555);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target.empty()) {
            std::printf("no second file system at /dev/shm: case skipped\n");
            continue;
        }
        std::optional<test::NoReplaceRenameUnsupported> unsupported;
        if (c.no_replace_refusal != 0) unsupported.emplace(c.no_replace_refusal);
        const std::string said = test::run_as_ordinary_user([&] {
            auto mover = f.make();
            apply_action(*mover, act::OpenPath{ws("locked/plan.md"), OpenMode::Editor});
            if (!mover->current_note) return std::string("the note did not open");
            std::string out;
            for (int attempt = 0; attempt < 2; ++attempt) {
                mover->status.reset();
                apply_action(*mover, act::MoveNote{c.target});
                out += (mover->status ? mover->status->text : "(no message)") + " | " +
                       mover->current_note->path.lexically_relative(f.workspace()).string() + "\n";
            }
            return out;
        });
        EXPECT_EQ(said, "Couldn't move: Permission denied (os error 13) | locked/plan.md\n"
                        "Couldn't move: Permission denied (os error 13) | locked/plan.md\n");
        EXPECT_EQ(test::read_file(ws("locked/plan.md")), "---\ntitle: Plan\n---\nthe plan\n");
        for (const char* left : {"plan.md", "plan-2.md"}) EXPECT_FALSE(std::filesystem::exists(c.target / left)) << left;
    }
    ::chmod(ws("locked").c_str(), 0755);
    if (!other_fs.empty()) std::filesystem::remove_all(other_fs);
}

TEST_F(Actions, SelectFolderSavesThenClosesTheNote) {
    open("a.md");
    edit_open_note(*app, "edited before leaving\n");
    run(act::SelectFolder{"sub"});
    EXPECT_FALSE(app->current_note);
    EXPECT_FALSE(app->dirty);
    EXPECT_FALSE(app->note_view_shown);
    EXPECT_EQ(app->selected_folder, std::optional<std::string>("sub"));
    EXPECT_NE(test::read_file(ws("a.md")).find("edited before leaving"), std::string::npos);
}

TEST_F(Actions, ColourPinAndTagsOfTheOpenNoteAreWrittenAtOnce) {
    open("a.md");
    run(act::SetColor{NoteColor::Mint});
    run(act::TogglePin{});
    run(act::SetTags{{"one", "two"}});
    EXPECT_FALSE(app->dirty);
    const std::string file = test::read_file(ws("a.md"));
    EXPECT_NE(file.find("color: mint"), std::string::npos) << file;
    EXPECT_NE(file.find("pinned: true"), std::string::npos) << file;
    EXPECT_NE(file.find("one"), std::string::npos) << file;
    EXPECT_EQ(app->notes[0].rel_path, "a.md");  // pinned notes sort first
}

TEST_F(Actions, ColourAndPinWithoutAnOpenNoteChangeTheLastOpenedFile) {
    run(act::SetColor{NoteColor::Coral});  // neither: nothing
    run(act::SetTags{{"x"}});
    EXPECT_FALSE(app->status);
    open("b.md");
    run(act::SelectFolder{std::nullopt});
    run(act::SetColor{NoteColor::Coral});
    run(act::TogglePin{});
    const std::string file = test::read_file(ws("b.md"));
    EXPECT_NE(file.find("color: coral"), std::string::npos) << file;
    EXPECT_NE(file.find("pinned: true"), std::string::npos) << file;
}

TEST_F(Actions, FormatText) {
    run(act::FormatText{EditorCommand::Bold, 0});
    EXPECT_EQ(status(), "Open a note first");

    open("a.md");
    app->pane = Pane::Preview;
    app->selection = {0, 5};  // "alpha"
    const auto generation = app->editor_generation;
    run(act::FormatText{EditorCommand::Bold, 0});
    EXPECT_EQ(app->editor_text.substr(0, 9), "**alpha**");
    EXPECT_TRUE(app->dirty);
    EXPECT_EQ(app->pane, Pane::Split);
    EXPECT_EQ(app->pending_selection, std::optional(app->selection));
    EXPECT_TRUE(app->focus_editor);
    EXPECT_GT(app->editor_generation, generation);
    EXPECT_EQ(test::read_file(ws("a.md")).find("**alpha**"), std::string::npos);  // autosave writes it

    app->pane = Pane::Edit;
    run(act::FormatText{EditorCommand::Heading, 2});
    EXPECT_EQ(app->pane, Pane::Edit);
}

TEST_F(Actions, ReloadCopyFocusAndQuery) {
    write_note_file(ws("d.md"), "Delta", "delta\n");
    run(act::Reload{});
    EXPECT_EQ(status(), "Loaded 4 notes");

    std::string clipboard = "untouched";
    app->seams.set_clipboard = [&](std::string_view t) { clipboard = t; };
    run(act::CopyText{""});
    EXPECT_EQ(clipboard, "");
    EXPECT_EQ(status(), "Copied to clipboard");

    run(act::FocusSearch{});
    EXPECT_TRUE(app->focus_search);

    run(act::SetQuery{"delta"});
    ASSERT_EQ(app->results.size(), 1u);
    run(act::SetQuery{""});
    EXPECT_TRUE(app->results.empty());
}

TEST_F(Actions, QueueRunsInOrderAndLaterActionsWaitAFrame) {
    app->actions.push_back(act::SetQuery{"beta"});
    app->actions.push_back(act::OpenPath{ws("b.md"), OpenMode::Editor});
    // An action queued while the queue runs (here by the clipboard) waits.
    app->seams.set_clipboard = [&](std::string_view) { app->actions.push_back(act::FocusSearch{}); };
    app->actions.push_back(act::CopyText{"x"});
    run_action_queue(*app);
    EXPECT_EQ(app->results.size(), 1u);
    EXPECT_EQ(open_rel(), "b.md");
    EXPECT_FALSE(app->focus_search);
    ASSERT_EQ(app->actions.size(), 1u);
    run_action_queue(*app);
    EXPECT_TRUE(app->focus_search);
    EXPECT_TRUE(app->actions.empty());
}

// The desktop opener gets the selected folder as one plain argument,
// whatever characters its name has, and is started without a shell.
TEST_F(Actions, OpenFolderHandsTheFolderToTheOpenerAndReportsAFailure) {
    test::FakePrograms fake;
    write_note_file(ws("C# notes/100% ?done/d.md"), "Delta", "d\n");
    app->selected_folder = "C# notes/100% ?done";

    app->seams.program_folders = fake.folders();
    run(act::OpenFolder{});
    EXPECT_TRUE(reported()) << "watched off the window's thread, reported in a later frame";
    EXPECT_EQ(status(), "Couldn't open the folder: xdg-open not found");

    const auto fifo = fake.file("args");
    fake.add("xdg-open", "printf '%s|%s' \"$#\" \"$1\" > \"$OUT/args\"");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    app->status.reset();
    run(act::OpenFolder{});
    ASSERT_FALSE(app->status) << status();  // started: nothing to report
    std::ifstream in(fifo);                 // blocks until the opener writes
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "1|" + ws("C# notes/100% ?done").string());
}

// A link clicked in the note reaches the opener without holding the window
// while the opener is watched; when the opener is missing or fails, the
// status names it rather than staying silent.
TEST_F(Actions, OpeningALinkReportsAnOpenerThatFailsInALaterFrame) {
    struct Case {
        const char* opener;  // the fake xdg-open's body; null: none installed
        const char* status;
    };
    const Case cases[] = {
        {nullptr, "Couldn't open https://example.org/a: xdg-open not found"},
        {"exit 4", "Couldn't open https://example.org/a: xdg-open: exit status: 4"},
    };
    for (const Case& c : cases) {
        test::FakePrograms fake;
        if (c.opener) fake.add("xdg-open", c.opener);
        app->seams.program_folders = fake.folders();
        app->status.reset();
        open_link_for_user(*app, "https://example.org/a");
        EXPECT_TRUE(reported());
        EXPECT_EQ(status(), c.status) << (c.opener ? c.opener : "no opener");
    }
    // One that keeps running hands over: the window's thread is back at once.
    test::FakePrograms fake;
    fake.add("xdg-open", "exec sleep 5");
    app->seams.program_folders = fake.folders();
    app->status.reset();
    const auto before = std::chrono::steady_clock::now();
    open_link_for_user(*app, "https://example.org/a");
    // Waiting for the opener would take its whole watch; not waiting takes
    // a small part of it, also on a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, OPENER_SETTLE);
}

// ---- view, appearance and settings

TEST_F(Actions, SetPaneAndShowNoteView) {
    run(act::SetPane{Pane::Edit});  // no note open: the view still shows
    EXPECT_TRUE(app->note_view_shown);
    EXPECT_EQ(app->pane, Pane::Edit);
    EXPECT_EQ(load_config().pane, Pane::Edit);

    open("a.md");
    edit_open_note(*app, "hide me saved\n");
    run(act::ShowNoteView{true});
    EXPECT_TRUE(app->dirty);  // showing doesn't save
    run(act::ShowNoteView{false});
    EXPECT_FALSE(app->note_view_shown);
    EXPECT_FALSE(app->dirty);
    EXPECT_TRUE(app->current_note);  // still open
}

TEST_F(Actions, SetThemeFlagMatrix) {
    struct Case {
        FontPairing pairing;
        Theme from, to;
        bool rebuild;
    };
    const Case cases[] = {
        {FontPairing::Auto, Theme::KeepLight, Theme::Nord, false},
        {FontPairing::Auto, Theme::KeepLight, Theme::Paper, true},
        {FontPairing::Auto, Theme::Paper, Theme::Paper, false},
        {FontPairing::Auto, Theme::Nord, Theme::Terminal, true},
        {FontPairing::Mono, Theme::KeepLight, Theme::Paper, false},
        {FontPairing::Mono, Theme::Paper, Theme::Terminal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.from) * 10 + int(c.to));
        app->config.font_pairing = c.pairing;
        app->config.theme = c.from;
        app->reapply_theme = app->rebuild_fonts = false;
        app->status.reset();
        run(act::SetTheme{c.to});
        EXPECT_TRUE(app->reapply_theme);
        EXPECT_EQ(app->rebuild_fonts, c.rebuild);
        EXPECT_EQ(app->palette.background, theme_palette(c.to).background);
        EXPECT_EQ(app->palette.dark, theme_palette(c.to).dark);
        EXPECT_EQ(load_config().theme, c.to);
        EXPECT_TRUE(status().starts_with("Theme: ")) << status();
    }
    run(act::SetFontPairing{FontPairing::Gothic});
    EXPECT_TRUE(app->rebuild_fonts);
    EXPECT_EQ(load_config().font_pairing, FontPairing::Gothic);
    run(act::SetProvider{Provider::OpenAiApi});
    EXPECT_EQ(load_config().provider, Provider::OpenAiApi);
}

TEST(LanguageAction, FixedSystemAndTheNoFontNotice) {
    AppFixture f;
    f.write_settings();
    auto app = f.make();
    apply_action(*app, act::SetLanguage{LanguageChoice{LanguageMode::Fixed, *language_row_by_code("ja")}});
    EXPECT_EQ(app->status->text, "表示言語: 日本語");
    EXPECT_TRUE(app->reapply_theme);
    EXPECT_FALSE(app->rebuild_fonts);  // the fonts were planned by the switch itself
    EXPECT_EQ(load_config().language.row, *language_row_by_code("ja"));

    apply_action(*app, act::SetLanguage{LanguageChoice::system()});  // BRINDLE_WICK_LANG=en
    EXPECT_EQ(app->status->text, "Language: English");

    auto no_fonts = f.make({}, /*fonts_cover_every_script=*/false);
    apply_action(*no_fonts, act::SetLanguage{LanguageChoice{LanguageMode::Fixed, *language_row_by_code("ar")}});
    EXPECT_TRUE(no_fonts->status->text.starts_with("No font for Arabic")) << no_fonts->status->text;
    EXPECT_EQ(ui_language_row(), ENGLISH_ROW);
}

}  // namespace
}  // namespace bw
