// The whole frame in the headless harness: the panels in their places, a
// shortcut acted on at the end of its own frame, and the sidebar's handle.
#include <gtest/gtest.h>

#include "app/click_guard.h"
#include "app/dispatch.h"
#include "app_fixture.h"
#include "support/fake_programs.h"
#include "support/ui_harness.h"

namespace bw {
namespace {

using test::AppFixture;

struct FrameUpdate : ::testing::Test {
    AppFixture f;
    std::unique_ptr<App> app;
    test::UiHarness ui;
    void SetUp() override {
        test::write_note_file(f.workspace() / "a.md", "Alpha", "alpha\n");
        f.write_settings();
        app = f.make();
        ui.set_before_frame([this] { app->before_frame(); });
        ui.frame([this] { app->update(); });
    }
};

TEST_F(FrameUpdate, PanelsInTheirPlaces) {
    auto rect = [&](const char* id) {
        auto r = ui.item_rect(id);
        EXPECT_TRUE(r) << id << "\n" << ui.describe_items();
        return r.value_or(test::ItemRect{});
    };
    EXPECT_EQ(rect("###bw-top-bar").height(), 60.0f);
    const auto side = rect("###bw-sidebar");
    EXPECT_EQ(side.min.x, 0.0f);
    EXPECT_EQ(side.min.y, 60.0f);
    EXPECT_EQ(side.width(), 260.0f);
    EXPECT_EQ(rect("###bw-status-bar").height(), 26.0f);
    EXPECT_EQ(rect("###bw-central").min.x, 260.0f);
    EXPECT_FALSE(ui.find_item("###bw-assistant"));

    app->config.llm_panel_open = true;
    ui.frame();
    EXPECT_EQ(rect("###bw-assistant").width(), 370.0f);
    EXPECT_EQ(rect("###bw-assistant").max.x, 1380.0f);
}

TEST_F(FrameUpdate, ShortcutIsAppliedAtTheEndOfItsFrame) {
    apply_action(*app, act::OpenNote{0});
    app->editor_text = "typed\n";
    app->dirty = true;
    ui.press(ImGuiMod_Ctrl | ImGuiKey_S);
    EXPECT_FALSE(app->dirty);
    EXPECT_EQ(app->status->text, "Saved");
    EXPECT_TRUE(app->actions.empty());
}

TEST_F(FrameUpdate, SidebarHandleDragsWithinItsRange) {
    ASSERT_TRUE(ui.drag("###bw-panel-handle", {50.0f, 0.0f})) << ui.describe_items();
    EXPECT_EQ(app->sidebar_panel_width, 310.0f);
    ASSERT_TRUE(ui.drag("###bw-panel-handle", {-400.0f, 0.0f}));
    EXPECT_EQ(app->sidebar_panel_width, 190.0f);
}

// The printer-settings worker answers on its own thread; a later frame
// takes its failure and shows it in the toast.
TEST_F(FrameUpdate, PrinterSettingsFailureShowsAsAToast) {
    test::FakePrograms fake;  // no KDE tools in it
    app->seams.program_folders = fake.folders();
    app->actions.push_back(act::PrinterAction{PrinterSettingsTarget::KdeSettings});
    ASSERT_TRUE(test::eventually([&] {
        ui.frame();
        return app->status.has_value();
    }));
    EXPECT_EQ(app->status->text, "Couldn't open the OS window: KDE printer settings not found");
    EXPECT_TRUE(ui.find_item("###bw-toast")) << ui.describe_items();
}

// The first click of a double-click on a card opens the note, and the note
// view is then under the pointer. The second click, at the same spot, must
// open the viewer and press nothing of the note view, also when the frames
// that first show the note are slow (its fonts baked, or a busy machine) and
// ImGui no longer sees a double-click. A click after the double-click time is
// an ordinary one.
TEST_F(FrameUpdate, SecondClickOnACardOpensTheViewer) {
    struct Case {
        const char* name;
        float first_frame_of_note;  // how long after the click the note's first frame began
        float drawing_note;         // how long that frame took to draw
        float next_frame;           // how long the frame after it took (0: none; its missing glyphs baked)
        float before_second_click;  // then, the time until the second press
        Pane pane;
    };
    const Case cases[] = {
        {"quick frames", 1.0f / 60.0f, 0.0f, 0.0f, 0.05f, Pane::Preview},
        {"a slow frame before the note", 1.5f, 0.0f, 0.0f, 0.05f, Pane::Preview},
        {"a slow frame drawing the note", 1.0f / 60.0f, 1.2f, 0.0f, 0.05f, Pane::Preview},
        {"a slow frame after the note's first", 1.0f / 60.0f, 0.01f, 1.2f, 0.05f, Pane::Preview},
        {"a later click", 1.0f / 60.0f, 0.0f, 0.0f, 1.0f, Pane::Split},
        {"a later click after a slow frame", 1.0f / 60.0f, 1.2f, 0.0f, 1.0f, Pane::Split},
        {"a later click after slow frames", 1.0f / 60.0f, 1.2f, 1.2f, 1.0f, Pane::Split},
    };
    const std::filesystem::path file = f.workspace() / "a.md";
    const std::string bytes = test::read_file(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apply_action(*app, act::ShowNoteView{false});
        app->pane = Pane::Split;
        ui.advance(1.0f);
        ui.frame();
        const auto card = ui.item_rect("card:a.md");
        ASSERT_TRUE(card) << ui.describe_items();
        ui.mouse_move(card->center());
        ui.mouse_down();
        ui.mouse_up();
        ASSERT_TRUE(app->note_view_shown);
        ASSERT_EQ(app->pane, Pane::Split);
        ui.advance(c.first_frame_of_note);
        click_guard_frame_drawn(*app, c.drawing_note);  // as the window reports it
        float busy = c.drawing_note;
        if (c.next_frame > 0.0f) {
            ui.delta_time = busy;
            ui.frame();
            click_guard_frame_drawn(*app, c.next_frame);
            busy = c.next_frame;
        }
        // The second press comes in the frame after.
        ui.delta_time = busy + c.before_second_click;
        ui.mouse_down();
        ui.delta_time = 1.0f / 60.0f;
        ui.mouse_up();
        ui.frames(2);
        EXPECT_EQ(app->pane, c.pane);
        EXPECT_FALSE(app->dirty) << app->editor_text;
        EXPECT_EQ(test::read_file(file), bytes);
    }
}

}  // namespace
}  // namespace bw
