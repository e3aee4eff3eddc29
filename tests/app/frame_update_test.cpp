// The whole frame in the headless harness: the panels in their places, a
// shortcut acted on at the end of its own frame, and the sidebar's handle.
#include <gtest/gtest.h>

#include "app/click_timing.h"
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
// open the viewer and press nothing of the note view. Whether it is the
// second of a double-click goes by the clicks' own times, as the window
// stamps them: frames between them that take long (the note's fonts baked,
// a busy machine) neither stretch the pair into two single clicks nor, when
// the clicks queued behind a slow frame and reach quick frames one after the
// other, shrink a slow pair into a double-click.
TEST_F(FrameUpdate, SecondClickOnACardOpensTheViewerByTheClicksTimes) {
    struct Case {
        const char* name;
        double apart;                 // seconds between the two presses, by their stamps
        std::vector<float> between;   // the frames drawn between the two presses, seconds each
        Pane pane;                    // where the double-click ends
    };
    const Case cases[] = {
        {"quick frames", 0.15, {1.0f / 60, 1.0f / 60}, Pane::Preview},
        {"a slow frame drawing the note", 0.15, {1.5f}, Pane::Preview},
        {"slow frames after the note's first", 0.15, {1.0f / 60, 1.2f, 1.2f}, Pane::Preview},
        {"a later click", 0.8, {1.0f / 60, 0.8f}, Pane::Split},
        {"a later click queued behind a slow frame, then taken at once", 0.8, {1.0f / 60}, Pane::Split},
        {"a later click after slow frames", 0.8, {1.2f, 1.2f}, Pane::Split},
    };
    ui.io().MouseDoubleClickTime = 0.5f;
    ClickTimer timer;
    ui.set_ui([&] {
        count_clicks_by_their_times(timer, *ui.context());
        app->update();
    });
    const std::filesystem::path file = f.workspace() / "a.md";
    const std::string bytes = test::read_file(file);
    double clock = 100.0;  // when the window received the events
    const auto button = [&](bool down, double at) {
        ui.io().AddMouseButtonEvent(ImGuiMouseButton_Left, down);
        stamp_queued_button_event(timer, *ui.context(), ClickStamp{at, std::nullopt});
        ui.frame();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apply_action(*app, act::ShowNoteView{false});
        app->pane = Pane::Split;
        ui.delta_time = 1.0f / 60;
        ui.advance(1.0f);
        clock += 10.0;
        ui.frame();
        const auto card = ui.item_rect("card:a.md");
        ASSERT_TRUE(card) << ui.describe_items();
        ui.mouse_move(card->center());
        button(true, clock);
        button(false, clock + 0.05);
        ASSERT_TRUE(app->note_view_shown);
        ASSERT_EQ(app->pane, Pane::Split);
        for (float seconds : c.between) {
            ui.delta_time = seconds;
            ui.frame();
        }
        ui.delta_time = 1.0f / 60;
        button(true, clock + c.apart);
        button(false, clock + c.apart + 0.05);
        ui.frames(2);
        EXPECT_EQ(app->pane, c.pane);
        EXPECT_FALSE(app->dirty) << app->editor_text;
        EXPECT_EQ(test::read_file(file), bytes);
    }
}

}  // namespace
}  // namespace bw
