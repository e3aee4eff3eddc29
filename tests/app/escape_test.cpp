// Esc closes the topmost thing only: an open popup or menu first, then a
// field's typing that Esc cancels, then the dialog, then the note. Every popup of the note view, the grid, the
// sidebar, the top bar and a dialog, in the whole frame, headless.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "app_fixture.h"
#include "imgui_internal.h"
#include "support/ui_harness.h"
#include "ui/note_view/note_view_state.h"

namespace bw {
namespace {

using test::AppFixture;

struct Escape : ::testing::Test {
    AppFixture f;
    std::unique_ptr<App> app;
    test::UiHarness ui;
    void SetUp() override {
        f.write_sample_notes();
        f.write_settings();
        app = f.make();
        ui.set_before_frame([this] { app->before_frame(); });
        ui.frame([this] { app->update(); });
    }
    void open_note_view() {
        apply_action(*app, act::OpenPath{f.workspace() / "a.md", OpenMode::Editor});
        ui.frames(2);
        ASSERT_TRUE(app->note_view_shown);
    }
    static bool popup_open() {
        return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    }
    // What Esc may change, as text, so a case shows what moved.
    std::string screen() const {
        std::string s = dialog_open(app->dialog) ? "dialog" : "no dialog";
        s += app->note_view_shown ? ", note view" : ", grid";
        if (!app->query.empty()) s += ", query " + app->query;
        return s;
    }
};

TEST_F(Escape, ClosesThePopupOnTopAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void()> before;  // the screen under the popup
        const char* opener;            // the item clicked to open it
        ImGuiMouseButton button;
        const char* after_second_esc;  // the screen after the next Esc
    };
    const Case cases[] = {
        {"note colour menu", [&] { open_note_view(); }, "🎨##bw-icon-🎨", ImGuiMouseButton_Left, "no dialog, grid"},
        {"card menu", [] {}, "card:a.md", ImGuiMouseButton_Right, "no dialog, grid"},
        {"sidebar folder menu", [&] { open_note_view(); }, "folder:sub", ImGuiMouseButton_Right, "no dialog, grid"},
        {"sidebar note menu", [&] { open_note_view(); }, "note:a.md", ImGuiMouseButton_Right, "no dialog, grid"},
        {"theme menu", [&] { open_note_view(); }, "Choose theme and font", ImGuiMouseButton_Left,
         "no dialog, grid"},
        {"list in a dialog",
         [&] {
             open_note_view();
             ui.set_display_size({1380.0f, 2900.0f});  // the whole settings form on screen
             app->dialog = dlg::Settings{};
             ui.frames(3);
         },
         "##bw-effort", ImGuiMouseButton_Left, "no dialog, note view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->dialog = dlg::None{};
        ui.set_display_size({1380.0f, 900.0f});
        apply_action(*app, act::ShowNoteView{false});
        ui.frames(2);
        c.before();
        ASSERT_TRUE(ui.click(c.opener, c.button)) << ui.describe_items();
        ui.frames(2);
        ASSERT_TRUE(popup_open()) << "the popup did not open";
        const std::string under = screen();

        ui.press(ImGuiKey_Escape);
        ui.frames(2);  // what the first Esc queued has been applied
        EXPECT_FALSE(popup_open()) << "Esc left the popup open";
        EXPECT_EQ(screen(), under) << "Esc went past the popup";
        EXPECT_TRUE(app->actions.empty());

        ui.press(ImGuiKey_Escape);
        ui.frames(2);
        EXPECT_EQ(screen(), c.after_second_esc);
    }
}

// Esc while typing. A field of the note that cancels on Esc (the tag field)
// takes the press for itself: it lets go of the keyboard with its edit
// undone, and the note stays; the next Esc leaves the note. The editor, the
// search field and a dialog's field pass Esc on, so it goes back, clears the
// search or closes the dialog at once.
TEST_F(Escape, WhileTypingTheFieldThatCancelsTakesEscAlone) {
    struct Case {
        const char* name;
        std::function<void()> before;  // the screen the field is on
        const char* field;
        const char* typed;
        const char* after_first_esc;
        bool field_keeps_keyboard;  // still active after the first Esc
        const char* after_second_esc;
    };
    const Case cases[] = {
        {"tag field", [&] { open_note_view(); }, "###bw-add-tag", "half", "no dialog, note view", false,
         "no dialog, grid"},
        {"tag field after adding the tag it held",
         [&] {
             open_note_view();
             ASSERT_TRUE(ui.type_into("###bw-add-tag", "idea"));
             ASSERT_TRUE(ui.click("###bw-note-editor"));  // leaves "idea" half-typed
             ASSERT_TRUE(ui.click("###bw-add-tag"));
             ui.press(ImGuiKey_Enter);
             ui.frames(2);
             ASSERT_EQ(app->current_note->front_matter.tags, std::vector<std::string>{"idea"});
         },
         "###bw-add-tag", "x", "no dialog, note view", false, "no dialog, grid"},
        {"editor", [&] { open_note_view(); }, "###bw-note-editor", "x", "no dialog, grid", false, "no dialog, grid"},
        {"search field", [] {}, "###bw-search", "alp", "no dialog, grid", true, "no dialog, grid"},
        {"rename dialog's field",
         [&] {
             open_note_view();
             app->dialog = dlg::Rename{"Alpha"};
             ui.frames(3);
         },
         "###bw-rename-title", "x", "no dialog, note view", false, "no dialog, grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->dialog = dlg::None{};
        apply_action(*app, act::SetQuery{""});
        apply_action(*app, act::ShowNoteView{false});
        ui.frames(2);
        c.before();
        ASSERT_TRUE(ui.type_into(c.field, c.typed)) << ui.describe_items();
        ui.frames(2);
        ASSERT_NE(ImGui::GetActiveID(), 0u) << "the field does not have the keyboard";
        const ImGuiID field = ImGui::GetActiveID();

        ui.press(ImGuiKey_Escape);
        ui.frames(2);
        EXPECT_EQ(screen(), c.after_first_esc);
        EXPECT_EQ(ImGui::GetActiveID() == field, c.field_keeps_keyboard);
        EXPECT_TRUE(app->actions.empty());
        // The tag field's cancel drops what was typed since it took the
        // keyboard, and never brings back a tag already added.
        EXPECT_EQ(note_view_state(*app).add_tag, "");

        ui.press(ImGuiKey_Escape);
        ui.frames(2);
        EXPECT_EQ(screen(), c.after_second_esc);
    }
}

}  // namespace
}  // namespace bw
