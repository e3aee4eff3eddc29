// The assistant panel in a real window (Xvfb), drawn by App::update in each
// of its states, in a light and a dark theme, written as PNG files for review:
// build/test-output/assistant-<state>-<light|dark>.png.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "app/runner.h"
#include "fonts/install/font_install.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"
#include "theme/apply_theme.h"
#include "theme/palette.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

const char* RESULT = R"(# Plan for the launch

## Summary
**Conclusion**: the launch moves to *May 12*; the budget stays at `¥1,200,000`.

- Design review done 設計レビュー完了
- Two open risks remain

## TODO
- [ ] Confirm the venue
- [x] Send the invitations
)";

enum class State { Idle, Streaming, Done, Error };

struct Shot {
    State state;
    const char* name;
};

void set_state(App& app, State state) {
    AssistantState& a = app.assistant;
    a.action_id = "summary";
    a.apply_mode = ApplyMode::Append;
    a.job_title = "plan.md";
    switch (state) {
    case State::Idle:
        break;
    case State::Streaming:
        a.status = AssistantStatus::Running;
        a.started = app.now() - 3s;
        a.result = std::string(RESULT).substr(0, std::string_view(RESULT).find("- Two"));
        break;
    case State::Done:
        a.status = AssistantStatus::Done;
        a.result = RESULT;
        a.usage = {1234, 256};
        a.elapsed = 7.42f;
        break;
    case State::Error:
        a.status = AssistantStatus::Failed;
        a.error = "HTTP 429: rate limited. Wait a moment and try again.";
        break;
    }
}

class AssistantScreens : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(AssistantScreens, PanelInState) {
    const Shot shots[] = {{State::Idle, "idle"}, {State::Streaming, "streaming"}, {State::Done, "done"},
                          {State::Error, "error"}};
    const Shot shot = shots[std::get<0>(GetParam())];
    const bool dark = std::get<1>(GetParam()) == 1;
    const Theme theme = dark ? Theme::KeepDark : Theme::KeepLight;

    test::AppFixture f;
    test::write_note_file(f.workspace() / "plan.md", "Launch plan 発売計画",
                          "# Launch\n\nNotes about the launch, the venue and the budget.\n会場と予算のメモ。\n");
    f.write_settings([&](Config& c) {
        c.theme = theme;
        c.provider = Provider::AnthropicApi;
        c.api_key = "sk-ant-test";
        c.model = "claude-sonnet-4-5";
        c.effort = "high";
        c.llm_panel_open = true;
    });
    test::AppShotOptions options;
    options.window.width = 1200;
    options.window.height = 1180;
    options.frames = 8;
    // The fixture's standing clock (the running time stays at 3 s); the theme
    // and fonts are put in by hand.
    options.seams = [&](AppSeams& seams) { seams = f.seams(); };
    options.prepare = [&](App& app) {
        apply_theme(ImGui::GetCurrentContext(), theme, app.config.font_size, content_scale());
        install_fonts(ImGui::GetCurrentContext(), recommended_pairing(theme), Script::Japanese);
        auto i = find_note_index(app, f.workspace() / "plan.md");
        ASSERT_TRUE(i);
        ASSERT_TRUE(open_note(app, app.notes[*i], std::nullopt));
        set_state(app, shot.state);
    };
    auto taken = test::capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    auto written = test::write_review_png(std::string("assistant-") + shot.name + "-" + (dark ? "dark" : "light"),
                                          taken->image);
    ASSERT_TRUE(written) << written.error();
    EXPECT_GT(test::distinct_colours(taken->image, 64), 20u);
    const App* app = taken->app.get();
    EXPECT_EQ(app->assistant.status, shot.state == State::Idle        ? AssistantStatus::Idle
                                     : shot.state == State::Streaming ? AssistantStatus::Running
                                     : shot.state == State::Done      ? AssistantStatus::Done
                                                                      : AssistantStatus::Failed);
}

std::string shot_name(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    static const char* const STATES[] = {"idle", "streaming", "done", "error"};
    return std::string(STATES[std::get<0>(info.param)]) + (std::get<1>(info.param) ? "_dark" : "_light");
}

INSTANTIATE_TEST_SUITE_P(States, AssistantScreens, ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 2)),
                         shot_name);

// Two states written under fixed names for review: an answer that stopped
// early (dark theme), and Arabic in the Raw view (light theme).
TEST(AssistantScreens, IncompleteAnswerAndRawArabic) {
    struct Case {
        const char* file;
        Theme theme;
        bool raw;
        std::string result;
    };
    const Case cases[] = {
        {"assistant-incomplete", Theme::KeepDark, false, std::string(RESULT).substr(0, 180)},
        {"assistant-raw-arabic", Theme::KeepLight, true,
         "# ملخص الاجتماع\n\nتم الاتفاق على موعد الإطلاق في **12 مايو**.\n\n- مراجعة التصميم مكتملة\n- Budget: ¥1,200,000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::AppFixture f;
        test::write_note_file(f.workspace() / "plan.md", "Launch plan", "# Launch\n\nNotes about the launch.\n");
        f.write_settings([&](Config& cfg) {
            cfg.theme = c.theme;
            cfg.provider = Provider::OpenAiApi;
            cfg.openai_api_key = "sk-test";
            cfg.llm_panel_open = true;
        });
        test::AppShotOptions options;
        options.window.width = 1200;
        options.window.height = 1180;
        options.frames = 8;
        options.seams = [&](AppSeams& seams) { seams = f.seams(); };
        options.prepare = [&](App& app) {
            apply_theme(ImGui::GetCurrentContext(), c.theme, app.config.font_size, content_scale());
            install_fonts(ImGui::GetCurrentContext(), recommended_pairing(c.theme), Script::Arabic);
            auto i = find_note_index(app, f.workspace() / "plan.md");
            ASSERT_TRUE(i);
            ASSERT_TRUE(open_note(app, app.notes[*i], std::nullopt));
            AssistantState& a = app.assistant;
            a.action_id = "organize";
            a.apply_mode = ApplyMode::ReplaceNote;
            a.job_title = "plan.md";
            a.result = c.result;
            a.elapsed = 52.2f;
            if (c.raw) {
                a.status = AssistantStatus::Done;
            } else {
                a.status = AssistantStatus::Incomplete;
                a.ended_early = "the output reached the token limit (max_output_tokens); raise it in Settings";
                a.confirm_apply = ApplyMode::ReplaceNote;
            }
        };
        // The Raw view's flag lives in the panel body's window storage.
        options.before_update = [&](App&, int frame) {
            if (!c.raw || frame != 2) return;
            for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
                std::string_view name = w->Name;
                std::string_view last = name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
                if (last.starts_with("###bw-assistant-body")) w->StateStorage.SetBool(w->GetID("bw-assistant-raw-view"), true);
            }
        };
        auto taken = test::capture_app(options);
        ASSERT_TRUE(taken) << taken.error();
        auto written = test::write_review_png(c.file, taken->image);
        ASSERT_TRUE(written) << written.error();
        EXPECT_GT(test::distinct_colours(taken->image, 64), 20u);
    }
}

}  // namespace
}  // namespace bw
