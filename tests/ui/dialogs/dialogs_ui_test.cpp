// The dialogs in a headless GUI over a temporary workspace, drawn by the
// real frame (App::update): typing, buttons, Enter, Escape, F1, one dialog
// at a time, the Help document per language and the About tabs' scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "i18n/languages.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "misc/cpp/imgui_stdlib.h"
#include "support/ui_harness.h"
#include "ui/dialogs/documents.h"
#include "ui/widgets/text_editor.h"

namespace bw::test {
namespace {

// Adds a headless GUI to the dialog fixture, so a test presses keys and clicks where the outcome
// tests call the functions directly. Each frame runs the app's own update, and the results are
// read from the app, the disk and ImGui's windows.
class DialogUi : public DialogTest {
protected:
    // The base class goes first because it creates `app`, which the frame function uses.
    void SetUp() override {
        DialogTest::SetUp();
        ui.set_ui([this] { app->update(); });
    }
    // Opens a dialog and draws until it has settled (auto-sized windows
    // measure themselves in their first frame).
    void open(Dialog d) {
        // Set directly on the app, replacing whatever dialog was open before without closing it
        // first.
        app->dialog = std::move(d);
        ui.frames(3);
    }
    bool window_shown(std::string_view id) const {
        // ImGui keeps a window's record after it is no longer drawn, so Active picks those of the
        // current frame. The name is compared by its end because the visible title stands before
        // the "###" id.
        for (ImGuiWindow* w : ui.context()->Windows)
            if (w->Active && std::string_view(w->Name).ends_with(id)) return true;
        return false;
    }
    // Searches for a part of the name, since ImGui builds a child window's name from its parent's
    // name, its own and an id.
    ImGuiWindow* child_window(std::string_view name) const {
        for (ImGuiWindow* w : ui.context()->Windows)
            if (w->Active && std::string_view(w->Name).find(name) != std::string_view::npos) return w;
        return nullptr;
    }

    // Declared in the derived class, so it is destroyed before `app`, which its frame function
    // refers to.
    UiHarness ui;
};

TEST_F(DialogUi, NewFolderTypedNameSurvivesFramesAndCreateMakesTheFolder) {
    open(dlg::NewFolder{ws(), ""});
    // No click comes first, so this also shows that the field takes the keyboard when the dialog
    // opens.
    ui.type_text("Journal");
    ui.frames(3);
    // The typed text is kept in the dialog's payload, and must still be there after frames without
    // input.
    EXPECT_EQ(app->dialog, Dialog(dlg::NewFolder{ws(), "Journal"}));
    ASSERT_TRUE(ui.click("Create"));
    EXPECT_TRUE(std::filesystem::is_directory(ws() / "Journal"));
    EXPECT_EQ(status(), "Folder created");
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
}

TEST_F(DialogUi, EnterInTheFieldCreatesAndABlankNameKeepsTheDialog) {
    open(dlg::NewFolder{ws(), ""});
    // Two spaces count as blank, so Enter leaves the dialog open with the spaces in place.
    ui.type_text("  ");
    ui.press(ImGuiKey_Enter);
    ui.frames(2);
    EXPECT_EQ(status(), "Enter a folder name");
    EXPECT_EQ(app->dialog, Dialog(dlg::NewFolder{ws(), "  "}));
    ui.type_text("Inbox");  // the field has the keyboard again
    ui.press(ImGuiKey_Enter);
    ui.frames(2);
    // The spaces typed earlier don't end up in the folder's name.
    EXPECT_TRUE(std::filesystem::is_directory(ws() / "Inbox"));
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
}

TEST_F(DialogUi, EscapeClosesEveryDialogWithoutEffect) {
    const Dialog dialogs[] = {dlg::NewFolder{ws(), ""}, dlg::Rename{"Idea"},   dlg::Delete{ws() / "idea.md", "Idea"},
                              dlg::Move{""},            dlg::Help{},           dlg::About{0},
                              dlg::Settings{},          dlg::Print{},          dlg::Printers{},
                              dlg::Export{}};
    // With a note open, an Escape that got past the dialog would have something to close, which
    // the note_view_shown check below would catch.
    open_and_edit("idea.md", "first thoughts\n");
    // The text equals the body already on disk, so the note is marked as saved and the frames have
    // nothing to write.
    app->dirty = false;
    for (const Dialog& d : dialogs) {
        open(d);
        // In the dialogs with a text field, one Escape has to close the dialog and discard the
        // typed text, not merely leave the field.
        if (std::holds_alternative<dlg::NewFolder>(d) || std::holds_alternative<dlg::Rename>(d)) ui.type_text("Typed");
        ui.press(ImGuiKey_Escape);
        ui.frames(2);
        // The index tells which alternative of the Dialog variant failed.
        EXPECT_EQ(app->dialog, Dialog(dlg::None{})) << d.index();
        EXPECT_TRUE(app->actions.empty()) << d.index();
        EXPECT_TRUE(app->note_view_shown) << "Escape went past the dialog: " << d.index();
    }
    EXPECT_FALSE(std::filesystem::exists(ws() / "Typed"));
    EXPECT_TRUE(std::filesystem::exists(ws() / "idea.md"));
    EXPECT_FALSE(std::filesystem::exists(ws() / ".trash"));
    EXPECT_EQ(app->current_note->path, ws() / "idea.md");
}

TEST_F(DialogUi, F1OverTheDeleteDialogOpensHelpAndDeletesNothing) {
    open(dlg::Delete{ws() / "idea.md", "Idea"});
    EXPECT_TRUE(window_shown("###bw-dialog-delete"));
    ui.press(ImGuiKey_F1);
    ui.frames(3);
    // Help takes the place of the delete dialog; it isn't opened on top of it, and the question
    // counts as unanswered.
    EXPECT_EQ(app->dialog, Dialog(dlg::Help{}));
    EXPECT_TRUE(window_shown("###bw-dialog-help"));
    EXPECT_FALSE(window_shown("###bw-dialog-delete"));
    EXPECT_TRUE(std::filesystem::exists(ws() / "idea.md"));
}

TEST_F(DialogUi, DeleteButtonMovesTheOpenNoteWithItsEditsToTrash) {
    open_and_edit("idea.md", "typed a moment ago\n");
    open(dlg::Delete{ws() / "idea.md", "Idea"});
    EXPECT_TRUE(ui.saw_text("Idea"));
    ASSERT_TRUE(ui.click("Delete"));
    EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
    const auto entries = trash_entries();
    ASSERT_EQ(entries.size(), 1u);
    // The edits were only in the editor when the button was clicked, so the delete saved them
    // first.
    EXPECT_NE(read_file(entries[0]).find("typed a moment ago"), std::string::npos);
    EXPECT_FALSE(app->current_note.has_value());
}

TEST_F(DialogUi, RenameAndMoveThroughTheirButtons) {
    open_and_edit("idea.md", "first thoughts\n");
    open(dlg::Rename{"Idea"});
    // Selects the old title so that the typed one replaces it.
    ui.press(ImGuiMod_Ctrl | ImGuiKey_A);
    ui.type_text("Better idea");
    ui.frames(2);
    ASSERT_TRUE(ui.click("Rename"));
    // A confirmed rename is only queued, so frames are drawn to let the app carry it out before
    // the disk is checked. The same holds for the move below.
    ui.frames(2);
    EXPECT_TRUE(std::filesystem::exists(ws() / "Better idea.md")) << status();
    EXPECT_EQ(app->current_note->path, ws() / "Better idea.md");

    open(dlg::Move{""});
    // The workspace root has the empty key, so the list shows it under a label of its own.
    EXPECT_TRUE(ui.find_item("(Workspace root)").has_value());
    // Choosing a row only changes the payload; the note moves when the Move button confirms it.
    ASSERT_TRUE(ui.click("a/b"));
    EXPECT_EQ(app->dialog, Dialog(dlg::Move{"a/b"}));
    ASSERT_TRUE(ui.click("Move"));
    ui.frames(2);
    EXPECT_TRUE(std::filesystem::exists(ws() / "a" / "b" / "Better idea.md")) << status();
    EXPECT_EQ(app->current_note->path, ws() / "a" / "b" / "Better idea.md");
}

// Rename and Move act on the open note when confirmed; opening another note
// while they are up must not redirect them to it.
TEST_F(DialogUi, RenameAndMoveCloseWhenAnotherNoteIsOpened) {
    const auto other = ws() / "sub" / "plan.md";
    open_and_edit("idea.md", "first thoughts\n");
    for (Dialog d : {Dialog(dlg::Rename{"Idea"}), Dialog(dlg::Move{"a/b"})}) {
        open(d);
        ASSERT_EQ(app->dialog, d);
        // Queued the way the app's own actions are, so the other note opens while the dialog is
        // still up.
        app->actions.push_back(act::OpenPath{other, OpenMode::Editor});
        ui.frames(3);
        EXPECT_EQ(app->current_note->path, other);
        EXPECT_EQ(app->dialog, Dialog(dlg::None{}));
        // The other note is still at its old path, so it was neither renamed nor moved to a/b.
        EXPECT_TRUE(std::filesystem::exists(other));
        // Goes back to the first note, so that the second dialog is opened over it as well.
        app->actions.push_back(act::OpenPath{ws() / "idea.md", OpenMode::Editor});
        ui.frames(2);
    }
    EXPECT_TRUE(std::filesystem::exists(ws() / "idea.md"));
}

TEST_F(DialogUi, TheEditorBehindADialogLosesTheKeyboard) {
    open_and_edit("idea.md", "first thoughts\n");
    // Some field of the main window holds the keyboard when the dialog opens.
    ImGuiID field = 0;
    std::string text;
    ui.frame([&] {
        app->update();
        ImGui::SetNextWindowPos({20, 100});
        ImGui::SetNextWindowSize({300, 80});
        ImGui::Begin("###bw-behind", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::InputText("behind", &text);
        // GetItemID refers to the last item drawn, so it has to follow the field directly.
        field = ImGui::GetItemID();
        ImGui::End();
    });
    ASSERT_TRUE(ui.click("behind"));
    // Without this, the checks below would pass for a field that never had the keyboard.
    ASSERT_EQ(ui.context()->ActiveId, field);
    open(dlg::Help{});
    EXPECT_NE(ui.context()->ActiveId, field);
    // Typing must neither reach the field nor give it the keyboard back.
    ui.type_text("x");
    EXPECT_NE(ui.context()->ActiveId, field);
    EXPECT_EQ(text, "");
}

// The note editor widget behind the dialog: whether the dialog has a field
// of its own or not, nothing typed while it is open reaches the note.
TEST_F(DialogUi, TypingWhileADialogIsOpenNeverReachesTheNoteEditorBehind) {
    const Dialog dialogs[] = {dlg::Delete{ws() / "idea.md", "Idea"}, dlg::Rename{"Idea"}, dlg::Help{}};
    for (const Dialog& d : dialogs) {
        // A new editor for each dialog, so text typed in one round doesn't carry over to the next.
        TextEditorState editor;
        text_editor_load(editor, "note text");
        // Replaces the fixture's frame function with one that also draws an editor. It refers to
        // the local `editor`, so it must not be run after this round.
        ui.set_ui([&] {
            app->update();
            ImGui::SetNextWindowPos({20, 100});
            ImGui::SetNextWindowSize({300, 120});
            ImGui::Begin("###bw-note-behind", nullptr, ImGuiWindowFlags_NoDecoration);
            text_editor("##bw-note-editor", editor, {280, 100}, {});
            ImGui::End();
        });
        ui.frames(2);
        ASSERT_TRUE(ui.click("##bw-note-editor")) << d.index();
        ui.type_text("a");
        ASSERT_NE(text_editor_text(editor), "note text") << "the editor never had the keyboard";
        const std::string before = text_editor_text(editor);
        open(d);
        ui.type_text("zz");
        // Backspace arrives as a key and not as text, so it could reach the editor by another way
        // than the typed letters.
        ui.press(ImGuiKey_Backspace);
        ui.frames(2);
        EXPECT_EQ(text_editor_text(editor), before) << d.index();
        // Not even after a click into the note beside the dialog.
        ASSERT_TRUE(ui.click("##bw-note-editor")) << d.index();
        ui.type_text("zz");
        ui.frames(2);
        EXPECT_EQ(text_editor_text(editor), before) << "after a click, " << d.index();
        EXPECT_TRUE(dialog_open(app->dialog)) << d.index();
        // Closed so that the next round's first click can give its editor the keyboard.
        app->dialog = dlg::None{};
        ui.frames(2);
    }
    // The last frame function refers to an editor that ended with the loop, so the fixture's own
    // is put back.
    ui.set_ui([this] { app->update(); });
}

// The New folder and Rename bodies share one layout: a small label, 6 points,
// the field, 10 points, the button row.
TEST_F(DialogUi, NameFieldsSitSixPointsBelowTheLabelAndTenAboveTheButtons) {
    struct Case {
        Dialog dialog;
        const char* window;
        const char* field;
        const char* button;
    };
    const Case cases[] = {{dlg::NewFolder{ws(), ""}, "###bw-dialog-new-folder", "###bw-new-folder-name", "Create"},
                          {dlg::Rename{"Idea"}, "###bw-dialog-rename", "###bw-rename-title", "Rename"}};
    // Filled in by the first dialog; the second has to match it.
    std::optional<float> label_to_field;
    for (const Case& c : cases) {
        open(c.dialog);
        const auto field = ui.item_rect(c.field);
        const auto button = ui.item_rect(c.button);
        ASSERT_TRUE(field && button) << c.window;
        EXPECT_FLOAT_EQ(button->min.y - field->max.y, 10.0f) << c.window;
        // Finds the label as the lowest text that still starts above the field, which passes over
        // anything higher up, such as the window's title. If it stays 0, no such text was drawn.
        float label_top = 0.0f;
        for (const auto& t : ui.drawn_texts())
            if (t.window.ends_with(c.window) && t.pos.y < field->min.y) label_top = std::max(label_top, t.pos.y);
        ASSERT_GT(label_top, 0.0f) << c.window;
        // Same small label in both: the field starts the same distance below it.
        if (!label_to_field) label_to_field = field->min.y - label_top;
        else EXPECT_FLOAT_EQ(field->min.y - label_top, *label_to_field) << c.window;
    }
}

struct HelpCase {
    const char* code;
    const char* heading;
};

TEST_F(DialogUi, HelpAndLicenceFollowTheInterfaceLanguage) {
    // French is expected to show the English documents, so the first row covers a language that
    // falls back to English.
    const HelpCase cases[] = {{"fr", "How notes are stored"}, {"en", "How notes are stored"}, {"ja", "保存のしくみ"}};
    const std::string english_help = read_file(std::filesystem::path(BW_SOURCE_DIR) / "data/help/help-en.md");
    const std::string japanese_help = read_file(std::filesystem::path(BW_SOURCE_DIR) / "data/help/help-ja.md");
    const std::string english_licence = read_file(std::filesystem::path(BW_SOURCE_DIR) / "data/about/license-en.txt");
    const std::string japanese_licence = read_file(std::filesystem::path(BW_SOURCE_DIR) / "data/about/license-ja.txt");
    for (const HelpCase& c : cases) {
        // The language is a global setting, so it outlasts this test unless it is put back, as is
        // done after the loop.
        UI_LANGUAGE.store(*language_row_by_code(c.code));
        const bool ja = std::string_view(c.code) == "ja";
        EXPECT_EQ(help_document(), ja ? japanese_help : english_help) << c.code;
        EXPECT_EQ(about_document(0), ja ? japanese_licence : english_licence) << c.code;
        open(dlg::Help{});
        EXPECT_TRUE(ui.saw_text_ignoring_spaces(c.heading)) << c.code;
        app->dialog = dlg::None{};
        ui.frame();
    }
    UI_LANGUAGE.store(ENGLISH_ROW);
    // The second tab's text comes from one file whose name carries no language.
    EXPECT_EQ(about_document(1),
              read_file(std::filesystem::path(BW_SOURCE_DIR) / "data/about/notices.md"));
}

TEST_F(DialogUi, AboutTabsKeepTheirOwnScrollPositions) {
    open(dlg::About{0});
    ImGuiWindow* licence = child_window("bw-about-licence");
    ASSERT_NE(licence, nullptr);
    // A negative wheel value scrolls down.
    ASSERT_TRUE(ui.wheel("bw-about-licence", -6.0f));
    ui.frames(2);
    const float licence_scroll = licence->Scroll.y;
    EXPECT_GT(licence_scroll, 0.0f);

    ASSERT_TRUE(ui.click("Third-party"));
    ui.frames(2);
    EXPECT_EQ(app->dialog, Dialog(dlg::About{1}));
    ImGuiWindow* notices = child_window("bw-about-notices");
    ASSERT_NE(notices, nullptr);
    // The second tab starts at the top although the first has been scrolled.
    EXPECT_EQ(notices->Scroll.y, 0.0f);
    // Twice the wheel movement of the first tab, so that a position shared by both would be more
    // likely to show up as a difference below.
    ASSERT_TRUE(ui.wheel("bw-about-notices", -12.0f));
    ui.frames(2);
    const float notices_scroll = notices->Scroll.y;
    EXPECT_GT(notices_scroll, 0.0f);

    ASSERT_TRUE(ui.click("License agreement"));
    ui.frames(2);
    EXPECT_EQ(app->dialog, Dialog(dlg::About{0}));
    // Looked up again, which also shows that the window is being drawn once more, since
    // child_window finds only active ones.
    EXPECT_EQ(child_window("bw-about-licence")->Scroll.y, licence_scroll);
    ASSERT_TRUE(ui.click("Third-party"));
    ui.frames(2);
    EXPECT_EQ(child_window("bw-about-notices")->Scroll.y, notices_scroll);
}

TEST_F(DialogUi, AtMostOneDialogWindowIsShown) {
    // Each dialog is opened while the previous one is still up, so a window that stayed behind
    // would be counted as a second.
    const Dialog dialogs[] = {dlg::NewFolder{ws(), ""}, dlg::Rename{"Idea"}, dlg::Move{""}, dlg::Help{}, dlg::About{0}};
    for (const Dialog& d : dialogs) {
        open(d);
        int shown = 0;
        // Counts top-level windows only, because a child's name contains its parent's and would
        // match too. Windows with "shadow" in their name are left out as well.
        for (ImGuiWindow* w : ui.context()->Windows)
            if (w->Active && w->RootWindow == w && std::string_view(w->Name).find("###bw-dialog-") != std::string_view::npos &&
                std::string_view(w->Name).find("shadow") == std::string_view::npos)
                ++shown;
        EXPECT_EQ(shown, 1) << d.index();
    }
}

// Every text the help draws while its scroll area is moved from top to bottom.
std::vector<std::string> help_texts_top_to_bottom(UiHarness& ui, ImGuiWindow* help) {
    std::vector<std::string> texts;
    // 25 positions from the top to the bottom, both included: step 12 is half of the way and step
    // 24 is ScrollMax itself. Texts visible at several positions are collected more than once.
    for (int step = 0; step <= 24; ++step) {
        // ImGui applies a requested scroll when the window is next drawn, so frames follow before
        // the texts are read.
        ImGui::SetScrollY(help, help->ScrollMax.y * static_cast<float>(step) / 24.0f);
        ui.frames(2);
        for (const DrawnText& t : ui.drawn_texts()) texts.push_back(t.text);
    }
    return texts;
}

// The search syntax table's queries are code: each is drawn in one piece
// ("path:projects/", not "path:project" and "s/" on two lines).
TEST_F(DialogUi, TheHelpsSearchTableKeepsEachQueryWhole) {
    open(dlg::Help{});
    ImGuiWindow* help = child_window("bw-help-scroll");
    ASSERT_NE(help, nullptr);
    const std::vector<std::string> texts = help_texts_top_to_bottom(ui, help);
    for (const char* query : {"path:projects/", "title:meeting", "tag:work"}) {
        const bool whole = std::ranges::any_of(texts, [&](const std::string& t) { return t.find(query) != std::string::npos; });
        // The first five characters, such as "path:" or "tag:w", tell whether the query was drawn
        // at all. If they begin no text, that query isn't judged.
        const bool seen_start = std::ranges::any_of(texts, [&](const std::string& t) {
            return t.starts_with(std::string(query).substr(0, 5));
        });
        if (seen_start) EXPECT_TRUE(whole) << query << " is broken across lines";
    }
    // Makes sure that the table was really seen, since the loop checks nothing for queries that
    // never appeared.
    EXPECT_TRUE(std::ranges::any_of(texts, [](const std::string& t) { return t.find("path:projects/") != std::string::npos; }));
}

// The notices are Markdown, drawn as the viewer draws a note: headings and
// list items without their "#" and "-" marks, licence texts in code blocks.
TEST_F(DialogUi, AboutDrawsTheNoticesAsMarkdown) {
    open(dlg::About{1});
    ui.frames(2);
    // Shows that the notices are on screen, without which the checks below could pass on an empty
    // window.
    EXPECT_TRUE(ui.saw_text_ignoring_spaces("Third-party notices"));
    for (const DrawnText& t : ui.drawn_texts()) {
        EXPECT_FALSE(t.text.starts_with("#")) << "raw Markdown: " << t.text;
        // The space belongs to the list mark, so a line made only of hyphens doesn't count as one.
        EXPECT_FALSE(t.text.starts_with("- ")) << "raw Markdown: " << t.text;
    }
}

}  // namespace
}  // namespace bw::test
