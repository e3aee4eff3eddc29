// The smallest window the program allows, with a note open in the split view
// and the assistant panel open, in every catalog language, drawn headless
// through the real frame: every control of the note view stays visible and
// usable (the back button, the title, the seven menu buttons, the 22
// formatting buttons in view or behind a visible scroll bar), the status bar
// still says whether the note is saved, and the search box's hint is whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/note_lifecycle.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "translated_app_fixture.h"
#include "ui/status_bar/text_stats.h"

namespace bw::test {
namespace {

class SmallestWindow : public SmallestTranslatedApp {
protected:
    void SetUp() override { start_smallest(/*with_provider=*/true); }

    ImGuiWindow* window_named(std::string_view id) const {
        for (ImGuiWindow* w : ui.context()->Windows)
            if (std::string_view(w->Name).find(id) != std::string_view::npos) return w;
        return nullptr;
    }
};

bool inside(const ItemRect& r, const ImRect& area) {
    return r.min.x >= area.Min.x - 0.5f && r.max.x <= area.Max.x + 0.5f && r.min.y >= area.Min.y - 0.5f &&
           r.max.y <= area.Max.y + 0.5f;
}

bool overlap(const ItemRect& a, const ItemRect& b) {
    return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f && b.min.y < a.max.y - 0.5f;
}

TEST_P(SmallestWindow, EveryControlAndTheSaveStateStayVisible) {
    const std::string lang(LANGUAGES[row()].code);
    const auto note = find_note_index(*app, fx.workspace() / OPENED_NOTE);
    ASSERT_TRUE(note.has_value());
    ASSERT_TRUE(open_note(*app, app->notes[*note], Pane::Split));
    settle("the note");

    ImGuiWindow* central = window_named("###bw-central");
    ASSERT_NE(central, nullptr);
    const ImRect area = central->OuterRectClipped;

    // The header: back button, title and menu inside the central area, none on another.
    const auto back = ui.find_item("##bw-icon-←");
    const auto title = ui.find_item("###bw-note-title");
    ASSERT_TRUE(back) << lang << ": no back button\n" << ui.describe_items();
    ASSERT_TRUE(title) << lang << ": no title";
    EXPECT_TRUE(inside(back->rect, area)) << lang << ": the back button is outside the central area";
    EXPECT_GT(title->rect.width(), 40.0f) << lang << ": the title has no room";
    std::vector<ItemRecord> menu;
    for (const char* icon : {"📁", "🖶", "📥", "📋", "🗑", "📌", "🎨"}) {  // the note is pinned
        const auto b = ui.find_item(std::string("##bw-icon-") + icon);
        ASSERT_TRUE(b) << lang << ": no menu button " << icon;
        EXPECT_TRUE(inside(b->rect, area)) << lang << ": menu button " << icon << " outside the central area";
        EXPECT_FALSE(overlap(b->rect, back->rect)) << lang << ": menu button " << icon << " over the back button";
        const float title_right = std::min(title->rect.max.x, back->rect.max.x + 8 + 150.0f);
        EXPECT_FALSE(overlap(b->rect, ItemRect{title->rect.min, ImVec2(title_right, title->rect.max.y)}))
            << lang << ": menu button " << icon << " over the title";
    }

    // The toolbar: all 22 buttons, the ones past the right edge behind a scroll bar.
    ImGuiWindow* toolbar = window_named("###bw-toolbar-scroll");
    ASSERT_NE(toolbar, nullptr);
    const std::vector<ItemRecord> buttons = ui.find_items("##bw-tb");  // those in view
    EXPECT_GT(buttons.size(), 0u) << lang;
    bool cut = buttons.size() < 22;
    for (const ItemRecord& b : buttons) cut = cut || b.rect.max.x > toolbar->InnerClipRect.Max.x + 0.5f;
    if (cut) {
        EXPECT_TRUE(toolbar->ScrollbarX) << lang << ": the toolbar is cut off with no scroll bar";
    }
    if (toolbar->ScrollbarX) {
        const ImRect bar = ImGui::GetWindowScrollbarRect(toolbar, ImGuiAxis_X);
        EXPECT_GE(bar.GetHeight(), 6.0f) << lang << ": the toolbar's scroll bar is too thin to see";
        EXPECT_LE(bar.Max.y, toolbar->OuterRectClipped.Max.y + 0.5f) << lang;
    }

    // The status bar: the save state is drawn inside it.
    ImGuiWindow* status = window_named("###bw-status-bar");
    ASSERT_NE(status, nullptr);
    const std::string saved(tr("✔ 保存済み", "✔ Saved"));
    bool save_state_shown = false;
    for (const DrawnText& t : ui.drawn_texts())
        if (t.text == saved && t.window.find("bw-status-bar") != std::string::npos) save_state_shown = true;
    EXPECT_TRUE(save_state_shown) << lang << ": the status bar does not say \"" << saved << "\"";
    // The workspace button, where it has room, names the folder whole.
    const std::string folder = workspace_folder_name(app->scanned_workspace);
    for (const PaintedText& t : ui.painted_texts())
        if (t.window.find("bw-status-bar") != std::string::npos && t.text.starts_with("📂")) {
            EXPECT_TRUE(t.text.ends_with(folder)) << lang << ": the workspace button shows \"" << t.text << "\"";
        }

    // The top bar's texts, the search field's hint among them (ImGui paints
    // it itself): whole, neither shortened with "…" nor running past the
    // rectangle they are clipped to.
    bool hint_seen = false;
    for (const PaintedText& t : ui.painted_texts()) {
        if (t.window.find("bw-top-bar") == std::string::npos) continue;
        hint_seen = hint_seen || t.fine_clip;
        EXPECT_EQ(t.text.find("…"), std::string::npos) << lang << ": \"" << t.text << "\" is shortened";
        EXPECT_LE(t.pos.x + t.width, t.clip.z + 0.5f) << lang << ": \"" << t.text << "\" is cut at its right end";
        EXPECT_GE(t.pos.x, t.clip.x - 0.5f) << lang << ": \"" << t.text << "\" is cut at its left end";
    }
    EXPECT_TRUE(hint_seen) << lang << ": the search field's hint is not drawn";
}

// Texts the central area draws at the smallest size are whole or end in
// "…": none runs past the rectangle it is clipped to, which would cut it
// through a letter. A note with a long title, then the results of a search.
TEST_P(SmallestWindow, CentralTextsAreWholeOrShortened) {
    const std::string lang(LANGUAGES[row()].code);
    write_file(fx.workspace() / "long.md",
               "---\ntitle: A very long title for a note about the spring trip to the mountains and back\n"
               "tags: [travel, mountains]\n---\nThe spring trip.\n");
    reload_workspace(*app);
    const auto note = find_note_index(*app, fx.workspace() / "long.md");
    ASSERT_TRUE(note.has_value());
    auto expect_whole = [&](const char* screen) {
        for (const PaintedText& t : ui.painted_texts()) {
            if (t.window.find("bw-central") == std::string::npos || t.in_tooltip) continue;
            if (t.pos.y >= t.clip.w || t.pos.x >= t.clip.z) continue;  // scrolled out of view
            if (t.window.find("toolbar") != std::string::npos) continue;  // scrolls sideways behind its bar
            EXPECT_LE(t.pos.x + t.width, t.clip.z + 0.5f)
                << lang << ", " << screen << ": \"" << t.text << "\" is cut at " << t.clip.z << " (in " << t.window << ")";
        }
    };
    ASSERT_TRUE(open_note(*app, app->notes[*note], Pane::Split));
    settle("the note");
    expect_whole("the note");
    app->actions.push_back(act::SetQuery{"trip"});
    settle("the results");
    ASSERT_GE(app->results.size(), 1u);
    expect_whole("the results");
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallestWindow, ::testing::ValuesIn(every_translated_language()),
                         [](const ::testing::TestParamInfo<std::uint8_t>& info) { return test_name_of(info.param); });

}  // namespace
}  // namespace bw::test
