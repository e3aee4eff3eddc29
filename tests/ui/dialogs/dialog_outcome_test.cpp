// The dialog switch's outcome table and the operations behind it, without a
// GUI: folders created, notes moved into .trash, actions queued, settings
// written, and the failure paths.
#include "ui/dialogs/dialog_outcome.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <set>

#include "app/dispatch.h"
#include "config/config.h"
#include "dialog_fixture.h"
#include "storage/trash.h"
#include "support/no_replace_rename.h"
#include "support/ordinary_user.h"
#include "ui/dialogs/delete_dialog.h"
#include "ui/dialogs/dialog_window.h"
#include "ui/dialogs/move_dialog.h"
#include "ui/dialogs/new_folder_dialog.h"

namespace bw::test {
namespace {

using Outcome = DialogTest;

// Each of these three builders sets one field of a default DialogChoice, so a case reads as the
// one thing the user did. A plain DialogChoice{} stands for a frame in which nothing was pressed:
// the "kept" and "stays" cases use it and expect the dialog to remain open.
DialogChoice confirmed() {
    DialogChoice c;
    c.confirm = true;
    return c;
}
// The close button is reported by clearing window_open, not by setting a flag, so this is the one
// builder that turns a field off.
DialogChoice closed_by_button() {
    DialogChoice c;
    c.window_open = false;
    return c;
}
DialogChoice cancelled() {
    DialogChoice c;
    c.cancel = true;
    return c;
}

// Runs one frame's outcome for the open dialog with its payload edited to `edited`.
void outcome(App& app, Dialog edited, DialogChoice choice) {
    // A copy, because applying the outcome changes app.dialog while `before` has to keep what the
    // frame started with. Here the two are equal at the call, so the body never counts as having
    // switched dialogs; the test for that case calls apply_dialog_outcome itself.
    const Dialog before = app.dialog;
    apply_dialog_outcome(app, before, std::move(edited), choice);
}

// Without a choice the edited payload becomes the open dialog: Rename{"Idea"} edited to "Ide"
// leaves Rename{"Ide"} and queues nothing. Cancel and the close button drop the edit, and a
// confirm queues one action and closes.
TEST_F(Outcome, ConfirmQueuesOrActsAndClosesCancelAndCloseButtonOnlyClose) {
    struct Case {
        const char* name;
        Dialog open, edited;
        DialogChoice choice;
        Dialog after;
        // Only the number of queued actions is compared here; the next test looks at what they
        // contain.
        std::size_t actions;
    };
    const Case cases[] = {
        {"rename typed", dlg::Rename{"Idea"}, dlg::Rename{"  New idea "}, confirmed(), dlg::None{}, 1},
        {"rename kept", dlg::Rename{"Idea"}, dlg::Rename{"Ide"}, DialogChoice{}, dlg::Rename{"Ide"}, 0},
        {"rename cancel", dlg::Rename{"Idea"}, dlg::Rename{"x"}, cancelled(), dlg::None{}, 0},
        {"rename closed", dlg::Rename{"Idea"}, dlg::Rename{"x"}, closed_by_button(), dlg::None{}, 0},
        {"move root", dlg::Move{""}, dlg::Move{""}, confirmed(), dlg::None{}, 1},
        {"move kept", dlg::Move{""}, dlg::Move{"a/b"}, DialogChoice{}, dlg::Move{"a/b"}, 0},
        {"move closed", dlg::Move{""}, dlg::Move{"c"}, closed_by_button(), dlg::None{}, 0},
        {"new folder kept", dlg::NewFolder{"/x", ""}, dlg::NewFolder{"/x", "Na"}, DialogChoice{},
         dlg::NewFolder{"/x", "Na"}, 0},
        {"new folder cancel", dlg::NewFolder{"/x", ""}, dlg::NewFolder{"/x", "Na"}, cancelled(), dlg::None{}, 0},
        {"delete kept", dlg::Delete{"/x.md", "X"}, dlg::Delete{"/x.md", "X"}, DialogChoice{},
         dlg::Delete{"/x.md", "X"}, 0},
        {"delete closed", dlg::Delete{"/x.md", "X"}, dlg::Delete{"/x.md", "X"}, closed_by_button(), dlg::None{}, 0},
        {"help stays", dlg::Help{}, dlg::Help{}, DialogChoice{}, dlg::Help{}, 0},
        {"help closed", dlg::Help{}, dlg::Help{}, closed_by_button(), dlg::None{}, 0},
        {"about keeps its tab", dlg::About{0}, dlg::About{1}, DialogChoice{}, dlg::About{1}, 0},
        {"about closed", dlg::About{1}, dlg::About{1}, closed_by_button(), dlg::None{}, 0},
        {"printers closed", dlg::Printers{}, dlg::Printers{}, closed_by_button(), dlg::None{}, 0},
        {"printers own close", dlg::Printers{}, dlg::Printers{}, cancelled(), dlg::None{}, 0},
        {"export closed", dlg::Export{}, dlg::Export{}, closed_by_button(), dlg::None{}, 0},
        {"export stays", dlg::Export{}, dlg::Export{}, DialogChoice{}, dlg::Export{}, 0},
    };
    for (const Case& c : cases) {
        // Nothing runs the queue in this loop, so the action a confirmed row leaves behind would
        // be counted again in the next row.
        app->actions.clear();
        app->dialog = c.open;
        outcome(*app, c.edited, c.choice);
        EXPECT_EQ(app->dialog, c.after) << c.name;
        EXPECT_EQ(app->actions.size(), c.actions) << c.name;
    }
}

// The title is queued with its spaces, so trimming is left to whoever runs the action. For a move,
// the empty key stands for the scanned workspace itself, and "a/b" is appended to it as a relative
// path.
TEST_F(Outcome, RenameQueuesTheTitleAsTypedAndMoveTheWorkspaceOrTheKeysFolder) {
    app->dialog = dlg::Rename{"Idea"};
    outcome(*app, dlg::Rename{"  New idea "}, confirmed());
    ASSERT_EQ(app->actions.size(), 1u);
    EXPECT_EQ(app->actions[0], Action(act::Rename{"  New idea "}));

    // Drops the rename, so that the two moves are actions 0 and 1.
    app->actions.clear();
    app->dialog = dlg::Move{""};
    outcome(*app, dlg::Move{""}, confirmed());
    // The first confirm closed the dialog, and outcome() takes its `before` from app->dialog, so
    // the dialog has to be opened again.
    app->dialog = dlg::Move{""};
    outcome(*app, dlg::Move{"a/b"}, confirmed());
    ASSERT_EQ(app->actions.size(), 2u);
    EXPECT_EQ(app->actions[0], Action(act::MoveNote{app->scanned_workspace}));
    EXPECT_EQ(app->actions[1], Action(act::MoveNote{app->scanned_workspace / "a" / "b"}));
}

// The frame began with Settings, but by the time its outcome is applied the app shows Printers.
// The choice says "closed", yet it belongs to the old dialog: neither may the new one be closed
// nor the settings be written for it.
TEST_F(Outcome, ADialogTheBodySwitchedToIsLeftAloneAndNothingIsApplied) {
    app->dialog = dlg::Settings{};
    const Dialog before = app->dialog;
    app->dialog = dlg::Printers{};  // the body opened the printers window
    // Removed first, so that finding the file afterwards can only mean this call wrote it.
    std::filesystem::remove(f.settings_file());
    apply_dialog_outcome(*app, before, dlg::Settings{}, closed_by_button());
    EXPECT_EQ(app->dialog, Dialog(dlg::Printers{}));
    EXPECT_FALSE(std::filesystem::exists(f.settings_file())) << "settings written though the body switched";
}

// Both dialogs write on every way out listed here, cancelling Print included, and not while they
// stay open. Confirming Print also queues one action, while confirming Settings queues none.
TEST_F(Outcome, SettingsAndPrintWriteTheSettingsWhenTheyClose) {
    struct Case {
        const char* name;
        Dialog open;
        DialogChoice choice;
        // Whether the settings file exists after the frame; each row starts without it.
        bool written;
        Dialog after;
        std::size_t actions;
    };
    // This choice leads from Print to the Printers window: the settings are written as on a close,
    // but nothing is queued for printing.
    DialogChoice printers;
    printers.printers = true;
    const Case cases[] = {
        {"settings close button", dlg::Settings{}, closed_by_button(), true, dlg::None{}, 0},
        {"settings save and close", dlg::Settings{}, confirmed(), true, dlg::None{}, 0},
        {"settings open", dlg::Settings{}, DialogChoice{}, false, dlg::Settings{}, 0},
        {"print", dlg::Print{}, confirmed(), true, dlg::None{}, 1},
        {"print to printers", dlg::Print{}, printers, true, dlg::Printers{}, 0},
        {"print cancel", dlg::Print{}, cancelled(), true, dlg::None{}, 0},
        {"print open", dlg::Print{}, DialogChoice{}, false, dlg::Print{}, 0},
    };
    for (const Case& c : cases) {
        // A file left by an earlier row would make the "open" rows fail, since they expect that
        // none was written.
        std::filesystem::remove(f.settings_file());
        app->actions.clear();
        app->dialog = c.open;
        outcome(*app, c.open, c.choice);
        EXPECT_EQ(std::filesystem::exists(f.settings_file()), c.written) << c.name;
        EXPECT_EQ(app->dialog, c.after) << c.name;
        EXPECT_EQ(app->actions.size(), c.actions) << c.name;
    }
}

TEST_F(Outcome, AFailedSettingsWriteOnSaveAndCloseIsReported) {
    // The settings folder's place is taken by a plain file: no write can succeed.
    std::filesystem::remove_all(f.settings_file().parent_path());
    write_file(f.settings_file().parent_path(), "not a folder");
    app->dialog = dlg::Settings{};
    // The dialog closes although the write fails, so the status text has to carry the failure.
    outcome(*app, dlg::Settings{}, confirmed());
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
    EXPECT_TRUE(status().starts_with("Save failed: ")) << status();
}

// --- New folder

TEST_F(Outcome, NewFolderNamesTheFolderAfterTheTextWithANumberOnAClash) {
    // `existing` lists the folders made beforehand, `name` is the text as typed and `made` the
    // folder expected. Numbering starts at 2 and takes the first free name: with Notes and Notes-2
    // present, "  Notes " loses its spaces and becomes Notes-3.
    struct Case {
        std::vector<std::string> existing;
        std::string name;
        std::string made;
    };
    const Case cases[] = {
        {{}, "Projects", "Projects"},
        {{"Notes"}, "Notes", "Notes-2"},
        {{"Notes", "Notes-2"}, "  Notes ", "Notes-3"},
        {{}, "a/b", "a-b"},   // the slash is replaced, not nested
        {{}, "...", "Untitled"},
    };
    for (const Case& c : cases) {
        // A new parent for each row, so a folder made by one row can't cause a clash in the next.
        TempDir parent("bw-new-folder");
        for (const std::string& e : c.existing) std::filesystem::create_directories(parent / e);
        // The parent and the name are passed as arguments below; the dialog is set so that its
        // closing can be seen.
        app->dialog = dlg::NewFolder{parent.path(), c.name};
        create_folder_from_dialog(*app, parent.path(), c.name);
        EXPECT_TRUE(std::filesystem::is_directory(parent / c.made)) << c.name;
        EXPECT_EQ(status(), "Folder created") << c.name;
        EXPECT_EQ(app->dialog, Dialog(dlg::None{})) << c.name;
    }
}

TEST_F(Outcome, NewFolderInTheWorkspaceShowsUpInTheTree) {
    // The test doesn't reload the workspace, so the new folder can be in app->tree only if
    // creating it refreshed the tree.
    create_folder_from_dialog(*app, ws(), "Journal");
    std::vector<std::string> keys;
    collect_folder_paths(app->tree, keys);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Journal"), keys.end());
}

// A blank name is the failure that keeps the dialog open, with the three spaces untouched in its
// payload. It differs from "...", which the table above expects to be accepted as "Untitled".
TEST_F(Outcome, BlankFolderNameKeepsTheDialogWithTheSpacesTyped) {
    app->dialog = dlg::NewFolder{ws(), "   "};
    create_folder_from_dialog(*app, ws(), "   ");
    EXPECT_EQ(status(), "Enter a folder name");
    EXPECT_EQ(app->dialog, Dialog(dlg::NewFolder{ws(), "   "}));
}

TEST_F(Outcome, FolderUnderARegularFileFailsVisiblyAndCloses) {
    write_file(ws() / "plain.txt", "x");
    // The parent is a regular file, so the system refuses to make a folder below it. Unlike a
    // blank name, this failure closes the dialog.
    app->dialog = dlg::NewFolder{ws() / "plain.txt", "Inner"};
    create_folder_from_dialog(*app, ws() / "plain.txt", "Inner");
    EXPECT_TRUE(status().starts_with("Couldn't create: ")) << status();
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
}

// With every numbered name taken, the last one already exists: that is a
// failure, never "Folder created".
TEST_F(Outcome, ExhaustedNumberedNamesFailInsteadOfReportingACreation) {
    TempDir parent("bw-new-folder");
    std::filesystem::create_directories(parent / "Box");
    // Takes "Box" and "Box-2" up to the last number, which the next check puts at 1000.
    for (int n = 2; n <= LAST_FOLDER_NUMBER; ++n) std::filesystem::create_directories(parent / ("Box-" + std::to_string(n)));
    // The search for a free name stops at the last number and returns it even though it is taken.
    // Whoever creates the folder must therefore notice that it was already there.
    EXPECT_EQ(new_folder_candidate(parent.path(), "Box"), parent / "Box-1000");
    create_folder_from_dialog(*app, parent.path(), "Box");
    EXPECT_TRUE(status().starts_with("Couldn't create: ")) << status();
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));

    // One name free again: that one is used.
    std::filesystem::remove(parent / "Box-500");
    // The search passes "Box" and "Box-2" to "Box-499", all taken, and stops at the gap at 500.
    create_folder_from_dialog(*app, parent.path(), "Box");
    EXPECT_EQ(status(), "Folder created");
    EXPECT_TRUE(std::filesystem::is_directory(parent / "Box-500"));
}

// --- Delete

TEST_F(Outcome, DeletingTheOpenNoteSavesItsLatestTextIntoTrashAndClosesIt) {
    // The new text exists only in the editor at this point; the file still says "first thoughts".
    // Finding the new words in .trash below therefore proves that the note was saved before it was
    // moved.
    open_and_edit("idea.md", "the latest words\n");
    // The entry's name depends on the time, so one value serves both the delete and the expected
    // name. Reading the clock twice could straddle a second and make them differ.
    const std::time_t when = std::time(nullptr);
    app->dialog = dlg::Delete{ws() / "idea.md", "Idea"};
    move_note_to_trash(*app, ws() / "idea.md", when);

    EXPECT_EQ(status(), "Moved to trash (.trash)");
    EXPECT_FALSE(std::filesystem::exists(ws() / "idea.md"));
    const auto entries = trash_entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].filename(), trash_entry_name(ws() / "idea.md", when));
    EXPECT_NE(read_file(entries[0]).find("the latest words"), std::string::npos) << "unsaved edits lost";
    // Closing the note clears the open note, the view flag, the editor text and the list entry
    // together; anything left would refer to a file that is no longer there.
    EXPECT_FALSE(app->current_note.has_value());
    EXPECT_FALSE(app->note_view_shown);
    EXPECT_TRUE(app->editor_text.empty());
    EXPECT_FALSE(find_note_index(*app, ws() / "idea.md").has_value());
}

TEST_F(Outcome, DeletingAnotherNoteLeavesTheOpenOneAlone) {
    open_and_edit("idea.md", "still editing\n");
    move_note_to_trash(*app, ws() / "sub" / "plan.md");
    EXPECT_EQ(status(), "Moved to trash (.trash)");
    ASSERT_TRUE(app->current_note.has_value());
    EXPECT_EQ(app->current_note->path, ws() / "idea.md");
    EXPECT_EQ(app->editor_text, "still editing\n");
    // Still unsaved: deleting another note doesn't save the open one on the way.
    EXPECT_TRUE(app->dirty);
}

// The open note can't be written (files larger than a few bytes are
// refused): the delete stops and says why, and nothing moves.
TEST_F(Outcome, DeleteStopsWhenTheOpenNoteCannotBeSavedFirst) {
    open_and_edit("idea.md", "words that must not be lost\n");
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the save can report.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Eight bytes are fewer than the edited text needs, so the save can't finish. Only the soft
    // limit is lowered, because a process without privileges may raise it again as far as the hard
    // limit.
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    move_note_to_trash(*app, ws() / "idea.md");
    // Put back before the checks: the limit holds for the whole process, and a failed ASSERT below
    // would return with it still in force.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);

    EXPECT_TRUE(status().starts_with("Save failed: ")) << status();
    EXPECT_TRUE(std::filesystem::exists(ws() / "idea.md"));
    EXPECT_TRUE(trash_entries().empty());
    ASSERT_TRUE(app->current_note.has_value());
    EXPECT_EQ(app->editor_text, "words that must not be lost\n");
    // The note stays marked as unsaved, so its text still counts as not being on disk.
    EXPECT_TRUE(app->dirty);
}

// A note in a folder the user may not write to can't leave it: the delete
// fails, with .trash on the same file system (the rename is refused), on
// another one (the copy is made, but the original can't be removed) and on a
// file system without the rename that refuses to replace (the link is made,
// but the original can't be removed). Each way the note stays and no copy or
// second name of it is left in .trash.
TEST_F(Outcome, AFailedDeleteLeavesNoCopyInTrash) {
    // Stays empty unless /dev/shm is on another device than the workspace and a folder could be
    // made there; an empty path skips the second case.
    std::filesystem::path other_fs;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char shm[] = "/dev/shm/bw-trash-XXXXXX";
    struct stat a {}, b {};
    // mkdtemp comes last in the chain, so a folder is made only once the two devices are known to
    // differ.
    if (::stat("/dev/shm", &a) == 0 && ::stat(ws().c_str(), &b) == 0 && a.st_dev != b.st_dev && ::mkdtemp(shm)) {
        other_fs = shm;
        open_to_everyone(other_fs);
    }
    struct Case {
        const char* name;
        std::filesystem::path trash_elsewhere;  // .trash links here; empty: a folder of its own
        bool skip;
        int no_replace_refusal = 0;  // what the no-replace rename answers; 0: it works
    };
    const Case cases[] = {
        {"same file system", {}, false},
        {"another file system", other_fs, other_fs.empty()},
        {"no no-replace rename", {}, false, ENOTSUP},
    };
    // Written before the folder becomes 0555, since an ordinary user couldn't add the note
    // afterwards. That mode still lets the note be found and read, but its entry can't be removed
    // or renamed.
    write_note_file(ws() / "locked" / "plan.md", "Plan", "the plan\n");
    // The user's own note: the kernel refuses a hard link to another's file.
    if (::geteuid() == 0) ASSERT_EQ(::chown((ws() / "locked" / "plan.md").c_str(), NOBODY, gid_t(-1)), 0);
    // The delete runs as an ordinary user, who has to reach the workspace and work in it, so that
    // `locked` is the folder that refuses.
    for (const auto& dir : {f.path(""), ws()}) open_to_everyone(dir);
    ::chmod((ws() / "locked").c_str(), 0555);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.skip) {
            std::printf("no second file system at /dev/shm: case skipped\n");
            continue;
        }
        // If .trash is a link from an earlier case, remove_all removes the link and not the folder
        // it points to.
        std::filesystem::remove_all(ws() / ".trash");
        if (c.trash_elsewhere.empty()) std::filesystem::create_directory(ws() / ".trash");
        else std::filesystem::create_directory_symlink(c.trash_elsewhere, ws() / ".trash");
        // The user may write to .trash, so the refusal has to come from the note's own folder.
        open_to_everyone(ws() / ".trash");
        // Built only for a case with a refusal, and destroyed at the end of each pass, so it
        // covers the delete and its checks but not the next case.
        std::optional<NoReplaceRenameUnsupported> unsupported;
        if (c.no_replace_refusal != 0) unsupported.emplace(c.no_replace_refusal);
        const std::string said = run_as_ordinary_user([&] {
            move_note_to_trash(*app, ws() / "locked" / "plan.md");
            return status();
        });
        // A different step is refused in each case, yet the user reads the same message. Error 13
        // is EACCES on Linux.
        EXPECT_EQ(said, "Couldn't delete: Permission denied (os error 13)");
        EXPECT_EQ(read_file(ws() / "locked" / "plan.md"), "---\ntitle: Plan\n---\nthe plan\n");
        // front() would be undefined on an empty list, but the message is evaluated only when the
        // check fails, and then the list has an entry.
        EXPECT_TRUE(trash_entries().empty()) << trash_entries().front();
    }
    ::chmod((ws() / "locked").c_str(), 0755);
    // This folder lies outside the workspace, so it is removed by hand.
    if (!other_fs.empty()) std::filesystem::remove_all(other_fs);
}

TEST_F(Outcome, TwoNotesOfOneNameTrashedInOneSecondGetASuffix) {
    write_note_file(ws() / "c" / "idea.md", "Other idea", "x\n");
    // The second idea.md was written directly to disk, so the workspace is read again to list it.
    reload_workspace(*app);
    // One time for both deletes makes the clash certain instead of depending on how fast the test
    // runs.
    const std::time_t when = std::time(nullptr);
    move_note_to_trash(*app, ws() / "idea.md", when);
    move_note_to_trash(*app, ws() / "c" / "idea.md", when);
    const std::string base = trash_entry_name(ws() / "idea.md", when);
    const auto entries = trash_entries();
    ASSERT_EQ(entries.size(), 2u);
    // The number goes before the extension: moved back, it is a note again.
    ASSERT_TRUE(base.ends_with(".md"));
    // A set, so the check doesn't depend on how the two names sort. The second is the base without
    // its last three characters, ".md", followed by "(2).md".
    const std::set<std::filesystem::path> names = {entries[0].filename(), entries[1].filename()};
    EXPECT_EQ(names, (std::set<std::filesystem::path>{base, base.substr(0, base.size() - 3) + "(2).md"}));
}

TEST_F(Outcome, DeleteRefusesPathsOutsideTheWorkspaceAndReportsMissingOnes) {
    TempDir outside("bw-outside");
    write_file(outside / "secret.md", "keep me");
    // A path through this link is spelled as if it were inside the workspace but resolves to a
    // file outside, so comparing the text alone would let it pass.
    std::filesystem::create_symlink(outside.path(), ws() / "link");
    struct Case {
        std::filesystem::path path;
        const char* status_start;
    };
    // The last row is both missing and outside, and gets the answer for "outside": the place is
    // checked before the file's existence is reported.
    const Case cases[] = {
        {outside / "secret.md", "Files outside the workspace can't be deleted"},
        {ws() / "link" / "secret.md", "Files outside the workspace can't be deleted"},  // resolves outside
        {ws() / "gone.md", "Couldn't delete: "},
        {outside / "gone.md", "Files outside the workspace can't be deleted"},
    };
    for (const Case& c : cases) {
        // Cleared so that a row can't pass on the text the previous row left.
        app->status.reset();
        move_note_to_trash(*app, c.path);
        EXPECT_TRUE(status().starts_with(c.status_start)) << c.path << ": " << status();
    }
    EXPECT_TRUE(std::filesystem::exists(outside / "secret.md"));
}

TEST_F(Outcome, WorkspaceReachedThroughALinkMayDeleteAndTrashesUnderTheScannedPath) {
    const std::filesystem::path link = f.path("ws-link");
    std::filesystem::create_symlink(ws(), link);
    // The note's path isn't spelled below the link, so the two match only once both are resolved.
    // The entry shows up in ws()/.trash because the link leads to that same folder.
    app->scanned_workspace = link;
    move_note_to_trash(*app, ws() / "idea.md");
    EXPECT_EQ(status(), "Moved to trash (.trash)");
    EXPECT_EQ(trash_entries().size(), 1u);
}

// "/ws" begins the text of "/wsx/a.md" but isn't one of its parent folders. A slash at the end of
// the folder makes no difference, and a parent isn't within its own subfolder.
TEST(PathWithin, ComparesWholeComponents) {
    EXPECT_TRUE(path_within("/ws", "/ws/a.md"));
    EXPECT_TRUE(path_within("/ws/", "/ws/a.md"));
    EXPECT_FALSE(path_within("/ws", "/wsx/a.md"));
    EXPECT_FALSE(path_within("/ws/sub", "/ws"));
}

// --- Rename and Move through the dispatcher

TEST_F(Outcome, ConfirmedRenameAndMoveChangeTheFilesAndTheOpenNoteFollows) {
    open_and_edit("idea.md", "edited before renaming\n");
    app->dialog = dlg::Rename{"Idea"};
    // Confirming only puts the rename in the queue; the file changes when run_action_queue works
    // through it. The spaces are gone by then, from the file name as well as from the title in the
    // file.
    outcome(*app, dlg::Rename{" Big idea "}, confirmed());
    run_action_queue(*app);
    EXPECT_EQ(status(), "Renamed");
    EXPECT_FALSE(std::filesystem::exists(ws() / "idea.md"));
    ASSERT_TRUE(std::filesystem::exists(ws() / "Big idea.md"));
    EXPECT_NE(read_file(ws() / "Big idea.md").find("title: Big idea"), std::string::npos);
    // The edit was never saved by the test, so it had to be written as part of the rename.
    EXPECT_NE(read_file(ws() / "Big idea.md").find("edited before renaming"), std::string::npos);
    EXPECT_EQ(app->current_note->path, ws() / "Big idea.md");

    app->dialog = dlg::Move{""};
    outcome(*app, dlg::Move{"a/b"}, confirmed());
    run_action_queue(*app);
    EXPECT_EQ(status(), "Moved");
    EXPECT_TRUE(std::filesystem::exists(ws() / "a" / "b" / "Big idea.md"));
    EXPECT_EQ(app->current_note->path, ws() / "a" / "b" / "Big idea.md");

    // Into the folder it is in: left alone, no numbered copy.
    app->dialog = dlg::Move{""};
    outcome(*app, dlg::Move{"a/b"}, confirmed());
    run_action_queue(*app);
    EXPECT_TRUE(std::filesystem::exists(ws() / "a" / "b" / "Big idea.md"));
    EXPECT_FALSE(std::filesystem::exists(ws() / "a" / "b" / "Big idea-2.md"));
}

// --- Small pieces

TEST(MoveList, FoldersInPreOrderWithoutTheRoot) {
    FolderNode root;
    FolderNode a{"a", "/ws/a", "a", {}, 0, 0};
    // `b` is added before `a` goes into the root, because push_back stores a copy and later
    // changes to `a` would be lost.
    a.children.push_back(FolderNode{"b", "/ws/a/b", "a/b", {}, 0, 0});
    root.children.push_back(a);
    root.children.push_back(FolderNode{"c", "/ws/c", "c", {}, 0, 0});
    // The caller supplies the root's empty key; collecting appends to the list and adds no entry
    // for the root itself. Each folder comes before its children, and "a/b" before the sibling
    // "c".
    std::vector<std::string> keys{""};
    collect_folder_paths(root, keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"", "a", "a/b", "c"}));
}

// Eight percent of 200 is 16, raised to the lower limit of 24; of 500 it is 40, used as it is; of
// 2000 it is 160, cut to the upper limit of 90.
TEST(DialogAnchor, TopOffsetIsEightPercentWithinLimits) {
    EXPECT_FLOAT_EQ(top_anchor_offset(200), 24.0f);
    EXPECT_FLOAT_EQ(top_anchor_offset(500), 40.0f);
    EXPECT_FLOAT_EQ(top_anchor_offset(2000), 90.0f);
}

}  // namespace
}  // namespace bw::test
