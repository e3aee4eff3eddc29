// The note view and the top bar drawn through the real App::update in a
// headless ImGui context: clicks and keys go in, the App and the files on
// disk are checked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <fstream>
#include <malloc.h>
#include <sstream>

#include "app/app_fixture.h"
#include "imgui_internal.h"
#include "app/note_lifecycle.h"
#include "editor/editor_commands.h"
#include "shape/shaping.h"
#include "storage/note_file.h"
#include "support/ui_harness.h"
#include "ui/dialogs/delete_dialog.h"
#include "ui/note_view/note_view_state.h"
#include "ui/note_view/toolbar.h"
#include "ui/status_bar/text_stats.h"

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

// A note file set read-only shows why above the text and takes no typing;
// made writable again, the next opening edits and saves it.
TEST_F(NoteViewApp, AFileSetReadOnlySaysSoAndTakesNoTyping) {
    const std::string banner = "Read-only: this file is set to read-only, so it can't be saved from here";
    start("first line\n");
    EXPECT_FALSE(ui->saw_text_ignoring_spaces(banner));
    ASSERT_EQ(::chmod(note("a.md").c_str(), 0444), 0);
    const std::string bytes = read_file(note("a.md"));
    open("b.md");
    open("a.md");
    EXPECT_TRUE(ui->saw_text_ignoring_spaces(banner));
    click_editor_end();
    ui->type_text(" and more");
    EXPECT_FALSE(app->dirty);
    EXPECT_EQ(app->editor_text, "first line\n");
    fx.advance(1300ms);
    ui->frames(2);
    EXPECT_EQ(read_file(note("a.md")), bytes);

    ASSERT_EQ(::chmod(note("a.md").c_str(), 0644), 0);
    open("b.md");
    open("a.md");
    EXPECT_FALSE(ui->saw_text_ignoring_spaces(banner));
    click_editor_end();
    ui->type_text(" and more");
    EXPECT_TRUE(app->dirty);
    fx.advance(1300ms);
    ui->frames(2);
    EXPECT_NE(read_file(note("a.md")).find("first line\n and more"), std::string::npos);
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
    const std::size_t blocks = s.parse->blocks.size();

    ASSERT_TRUE(ui->click("###bw-note-editor"));
    ui->press(ImGuiMod_Ctrl | ImGuiKey_Home);
    ui->type_text("zebra ");
    EXPECT_TRUE(app->editor_text.starts_with("zebra # Top\n"));
    wait_for_viewer_parse(s);
    ui->frames(2);  // the parse under way may have been of an earlier keystroke
    wait_for_viewer_parse(s);
    ui->frame();
    ASSERT_TRUE(viewer_blocks_current(s));
    ASSERT_EQ(s.parse->blocks.size(), blocks);
    EXPECT_EQ(s.parse->blocks.front().kind, BlockKind::Paragraph);  // "zebra # Top" is no heading any more
    EXPECT_TRUE(ui->saw_text("zebra"));
}

TEST_F(NoteViewApp, SwitchingViewsInALongNoteLaysOutOneScreenAndKeepsItsPlace) {
    // Each view gives the viewer another width: what it shows is laid out
    // at the new width at once, the rest of the note only when scrolled to,
    // and the paragraph at the top of the view is still the one there.
    std::string body;
    for (int i = 0; i < 4000; ++i)
        body += "Paragraph " + std::to_string(i) + " has words enough to wrap in the viewer at half the width.\n\n";
    start(body);
    NoteViewState& s = note_view_state(*app);
    wait_for_viewer_parse(s);
    ui->frames(2);
    ASSERT_TRUE(viewer_blocks_current(s));
    // The viewer's window (each layout draws it in a window of its own).
    auto viewer = [] {
        ImGuiWindow* shown = nullptr;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->Active && std::string_view(w->Name).find("bw-viewer-pane") != std::string_view::npos) shown = w;
        return shown;
    };
    ASSERT_NE(viewer(), nullptr);
    ImGui::SetScrollY(viewer(), s.view_cache.tops[2000]);
    ui->frames(2);
    auto top_paragraph = [&] {
        std::optional<std::pair<float, std::string>> top;
        ImGuiWindow* w = viewer();
        for (const DrawnText& t : ui->drawn_texts())
            if (w && t.window == w->Name && t.text.starts_with("Paragraph ") && t.pos.y >= w->InnerClipRect.Min.y &&
                (!top || t.pos.y < top->first))
                top = std::pair{t.pos.y, t.text.substr(0, t.text.find(' ', 10))};
        return top ? top->second : std::string();
    };
    const std::string shown = top_paragraph();
    ASSERT_FALSE(shown.empty());
    struct Case {
        const char* name;
        ImGuiKeyChord keys;
        Pane pane;
    } cases[] = {
        {"viewer alone", ImGuiMod_Ctrl | ImGuiKey_P, Pane::Preview},
        {"split", ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_P, Pane::Split},
        {"editor alone", ImGuiMod_Ctrl | ImGuiKey_E, Pane::Edit},
        {"viewer again", ImGuiMod_Ctrl | ImGuiKey_P, Pane::Preview},
    };
    for (const Case& c : cases) {
        ui->press(c.keys);
        for (int i = 0; i < 3; ++i) {
            ui->frame();
            EXPECT_EQ(app->pane, c.pane) << c.name;
            if (c.pane == Pane::Edit) continue;
            EXPECT_LT(s.view_cache.drawn, 100u) << c.name << " frame " << i;
            EXPECT_EQ(top_paragraph(), shown) << c.name << " frame " << i;
        }
    }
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

// The header's title and tag chips are drawn in display form (shaped, in
// visual order) like every other label; the stored title and tag stay raw.
TEST_F(NoteViewApp, HeaderShowsArabicTitleAndTagsShaped) {
    const std::string title = "رحلة إلى مصر";
    const std::string tag = "سفر";
    write_note_file(note("trip.md"), title, "body\n");
    start("body\n");
    open("trip.md");
    app->actions.push_back(act::SetTags{{tag}});
    ui->frames(3);
    const std::string shaped_title = shape_text(title, false);
    const std::string shaped_tag = shape_text(tag, false);
    ASSERT_NE(shaped_title, title);
    ASSERT_NE(shaped_tag, tag);
    EXPECT_TRUE(ui->saw_text(shaped_title));
    EXPECT_FALSE(ui->saw_text(title));
    // "#" and the tag read as one right-to-left text: the "#" at the right.
    const std::string chip = "##bw-tag " + shape_text("#" + tag, false);
    ASSERT_EQ(chip.back(), '#');
    EXPECT_TRUE(ui->find_item(chip).has_value());
    EXPECT_FALSE(ui->find_item("##bw-tag #" + tag).has_value());
    EXPECT_EQ(app->current_note->title, title);
    EXPECT_EQ(app->current_note->front_matter.tags, std::vector<std::string>{tag});
    // A click on the chip still removes the stored tag.
    ASSERT_TRUE(ui->click(chip));
    ui->frame();
    EXPECT_TRUE(app->current_note->front_matter.tags.empty());
}

// The body text size enlarges the header too (the title and the path), not
// only the rendered note.
TEST_F(NoteViewApp, HeaderTextsFollowTheBodyTextSize) {
    start("body\n");
    auto widths = [&] {
        // The sidebar shows the same names: take the ones at the title's place.
        std::vector<float> w(2, -1.0f);
        const auto title = ui->item_rect("###bw-note-title");
        if (!title) return w;
        for (const DrawnText& t : ui->drawn_texts()) {
            if (std::abs(t.pos.x - title->min.x) > 1.0f) continue;
            if (t.text == "Alpha" && std::abs(t.pos.y - title->min.y) <= 1.0f) w[0] = t.width;
            if (t.text == "a.md" && t.pos.y >= title->max.y - 1.0f) w[1] = t.width;
        }
        return w;
    };
    const std::vector<float> normal = widths();
    app->config.font_size = 22.0f;
    ui->frames(3);
    const std::vector<float> large = widths();
    ASSERT_EQ(normal.size(), large.size());
    for (std::size_t i = 0; i < normal.size(); ++i) {
        ASSERT_GT(normal[i], 0) << i;
        EXPECT_GT(large[i], normal[i] * 1.3f) << i;
    }
}

// Myanmar's stacked marks need taller lines in the editor too; the whole
// note takes them, and a click still lands on the line drawn under it.
TEST_F(NoteViewApp, EditorLinesMakeRoomForStackedMarks) {
    struct Case {
        const char* name;
        const char* body;
        const char* typed;  // typed at the end of the note, or nothing
        const char* first;  // the texts drawn on the editor's first two lines
        const char* second;
        bool tall;
    };
    const Case cases[] = {
        {"latin", "first line\nsecond line\n", nullptr, "first line", "second line", false},
        {"myanmar", "မြန်မာ\nsecond line\n", nullptr, "မြန်မာ", "second line", true},
        {"myanmar typed", "first line\nsecond line\n", "ကျွန်ုပ်", "first line", "second line", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.body, Pane::Edit);
        if (c.typed) {
            click_editor_end();
            ui->type_text(c.typed);
            ui->frames(2);
        }
        const auto editor = ui->item_rect("###bw-note-editor");
        ASSERT_TRUE(editor);
        std::optional<PaintedText> first, second;
        for (const PaintedText& t : ui->painted_texts()) {
            if (t.window.find("bw-note-editor") == std::string::npos) continue;
            if (t.text.find(c.first) != std::string::npos && !first) first = t;
            if (t.text.find(c.second) != std::string::npos && !second) second = t;
        }
        ASSERT_TRUE(first && second) << [&] {
            std::string all;
            for (const PaintedText& t : ui->painted_texts()) all += t.window + ": " + t.text + "\n";
            return all;
        }();
        const float size = app->config.editor_font_size;
        const float step = second->pos.y - first->pos.y;
        if (c.tall) EXPECT_GE(step, size * 1.8f);
        else EXPECT_LT(step, size * 1.5f);
        // A click in the room below the second line's letters puts the caret
        // on that line (the letters sit in the middle of their line).
        const float line_top = second->pos.y - std::floor((step - size) * 0.5f);
        ui->click_at(ImVec2(second->pos.x + 2.0f, line_top + step * 0.9f));
        // The selection counts characters, not bytes.
        const std::string& text = app->editor_text.str();
        auto chars_before = [&](std::size_t byte) {
            return static_cast<std::size_t>(std::count_if(text.begin(), text.begin() + byte,
                                                          [](char ch) { return (ch & 0xC0) != 0x80; }));
        };
        const std::size_t second_start = text.find('\n') + 1;
        EXPECT_GE(app->selection.first, chars_before(second_start));
        EXPECT_LE(app->selection.first, chars_before(text.find('\n', second_start)));
        app.reset();
        ui.reset();
    }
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

    auto chips = ui->find_items("##bw-tag #idea");
    ASSERT_EQ(chips.size(), 1u);
    ui->click_at(chips[0].rect.center());
    ui->frames(2);
    EXPECT_EQ(app->current_note->front_matter.tags, (std::vector<std::string>{"Idea"}));
    EXPECT_NE(read_file(note("a.md")).find("Idea"), std::string::npos);
}

// Every tag the field takes comes back from the file as exactly that one tag;
// a tag the tag line cannot hold is refused with a hint and stays typed.
TEST_F(NoteViewApp, TagsWithTheTagLinesSpecialCharactersReadBackAsOneTag) {
    struct Case {
        const char* typed;
        const char* want;  // nullptr: refused
    };
    const Case cases[] = {
        {"a,b", nullptr},      {",", nullptr},        {"x, y", nullptr},      {"[a]", "[a]"},
        {"[", "["},            {"]", "]"},            {"a]", "a]"},           {"{a}", "{a}"},
        {"\"a\"", "\"a\""}, {"\"", "\""},          {"'a'", "'a'"},         {"it's", "it's"},
        {"a\"", "a\""},        {"\\\"", "\\\""},      {"a#b", "a#b"},         {"#  c# ", "c#"},
        {"a: b", "a: b"},      {"a:", "a:"},          {":a", ":a"},           {"k:v", "k:v"},
        {"  pad  ", "pad"},    {"- item", "- item"}, {"|pipe", "|pipe"},     {"&*!%@`", "&*!%@`"},
    };
    start("body\n");
    const std::string hint = "A tag can't contain a comma";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app->actions.push_back(act::SetTags{{}});
        ui->frames(2);
        ASSERT_TRUE(ui->type_into("###bw-add-tag", c.typed));
        ui->frame();
        EXPECT_EQ(ui->saw_text(hint), c.want == nullptr);
        ui->press(ImGuiKey_Enter);
        ui->frames(2);
        if (!c.want) {
            EXPECT_TRUE(app->current_note->front_matter.tags.empty());
            EXPECT_EQ(note_view_state(*app).add_tag, c.typed);
            EXPECT_TRUE(ui->saw_text(hint));
            // The field keeps the keyboard after Enter: it is emptied as a user would.
            ASSERT_TRUE(ui->replace_text("###bw-add-tag", ""));
            ui->frame();
            EXPECT_EQ(note_view_state(*app).add_tag, "");
            continue;
        }
        const std::vector<std::string> want{c.want};
        EXPECT_EQ(app->current_note->front_matter.tags, want);
        auto back = read_note(fx.workspace(), note("a.md"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->front_matter.tags, want) << read_file(note("a.md"));
    }
}

// After a rename, move or delete nothing keeps pointing at the old file: the
// note menu acts on the note where it now is, and the top bar's "Open in
// viewer" opens it there, or is gone with a deleted note.
TEST_F(NoteViewApp, AfterRenameMoveOrDeleteNothingPointsAtTheOldFile) {
    struct Case {
        const char* name;
        std::function<void()> op;
        const char* now_at;  // nullptr: deleted
    };
    const Case cases[] = {
        {"rename", [this] { app->actions.push_back(act::Rename{"Renamed"}); }, "Renamed.md"},
        {"move", [this] { app->actions.push_back(act::MoveNote{note("sub")}); }, "sub/a.md"},
        {"delete", [this] { move_note_to_trash(*app, note("a.md")); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.reset();
        app.reset();
        start("body\n");
        c.op();
        ui->frames(2);
        EXPECT_FALSE(std::filesystem::exists(note("a.md")));
        auto status_is_no_error = [&] {
            EXPECT_TRUE(!app->status || app->status->text.find("Couldn't") == std::string::npos)
                << app->status->text;
        };
        if (!c.now_at) {
            EXPECT_FALSE(app->current_note);
            EXPECT_FALSE(app->last_opened_path);
            EXPECT_FALSE(ui->find_item("###bw-reopen"));
            EXPECT_NE(load_config().last_open, std::optional<std::string>("a.md"));
            continue;
        }
        const std::filesystem::path now_at = note(c.now_at);
        ASSERT_TRUE(app->current_note);
        EXPECT_EQ(app->current_note->path, now_at);
        EXPECT_EQ(load_config().last_open, std::optional<std::string>(c.now_at));

        // Every entry of the note menu.
        ASSERT_TRUE(ui->click("Pin"));
        ui->frames(2);
        EXPECT_NE(read_file(now_at).find("pinned: true"), std::string::npos);
        std::string copied;
        app->seams.set_clipboard = [&](std::string_view t) { copied = t; };
        ASSERT_TRUE(ui->click("Copy text to clipboard"));
        ui->frames(2);
        EXPECT_EQ(copied, "body\n");
        ASSERT_TRUE(ui->click("Delete (move to .trash)"));
        ui->frame();
        ASSERT_TRUE(std::holds_alternative<dlg::Delete>(app->dialog));
        EXPECT_EQ(std::get<dlg::Delete>(app->dialog).path, now_at);
        app->dialog = dlg::None{};
        ASSERT_TRUE(ui->click("Move to another folder"));
        EXPECT_EQ(app->dialog, Dialog(dlg::Move{""}));
        app->dialog = dlg::None{};
        ASSERT_TRUE(ui->click("Print  (Ctrl+Alt+P)"));
        EXPECT_EQ(app->dialog, Dialog(dlg::Print{}));
        app->dialog = dlg::None{};
        ASSERT_TRUE(ui->click("Save as HTML / PDF  (Ctrl+Shift+S)"));
        ui->frames(2);
        EXPECT_FALSE(std::holds_alternative<dlg::None>(app->dialog));
        app->dialog = dlg::None{};
        ui->frames(2);
        status_is_no_error();
        EXPECT_FALSE(std::filesystem::exists(note("a.md")));

        // The note closed, "Open in viewer" opens it where it is now.
        app->actions.push_back(act::SelectFolder{""});
        ui->frames(2);
        ASSERT_FALSE(app->current_note);
        ASSERT_TRUE(ui->click("###bw-reopen"));
        ui->frames(2);
        ASSERT_TRUE(app->current_note);
        EXPECT_EQ(app->current_note->path, now_at);
        EXPECT_EQ(app->pane, Pane::Preview);
        status_is_no_error();
    }
}

// A file opened from outside the workspace is shown by its absolute path,
// remembered by it, and opened again at the next start.
TEST_F(NoteViewApp, AFileOutsideTheWorkspaceReopensAtTheNextStart) {
    test::write_file(fx.path("outside/x.md"), "outside text\n");
    const std::filesystem::path outside = std::filesystem::canonical(fx.path("outside/x.md"));
    const std::string shown = outside.generic_string();
    start("body\n");
    app->actions.push_back(act::OpenPath{outside, OpenMode::Editor});
    ui->frames(2);
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->current_note->path, outside);
    // The path label may be drawn in pieces: the pieces in order hold it.
    std::string drawn;
    for (const auto& t : ui->drawn_texts()) drawn += t.text;
    EXPECT_NE(drawn.find(shown), std::string::npos) << drawn;
    EXPECT_EQ(load_config().last_open, std::optional<std::string>(shown));

    ui.reset();
    app = fx.make();
    ui = std::make_unique<UiHarness>();
    ui->set_ui([this] { app->update(); });
    ui->frames(3);
    ASSERT_TRUE(app->current_note);
    EXPECT_EQ(app->current_note->path, outside);
    EXPECT_EQ(app->editor_text, "outside text\n");
    EXPECT_TRUE(!app->status || app->status->text.find("Couldn't") == std::string::npos);
}

// A hit's Edit and Viewer buttons and a click on the hit show the note while
// the query stays typed; the back arrow, Escape and the search box bring the
// results back.
TEST_F(NoteViewApp, OpeningAHitShowsTheNoteAndTheResultsComeBack) {
    start("alpha text\n");
    app->actions.push_back(act::ShowNoteView{false});
    const std::string results = "Results for “lighthouse”";
    auto search = [&] {
        app->actions.push_back(act::SetQuery{"lighthouse"});
        ui->frames(2);
        ASSERT_TRUE(ui->saw_text(results));
    };
    auto shows_beta = [&](Pane pane) {
        ui->frames(2);
        ASSERT_TRUE(app->current_note);
        EXPECT_EQ(app->current_note->path, note("b.md"));
        EXPECT_EQ(app->query, "lighthouse");
        EXPECT_FALSE(ui->saw_text(results));
        EXPECT_TRUE(ui->find_item("###bw-note-title"));
        EXPECT_EQ(app->pane, pane);
    };
    struct Way {
        const char* name;
        std::function<void()> back;
    };
    const Way ways_back[] = {
        {"back arrow", [&] { ASSERT_TRUE(ui->click("Back to list  (Esc)")); }},
        {"escape", [&] { ui->press(ImGuiKey_Escape); }},
        {"search box", [&] { ASSERT_TRUE(ui->click("###bw-search")); }},
    };
    struct Opener {
        const char* label;
        Pane pane;
    };
    const Opener openers[] = {
        {"###bw-hit-edit", Pane::Split}, {"###bw-hit-viewer", Pane::Preview}, {"hit:b.md", Pane::Split}};
    for (const Opener& o : openers) {
        for (const Way& w : ways_back) {
            SCOPED_TRACE(std::string(o.label) + " / " + w.name);
            search();
            ASSERT_TRUE(ui->click(o.label));
            shows_beta(o.pane);
            w.back();
            ui->frames(2);
            EXPECT_TRUE(ui->saw_text(results));
            EXPECT_EQ(app->query, "lighthouse");
            app->pane = Pane::Split;
        }
    }
    // Escape over the results still clears the query, as before.
    ui->press(ImGuiKey_Escape);
    ui->frames(2);
    EXPECT_EQ(app->query, "");
}

// A note made while a query is typed (the toolbar's new note, Ctrl+N, a
// note from a template or the assistant) is shown, not left behind the
// results; the back arrow brings the results again.
TEST_F(NoteViewApp, ANoteCreatedWhileAQueryIsTypedIsShown) {
    start("alpha text\n");
    const std::string results = "Results for “lighthouse”";
    struct Maker {
        const char* name;
        std::function<void()> make;
    };
    const Maker makers[] = {
        {"new note", [&] { app->actions.push_back(act::NewNote{fx.workspace()}); }},
        {"create note", [&] { app->actions.push_back(act::CreateNote{fx.workspace(), "Made", "made body\n"}); }},
    };
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.name);
        app->actions.push_back(act::ShowNoteView{false});
        app->actions.push_back(act::SetQuery{"lighthouse"});
        ui->frames(2);
        ASSERT_TRUE(ui->saw_text(results));
        const std::filesystem::path before = app->current_note->path;
        m.make();
        ui->frames(2);
        ASSERT_TRUE(app->current_note);
        EXPECT_NE(app->current_note->path, before);
        EXPECT_EQ(app->query, "lighthouse");
        EXPECT_FALSE(ui->saw_text(results));
        EXPECT_TRUE(ui->find_item("###bw-note-title"));
        ASSERT_TRUE(ui->click("Back to list  (Esc)"));
        ui->frames(2);
        EXPECT_TRUE(ui->saw_text(results));
    }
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
    EXPECT_TRUE(ui->saw_text("1 result"));

    ui->press(ImGuiKey_Escape);
    ui->frames(2);
    EXPECT_EQ(app->query, "");
    EXPECT_FALSE(ui->saw_text("1 result"));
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

// A note with CRLF line ends, typed into and saved: every line of the file
// ends with CRLF, the block's, the body's and the typed ones, with no line
// added or doubled. Opened and left unedited, it keeps its bytes.
TEST_F(NoteViewApp, ACrlfNoteIsSavedWithCrlfThroughout) {
    start("first line\n");
    const std::string crlf = "---\r\ntitle: Windows\r\ncolor: default\r\n---\r\n\r\nAlpha\r\nBeta\r\n";
    write_file(note("win.md"), crlf);
    reload_workspace(*app);
    open("win.md");
    open("b.md");
    EXPECT_EQ(read_file(note("win.md")), crlf);

    open("win.md");
    ASSERT_TRUE(ui->click("###bw-note-editor"));
    ui->press(ImGuiMod_Ctrl | ImGuiKey_Home);
    ui->type_text("X");
    ui->press(ImGuiKey_Enter);
    ui->type_text("Y");
    ui->press(ImGuiKey_Enter);
    ui->press(ImGuiKey_End);
    ui->type_text("!");
    ui->press(ImGuiMod_Ctrl | ImGuiKey_End);
    ui->type_text("Z");
    ASSERT_TRUE(app->dirty);
    fx.advance(1300ms);
    ui->frames(2);
    ASSERT_FALSE(app->dirty);

    const std::string text = read_file(note("win.md"));
    EXPECT_TRUE(text.starts_with("---\r\ntitle: Windows\r\ncolor: default\r\ncreated: ")) << text;
    EXPECT_TRUE(text.ends_with("\r\n---\r\n\r\nX\r\nY\r\nAlpha!\r\nBeta\r\nZ\r\n")) << text;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i << " in " << text;
    EXPECT_EQ(text.find("\r\r"), std::string::npos) << text;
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

// A note whose file is not UTF-8 says why it is read-only and offers the
// conversion; until it is clicked, typing changes nothing and the file's
// bytes stay as they are.
TEST_F(NoteViewApp, NoteThatIsNotUtf8OffersTheConversion) {
    start("fixed\n");
    const std::string latin1 = "---\ntitle: Menu\n---\ncaf\xE9\n";
    write_file(note("menu.md"), latin1);
    reload_workspace(*app);
    open("menu.md");
    EXPECT_TRUE(ui->saw_text("UTF-8."));  // the hint, drawn word by word
    click_editor_end();
    ui->type_text("x");
    fx.advance(1300ms);
    ui->frames(2);
    EXPECT_FALSE(app->dirty);
    EXPECT_EQ(read_file(note("menu.md")), latin1);

    ASSERT_TRUE(ui->click("###bw-convert-utf8"));
    ui->frames(2);
    EXPECT_FALSE(app->current_note->read_only);
    EXPECT_FALSE(ui->find_item("###bw-convert-utf8"));
    EXPECT_NE(read_file(note("menu.md")).find("caf\xEF\xBF\xBD\n"), std::string::npos);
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

// A keystroke in a long note neither copies nor recounts the whole note: the
// app reads the editor's own text, which is joined into one string only when
// a save needs it, and the status bar's counts come from the edits. What the
// user sees and what is saved stay exactly as before.
TEST_F(NoteViewApp, TypingCopiesNothingUntilASaveReadsTheText) {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "word " + std::to_string(i) + " 語\n";
    start(body, Pane::Edit);
    click_editor_end();
    const GapText& live = note_view_state(*app).editor.core.doc.bytes;
    for (const char* typed : {"a", "b c", "d"}) {
        ui->type_text(typed);
        EXPECT_TRUE(app->editor_text.following());
        EXPECT_FALSE(live.joined_current) << "typing \"" << typed << "\" joined the whole note";
    }
    body += "ab cd";
    const TextStats expected = text_stats(body);
    ui->frame();
    EXPECT_FALSE(live.joined_current) << "a frame without typing joined the whole note";
    EXPECT_TRUE(ui->saw_text(std::to_string(expected.chars) + " chars / " + std::to_string(expected.words) + " words / " +
                             std::to_string(expected.lines) + " lines"));
    EXPECT_EQ(app->editor_text, body);

    fx.advance(1300ms);
    ui->frames(2);
    EXPECT_FALSE(app->dirty);
    EXPECT_NE(read_file(note("a.md")).find(body), std::string::npos);
}

// The open note pointed at another file while its text follows the editor
// (a rename whose follow-up write failed leaves it so): the widget is loaded
// again from that text, which is the widget's own joined string. It must come
// through whole. Large blocks are returned to the system at once, so reading
// the string after the widget dropped it faults instead of passing by luck.
TEST_F(NoteViewApp, EditorReloadedFromItsOwnFollowedTextKeepsIt) {
    ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 64 * 1024), 1);
    std::string body;
    for (int i = 0; i < 20000; ++i) body += "line " + std::to_string(i) + " 語\n";
    start(body, Pane::Edit);
    click_editor_end();
    ui->type_text("xy");
    ASSERT_TRUE(app->editor_text.following());
    const std::string typed = body + "xy";
    ASSERT_EQ(app->editor_text.str(), typed);
    app->current_note->path = note("renamed.md");
    ui->frames(2);
    const TextEditorState& editor = note_view_state(*app).editor;
    EXPECT_EQ(text_editor_text(editor), typed);
    EXPECT_EQ(text_editor_counts(editor), count_text(typed));
    EXPECT_EQ(app->editor_text.str(), typed);
}

}  // namespace
}  // namespace bw::test
