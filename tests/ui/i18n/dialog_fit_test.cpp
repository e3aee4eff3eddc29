// The first opening of every dialog and window, in every catalog language at
// the smallest window the program allows, drawn headless through the real
// frame with only the frames the window's loop grants while the mouse rests:
// one for the change, then those ImGui still needs to settle. What those
// frames leave on screen must be the dialog whole (inside the window, at the
// size more frames would give it), with every label inside its widget.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/note_lifecycle.h"
#include "app/runner.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "label_overflow.h"
#include "translated_app_fixture.h"

namespace bw::test {
namespace {

struct DialogCase {
    const char* name;
    const char* window_id;
    std::function<void(App&, const AppFixture&)> open;
};

const std::vector<DialogCase>& dialog_cases() {
    static const std::vector<DialogCase> cases = {
        {"delete", "bw-dialog-delete",
         [](App& app, const AppFixture& fx) { app.actions.push_back(act::AskDelete{fx.workspace() / OPENED_NOTE}); }},
        {"rename", "bw-dialog-rename", [](App& app, const AppFixture&) { app.dialog = dlg::Rename{"Weekly review"}; }},
        {"move", "bw-dialog-move", [](App& app, const AppFixture&) { app.dialog = dlg::Move{""}; }},
        {"new folder", "bw-dialog-new-folder",
         [](App& app, const AppFixture& fx) { app.actions.push_back(act::AskNewFolder{fx.workspace()}); }},
        {"print", "bw-dialog-print", [](App& app, const AppFixture&) { app.dialog = dlg::Print{}; }},
        {"export", "bw-dialog-export", [](App& app, const AppFixture&) { app.actions.push_back(act::OpenExport{}); }},
        {"printers", "bw-dialog-printers", [](App& app, const AppFixture&) { app.dialog = dlg::Printers{}; }},
        {"settings", "bw-dialog-settings", [](App& app, const AppFixture&) { app.actions.push_back(act::OpenSettings{}); }},
        {"help", "bw-dialog-help", [](App& app, const AppFixture&) { app.dialog = dlg::Help{}; }},
        {"about", "bw-dialog-about", [](App& app, const AppFixture&) { app.dialog = dlg::About{0}; }},
    };
    return cases;
}

class DialogFit : public SmallestTranslatedApp {
protected:
    void SetUp() override { start_smallest(/*with_provider=*/false); }

    // The frames the window's loop draws after a change while nothing else
    // happens: this one, then more while ImGui settles (as many in a row as
    // the loop allows) or the fonts want characters baked.
    void frames_of_the_loop() {
        FontBank& bank = font_bank(ui.context());
        for (int in_a_row = 1; in_a_row <= 40; ++in_a_row) {
            ui.frame();
            ImGui::SetCurrentContext(ui.context());
            const bool settling = imgui_settling() && in_a_row <= MAX_SETTLING_FRAMES;
            if (!settling && !bank.rebuild_wanted()) return;
        }
    }

    ImGuiWindow* window_named(std::string_view id) const {
        for (ImGuiWindow* w : ui.context()->Windows)
            if (std::string_view(w->Name).ends_with(id)) return w;
        return nullptr;
    }
};

std::string rect_text(ImVec2 pos, ImVec2 size) {
    return "[" + std::to_string(int(pos.x)) + "," + std::to_string(int(pos.y)) + " " + std::to_string(int(size.x)) + "×" +
           std::to_string(int(size.y)) + "]";
}

TEST_P(DialogFit, EveryDialogIsWholeAndFitsAtItsFirstOpening) {
    const std::string lang(LANGUAGES[row()].code);
    const auto note = find_note_index(*app, fx.workspace() / OPENED_NOTE);
    ASSERT_TRUE(note.has_value());
    ASSERT_TRUE(open_note(*app, app->notes[*note], Pane::Split));
    settle("the open note");

    for (const DialogCase& c : dialog_cases()) {
        SCOPED_TRACE(lang + ", " + c.name);
        // The frame that takes the click (or the queued action), then the loop's own.
        c.open(*app, fx);
        ui.frame();
        frames_of_the_loop();
        ImGuiWindow* w = window_named(std::string("###") + c.window_id);
        ASSERT_TRUE(w && w->Active && !w->Hidden) << "the dialog is not shown";
        const ImVec2 pos = w->Pos, size = w->Size;
        EXPECT_GE(pos.y, 0.0f) << "the title bar is above the window " << rect_text(pos, size);
        EXPECT_LE(pos.y + size.y, MIN_WINDOW.y + 0.5f) << "the dialog runs below the window " << rect_text(pos, size);
        EXPECT_GE(pos.x, 0.0f) << rect_text(pos, size);
        EXPECT_LE(pos.x + size.x, MIN_WINDOW.x + 0.5f) << rect_text(pos, size);
        for (const std::string& line : label_overflows(ui)) ADD_FAILURE() << line;
        // A scroll bar only where the contents overflow the room by a pixel or more.
        const float room = w->Size.y - w->DecoOuterSizeY1, needed = w->ContentSize.y + w->WindowPadding.y * 2;
        if (w->ScrollbarY)
            EXPECT_GE(needed, room + 1.0f) << "a scroll bar for contents " << needed << " px tall in " << room << " px";

        // What later frames draw with nothing happening: the same dialog.
        ui.frames(3);
        EXPECT_NEAR(w->Pos.y, pos.y, 0.5f) << "unfinished when the loop went to sleep: " << rect_text(pos, size)
                                           << ", then " << rect_text(w->Pos, w->Size);
        EXPECT_NEAR(w->Size.y, size.y, 0.5f) << rect_text(pos, size) << ", then " << rect_text(w->Pos, w->Size);
        EXPECT_NEAR(w->Size.x, size.x, 0.5f) << rect_text(pos, size) << ", then " << rect_text(w->Pos, w->Size);

        app->dialog = dlg::None{};
        settle("closed");
    }
    // The notices tab of About, opened again on it.
    app->dialog = dlg::About{1};
    ui.frame();
    frames_of_the_loop();
    for (const std::string& line : label_overflows(ui)) ADD_FAILURE() << lang << ", about notices: " << line;
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogFit, ::testing::ValuesIn(every_translated_language()),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) { return test_name_of(info.param); });

}  // namespace
}  // namespace bw::test
