// The main window as the program draws it (App::update with the real fonts,
// theme and screens) over a small fixture workspace, in each of the six
// themes: the card grid, and the search results. PNG files for review.
#include <gtest/gtest.h>

#include <string>

#include "../app/app_fixture.h"
#include "app/note_lifecycle.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"

namespace bw {
namespace {

// Renders the main window over the same fixture workspace twice per theme, once as the card grid
// and once with search results, and writes each picture as a PNG. The parameterised test hands its
// theme to capture, which builds a new fixture, writes the notes and settings, and only then takes
// the picture. The checks catch a capture that fails or has too few colours; no reference image is
// compared, so the layout is judged by eye.
struct FixtureNote {
    const char* rel;
    const char* front;
    const char* body;
};

// A few folders, a dozen notes in several colours, pinned and not, with
// Japanese, English and Arabic titles and tags.
const FixtureNote NOTES[] = {
    {"Projects/weekly-review.md", "title: 週次レビュー\ncolor: peach\npinned: true\ntags: [仕事, review]",
     "# 週次レビュー\n\n- [x] 先週の振り返り\n- [ ] 来週の plan を立てる\n\n> 小さく始めて、毎週見直す。\n"},
    {"Projects/roadmap.md", "title: Product roadmap\ncolor: mint\npinned: true\ntags: [work, planning]",
     "## Q3\nShip the search plan, then the sync prototype.\n\n1. Search\n2. Sync\n"},
    {"Projects/plan-ar.md", "title: خطة المشروع\ncolor: fog\ntags: [عمل, plan]",
     "هذه خطة المشروع للربع القادم مع المهام الرئيسية\n"},
    {"Recipes/curry.md", "title: カレーのレシピ\ncolor: sand\ntags: [料理]",
     "玉ねぎをよく炒めてから、スパイスを加える。\n- 玉ねぎ 2個\n- トマト 1個\n"},
    {"Recipes/sourdough.md", "title: Sourdough bread\ntags: [baking, weekend]",
     "Feed the starter the night before. Plan about 24 hours from start to loaf.\n"},
    {"Travel/kyoto.md", "title: 京都旅行の計画\ncolor: blossom\npinned: true\ntags: [旅行, plan]",
     "1日目: 伏見稲荷\n2日目: 嵐山\n宿の予約を忘れずに。\n"},
    {"Travel/cairo.md", "title: رحلة إلى القاهرة\ncolor: dusk\ntags: [سفر]", "زيارة الأهرامات والمتحف المصري\n"},
    {"Travel/summer-ar.md", "title: ملاحظات طويلة عن رحلة الصيف إلى الإسكندرية والأقصر",
     "اليوم الأول في الإسكندرية واليوم الثاني في الأقصر\n"},
    {"inbox.md", "title: Quick ideas\ntags: [ideas]",
     "- A plan for tidying the garage\n- Try the new café on Friday\n"},
    {"reading.md", "title: 読書リスト\ncolor: sage", "- 吾輩は猫である\n- The Pragmatic Programmer\n"},
    {"Work/meeting.md", "title: Meeting notes 2024-05\ncolor: storm\ntags: [work, meeting]",
     "Attendees: Aiko, Sam\nDecided on the plan for the launch.\n"},
    {"Work/meeting-ar.md", "title: ملاحظات الاجتماع\ncolor: clay\ntags: [اجتماع]", "ناقشنا الخطة والميزانية\n"},
    {"groceries.md", "title: Groceries\ncolor: chalk", "- [ ] milk\n- [ ] bread\n- [x] eggs\n"},
    {"Ideas/sketches.md", "title: Design sketches\ncolor: coral\ntags: [design]",
     "Rough layouts for the card grid and the search view.\n"},
};

// The ASSERT lines return from this function only, so a failed grid capture still lets the test
// body go on to the search capture.
void capture(Theme theme, const std::string& name, bool search) {
    test::AppFixture fx;
    // front holds the header lines without their "---" fences, which are added here. The leading
    // std::string makes the + signs join text, as two const char* cannot be added.
    for (const FixtureNote& n : NOTES)
        test::write_file(fx.workspace() / n.rel, std::string("---\n") + n.front + "\n---\n" + n.body);
    fx.write_settings([&](Config& c) { c.theme = theme; });
    test::AppShotOptions options;
    options.frames = 10;
    options.prepare = [&](App& app) {
        // Recipes is left out of the expanded folders although the last opened note, curry.md,
        // lies in it.
        app.expanded_folders = {"Projects", "Travel"};
        app.last_opened_path = fx.workspace() / "Recipes/curry.md";
        if (search) {
            // The query must be set first, since rerun_search is given nothing but the app. The
            // word stands in tags (kyoto.md) as well as in bodies (inbox.md).
            app.query = "plan";
            rerun_search(app);
        }
    };
    auto taken = test::capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    auto written = test::write_review_png(name, taken->image);
    ASSERT_TRUE(written) << written.error();
    // Comes after the PNG is written, so a picture that fails can still be looked at. Exactly 20
    // colours fails.
    EXPECT_GT(test::distinct_colours(taken->image, 64), 20u);
}

class BrowseScreens : public ::testing::TestWithParam<Theme> {};

TEST_P(BrowseScreens, GridAndSearchInTheme) {
    const std::string theme(stored_name(GetParam()));
    capture(GetParam(), "main-grid-" + theme, false);
    capture(GetParam(), "main-search-" + theme, true);
}

// Themes are listed by hand: a new one gets no pictures until it is added here. GoogleTest needs
// the generated names to be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Themes, BrowseScreens,
                         ::testing::Values(Theme::KeepLight, Theme::KeepDark, Theme::Paper, Theme::Nord,
                                           Theme::Solarized, Theme::Terminal),
                         [](const auto& info) { return test::test_name(stored_name(info.param)); });

}  // namespace
}  // namespace bw
