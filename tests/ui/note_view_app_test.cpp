// The note view and the top bar drawn through the real App::update in a
// headless ImGui context: clicks and keys go in, the App and the files on
// disk are checked.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "editor/editor_commands.h"
#include "support/ui_harness.h"
#include "ui/note_view/note_view_state.h"
#include "ui/note_view/toolbar.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class NoteViewApp : public ::testing::Test {
protected:
    AppFixture fx;
    std::unique_ptr<App> app;
    std::unique_ptr<UiHarness> ui;

    std::filesystem::path note(const std::string& name) { return fx.workspace() / name; }

    void start(const std::string& body, Pane pane = Pane::Split) {
        write_note_file(note("a.md"), "Alpha", body);
        write_note_file(note("b.md"), "Beta", "the lighthouse keeper\n");
        fx.write_settings();
        app = fx.make();
        ui = std::make_unique<UiHarness>();
        ui->set_before_frame([this] { app->before_frame(); });
        ui->set_ui([this] { app->update(); });
        open("a.md", pane);
    }
    void open(const std::string& name, Pane pane = Pane::Split) {
        app->actions.push_back(act::OpenPath{note(name), OpenMode::Editor});
        ui->frames(2);
        app->pane = pane;
        ui->frames(2);
        ASSERT_TRUE(app->current_note);
    }
    // Puts text and a selection into the editor as a command would.
    void set_text(const std::string& text, std::size_t start, std::size_t end) {
        app->editor_text = text;
        ++app->editor_generation;
        app->pending_selection = std::pair{start, end};
        ui->frames(2);
    }
    void click_editor_end() {
        ASSERT_TRUE(ui->click("###bw-note-editor"));
        ui->press(ImGuiMod_Ctrl | ImGuiKey_End);
    }
};

TEST_F(NoteViewApp, TypingMarksDirtyAndAutosaveWritesTheFile) {
    start("first line\n");
    click_editor_end();
    EXPECT_FALSE(app->dirty);  // moving the caret is no edit
    ui->type_text(" and more");
    EXPECT_TRUE(app->dirty);
    EXPECT_EQ(app->editor_text, "first line\n and more");
    ui->frame();
    EXPECT_TRUE(ui->saw_text("●"));

    fx.advance(1300ms);
    ui->frames(2);
    EXPECT_FALSE(app->dirty);
    EXPECT_NE(read_file(note("a.md")).find("first line\n and more"), std::string::npos);
    EXPECT_FALSE(ui->saw_text("●"));
}

TEST_F(NoteViewApp, EnterContinuesAListAndTabIndentsThroughTheCommands) {
    start("- [ ] buy milk");
    click_editor_end();
    ui->press(ImGuiKey_Enter);
    ui->frames(2);
    EXPECT_EQ(app->editor_text, "- [ ] buy milk\n- [ ] ");  // one line break, from the command
    ui->type_text("eggs");
    EXPECT_EQ(app->editor_text, "- [ ] buy milk\n- [ ] eggs");  // the editor kept the keyboard

    ui->press(ImGuiKey_Tab);
    ui->frames(2);
    const std::string indented = app->editor_text;
    EXPECT_TRUE(indented.starts_with("- [ ] buy milk\n")) << indented;
    EXPECT_NE(indented.find(" - [ ] eggs"), std::string::npos) << indented;
    ui->press(ImGuiMod_Shift | ImGuiKey_Tab);
    ui->frames(2);
    EXPECT_EQ(app->editor_text, "- [ ] buy milk\n- [ ] eggs");
    ui->type_text("!");
    EXPECT_EQ(app->editor_text, "- [ ] buy milk\n- [ ] eggs!");
}

TEST_F(NoteViewApp, EachToolbarButtonAppliesItsCommandToTheSelection) {
    start("x");
    for (const ToolbarButton& b : toolbar_buttons()) {
        const std::string text = "one word\nsecond";
        set_text(text, 4, 8);
        const std::string label = std::string(b.icon) + "##bw-tb";
        ASSERT_TRUE(ui->click(label)) << label;
        ui->frames(2);
        const EditResult want = apply_editor_command(text, 4, 8, b.command, b.level);
        if (b.command == EditorCommand::DateTime) {
            EXPECT_EQ(app->editor_text.size(), want.text.size()) << label;
        } else {
            EXPECT_EQ(app->editor_text, want.text) << label;
        }
        EXPECT_EQ(app->selection, (std::pair{want.selection.start, want.selection.end})) << label;
    }
}

TEST_F(NoteViewApp, TaskClickInTheViewerTicksTheRightLine) {
    struct Case {
        const char* body;
        const char* item;
        std::size_t nth;  // which of the equal boxes is clicked
        const char* want;
    } cases[] = {
        {"- [ ] Buy milk\n  - [ ] Buy\n", "##bw-task-Buy", 0, "- [ ] Buy milk\n  - [x] Buy\n"},
        {"- [ ] same\n- [ ] same\n", "##bw-task-same", 1, "- [ ] same\n- [x] same\n"},
        {"```\n- [ ] task\n```\n\n- [ ] task\n", "##bw-task-task", 0, "```\n- [ ] task\n```\n\n- [x] task\n"},
    };
    start("x", Pane::Preview);
    for (const Case& c : cases) {
        set_text(c.body, 0, 0);
        app->dirty = false;
        auto boxes = ui->find_items(c.item);
        ASSERT_GT(boxes.size(), c.nth) << c.body << ui->describe_items();
        ui->click_at(boxes[c.nth].rect.center());
        ui->frames(2);
        EXPECT_EQ(app->editor_text, c.want);
        EXPECT_TRUE(app->dirty);
    }
}

TEST_F(NoteViewApp, ALongNoteIsParsedBesideTheTypingAndShownOnceReady) {
    std::string body = "# Top\n\n";
    while (body.size() < BACKGROUND_PARSE_BYTES + 4096) body += "A paragraph of filler words that wraps.\n\n";
    start(body);
    NoteViewState& s = note_view_state(*app);
    wait_for_viewer_parse(s);
    ui->frames(2);
    ASSERT_TRUE(viewer_blocks_current(s));
    const std::size_t blocks = s.blocks->size();

    ASSERT_TRUE(ui->click("###bw-note-editor"));
    ui->press(ImGuiMod_Ctrl | ImGuiKey_Home);
    ui->type_text("zebra ");
    EXPECT_TRUE(app->editor_text.starts_with("zebra # Top\n"));
    wait_for_viewer_parse(s);
    ui->frames(2);  // the parse under way may have been of an earlier keystroke
    wait_for_viewer_parse(s);
    ui->frame();
    ASSERT_TRUE(viewer_blocks_current(s));
    ASSERT_EQ(s.blocks->size(), blocks);
    EXPECT_EQ(s.blocks->front().kind, BlockKind::Paragraph);  // "zebra # Top" is no heading any more
    EXPECT_TRUE(ui->saw_text("zebra"));
}

TEST_F(NoteViewApp, HeaderButtonsQueueTheirActions) {
    start("body\n");
    ASSERT_TRUE(ui->click("###bw-note-title"));
    EXPECT_EQ(app->dialog, Dialog(dlg::Rename{"Alpha"}));
    app->dialog = dlg::None{};

    ASSERT_TRUE(ui->click("Pin"));
    ui->frame();
    EXPECT_TRUE(app->current_note->front_matter.pinned);
    EXPECT_TRUE(ui->find_item("Unpin").has_value());

    ASSERT_TRUE(ui->click("🎨"));
    ui->frame();  // a popup's first frame only measures it
    ASSERT_TRUE(ui->click("Mint"));
    ui->frame();
    EXPECT_EQ(app->current_note->front_matter.color, NoteColor::Mint);
    EXPECT_FALSE(ui->find_item("Mint").has_value());  // the menu closed
    EXPECT_NE(read_file(note("a.md")).find("color: mint"), std::string::npos);

    ASSERT_TRUE(ui->click("Move to another folder"));
    EXPECT_EQ(app->dialog, Dialog(dlg::Move{""}));
    app->dialog = dlg::None{};
    ASSERT_TRUE(ui->click("Delete (move to .trash)"));
    ui->frame();
    ASSERT_TRUE(std::holds_alternative<dlg::Delete>(app->dialog));
    EXPECT_EQ(std::get<dlg::Delete>(app->dialog).path, note("a.md"));
    app->dialog = dlg::None{};

    ASSERT_TRUE(ui->click("Back to list  (Esc)"));
    ui->frame();
    EXPECT_FALSE(app->note_view_shown);
    EXPECT_TRUE(app->current_note);
}

TEST_F(NoteViewApp, TagsAreAddedTrimmedAndRemovedByPosition) {
    start("body\n");
    ASSERT_TRUE(ui->type_into("###bw-add-tag", "  ## idea "));
    ui->press(ImGuiKey_Enter);
    ui->frames(2);
    EXPECT_EQ(app->current_note->front_matter.tags, (std::vector<std::string>{"idea"}));
    EXPECT_TRUE(note_view_state(*app).add_tag.empty());

    for (const char* t : {"Idea", "idea", "#"}) {
        ASSERT_TRUE(ui->type_into("###bw-add-tag", t));
        ui->press(ImGuiKey_Enter);
        ui->frames(2);
    }
    EXPECT_EQ(app->current_note->front_matter.tags, (std::vector<std::string>{"idea", "Idea"}));

    // Typed, then the focus goes elsewhere without Enter: nothing is added.
    ASSERT_TRUE(ui->type_into("###bw-add-tag", "half"));
    ASSERT_TRUE(ui->click("###bw-note-editor"));
    ui->frames(2);
    EXPECT_EQ(app->current_note->front_matter.tags.size(), 2u);
    EXPECT_EQ(note_view_state(*app).add_tag, "half");

    auto chips = ui->find_items("#idea##bw-tag");
    ASSERT_EQ(chips.size(), 1u);
    ui->click_at(chips[0].rect.center());
    ui->frames(2);
    EXPECT_EQ(app->current_note->front_matter.tags, (std::vector<std::string>{"Idea"}));
    EXPECT_NE(read_file(note("a.md")).find("Idea"), std::string::npos);
}

// A five-digit count sits whole between the field and the clear button
// (it was cut on the left, "996 results" for 13996).
TEST_F(NoteViewApp, SearchCountIsShownWholeBesideTheField) {
    start("alpha text\n");
    ASSERT_TRUE(ui->type_into("###bw-search", "lighthouse"));
    ASSERT_EQ(app->results.size(), 1u);
    app->notes.resize(20000, app->notes.front());
    app->results.resize(13996, app->results.front());
    ui->frames(2);
    std::optional<DrawnText> count;
    for (const DrawnText& t : ui->drawn_texts())
        if (t.text == "13996 results") count = t;
    ASSERT_TRUE(count.has_value());
    const auto field = ui->item_rect("###bw-search");
    const auto clear = ui->item_rect("Clear search  (Esc)");
    ASSERT_TRUE(field && clear);
    EXPECT_GE(count->pos.x, field->max.x) << "the count starts under the search field";
    EXPECT_LE(count->pos.x + count->width, clear->min.x + 0.5f);
}

TEST_F(NoteViewApp, SearchBoxFiltersAsYouTypeAndEscapeClearsIt) {
    start("alpha text\n");
    ASSERT_TRUE(ui->type_into("###bw-search", "lighthouse"));
    EXPECT_EQ(app->query, "lighthouse");
    ASSERT_EQ(app->results.size(), 1u);
    ui->frame();
    EXPECT_TRUE(ui->saw_text("1 results"));

    ui->press(ImGuiKey_Escape);
    ui->frames(2);
    EXPECT_EQ(app->query, "");
    EXPECT_FALSE(ui->saw_text("1 results"));
    ui->type_text("x");  // the field still has the keyboard, with the cleared text
    EXPECT_EQ(app->query, "x");

    ASSERT_TRUE(ui->click("Clear search  (Esc)"));
    ui->frame();
    EXPECT_EQ(app->query, "");

    // Ctrl+F from the editor: the field takes the keyboard once.
    click_editor_end();
    ui->press(ImGuiMod_Ctrl | ImGuiKey_F);
    ui->frames(3);
    EXPECT_FALSE(app->focus_search);
    ui->type_text("keeper");
    EXPECT_EQ(app->query, "keeper");
    EXPECT_EQ(app->editor_text, "alpha text\n");
}

TEST_F(NoteViewApp, TwoAppsInOneProcessKeepTheirOwnSearchBox) {
    // What the top bar keeps between frames belongs to its App: another
    // App drawing in between must not make this one's field let go.
    start("alpha text\n");
    AppFixture other_fx;
    other_fx.write_settings();
    std::unique_ptr<App> other = other_fx.make();
    UiHarness other_ui;
    other_ui.set_before_frame([&] { other->before_frame(); });
    other_ui.set_ui([&] { other->update(); });
    other_ui.frames(2);

    ASSERT_TRUE(ui->type_into("###bw-search", "light"));
    other_ui.frame();
    ui->type_text("house");
    other_ui.frame();
    ui->type_text("!");
    EXPECT_EQ(app->query, "lighthouse!");
    EXPECT_EQ(other->query, "");
}

TEST_F(NoteViewApp, ThemeMenuChangesTheThemeAndViewButtonsSwitchThePane) {
    start("body\n");
    ASSERT_TRUE(ui->click("Choose theme and font"));
    ui->frame();
    ASSERT_TRUE(ui->find_item("Nord###bw-theme-tile").has_value()) << ui->describe_items();
    ASSERT_TRUE(ui->click("Serif###bw-pairing"));  // a chip leaves the menu open
    ui->frame();
    EXPECT_EQ(app->config.font_pairing, FontPairing::Mincho);
    ASSERT_TRUE(ui->click("Nord###bw-theme-tile"));
    ui->frame();
    EXPECT_EQ(app->config.theme, Theme::Nord);
    EXPECT_TRUE(app->palette.dark);
    EXPECT_FALSE(ui->find_item("Nord###bw-theme-tile").has_value());  // a tile closes it
    EXPECT_TRUE(ui->find_item("Choose theme and font##bw-icon-☀").has_value());

    ASSERT_TRUE(ui->click("👁"));
    ui->frame();
    EXPECT_EQ(app->pane, Pane::Preview);
    EXPECT_FALSE(ui->find_item("H1##bw-tb").has_value());  // no toolbar in the viewer
    ASSERT_TRUE(ui->click("✏"));
    ui->frame();
    EXPECT_EQ(app->pane, Pane::Edit);
    ASSERT_TRUE(ui->click("⇄"));
    ui->frame();
    EXPECT_EQ(app->pane, Pane::Split);
    ASSERT_TRUE(ui->click("▦##bw-view-Back to cards  (Esc)"));
    ui->frame();
    EXPECT_FALSE(app->note_view_shown);
}

TEST_F(NoteViewApp, EscapeKeepsTypedTextAndUndoStaysWithItsNote) {
    start("alpha\n");
    click_editor_end();
    ui->type_text("typed");
    ui->press(ImGuiKey_Escape);
    ui->frames(2);
    EXPECT_FALSE(app->note_view_shown);
    EXPECT_EQ(app->editor_text, "alpha\ntyped");

    open("b.md");
    ASSERT_TRUE(ui->click("###bw-note-editor"));
    ui->press(ImGuiMod_Ctrl | ImGuiKey_Z);
    ui->frames(2);
    EXPECT_EQ(app->editor_text, "the lighthouse keeper\n");
    EXPECT_NE(read_file(note("a.md")).find("alpha\ntyped"), std::string::npos);
}

TEST_F(NoteViewApp, UndoNeverReachesANoteDeletedBeforeAnotherTookItsName) {
    start("alpha\n");
    click_editor_end();
    ui->type_text("secret");
    fx.advance(1300ms);
    ui->frames(2);
    // Deleted (the note closes), then a new note gets the same file name.
    app->current_note.reset();
    app->note_view_shown = false;
    std::filesystem::remove(note("a.md"));
    ui->frames(2);
    write_note_file(note("a.md"), "Alpha", "fresh\n");
    app->actions.push_back(act::Reload{});
    ui->frames(2);
    open("a.md");
    ASSERT_EQ(app->editor_text, "fresh\n");
    ASSERT_TRUE(ui->click("###bw-note-editor"));
    ui->press(ImGuiMod_Ctrl | ImGuiKey_Z);
    ui->frames(2);
    EXPECT_EQ(app->editor_text, "fresh\n");
    EXPECT_FALSE(app->dirty);
}

TEST_F(NoteViewApp, NulBytesSurviveEditingAndSaving) {
    start(std::string("before\0after\n", 13));
    click_editor_end();
    ui->type_text("!");
    fx.advance(1300ms);
    ui->frames(2);
    EXPECT_NE(read_file(note("a.md")).find(std::string("before\0after\n!", 14)), std::string::npos);
}

TEST_F(NoteViewApp, ReadOnlyNoteOpensReadOnlyWithAHint) {
    start("fixed\n");
    app->current_note->read_only = true;
    ui->frame();
    EXPECT_TRUE(ui->saw_text("Read-"));  // the hint, drawn word by word
    click_editor_end();
    ui->type_text("x");
    ui->press(ImGuiKey_Enter);
    ui->frames(2);
    EXPECT_EQ(app->editor_text, "fixed\n");
    EXPECT_FALSE(app->dirty);
}

// Keys typed into a new note go on into the same note after an autosave in
// the middle of the typing (a pause of the typist, or of a loaded machine).
TEST_F(NoteViewApp, TypingGoesOnIntoANewNoteAcrossAnAutosave) {
    start("x");
    ui->press(ImGuiMod_Ctrl | ImGuiKey_N);
    ASSERT_TRUE(app->current_note);
    ASSERT_NE(app->current_note->path, note("a.md"));
    ui->type_text("Harbor log");
    ui->press(ImGuiKey_Enter);
    ui->type_text("The light");
    fx.advance(1300ms);
    ui->frames(2);
    ui->type_text("house keeper");
    fx.advance(1300ms);
    ui->frames(2);
    ASSERT_TRUE(app->current_note);
    EXPECT_FALSE(app->dirty);
    const std::string text = read_file(app->current_note->path);
    EXPECT_NE(text.find("Harbor log\nThe lighthouse keeper"), std::string::npos) << text;
}

}  // namespace
}  // namespace bw::test
