// Esc closes the topmost thing only: an open popup or menu first, then the
// dialog, then the note. Every popup of the note view, the grid, the
// sidebar, the top bar and a dialog, in the whole frame, headless.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/dispatch.h"
#include "app_fixture.h"
#include "imgui_internal.h"
#include "support/ui_harness.h"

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

}  // namespace
}  // namespace bw
