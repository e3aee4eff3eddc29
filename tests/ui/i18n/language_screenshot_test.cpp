// The main window and the Settings window in translated interfaces, drawn
// by the real frame (App::update) in a real window (Xvfb) with the
// program's own fonts, written as PNG files to check by eye that no
// translation is cut off or runs out of its widget. A language without a
// catalog yet is skipped.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "language_screens_fixture.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

constexpr const char* CODES[] = {"zh-Hans", "ko", "ru", "de", "fr", "ar", "he", "hi", "bn", "ta", "th", "my", "am", "vi", "hu", "fil"};

void capture(std::uint8_t row, bool settings) {
    AppFixture fx;
    write_language_workspace(fx);
    fx.write_settings([&](Config& c) { c.language = LanguageChoice::fixed(row); });
    AppShotOptions options;
    options.frames = 12;
    options.prepare = [&](App& app) {
        app.expanded_folders = {"Projects"};
        if (settings) app.dialog = dlg::Settings{};
    };
    auto taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    EXPECT_EQ(ui_language_row(), row);
    auto written = write_review_png("i18n-" + std::string(LANGUAGES[row].code) + (settings ? "-settings" : "-main"),
                                    taken->image);
    ASSERT_TRUE(written) << written.error();
    EXPECT_GT(distinct_colours(taken->image, 64), 20u);
}

class LanguageScreenshots : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageScreenshots, MainWindowAndSettings) {
    const auto row = language_row_by_code(GetParam());
    ASSERT_TRUE(row.has_value()) << GetParam();
    if (catalog_text(*row).empty()) GTEST_SKIP() << "no catalog for " << GetParam() << " yet";
    capture(*row, false);
    capture(*row, true);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreenshots, ::testing::ValuesIn(CODES),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace bw::test
