#pragma once
// The whole application switched to one interface language, drawn headless
// through the real frame (App::update) with the fonts the program installs
// for that language, on a small workspace in several scripts.
//
//   class MyTest : public TranslatedApp { std::uint8_t row() const override { return 38; } };
//   TEST_F(MyTest, X) { settle("the grid"); app->dialog = dlg::Settings{}; settle("settings"); … }
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/app_fixture.h"
#include "fonts/install/apply_ui_language.h"
#include "fonts/install/font_bank.h"
#include "language_screens_fixture.h"
#include "support/ui_harness.h"
#include "theme/apply_theme.h"

namespace bw::test {

class TranslatedApp : public ::testing::Test {
protected:
    virtual std::uint8_t row() const = 0;
    // Runs after every font rebuild (the atlas's fonts are new then).
    std::function<void()> after_rebuild;

    void SetUp() override {
        write_language_workspace(fx);
        fx.write_settings([&](Config& c) {
            c.language = LanguageChoice::fixed(row());
            c.pane = Pane::Split;
        });
        start_app();
    }
    void TearDown() override {
        app.reset();
        destroy_font_bank(ui.context());
    }

    // (Re)builds the App from the workspace and settings as they are now.
    void start_app() {
        app = nullptr;
        ImGuiContext* ctx = ui.context();
        AppSeams seams = fx.seams(false);
        seams.apply_language = [ctx](const Config& config) { return apply_ui_language(ctx, config); };
        seams.apply_theme = [ctx](Theme theme, float font_size) { apply_theme(ctx, theme, font_size, 1.0f); };
        app = make_app(StartupArgs{}, seams);
        ASSERT_EQ(ui_language_row(), row()) << "the interface did not switch (fonts for "
                                            << LANGUAGES[row()].english << " missing?)";
        FontBank& bank = font_bank(ctx);
        bank.set_rebuild_interval(0.0);
        ui.set_before_frame([this, &bank] {
            app->before_frame();
            if ((bank.update(clock += 1.0) || first_frame) && after_rebuild) after_rebuild();
            first_frame = false;
        });
        ui.set_ui([this] { app->update(); });
    }

    // Draws until the bank wants nothing more baked, then one frame to read.
    void settle(const char* screen) {
        FontBank& bank = font_bank(ui.context());
        int frames = 0;
        do {
            ui.frames(2);
            frames += 2;
        } while (bank.rebuild_wanted() && frames < 30);
        EXPECT_FALSE(bank.rebuild_wanted()) << screen << ": the fonts never settled";
        ui.frame();
    }

    AppFixture fx;
    UiHarness ui{HarnessOptions{.own_atlas = true}};
    std::unique_ptr<App> app;
    double clock = 0;
    bool first_frame = true;
};

// The smallest window the program allows.
inline constexpr ImVec2 MIN_WINDOW{880.0f, 560.0f};

// English and every language the program carries a catalog for.
inline std::vector<std::uint8_t> every_translated_language() {
    std::vector<std::uint8_t> rows;
    for (std::uint8_t row = 0; row < LANGUAGE_COUNT; ++row)
        if (row == ENGLISH_ROW || !catalog_text(row).empty()) rows.push_back(row);
    return rows;
}

// One language per test at the smallest window, in split view with the
// assistant panel open (`with_provider`: an API provider set up in it).
class SmallestTranslatedApp : public TranslatedApp, public ::testing::WithParamInterface<std::uint8_t> {
protected:
    std::uint8_t row() const override { return GetParam(); }
    void start_smallest(bool with_provider) {
        ui.set_display_size(MIN_WINDOW);
        write_language_workspace(fx);
        fx.write_settings([&](Config& c) {
            c.language = LanguageChoice::fixed(row());
            c.pane = Pane::Split;
            if (with_provider) {
                c.provider = Provider::AnthropicApi;
                c.api_key = "sk-ant-test";
            }
            c.llm_panel_open = true;
        });
        start_app();
    }
};

}  // namespace bw::test
