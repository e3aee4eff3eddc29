// The shortcut table as a pure function of key presses, and the panel
// rectangles.
#include <gtest/gtest.h>

#include "app/panel_layout.h"
#include "app/shortcuts.h"
#include "app_fixture.h"

namespace bw {
namespace {

using test::AppFixture;

constexpr Modifiers CTRL{.ctrl = true};
constexpr Modifiers CTRL_SHIFT{.ctrl = true, .shift = true};
constexpr Modifiers CTRL_ALT{.ctrl = true, .alt = true};
constexpr Modifiers CTRL_SHIFT_ALT{.ctrl = true, .shift = true, .alt = true};
constexpr Modifiers CTRL_SUPER{.ctrl = true, .super = true};
constexpr Modifiers SHIFT_ALT{.shift = true, .alt = true};
constexpr Modifiers NONE{};

// Fixture for the shortcut tests: an app started on a workspace holding one note, which the tests
// reach as notes.at(0).
struct Shortcuts : ::testing::Test {
    // Declared before app so that it is destroyed after it.
    AppFixture f;
    std::unique_ptr<App> app;
    void SetUp() override {
        // The note and the settings have to be on disk before make() builds the app.
        test::write_note_file(f.workspace() / "a.md", "Alpha", "alpha\n");
        f.write_settings();
        app = f.make();
        // Drops whatever start-up queued, so the tests compare only what their own presses add.
        app->actions.clear();
    }
    // Sends one press through the handler. The result holds one flag per press, true when a
    // shortcut took it and false when it is left to the widgets.
    std::vector<bool> press(Key k, Modifiers m) {
        const KeyPress p{k, m};
        return handle_shortcuts(*app, std::span(&p, 1));
    }
};

// Runs single presses from a known state and checks three results: whether the press was taken,
// what was queued, and which dialog is open. A press can be taken and queue nothing, as
// Ctrl+Shift+S does without a note, so the flag and the queue are checked separately.
TEST_F(Shortcuts, PatternMatrix) {
    struct Case {
        const char* name;
        Key key;
        Modifiers mods;
        bool note_open;
        std::vector<Action> queued;
        bool taken;
        // Rows that open no dialog leave this out and so expect none.
        Dialog dialog = dlg::None{};
    };
    // Only the heading rows pass a level; the other formatting commands expect 0.
    const auto fmt = [](EditorCommand c, std::uint8_t level = 0) { return Action(act::FormatText{c, level}); };
    const auto ws = [&] { return f.workspace(); };
    const std::vector<Case> cases = {
        {"Ctrl+Shift+S with a note", Key::S, CTRL_SHIFT, true, {act::OpenExport{}}, true},
        {"Ctrl+Shift+S without a note: taken, not a save", Key::S, CTRL_SHIFT, false, {}, true},
        {"Ctrl+S", Key::S, CTRL, false, {act::Save{}}, true},
        {"Ctrl+Alt+S still saves", Key::S, CTRL_ALT, false, {act::Save{}}, true},
        {"Ctrl+Super+S blocked", Key::S, CTRL_SUPER, true, {}, false},
        {"plain S", Key::S, NONE, true, {}, false},
        {"Ctrl+N", Key::N, CTRL, false, {act::NewNote{ws()}}, true},
        {"Ctrl+R", Key::R, CTRL, false, {act::Reload{}}, true},
        {"Ctrl+F", Key::F, CTRL, false, {act::FocusSearch{}}, true},
        {"Ctrl+,", Key::Comma, CTRL, false, {act::OpenSettings{}}, true},
        {"F1", Key::F1, NONE, false, {}, true, dlg::Help{}},
        {"Shift+Alt+F1 ignores them", Key::F1, SHIFT_ALT, false, {}, true, dlg::Help{}},
        {"Ctrl+F1 is not F1", Key::F1, CTRL, false, {}, false},
        {"Ctrl+Alt+P with a note", Key::P, CTRL_ALT, true, {}, true, dlg::Print{}},
        {"Ctrl+Alt+P without a note: taken, no pane change", Key::P, CTRL_ALT, false, {}, true},
        {"Ctrl+Shift+P", Key::P, CTRL_SHIFT, false, {act::SetPane{Pane::Split}}, true},
        {"Ctrl+P from split", Key::P, CTRL, false, {act::SetPane{Pane::Preview}}, true},
        {"Ctrl+E", Key::E, CTRL, false, {act::SetPane{Pane::Edit}}, true},
        {"Ctrl+B", Key::B, CTRL, true, {fmt(EditorCommand::Bold)}, true},
        {"Ctrl+B without a note stays with the widgets", Key::B, CTRL, false, {}, false},
        {"Ctrl+I", Key::I, CTRL, true, {fmt(EditorCommand::Italic)}, true},
        {"Ctrl+K", Key::K, CTRL, true, {fmt(EditorCommand::Link)}, true},
        {"Ctrl+Shift+L", Key::L, CTRL_SHIFT, true, {fmt(EditorCommand::TaskList)}, true},
        {"Ctrl+L", Key::L, CTRL, true, {fmt(EditorCommand::BulletList)}, true},
        {"Ctrl+Shift+Alt+B ignores both", Key::B, CTRL_SHIFT_ALT, true, {fmt(EditorCommand::Bold)}, true},
        {"Ctrl+`", Key::GraveAccent, CTRL, true, {fmt(EditorCommand::InlineCode)}, true},
        {"Ctrl+1", Key::Num1, CTRL, true, {fmt(EditorCommand::Heading, 1)}, true},
        {"Ctrl+2", Key::Num2, CTRL, true, {fmt(EditorCommand::Heading, 2)}, true},
        {"Ctrl+3", Key::Num3, CTRL, true, {fmt(EditorCommand::Heading, 3)}, true},
        {"Ctrl+3 without a note", Key::Num3, CTRL, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State carries over in the shared app, so it is all set again per row. The F1 row, for
        // one, leaves the help dialog open, and that would stop the later Ctrl+E row from queuing
        // its pane change.
        app->actions.clear();
        app->dialog = dlg::None{};
        // The Ctrl+P row depends on this start: from split it expects the preview.
        app->pane = Pane::Split;
        app->query.clear();
        app->note_view_shown = c.note_open;  // an open note on screen
        // The note and its visibility change together here; the cases where they differ are in the
        // test of the editing keys below.
        if (c.note_open) app->current_note = app->notes.at(0);
        else app->current_note.reset();
        EXPECT_EQ(press(c.key, c.mods), std::vector<bool>{c.taken});
        EXPECT_EQ(app->actions, c.queued);
        // F1 and Ctrl+Alt+P set the dialog directly instead of queuing an action, so the queue
        // alone would not show them.
        EXPECT_EQ(app->dialog, c.dialog);
    }
}

TEST_F(Shortcuts, CtrlPTwiceFromTheEditorShowsPreviewThenSplit) {
    app->pane = Pane::Edit;
    press(Key::P, CTRL);
    EXPECT_EQ(app->actions.back(), Action(act::SetPane{Pane::Preview}));
    // The press only queues the change. Without this line the second Ctrl+P would still start from
    // the editor and ask for the preview again.
    app->pane = Pane::Preview;  // as the dispatcher leaves it
    press(Key::P, CTRL);
    EXPECT_EQ(app->actions.back(), Action(act::SetPane{Pane::Split}));
}

TEST_F(Shortcuts, APressTakenByOnePatternIsUnseenByLaterOnesAndRepeatsCountOnce) {
    // All four go in as one batch: the first becomes the export, the two Ctrl+S presses are both
    // taken but queue a single save, and the plain F is left over.
    const std::vector<KeyPress> presses = {{Key::S, CTRL_SHIFT}, {Key::S, CTRL}, {Key::S, CTRL}, {Key::F, NONE}};
    // The export needs an open note; without one Ctrl+Shift+S is taken but queues nothing.
    app->current_note = app->notes.at(0);
    EXPECT_EQ(handle_shortcuts(*app, presses), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(app->actions, (std::vector<Action>{act::OpenExport{}, act::Save{}}));
}

TEST_F(Shortcuts, WhileADialogIsOpenNothingChangesTheNoteBehindIt) {
    // Ctrl+B typed into the Rename dialog's field would otherwise make the
    // note behind it bold, and Ctrl+N would open another note that the
    // dialog then renames.
    app->current_note = app->notes.at(0);
    // With the note on screen these keys would act, so the dialog is what holds them back.
    app->note_view_shown = true;
    app->dialog = dlg::Rename{"Title"};
    // The queue is not cleared between presses, so the one emptiness check below covers them all.
    for (Key k : {Key::B, Key::I, Key::K, Key::L, Key::GraveAccent, Key::Num1, Key::N}) press(k, CTRL);
    press(Key::L, CTRL_SHIFT);
    EXPECT_TRUE(app->actions.empty());
    EXPECT_EQ(app->dialog, Dialog(dlg::Rename{"Title"}));
    press(Key::Escape, NONE);
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
    // The same key works once the dialog is gone, which shows that the dialog was the reason it
    // was refused.
    press(Key::B, CTRL);
    EXPECT_EQ(app->actions, (std::vector<Action>{act::FormatText{EditorCommand::Bold, 0}}));
}

// The editing keys change the open note only while its text is on screen;
// over the grid or the results the note is hidden and the press goes on to
// the widgets (the search field), whatever else is open.
TEST_F(Shortcuts, EditingKeysActOnlyOnANoteWhoseTextIsOnScreen) {
    // One arrangement of the window and whether the editing keys should act in it.
    struct Screen {
        const char* name;
        bool shown;
        std::string query;
        bool over_results;
        Pane pane;
        bool acts;
    };
    // The expected value follows one rule: the note view is shown, and either the query is blank
    // or the note lies over the results. The pane makes no difference, so the viewer row acts as
    // well.
    const Screen screens[] = {
        {"split view", true, "", false, Pane::Split, true},
        {"editor only", true, "", false, Pane::Edit, true},
        {"viewer", true, "", false, Pane::Preview, true},
        {"note opened from the results", true, "alpha", true, Pane::Split, true},
        {"a query of spaces is none", true, "   ", false, Pane::Split, true},
        {"grid", false, "", false, Pane::Split, false},
        {"grid after the viewer", false, "", false, Pane::Preview, false},
        {"search results", true, "alpha", false, Pane::Split, false},
        {"search results over a hidden note", false, "alpha", true, Pane::Split, false},
    };
    const KeyPress keys[] = {{Key::B, CTRL},           {Key::I, CTRL},    {Key::K, CTRL},
                             {Key::L, CTRL_SHIFT},     {Key::L, CTRL},    {Key::GraveAccent, CTRL},
                             {Key::Num1, CTRL},        {Key::Num2, CTRL}, {Key::Num3, CTRL}};
    for (const Screen& sc : screens) {
        for (const KeyPress& k : keys) {
            // Names both the screen and the key, since the two loops share the same checks.
            SCOPED_TRACE(std::string(sc.name) + ", key " + std::to_string(int(k.key)) + (k.mods.shift ? "+shift" : ""));
            app->actions.clear();
            // A note is open in all rows, so a refused press comes from what is on screen and not
            // from a missing note.
            app->current_note = app->notes.at(0);
            app->note_view_shown = sc.shown;
            app->query = sc.query;
            app->note_over_results = sc.over_results;
            app->pane = sc.pane;
            EXPECT_EQ(handle_shortcuts(*app, std::span(&k, 1)), std::vector<bool>{sc.acts});
            // Stops on a wrong count, because the next line reads the first action.
            ASSERT_EQ(app->actions.size(), sc.acts ? 1u : 0u);
            if (sc.acts) EXPECT_TRUE(std::holds_alternative<act::FormatText>(app->actions[0]));
        }
    }
}

// Sets up three layers, a dialog, a query and the note view, and checks that successive Escapes
// deal with them in that order, one per press.
TEST_F(Shortcuts, EscapeChain) {
    app->dialog = dlg::Settings{};
    app->query = "typed";
    app->note_view_shown = true;
    press(Key::Escape, NONE);
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
    // Closing the dialog happens at once and queues nothing; the query and the view are changed
    // through queued actions.
    EXPECT_TRUE(app->actions.empty());
    press(Key::Escape, NONE);
    EXPECT_EQ(app->actions, (std::vector<Action>{act::SetQuery{""}}));
    app->actions.clear();
    // The queued SetQuery is not carried out here, so the test clears the query itself; otherwise
    // the next Escape would find it again.
    app->query.clear();
    press(Key::Escape, NONE);
    EXPECT_EQ(app->actions, (std::vector<Action>{act::ShowNoteView{false}}));
    app->actions.clear();
    app->note_view_shown = false;
    // With nothing left to close, a plain Escape is still taken but queues nothing, while
    // Ctrl+Escape is not taken at all.
    EXPECT_EQ(press(Key::Escape, NONE), std::vector<bool>{true});
    EXPECT_TRUE(app->actions.empty());
    EXPECT_EQ(press(Key::Escape, CTRL), std::vector<bool>{false});
}

// A modal dialog has the keyboard: shortcuts that would edit the note behind
// it, switch the view or move the focus out of it do nothing and leave the
// press to the dialog's own widgets. F1, Escape and the ones that only save,
// reload or open another dialog still work.
TEST_F(Shortcuts, ADialogKeepsTheNoteAndTheViewFromShortcuts) {
    struct Case {
        const char* name;
        Key key;
        Modifiers mods;
        std::vector<Action> queued;
        bool taken;
        Dialog dialog;
    };
    // Most rows expect this same dialog back, half-typed text included.
    const Dialog rename = dlg::Rename{"Half typed"};
    const std::vector<Case> cases = {
        {"Ctrl+B", Key::B, CTRL, {}, false, rename},
        {"Ctrl+Shift+L", Key::L, CTRL_SHIFT, {}, false, rename},
        {"Ctrl+1", Key::Num1, CTRL, {}, false, rename},
        {"Ctrl+P", Key::P, CTRL, {}, false, rename},
        {"Ctrl+Shift+P", Key::P, CTRL_SHIFT, {}, false, rename},
        {"Ctrl+E", Key::E, CTRL, {}, false, rename},
        {"Ctrl+N", Key::N, CTRL, {}, false, rename},
        {"Ctrl+F", Key::F, CTRL, {}, false, rename},
        {"Ctrl+S still saves", Key::S, CTRL, {act::Save{}}, true, rename},
        {"Ctrl+Shift+S is no save", Key::S, CTRL_SHIFT, {act::OpenExport{}}, true, rename},
        {"Ctrl+R still reloads", Key::R, CTRL, {act::Reload{}}, true, rename},
        {"Ctrl+, opens the settings", Key::Comma, CTRL, {act::OpenSettings{}}, true, rename},
        {"F1 replaces the dialog", Key::F1, NONE, {}, true, dlg::Help{}},
        {"Ctrl+Alt+P replaces the dialog", Key::P, CTRL_ALT, {}, true, dlg::Print{}},
        {"Escape closes only the dialog", Key::Escape, NONE, {}, true, dlg::None{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->actions.clear();
        // Put back per row, since the F1, Ctrl+Alt+P and Escape rows replace or close it.
        app->dialog = rename;
        app->pane = Pane::Edit;
        // The query and the shown note are further layers Escape could act on, so the empty queue
        // in its row proves that it stopped at the dialog.
        app->query = "typed";
        app->note_view_shown = true;
        // Ctrl+Shift+S and Ctrl+Alt+P need an open note to do what their rows expect.
        app->current_note = app->notes.at(0);
        EXPECT_EQ(press(c.key, c.mods), std::vector<bool>{c.taken});
        EXPECT_EQ(app->actions, c.queued);
        EXPECT_EQ(app->dialog, c.dialog);
    }
}

// Checks the whole rectangles, which shows the order of the cuts: the top bar takes the full
// width, the side panels the height below it, and the bottom bar and the central area share what
// lies between them.
TEST(PanelLayout, BuildOrderAndClampedWidths) {
    const PanelRect window{0, 0, 1380, 900};
    // The sidebar is raised from 100 to 190, leaving 1380 - 190 = 1190 for the middle. Below the
    // top bar remain 900 - 60 = 840, and the bottom bar takes 26 of that, so the central area is
    // 814 high.
    PanelLayout l = layout_panels(window, 100, std::nullopt);  // below the minimum
    EXPECT_EQ(l.top, (PanelRect{0, 0, 1380, 60}));
    EXPECT_EQ(l.left, (PanelRect{0, 60, 190, 840}));
    EXPECT_FALSE(l.right);
    EXPECT_EQ(l.bottom, (PanelRect{190, 874, 1190, 26}));
    EXPECT_EQ(l.central, (PanelRect{190, 60, 1190, 814}));

    // The assistant is capped at 720 and so starts at 1380 - 720 = 660. The sidebar gets what
    // remains after the central minimum, less than its own maximum.
    l = layout_panels(window, 600, 900.0f);  // both above their maximum: the sidebar gives way
    EXPECT_EQ(l.left.w, 1380 - 720 - CENTRAL_MIN_WIDTH);
    // The optional is dereferenced on the next line, so a missing panel must end the test here.
    ASSERT_TRUE(l.right);
    EXPECT_EQ(*l.right, (PanelRect{660, 60, 720, 840}));
    EXPECT_EQ(l.bottom, (PanelRect{l.left.w, 874, CENTRAL_MIN_WIDTH, 26}));  // only between the side panels
    EXPECT_EQ(l.central, (PanelRect{l.left.w, 60, CENTRAL_MIN_WIDTH, 814}));
}

// On a narrow window the side panels give way, the sidebar down to its
// minimum, then the assistant down to its default width, so the central area
// keeps room for the note's header; a wide window leaves them as they are.
TEST(PanelLayout, SidePanelsGiveWayToTheCentralArea) {
    struct Case {
        float window_w, sidebar, assistant;  // assistant 0: closed
        float left, right, central;
    };
    // At 950 wide, 260 and 450 would leave 240 for the centre. The sidebar shrinks to 190, which
    // is not enough, so the assistant drops to 370 and the centre gets 950 - 190 - 370 = 390. At
    // 400 wide even the assistant's default does not fit: it gets the 210 beside the sidebar and
    // the centre gets 0.
    const Case cases[] = {
        {1380, 260, 370, 260, 370, 750},                               // room for all
        {880, 260, 0, 260, 0, 620},                                    // no assistant: nothing to give
        {880, 260, 370, SIDEBAR_MIN_WIDTH, 370, 320},                  // the smallest window
        {1020, 260, 370, 1020 - 370 - 420, 370, 420},                  // the sidebar alone is enough
        {950, 260, 450, SIDEBAR_MIN_WIDTH, ASSISTANT_DEFAULT_WIDTH, 390},  // the assistant gives way too
        {880, 520, 720, SIDEBAR_MIN_WIDTH, ASSISTANT_DEFAULT_WIDTH, 320},  // both wide
        {400, 260, 370, SIDEBAR_MIN_WIDTH, 400 - 190, 0},              // narrower than the minimums
    };
    for (const Case& c : cases) {
        // A width of 0 in the table becomes an absent value, which is how the layout is told that
        // the assistant is closed.
        const PanelLayout l = layout_panels({0, 0, c.window_w, 560}, c.sidebar,
                                            c.assistant > 0 ? std::optional(c.assistant) : std::nullopt);
        const std::string at = std::to_string(int(c.window_w)) + " wide";
        EXPECT_EQ(l.left.w, c.left) << at;
        // A closed panel counts as 0 wide, so one column serves both cases.
        EXPECT_EQ(l.right ? l.right->w : 0.0f, c.right) << at;
        EXPECT_EQ(l.central.w, c.central) << at;
        // Widths alone would not reveal a gap or an overlap, so the edges are checked too: the
        // centre starts where the sidebar ends, and an open assistant reaches the window's right
        // edge.
        EXPECT_EQ(l.central.x, l.left.right()) << at;
        if (l.right) EXPECT_EQ(l.right->right(), c.window_w) << at;
    }
}

}  // namespace
}  // namespace bw
