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
#include "translated_app_fixture.h"

namespace bw::test {
namespace {

constexpr ImVec2 MIN_WINDOW{880.0f, 560.0f};
constexpr float SLACK = 1.5f;  // rounding of glyph advances

std::vector<std::uint8_t> every_translated_language() {
    std::vector<std::uint8_t> rows;
    for (std::uint8_t row = 0; row < LANGUAGE_COUNT; ++row)
        if (row == ENGLISH_ROW || !catalog_text(row).empty()) rows.push_back(row);
    return rows;
}

bool contains(const ItemRect& r, ImVec2 p) {
    return p.x >= r.min.x - SLACK && p.x <= r.max.x + SLACK && p.y >= r.min.y - SLACK && p.y <= r.max.y + SLACK;
}

std::string rect_text(const ItemRect& r) {
    return "[" + std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " – " + std::to_string(int(r.max.x)) +
           "," + std::to_string(int(r.max.y)) + "]";
}

// What sticks out in the last frame, one line each.
std::vector<std::string> overflows(const UiHarness& ui) {
    std::vector<std::string> out;
    // A drawn text against the smallest widget its first line starts in.
    for (const DrawnText& t : ui.drawn_texts()) {
        if (t.in_tooltip || t.width <= 0.0f) continue;
        const ImVec2 start(t.pos.x + 1.0f, t.pos.y + 3.0f);
        const ItemRecord* owner = nullptr;
        for (const ItemRecord& item : ui.items()) {
            if (item.rect.width() <= 0.0f || item.rect.height() <= 0.0f || item.window != t.window) continue;
            if (!contains(item.rect, start)) continue;
            if (!owner || item.rect.width() * item.rect.height() < owner->rect.width() * owner->rect.height())
                owner = &item;
        }
        if (owner && t.pos.x + t.width > owner->rect.max.x + SLACK)
            out.push_back("\"" + t.text + "\" runs " + std::to_string(int(std::ceil(t.pos.x + t.width - owner->rect.max.x))) +
                          " pt past \"" + owner->label + "\" " + rect_text(owner->rect));
        // Nor may it run into a button or chip beside it on its line.
        const float y = t.pos.y + 6.0f;
        for (const ItemRecord& item : ui.items()) {
            if (&item == owner || item.window != t.window || contains(item.rect, start)) continue;
            if (item.rect.height() > 40.0f || ImGui::FindWindowByName(item.label.c_str())) continue;
            if (y < item.rect.min.y || y > item.rect.max.y) continue;
            if (t.pos.x + t.width > item.rect.min.x + SLACK && t.pos.x < item.rect.max.x - SLACK)
                out.push_back("\"" + t.text + "\" runs into \"" + item.label + "\" " + rect_text(item.rect));
        }
    }
    // A widget against the visible width of its window (windows that scroll
    // sideways on purpose aside).
    for (const ItemRecord& item : ui.items()) {
        if (item.rect.width() <= 0.0f || item.rect.height() <= 0.0f) continue;
        if (ImGui::FindWindowByName(item.label.c_str())) continue;  // a window or child, not a widget
        ImGuiWindow* window = ImGui::FindWindowByName(item.window.c_str());
        if (!window || window->ScrollMax.x > 0.0f) continue;
        const ImRect clip = window->OuterRectClipped;
        if (clip.GetWidth() <= 0.0f || item.rect.max.y < clip.Min.y || item.rect.min.y > clip.Max.y) continue;
        if (item.rect.max.x > clip.Max.x + SLACK || item.rect.min.x < clip.Min.x - SLACK)
            out.push_back("\"" + item.label + "\" " + rect_text(item.rect) + " sticks out of \"" + item.window + "\" (" +
                          std::to_string(int(clip.Min.x)) + " – " + std::to_string(int(clip.Max.x)) + ")");
    }
    return out;
}

class LabelFit : public TranslatedApp, public ::testing::WithParamInterface<std::uint8_t> {
protected:
    std::uint8_t row() const override { return GetParam(); }
    void SetUp() override {
        ui.set_display_size(MIN_WINDOW);
        write_language_workspace(fx);
        fx.write_settings([&](Config& c) {
            c.language = LanguageChoice::fixed(row());
            c.pane = Pane::Split;
            c.provider = Provider::AnthropicApi;
            c.api_key = "sk-ant-test";
            c.llm_panel_open = true;
        });
        start_app();
    }

    void expect_fits(const std::string& screen) {
        settle(screen.c_str());
        for (const std::string& line : overflows(ui))
            ADD_FAILURE() << LANGUAGES[row()].code << ", " << screen << ": " << line;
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

    ASSERT_TRUE(open_note(*app, app->notes[*note], Pane::Split));
    app->actions.push_back(act::ShowNoteView{false});
    settle("the card grid");
    const ItemRecord* card = nullptr;
    for (const ItemRecord& item : ui.items())
        if (!card && item.label.starts_with("card:")) card = &item;
    ASSERT_TRUE(card) << ui.describe_items();
    ui.click_at(card->rect.center(), ImGuiMouseButton_Right);
    expect_fits("the card menu");
    ui.press(ImGuiKey_Escape);

    app->dialog = dlg::Settings{};
    settle("settings");
    ImGuiWindow* form = nullptr;
    for (ImGuiWindow* w : ui.context()->Windows)
        if (std::string_view(w->Name).find("bw-settings-scroll") != std::string_view::npos) form = w;
    ASSERT_NE(form, nullptr);
    for (int step = 0; step <= 8; ++step) {
        ImGui::SetScrollY(form, form->ScrollMax.y * static_cast<float>(step) / 8.0f);
        expect_fits("settings, scrolled " + std::to_string(step) + "/8");
    }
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
