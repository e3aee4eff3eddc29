// The assistant panel's header and the status bar's counts in a real window
// (Xvfb), in Russian, Arabic and English, written for review as
// build/test-output/counts-effort-<code>.png: the effort level in the
// interface language and a one-line note counted in the singular.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "fonts/install/font_install.h"
#include "i18n/languages.h"
#include "imgui.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"
#include "theme/apply_theme.h"

namespace bw {
namespace {

TEST(ShownSettingTextsScreens, EffortAndCountsInTheInterfaceLanguage) {
    for (const char* code : {"en", "ru", "ar"}) {
        SCOPED_TRACE(code);
        const auto row = language_row_by_code(code);
        ASSERT_TRUE(row);
        test::AppFixture f;
        test::write_note_file(f.workspace() / "one.md", "One line", "Buy milk\n");
        f.write_settings([&](Config& c) {
            c.theme = Theme::KeepDark;
            c.language = LanguageChoice::fixed(*row);
            c.provider = Provider::AnthropicApi;
            c.api_key = "sk-ant-test";
            c.effort = "medium";
            c.llm_panel_open = true;
        });
        test::AppShotOptions options;
        options.window.width = 1200;
        options.window.height = 800;
        options.frames = 8;
        options.seams = [&](AppSeams& seams) { seams = f.seams(); };
        options.prepare = [&](App& app) {
            apply_theme(ImGui::GetCurrentContext(), Theme::KeepDark, app.config.font_size, content_scale());
            install_fonts(ImGui::GetCurrentContext(), recommended_pairing(Theme::KeepDark), LANGUAGES[*row].script);
            auto i = find_note_index(app, f.workspace() / "one.md");
            ASSERT_TRUE(i);
            ASSERT_TRUE(open_note(app, app.notes[*i], std::nullopt));
        };
        auto taken = test::capture_app(options);
        ASSERT_TRUE(taken) << taken.error();
        auto written = test::write_review_png(std::string("counts-effort-") + code, taken->image);
        ASSERT_TRUE(written) << written.error();
        EXPECT_GT(test::distinct_colours(taken->image, 64), 20u);
    }
}

}  // namespace
}  // namespace bw
