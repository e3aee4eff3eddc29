// The overflow check sees the labels ImGui draws itself: a long translation
// in a box sized for the English word is reported, the same box with room
// for it is not.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "imgui.h"
#include "label_overflow.h"

namespace bw::test {
namespace {

struct Case {
    const char* name;
    // Draws the widget with `label` in a box `width` wide.
    std::function<void(const char* label, float width)> draw;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void in_table_column(float width, const std::function<void()>& cell) {
    if (!ImGui::BeginTable("form", 2, ImGuiTableFlags_SizingFixedFit)) return;
    ImGui::TableSetupColumn("a", ImGuiTableColumnFlags_WidthFixed, width);
    ImGui::TableSetupColumn("b", ImGuiTableColumnFlags_WidthFixed, 200.0f);
    ImGui::TableNextColumn();
    cell();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("next");
    ImGui::EndTable();
}

const Case CASES[] = {
    {"button", [](const char* label, float w) { ImGui::Button(label, ImVec2(w, 0)); }},
    {"selectable", [](const char* label, float w) { ImGui::Selectable(label, false, 0, ImVec2(w, 0)); }},
    {"combo preview",
     [](const char* label, float w) {
         ImGui::SetNextItemWidth(w + ImGui::GetFrameHeight());  // room for the arrow
         if (ImGui::BeginCombo("##model", label)) ImGui::EndCombo();
     }},
    {"checkbox in a column",
     [](const char* label, float w) {
         in_table_column(w + ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x,
                         [&] {
                             bool on = true;
                             ImGui::Checkbox(label, &on);
                         });
     }},
    {"radio button in a column",
     [](const char* label, float w) {
         in_table_column(w + ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x,
                         [&] { ImGui::RadioButton(label, true); });
     }},
    {"text before a button",
     [](const char* label, float w) {
         ImGui::TextUnformatted(label);
         ImGui::SameLine(8.0f + w + 6.0f);
         ImGui::SmallButton("x");
     }},
};

class LabelOverflow : public ::testing::TestWithParam<Case> {
protected:
    // The overflows of the case drawn with `label` in a box for `room`.
    std::vector<std::string> drawn(const char* label, const char* room) {
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 300));
            ImGui::Begin("Form", nullptr, ImGuiWindowFlags_NoDecoration);
            const float width = ImGui::CalcTextSize(room).x + ImGui::GetStyle().FramePadding.x * 2.0f + 2.0f;
            GetParam().draw(label, width);
            ImGui::End();
        });
        return label_overflows(ui);
    }
    UiHarness ui;
};

TEST_P(LabelOverflow, ReportsALabelLongerThanItsBox) {
    // Long translations in boxes sized for the English word.
    EXPECT_FALSE(drawn("Zdrojový text", "Raw").empty());
    EXPECT_FALSE(drawn("Hozzáfűzés a végéhez", "Append").empty());
    EXPECT_FALSE(drawn("Kitűzés megszüntetése", "Unpin").empty());
    EXPECT_FALSE(drawn("Sans empattements", "Sans").empty());
}

TEST_P(LabelOverflow, AcceptsTheSameLabelWithRoom) {
    for (const char* label : {"Zdrojový text", "Hozzáfűzés a végéhez", "Raw"}) {
        const std::vector<std::string> found = drawn(label, label);
        EXPECT_TRUE(found.empty()) << label << ": " << ::testing::PrintToString(found);
    }
}

// A chip as wide as its label, in a panel narrower than the label: the panel
// does not scroll sideways, so the end of the label is simply cut off. Only
// a window made to scroll sideways may hold it.
TEST(LabelOverflowWindow, ReportsALabelWiderThanAPanelThatDoesNotScrollSideways) {
    struct Case {
        const char* name;
        ImGuiWindowFlags flags;
        bool reported;
    };
    const Case cases[] = {
        {"plain panel", ImGuiWindowFlags_None, true},
        {"panel with a sideways scrollbar", ImGuiWindowFlags_HorizontalScrollbar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiHarness ui;
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 300));
            ImGui::Begin("Form", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::BeginChild("panel", ImVec2(200, 200), false, c.flags);
            ImGui::Button("Připojit na samotný konec celé poznámky");
            ImGui::EndChild();
            ImGui::End();
        });
        ui.frame();  // the panel knows its contents' width from the first frame on
        EXPECT_EQ(!label_overflows(ui).empty(), c.reported) << ::testing::PrintToString(label_overflows(ui));
    }
}

INSTANTIATE_TEST_SUITE_P(Widgets, LabelOverflow, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
}  // namespace bw::test
