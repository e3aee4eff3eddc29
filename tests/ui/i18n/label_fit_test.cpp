// Every catalog language at the smallest window the program allows, drawn
// headless through the real frame with the fonts the program installs: the
// assistant panel beside an open note (with its menu of buttons), the card
// menu, the whole Settings form and the print and export dialogs. A label
// that runs past its button, chip or column, or a widget that sticks out of
// its window at the side, is a failure: translations are often several
// times longer than the English.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/note_lifecycle.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "label_overflow.h"
#include "translated_app_fixture.h"

namespace bw::test {
namespace {

class LabelFit : public SmallestTranslatedApp {
protected:
    void SetUp() override { start_smallest(/*with_provider=*/true); }

    void expect_fits(const std::string& screen) {
        settle(screen.c_str());
        for (const std::string& line : label_overflows(ui))
            ADD_FAILURE() << LANGUAGES[row()].code << ", " << screen << ": " << line;
    }

    // The window whose name holds `id`, from the last frame.
    ImGuiWindow* window_named(std::string_view id) const {
        for (ImGuiWindow* w : ui.context()->Windows)
            if (std::string_view(w->Name).find(id) != std::string_view::npos) return w;
        return nullptr;
    }

    // A scrolling form seen whole: only what is in view gets drawn.
    void expect_fits_scrolled(const std::string& screen, std::string_view window_id) {
        ImGuiWindow* form = window_named(window_id);
        ASSERT_NE(form, nullptr) << screen << ": no window " << window_id;
        for (int step = 0; step <= 8; ++step) {
            ImGui::SetScrollY(form, form->ScrollMax.y * static_cast<float>(step) / 8.0f);
            expect_fits(screen + ", scrolled " + std::to_string(step) + "/8");
        }
    }
};

TEST_P(LabelFit, ScreensKeepTheirLabelsInside) {
    const auto note = find_note_index(*app, fx.workspace() / OPENED_NOTE);
    ASSERT_TRUE(note.has_value());
    ASSERT_TRUE(open_note(*app, app->notes[*note], Pane::Split));
    expect_fits("the note with the assistant panel");
    // With an answer: the result's header with its view toggle, the ways to apply it.
    app->assistant.action_id = "summary";
    app->assistant.apply_mode = ApplyMode::Append;
    app->assistant.status = AssistantStatus::Done;
    app->assistant.result = "## Summary\n\n- One point\n- Another point\n";
    app->assistant.usage = {1234, 256};
    app->assistant.elapsed = 7.42f;
    expect_fits("the assistant panel with a result");
    expect_fits_scrolled("the assistant panel with a result", "bw-assistant-body");

    ASSERT_TRUE(open_note(*app, app->notes[*note], Pane::Split));
    app->actions.push_back(act::ShowNoteView{false});
    settle("the card grid");
    const ItemRecord* card = nullptr;
    for (const ItemRecord& item : ui.items())
        if (!card && item.label.starts_with("card:")) card = &item;
    ASSERT_TRUE(card) << ui.describe_items();
    const ItemRect card_rect = card->rect;
    ui.click_at(card->rect.center(), ImGuiMouseButton_Right);
    expect_fits("the card menu");
    ui.press(ImGuiKey_Escape);
    // A pinned note's menu offers "Unpin", often the longest entry.
    for (auto& n : app->notes) n.front_matter.pinned = true;
    settle("the pinned cards");
    ui.click_at(card_rect.center(), ImGuiMouseButton_Right);
    expect_fits("the card menu of a pinned note");
    ui.press(ImGuiKey_Escape);

    app->dialog = dlg::Settings{};
    settle("settings");
    expect_fits_scrolled("settings", "bw-settings-scroll");
    app->dialog = dlg::None{};
    settle("closed settings");

    ASSERT_TRUE(open_note(*app, app->notes[*note], Pane::Split));
    app->dialog = dlg::Print{};
    expect_fits("the print dialog");
    app->dialog = dlg::None{};
    app->actions.push_back(act::OpenExport{});
    expect_fits("the export dialog");
}

INSTANTIATE_TEST_SUITE_P(Languages, LabelFit, ::testing::ValuesIn(every_translated_language()),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) { return test_name_of(info.param); });

}  // namespace
}  // namespace bw::test
