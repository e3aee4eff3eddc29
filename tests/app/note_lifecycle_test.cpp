// Opening, saving, creating and reloading notes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/autosave.h"
#include "app/dispatch.h"
#include "app/note_lifecycle.h"
#include "app_fixture.h"
#include "storage/note_file.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::break_folder;
using test::edit_open_note;
using test::write_note_file;

// Returns the titles by value in list order, so a test can take a snapshot, change the list, and
// compare the order afterwards.
std::vector<std::string> titles(const App& app) {
    std::vector<std::string> out;
    for (const Note& n : app.notes) out.push_back(n.title);
    return out;
}

// Each test gets its own fixture and its own app. The sample notes and the settings are written
// before the app is made. The fixture is declared before the app, so it is destroyed after it and
// outlives it.
struct Workspace : ::testing::Test {
    AppFixture f;
    std::unique_ptr<App> app;
    void SetUp() override {
        f.write_sample_notes();
        f.write_settings();
        app = f.make();
    }
    // Returns a copy, so the caller's note stays valid, with the flags it was listed with, even
    // when the call it is passed to resorts or replaces app->notes. An unknown path records a
    // failure but doesn't stop the test. It goes on with an empty note, because a fatal assertion
    // can't be used in a function that returns a value.
    Note note(const std::string& rel) {
        for (const Note& n : app->notes)
            if (n.rel_path == rel) return n;
        ADD_FAILURE() << "no note " << rel;
        return {};
    }
};

TEST_F(Workspace, SaveReplacesTheEntryResortsRefreshesTheSignatureAndSearches) {
    ASSERT_TRUE(open_note(*app, note("b.md"), std::nullopt));
    // The query is set directly and matches a word that is typed afterwards, so the result checked
    // at the end has to come from a search over the saved text.
    app->query = "zebra";
    f.advance(5s);
    edit_open_note(*app, "# Zebra\nnow about a zebra\n");
    const auto before = app->notes.size();
    ASSERT_TRUE(save_open_note(*app));
    EXPECT_FALSE(app->dirty);
    EXPECT_EQ(app->notes.size(), before);
    // b.md is now the most recently modified, so it sorts first.
    EXPECT_EQ(app->notes[0].rel_path, "b.md");
    EXPECT_EQ(app->notes[0].body, app->current_note->body);
    // The body now starts with "# Zebra", yet the title stays "Beta": a new heading in the text
    // doesn't rename the note.
    EXPECT_EQ(app->notes[0].title, "Beta");
    // The stored signature has to equal one computed afresh after the write. Otherwise the app's
    // own save would look like a change to the folder.
    EXPECT_EQ(app->signature, workspace_signature(f.workspace(), {}));
    ASSERT_EQ(app->results.size(), 1u);
    // A result holds an index into app->notes, not the note itself. The save moves b.md to the
    // front, so results kept from before the resort could point at a different note.
    EXPECT_EQ(app->notes[app->results[0].note].rel_path, "b.md");
    EXPECT_NE(test::read_file(f.workspace() / "b.md").find("now about a zebra"), std::string::npos);
}

// A note whose file is not UTF-8 opens read-only: nothing in the session
// (a pin, the exit save) writes the replacement characters over its bytes,
// until the user converts it.
TEST_F(Workspace, NoteThatIsNotUtf8StaysUntouchedUntilConverted) {
    // In Latin-1 the byte E9 is an accented e. In UTF-8 it starts a three-byte sequence, and the
    // newline after it can't continue one, so the file is invalid.
    const std::string latin1 = "---\ntitle: Menu\n---\ncaf\xE9\n";
    test::write_file(f.workspace() / "menu.md", latin1);
    reload_workspace(*app);
    ASSERT_TRUE(test::open_listed_note(*app, f.workspace() / "menu.md"));
    EXPECT_TRUE(app->current_note->read_only);
    apply_action(*app, act::TogglePin{});
    edit_open_note(*app, app->editor_text + "typed\n");
    app_exit_hook(*app);
    EXPECT_EQ(test::read_file(f.workspace() / "menu.md"), latin1);

    // The explicit flag is what lets this save through. It also lifts the read-only state, so
    // later saves of this note need no flag.
    apply_action(*app, act::Save{.convert_to_utf8 = true});
    EXPECT_FALSE(app->dirty);
    EXPECT_FALSE(app->current_note->read_only);
    ASSERT_TRUE(app->status);
    EXPECT_EQ(app->status->text, "Saved");
    const std::string converted = test::read_file(f.workspace() / "menu.md");
    // EF BF BD is the UTF-8 form of the replacement character U+FFFD. The single byte E9 became
    // one such character, so the conversion gives up the original letter.
    EXPECT_NE(converted.find("caf\xEF\xBF\xBD\n"), std::string::npos) << converted;
    // Reads the file again from disk, which shows that the bytes are now valid and not just that
    // the flag in memory was cleared.
    EXPECT_EQ(read_note(f.workspace(), f.workspace() / "menu.md")->invalid_utf8, false);
}

// False from save_open_note doesn't have to mean a failure. With nothing to save it also returns
// false, but sets no status, and that is how the two cases differ here.
TEST_F(Workspace, SaveOfACleanNoteDoesNothing) {
    ASSERT_TRUE(open_note(*app, note("a.md"), std::nullopt));
    const std::string bytes = test::read_file(f.workspace() / "a.md");
    // Cleared after opening, so a status found below could only come from the save.
    app->status.reset();
    EXPECT_FALSE(save_open_note(*app));
    EXPECT_EQ(test::read_file(f.workspace() / "a.md"), bytes);
    EXPECT_FALSE(app->status.has_value());
}

TEST_F(Workspace, SaveOfANoteFromOutsideTheListAppendsIt) {
    test::write_file(f.path("elsewhere/x.md"), "outside\n");
    // The note is read with its own folder as the root, so it is not among the notes the app
    // listed. Saving it finds no entry to replace and adds one: three sample notes plus this one
    // make four.
    auto outside = read_note(f.path("elsewhere"), f.path("elsewhere/x.md"));
    ASSERT_TRUE(outside.has_value());
    ASSERT_TRUE(open_note(*app, *outside, std::nullopt));
    edit_open_note(*app, "outside, edited\n");
    ASSERT_TRUE(save_open_note(*app));
    EXPECT_EQ(app->notes.size(), 4u);
    EXPECT_TRUE(find_note_index(*app, f.path("elsewhere/x.md")).has_value());
}

TEST_F(Workspace, OpenSavesThePreviousNoteAndSetsTheEditorState) {
    ASSERT_TRUE(open_note(*app, note("a.md"), std::nullopt));
    edit_open_note(*app, "alpha changed\n");
    // Separates the time of the edit from the time of the switch, so the last_edit check below
    // shows that opening a note restarts that clock.
    f.advance(2s);
    const auto generation = app->editor_generation;
    ASSERT_TRUE(open_note(*app, note("b.md"), Pane::Preview));
    EXPECT_NE(test::read_file(f.workspace() / "a.md").find("alpha changed"), std::string::npos);
    EXPECT_EQ(app->current_note->rel_path, "b.md");
    EXPECT_EQ(app->editor_text, "beta body\n");
    EXPECT_FALSE(app->dirty);
    EXPECT_EQ(app->last_edit, f.now());
    EXPECT_EQ(app->pane, Pane::Preview);
    EXPECT_EQ(app->config.pane, Pane::Split);  // the stored pane stays
    EXPECT_TRUE(app->note_view_shown);
    EXPECT_EQ(app->last_opened_path, f.workspace() / "b.md");
    // Only growth is checked, not a step of one, so an open may raise the counter more than once.
    EXPECT_GT(app->editor_generation, generation);
    // Loads the settings again, which shows the last note was stored and not just remembered. It
    // is stored relative to the workspace, while last_opened_path holds the full path.
    EXPECT_EQ(load_config().last_open, "b.md");
}

// A save that fails keeps the note open with its text; nothing replaces it.
TEST_F(Workspace, FailedSaveKeepsTheTextAndBlocksSwitchingAndCreating) {
    ASSERT_TRUE(open_note(*app, note("sub/c.md"), std::nullopt));
    edit_open_note(*app, "precious unsaved words\n");
    break_folder(f.workspace() / "sub");

    EXPECT_FALSE(save_open_note(*app));
    EXPECT_TRUE(app->dirty);
    ASSERT_TRUE(app->status.has_value());
    EXPECT_TRUE(app->status->text.starts_with("Save failed: ")) << app->status->text;

    // Opening and creating both have to save the current note first. When that save fails they
    // stop before changing anything, so the editor keeps its text and no New.md appears.
    EXPECT_FALSE(open_note(*app, note("a.md"), std::nullopt));
    EXPECT_FALSE(create_note(*app, f.workspace(), "New", std::nullopt));
    EXPECT_EQ(app->current_note->rel_path, "sub/c.md");
    EXPECT_EQ(app->editor_text, "precious unsaved words\n");
    EXPECT_TRUE(app->dirty);
    EXPECT_FALSE(std::filesystem::exists(f.workspace() / "New.md"));
}

TEST_F(Workspace, ReadOnlyNoteIsNeverWritten) {
    const std::string big(MAX_NOTE_BYTES + 10, 'x');
    test::write_file(f.workspace() / "big.md", big);
    // The file was written after the app had listed the workspace, so it needs a reload before
    // note() can find it.
    reload_workspace(*app);
    Note n = note("big.md");
    ASSERT_TRUE(n.read_only);
    ASSERT_TRUE(open_note(*app, n, std::nullopt));
    edit_open_note(*app, "cut short\n");
    // Unlike a failed write, this refusal drops the edit: dirty is cleared and the editor returns
    // to the loaded body. If dirty stayed set, the failing save would block each switch to another
    // note.
    EXPECT_FALSE(save_open_note(*app));
    EXPECT_EQ(test::read_file(f.workspace() / "big.md"), big);
    ASSERT_TRUE(app->status.has_value());
    EXPECT_NE(app->status->text.find("larger than 4 MiB"), std::string::npos) << app->status->text;
    // Its changes can't be kept, so the note can be left again.
    EXPECT_FALSE(app->dirty);
    EXPECT_EQ(app->editor_text, app->current_note->body);
    EXPECT_TRUE(open_note(*app, note("a.md"), std::nullopt));
}

// The user's chmod decides, whenever it came: a note listed while writable
// opens read-only once its file is 0444, and a note listed while read-only
// opens writable once the file allows writing again. Nothing of the app
// writes the read-only file: not a colour, not a pin.
TEST_F(Workspace, AFileMadeReadOnlyOpensReadOnlyAndWritableAgainOnceAllowed) {
    const std::filesystem::path a = f.workspace() / "a.md";
    const std::string bytes = test::read_file(a);
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    ASSERT_TRUE(open_note(*app, note("a.md"), std::nullopt));  // listed while writable
    EXPECT_TRUE(app->current_note->read_only);
    apply_action(*app, act::SetColor{NoteColor::Mint});
    apply_action(*app, act::TogglePin{});
    EXPECT_FALSE(app->dirty);
    ASSERT_TRUE(app->status);
    EXPECT_EQ(app->status->text, "Save failed: This file is set to read-only");
    EXPECT_EQ(test::read_file(a), bytes);

    reload_workspace(*app);  // listed while read-only
    // Leaves a.md first, so that the next call opens it anew and has to look at the file's mode
    // again.
    ASSERT_TRUE(open_note(*app, note("b.md"), std::nullopt));
    ASSERT_EQ(::chmod(a.c_str(), 0644), 0);
    ASSERT_TRUE(open_note(*app, note("a.md"), std::nullopt));
    EXPECT_FALSE(app->current_note->read_only);
    edit_open_note(*app, "writable again\n");
    EXPECT_TRUE(save_open_note(*app));
    EXPECT_NE(test::read_file(a).find("writable again"), std::string::npos);
}

// A file made read-only while its note is open with unsaved text: the save
// is refused, the text stays in the editor (dirty), and at close it is kept
// in a copy while the file stays as the user left it.
TEST_F(Workspace, UnsavedTextOfAFileMadeReadOnlyIsKeptNotWritten) {
    const std::filesystem::path a = f.workspace() / "a.md";
    ASSERT_TRUE(open_note(*app, note("a.md"), std::nullopt));
    edit_open_note(*app, "typed before the chmod\n");
    ASSERT_EQ(::chmod(a.c_str(), 0444), 0);
    const std::string bytes = test::read_file(a);
    // The note was opened while the file was writable, so the save has to notice the new mode by
    // itself. Dirty stays set, because the exit hook still has to rescue this text.
    EXPECT_FALSE(save_open_note(*app));
    EXPECT_TRUE(app->dirty);
    EXPECT_EQ(app->editor_text, "typed before the chmod\n");
    ASSERT_TRUE(app->status);
    EXPECT_EQ(app->status->text, "Save failed: This file is set to read-only");
    // The exit hook returns a text for the user when something went wrong. Here it tells where the
    // unsaved words went.
    const std::optional<std::string> report = app_exit_hook(*app);
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("its unsaved text was kept in"), std::string::npos) << *report;
    EXPECT_EQ(test::read_file(a), bytes);
}

TEST_F(Workspace, CreateNoteMakesTheFolderAndOpensTheNoteForEditing) {
    // Neither "new" nor "deeper" exists yet, so both levels have to be created. The title becomes
    // the file name.
    ASSERT_TRUE(create_note(*app, f.workspace() / "new" / "deeper", "Fresh idea", std::nullopt));
    const auto path = f.workspace() / "new" / "deeper" / "Fresh idea.md";
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_TRUE(app->current_note.has_value());
    EXPECT_EQ(app->current_note->path, path);
    EXPECT_EQ(app->pane, Pane::Split);
    EXPECT_TRUE(app->focus_editor);
    EXPECT_EQ(app->status->text, "Note created");
    EXPECT_TRUE(find_note_index(*app, path).has_value());
}

TEST_F(Workspace, CreateNoteFailureIsReported) {
    // A regular file stands where the folder should be, so no note can be created inside it.
    test::write_file(f.workspace() / "plain-file", "x");
    EXPECT_FALSE(create_note(*app, f.workspace() / "plain-file", "T", std::nullopt));
    ASSERT_TRUE(app->status.has_value());
    EXPECT_TRUE(app->status->text.starts_with("Couldn't create: ")) << app->status->text;
    EXPECT_FALSE(app->current_note.has_value());
}

TEST_F(Workspace, ReloadKeepsTheOpenNoteAndRestartsTheChangeClock) {
    ASSERT_TRUE(open_note(*app, note("a.md"), std::nullopt));
    edit_open_note(*app, "typing\n");
    // Removes the file behind the open note. The reload drops it from the list but must leave the
    // editor alone, since the typed text exists nowhere else.
    std::filesystem::remove(f.workspace() / "a.md");
    write_note_file(f.workspace() / "d.md", "Delta", "d\n");
    f.advance(10s);
    reload_workspace(*app);
    EXPECT_EQ(app->last_change_check, f.now());
    EXPECT_EQ(app->current_note->rel_path, "a.md");
    EXPECT_EQ(app->editor_text, "typing\n");
    EXPECT_TRUE(app->dirty);
    EXPECT_FALSE(find_note_index(*app, f.workspace() / "a.md").has_value());
    EXPECT_TRUE(find_note_index(*app, f.workspace() / "d.md").has_value());
}

TEST_F(Workspace, PinOnDiskResortsAndColourDoesNot) {
    const auto order = titles(*app);
    set_color_on_disk(*app, f.workspace() / "sub" / "c.md", NoteColor::Mint);
    EXPECT_EQ(titles(*app), order);
    EXPECT_EQ(note("sub/c.md").front_matter.color, NoteColor::Mint);
    EXPECT_NE(test::read_file(f.workspace() / "sub" / "c.md").find("color: mint"), std::string::npos);

    // A pinned note sorts ahead of the others, so c.md moves to the front. A colour plays no part
    // in the order.
    toggle_pin_on_disk(*app, f.workspace() / "sub" / "c.md");
    EXPECT_EQ(app->notes[0].rel_path, "sub/c.md");
    EXPECT_TRUE(app->notes[0].front_matter.pinned);

    app->status.reset();
    // A path that isn't in the list is ignored without a message.
    toggle_pin_on_disk(*app, f.workspace() / "not-listed.md");
    EXPECT_FALSE(app->status.has_value());
}

TEST_F(Workspace, PinOnDiskFailureLeavesTheListAlone) {
    break_folder(f.workspace() / "sub");
    toggle_pin_on_disk(*app, f.workspace() / "sub" / "c.md");
    // The pin in the list must follow the file: when the write fails, the entry stays unpinned.
    EXPECT_FALSE(note("sub/c.md").front_matter.pinned);
    ASSERT_TRUE(app->status.has_value());
    EXPECT_TRUE(app->status->text.starts_with("Save failed: "));
}

TEST(FolderNoteIndices, SelectedFolderTakesItsSubfoldersButNotPrefixSiblings) {
    App app;
    for (const char* rel : {"a/x.md", "ab/z.md", "a/b/y.md", "top.md"}) {
        Note n;
        n.rel_path = rel;
        app.notes.push_back(n);
    }
    // current_folder joins the selected key to this path, so "a/b" gives "/ws/a/b".
    app.scanned_workspace = "/ws";
    struct Case {
        std::optional<std::string> key;
        std::vector<std::size_t> want;
        std::filesystem::path folder;
    };
    // No key and an empty key both mean the whole workspace. Key "a" takes a/x.md (0) and a/b/y.md
    // (2) but not ab/z.md (1), which shares the first letter without being inside the folder. A
    // plain prefix comparison would wrongly include it.
    for (const Case& c : {Case{std::nullopt, {0, 1, 2, 3}, "/ws"}, Case{"", {0, 1, 2, 3}, "/ws"},
                          Case{"a", {0, 2}, "/ws/a"}, Case{"a/b", {2}, "/ws/a/b"}}) {
        app.selected_folder = c.key;
        EXPECT_EQ(folder_note_indices(app), c.want) << c.key.value_or("(none)");
        EXPECT_EQ(current_folder(app), c.folder);
    }
}

TEST(Status, NewMessageReplacesTheOldOneAtTheClocksTime) {
    Instant t{std::chrono::hours(5)};
    // The clock captures t by reference, so adding a second to t moves the app's time. The second
    // message must carry 5 h + 1 s, not the time of the first.
    App app([&] { return t; });
    set_status_str(app, "first");
    t += 1s;
    set_status(app, "second");
    ASSERT_TRUE(app.status.has_value());
    EXPECT_EQ(app.status->text, "second");
    EXPECT_EQ(app.status->set_at, t);
}

TEST_F(Workspace, AutosaveIsDueStrictlyAfterTheDelayWhileDirty) {
    ASSERT_TRUE(open_note(*app, note("a.md"), std::nullopt));
    EXPECT_FALSE(autosave_wake_up(*app).has_value());
    edit_open_note(*app, "x\n");
    // Autosave is due once more than the delay has passed, so the wake-up is set one millisecond
    // later. A wake-up at exactly the delay would find nothing due, as the next steps show.
    EXPECT_EQ(autosave_wake_up(*app), f.now() + AUTOSAVE_DELAY + 1ms);
    f.advance(AUTOSAVE_DELAY);
    EXPECT_FALSE(autosave_due(*app));
    f.advance(1ms);
    EXPECT_TRUE(autosave_due(*app));
    ASSERT_TRUE(save_open_note(*app));
    EXPECT_FALSE(autosave_due(*app));
    EXPECT_FALSE(autosave_wake_up(*app).has_value());
}

TEST(ActionPayloads, QueuedActionsOwnTheirTexts) {
    App app;
    std::string text = "copy me";
    app.actions.push_back(act::CopyText{text});
    app.actions.push_back(act::CreateNote{"/ws", text, text + " body"});
    // Changes the source string after queueing. Queued actions run later, so they must hold copies
    // and not refer to the caller's text.
    text = "changed";
    EXPECT_EQ(std::get<act::CopyText>(app.actions[0]).text, "copy me");
    EXPECT_EQ(std::get<act::CreateNote>(app.actions[1]).body, "copy me body");
    EXPECT_EQ(pane_for_open_mode(OpenMode::Viewer), Pane::Preview);
    // Editor mode forces no pane and leaves the choice to the caller's default.
    EXPECT_EQ(pane_for_open_mode(OpenMode::Editor), std::nullopt);
    // Pins the action's position in the variant: 34 alternatives come before it. Adding, removing
    // or moving one ahead of it breaks this check.
    EXPECT_EQ(Action(act::OpenExport{}).index(), 34u);
}

}  // namespace
}  // namespace bw
