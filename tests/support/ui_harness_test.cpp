/*
 * Drives a small ImGui window through UiHarness, with no real mouse or keyboard, and checks that
 * widgets can be found by label and react to input. Most tests follow one path: a first frame()
 * runs a draw function so that the widgets are on record, an action looks one up by label and
 * sends input, and the effect is read from Panel's fields. The harness keeps the draw function and
 * runs it again for later frames, so the objects the function captures by reference must outlive
 * the last frame. The later tests cover text reported by hand, the font, and several harnesses
 * sharing ImGui's one global current context.
 */
#include "support/ui_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bw_item_hooks.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"

namespace bw::test {
namespace {

TEST(LabelMatches, Rules) {
    struct Case {
        const char* label;
        const char* query;
        bool match;
    };
    // ImGui names a child window parent/name_ plus its id as eight hex digits. "List" therefore
    // has to equal all that stands between the slash and that suffix: "XList" fails, and so does a
    // suffix ending in Z, which is no hex digit.
    const Case cases[] = {
        {"Save", "Save", true},
        {"Save##row3", "Save", true},           // visible part
        {"Save##row3", "Save##row3", true},     // exact
        {"Save##row3", "Save##row4", false},
        {"Name###bw-name", "###bw-name", true},  // id suffix
        {"Name###bw-name", "Name", true},
        {"Other###bw-name", "Name", false},
        {"Saved", "Save", false},               // no prefix matching
        {"Save", "save", false},                // case matters
        {"##hidden", "", true},                 // empty visible part
        {"", "x", false},
        {"Panel/List_92D64EDA", "List", true},  // child window by its own name
        {"Panel/List_92D64EDA", "Panel", false},
        {"Panel/XList_92D64EDA", "List", false},
        {"Panel/List_92D64EDZ", "List", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label_matches(c.label, c.query), c.match) << c.label << " / " << c.query;
}

// A window with a few widgets whose effects the tests read back.
struct Panel {
    // Counters rather than flags, so that one click firing a widget twice shows up.
    int saves = 0, deletes_a = 0, deletes_b = 0, double_clicks = 0, row_clicks = 0;
    bool ctrl_s = false;
    bool flag = false;
    float amount = 0.0f;
    std::string name;
    float scroll_y = 0.0f;

    void draw() {
        // With the window's corner at the screen's origin, window and screen coordinates agree:
        // the cursor position set below is also the Save button's screen position.
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({600, 500});
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
        ImGui::SetCursorPos({20, 40});
        if (ImGui::Button("Save", {120, 40})) ++saves;
        // Both buttons show "Delete"; the parts after "##" keep their ImGui ids apart.
        if (ImGui::Button("Delete##a")) ++deletes_a;
        ImGui::SameLine();
        if (ImGui::Button("Delete##b")) ++deletes_b;
        ImGui::InputText("Name###bw-name", &name);
        ImGui::Checkbox("Flag", &flag);
        ImGui::DragFloat("Amount", &amount, 1.0f);
        // With AllowDoubleClick the row also reports the press of the second click, the one frame
        // in which IsMouseDoubleClicked is true. A plain Selectable reports on release, too late
        // for that check.
        if (ImGui::Selectable("Row", false, ImGuiSelectableFlags_AllowDoubleClick)) {
            ++row_clicks;
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) ++double_clicks;
        }
        if (ImGui::IsKeyChordPressed(ImGuiMod_Ctrl | ImGuiKey_S)) ctrl_s = true;
        ImGui::BeginChild("List", {200, 100}, ImGuiChildFlags_Border);
        // Fifty lines are far taller than the 100 pixel child, which gives the wheel something to
        // scroll.
        for (int i = 0; i < 50; ++i) ImGui::Text("line %d", i);
        // GetScrollY reads the current window, so it has to run before EndChild; after it, the
        // value would be Panel's own.
        scroll_y = ImGui::GetScrollY();
        ImGui::EndChild();
        ImGui::End();
    }
};

TEST(UiHarness, ClickByLabelFiresTheButtonOnce) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    ASSERT_TRUE(ui.click("Save"));
    EXPECT_EQ(p.saves, 1);
    ASSERT_TRUE(ui.click("Save"));
    EXPECT_EQ(p.saves, 2);
    EXPECT_EQ(p.deletes_a + p.deletes_b, 0);
}

TEST(UiHarness, ClickPicksTheWidgetNamedByItsIdPart) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    EXPECT_EQ(ui.find_items("Delete").size(), 2u);
    ASSERT_TRUE(ui.click("Delete##b"));
    EXPECT_EQ(p.deletes_a, 0);
    EXPECT_EQ(p.deletes_b, 1);
    ASSERT_TRUE(ui.click("Delete"));  // the first drawn
    EXPECT_EQ(p.deletes_a, 1);
}

TEST(UiHarness, MissingLabelRunsNoFrames) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    // An unchanged frame count shows that a failed lookup ends before any input or waiting.
    int frames = ui.frame_count();
    EXPECT_FALSE(ui.click("Nope"));
    EXPECT_FALSE(ui.item_rect("Nope"));
    EXPECT_EQ(ui.frame_count(), frames);

    // Also right after a click, when the next click would first let the
    // double-click time pass.
    ASSERT_TRUE(ui.click("Save"));
    // Read again because the successful click ran frames of its own.
    frames = ui.frame_count();
    EXPECT_FALSE(ui.click("Nope"));
    EXPECT_FALSE(ui.double_click("Nope"));
    EXPECT_FALSE(ui.type_into("Nope", "x"));
    EXPECT_FALSE(ui.replace_text("Nope", "x"));
    EXPECT_EQ(ui.frame_count(), frames);
}

TEST(UiHarness, ItemRectIsTheWidgetsScreenRect) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    auto save = ui.item_rect("Save");
    ASSERT_TRUE(save);
    // Expected numbers come from draw(): window at 0,0 plus cursor at 20,40, and the 120 by 40
    // size passed to Button.
    EXPECT_FLOAT_EQ(save->min.x, 20.0f);
    EXPECT_FLOAT_EQ(save->min.y, 40.0f);
    EXPECT_FLOAT_EQ(save->width(), 120.0f);
    EXPECT_FLOAT_EQ(save->height(), 40.0f);
    auto item = ui.find_item("Save");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->window, "Panel");
    // Windows are found by name too.
    auto window = ui.item_rect("Panel");
    ASSERT_TRUE(window);
    EXPECT_FLOAT_EQ(window->width(), 600.0f);
}

TEST(UiHarness, TypesIntoATextField) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    ASSERT_TRUE(ui.type_into("###bw-name", "abc"));
    EXPECT_EQ(p.name, "abc");
    ASSERT_TRUE(ui.type_into("Name", "日本語"));  // appended at the end, not at the click point
    EXPECT_EQ(p.name, "abc日本語");
    ASSERT_TRUE(ui.replace_text("Name", "x"));
    EXPECT_EQ(p.name, "x");
    ASSERT_TRUE(ui.replace_text("Name", ""));
    EXPECT_EQ(p.name, "");
}

TEST(UiHarness, KeyChordReachesTheFrame) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    // The plain key goes first: draw() sets ctrl_s but never clears it, so after the chord this
    // check would prove nothing.
    ui.press(ImGuiKey_S);
    EXPECT_FALSE(p.ctrl_s);
    ui.press(ImGuiMod_Ctrl | ImGuiKey_S);
    EXPECT_TRUE(p.ctrl_s);
    EXPECT_FALSE(ui.io().KeyCtrl);  // released again
}

TEST(UiHarness, DoubleClickIsReportedOnlyForADoubleClick) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    ASSERT_TRUE(ui.click("Row"));
    ASSERT_TRUE(ui.click("Row"));  // two separate clicks
    // Both clicks land on the same row, so this holds only if the second press comes after ImGui's
    // double-click time has run out.
    EXPECT_EQ(p.double_clicks, 0);
    ASSERT_TRUE(ui.double_click("Row"));
    EXPECT_EQ(p.double_clicks, 1);
}

TEST(UiHarness, CheckboxStateShowsInStatusFlags) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    EXPECT_FALSE(ui.find_item("Flag")->status_flags & ImGuiItemStatusFlags_Checked);
    ASSERT_TRUE(ui.click("Flag"));
    EXPECT_TRUE(p.flag);
    // Draws the box once more with its new value, so that the recorded flags are those of the
    // ticked state.
    ui.frame();
    EXPECT_TRUE(ui.find_item("Flag")->status_flags & ImGuiItemStatusFlags_Checked);
}

TEST(UiHarness, DragAndWheel) {
    UiHarness ui;
    Panel p;
    ui.frame([&] { p.draw(); });
    ASSERT_TRUE(ui.drag("Amount", {60, 0}));
    // At speed 1.0 a 60 pixel drag adds about 60. The bound is loose because ImGui ignores
    // movement until the drag threshold is passed.
    EXPECT_GT(p.amount, 20.0f);
    ASSERT_TRUE(ui.wheel("List", -3.0f));
    // scroll_y is only a copy made by draw(), so a frame has to run once the scroll has taken
    // effect.
    ui.frame();
    EXPECT_GT(p.scroll_y, 0.0f);
}

TEST(UiHarness, ProbeRecordsCustomDrawnText) {
    UiHarness ui;
    // Captured by reference: assigning a new text below changes what the next frame draws and
    // reports.
    std::string shown = "8 chars / 2 words";
    ui.frame([&] {
        ImGui::Begin("Status");
        ImDrawList* draw = ImGui::GetWindowDrawList();
        ImVec2 pos = ImGui::GetCursorScreenPos();
        draw->AddText(pos, IM_COL32_WHITE, shown.c_str());
        // AddText creates no ImGui item, so the text is reported separately. The end pointer is
        // one past the last byte; the calls with nullptr pass a zero-terminated string instead.
        bw_report_drawn_text(shown.data(), shown.data() + shown.size(), pos);
        ImGui::Button("Hover me");
        if (ImGui::IsItemHovered()) {
            ImGui::BeginTooltip();
            const char* tip = "A tooltip";
            bw_report_drawn_text(tip, nullptr, ImGui::GetCursorScreenPos());
            ImGui::EndTooltip();
        }
        ImGui::End();
    });
    EXPECT_TRUE(ui.saw_text("2 words"));
    EXPECT_FALSE(ui.saw_text("3 words"));
    ASSERT_FALSE(ui.drawn_texts().empty());
    EXPECT_EQ(ui.drawn_texts()[0].window, "Status");
    EXPECT_TRUE(ui.tooltip_texts().empty());

    ASSERT_TRUE(ui.hover("Hover me"));
    // Comparing the whole list also checks that the tooltip is held once, however many frames the
    // hover took.
    EXPECT_EQ(ui.tooltip_texts(), std::vector<std::string>{"A tooltip"});

    // Only the last frame counts.
    shown = "9 chars / 3 words";
    ui.frame();
    EXPECT_TRUE(ui.saw_text("3 words"));
    EXPECT_FALSE(ui.saw_text("2 words"));
}

// Labels draw a line word by word: the words are found as one text when the
// spaces between them are ignored, in drawing order only.
TEST(UiHarness, WordsDrawnApartAreFoundWithSpacesIgnored) {
    UiHarness ui;
    ui.frame([] {
        ImGui::Begin("Words");
        for (const char* word : {"First-time", "setup", "言語", "/", "Language"})
            bw_report_drawn_text(word, nullptr, ImGui::GetCursorScreenPos());
        ImGui::End();
    });
    EXPECT_FALSE(ui.saw_text("First-time setup"));
    // Without spaces the reports join to "First-timesetup言語/Language". "First-time  setup" matches
    // since its own spaces are dropped too, while "setups" fails because "言語" follows "setup".
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"First-time setup", true}, {"First-time  setup", true}, {"言語 / Language", true},
        {"setup First-time", false}, {"First-time setups", false}, {"Language /", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ui.saw_text_ignoring_spaces(c.text), c.found) << c.text;
}

TEST(UiHarness, FontsCoverJapanese) {
    UiHarness ui;
    ui.frame([] {});
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    // The NoFallback lookup returns null for a glyph the font lacks; FindGlyph would hand back the
    // substitute glyph and hide the gap.
    EXPECT_TRUE(font->FindGlyphNoFallback(U'A'));
    EXPECT_TRUE(font->FindGlyphNoFallback(U'あ'));
    EXPECT_TRUE(font->FindGlyphNoFallback(U'語'));
}

TEST(UiHarness, HarnessesDoNotSeeEachOthersItems) {
    UiHarness first;
    first.frame([] {
        ImGui::Begin("One");
        ImGui::Button("Alpha");
        ImGui::End();
    });
    {
        UiHarness second;
        second.frame([] {
            ImGui::Begin("Two");
            ImGui::Button("Beta");
            ImGui::End();
        });
        EXPECT_TRUE(second.find_item("Beta"));
        EXPECT_FALSE(second.find_item("Alpha"));
    }
    // Runs after the second harness is gone, so the first must make its own context current again
    // and still have its own draw function and items.
    first.frame();
    EXPECT_TRUE(first.find_item("Alpha"));
    EXPECT_FALSE(first.find_item("Beta"));
}

// Harnesses destroyed out of order must not leave a destroyed context current.
TEST(UiHarness, OutOfOrderDestructionLeavesALiveContextCurrent) {
    // Held by pointer so that the first can go before the second; plain locals are destroyed in
    // reverse order.
    auto first = std::make_unique<UiHarness>();
    auto second = std::make_unique<UiHarness>();
    first.reset();
    EXPECT_EQ(ImGui::GetCurrentContext(), second->context());
    // A button outside Begin and End lands in ImGui's default debug window, which is enough to
    // show that the context still works.
    second->frame([] { ImGui::Button("Still works"); });
    EXPECT_TRUE(second->find_item("Still works"));
    second.reset();
    // The first context is already destroyed, so going back to it here would leave a dangling
    // pointer; null is the only valid result.
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

}  // namespace
}  // namespace bw::test
