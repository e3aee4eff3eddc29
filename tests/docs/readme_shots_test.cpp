// The README's pictures: the real App over a small fixture workspace in a
// real window (Xvfb) with the program's fonts. Written to the test output
// folder like every screenshot, and also into $BW_DOCS_SHOTS_DIR when it is
// set (`make docs-shots` points it at docs/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_fixture.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"

namespace bw {
namespace {

// One note file of the workspace. The front matter is kept without its --- fences, which the test
// adds when it joins the two parts, and rel may name a subfolder.
struct FixtureNote {
    const char* rel;
    const char* front;
    const char* body;
};

// SHOTS opens Projects/roadmap.md and Travel/cairo.md by these paths, so renaming either means
// changing both tables. The roadmap body holds headings, lists, a table, a quote and inline code,
// to fill both halves of the split view.
const FixtureNote NOTES[] = {
    {"Projects/roadmap.md", "title: Product roadmap\ncolor: mint\npinned: true\ntags: [work, planning]",
     "# Product roadmap\n\nWhat ships this quarter, in order.\n\n"
     "## Q3\n1. **Search** that follows every keystroke\n2. Printing and *PDF export*\n3. The assistant panel\n\n"
     "- [x] Card grid\n- [x] Split view\n- [ ] Sync prototype\n\n"
     "| Step | Owner | Week |\n|:-----|:-----:|-----:|\n| Design | Aiko | 27 |\n| Build | Sam | 29 |\n\n"
     "> Small steps, checked every Friday.\n\n`make test` runs before every release.\n"},
    {"Projects/weekly-review.md", "title: Weekly review\ncolor: peach\npinned: true\ntags: [work, review]",
     "- [x] Look back at last week\n- [ ] Plan the next one\n"},
    {"Travel/kyoto.md", "title: 京都旅行の計画\ncolor: blossom\ntags: [travel, 旅行]",
     "1日目: 伏見稲荷\n2日目: 嵐山\n宿の予約を忘れずに。\n"},
    {"Travel/cairo.md", "title: رحلة إلى القاهرة\ncolor: dusk\ntags: [travel, سفر]",
     "# رحلة إلى القاهرة\n\nزيارة الأهرامات والمتحف المصري في اليوم الأول.\n\n"
     "- حجز الفندق قرب النيل\n- شراء تذاكر القطار إلى الأقصر\n- تجربة الكشري في وسط البلد\n\n"
     "> السفر يعلّم الصبر.\n"},
    {"Travel/delhi.md", "title: दिल्ली यात्रा\ncolor: sand\ntags: [travel, यात्रा]",
     "पहला दिन: लाल क़िला और चाँदनी चौक।\nदूसरा दिन: क़ुतुब मीनार।\n"},
    {"Recipes/sourdough.md", "title: Sourdough bread\ntags: [baking, weekend]",
     "Feed the starter the night before. Plan about 24 hours from start to loaf.\n"},
    {"Recipes/curry.md", "title: Weeknight curry\ncolor: coral\ntags: [cooking]",
     "Fry the onions slowly, then add the spices.\n- 2 onions\n- 1 tomato\n"},
    {"inbox.md", "title: Quick ideas\ntags: [ideas]", "- A plan for tidying the garage\n- Try the new café on Friday\n"},
    {"groceries.md", "title: Groceries\ncolor: chalk", "- [ ] milk\n- [ ] bread\n- [x] eggs\n"},
    {"Work/meeting.md", "title: Meeting notes\ncolor: storm\ntags: [work, meeting]",
     "Attendees: Aiko, Sam\nDecided on the plan for the launch.\n"},
    {"reading.md", "title: Reading list\ncolor: sage", "- The Pragmatic Programmer\n- 吾輩は猫である\n"},
};

// One picture to take: the settings the app starts with and the name its files get.
struct Shot {
    // Also the tail of the review picture's name: main-window gives readme-main-window.
    const char* name;        // docs/<name>.png
    Theme theme;
    const char* open_note;   // workspace-relative, or nullptr for the grid
    Pane pane;
};

const Shot SHOTS[] = {
    {"main-window", Theme::KeepLight, nullptr, Pane::Split},
    {"note-split-view", Theme::KeepLight, "Projects/roadmap.md", Pane::Split},
    {"note-right-to-left", Theme::Nord, "Travel/cairo.md", Pane::Preview},
};

// Each shot runs the same steps: fill a workspace, write the settings, capture the app, check the
// picture, then store it. A failed ASSERT ends the whole test, so the shots after it are not
// taken.
TEST(ReadmeShots, MainWindowSplitViewAndARightToLeftNote) {
    const char* docs = std::getenv("BW_DOCS_SHOTS_DIR");
    for (const Shot& shot : SHOTS) {
        SCOPED_TRACE(shot.name);
        // A new fixture for each shot, so that the last_open of one cannot open a note in the
        // next.
        test::AppFixture fx;
        for (const FixtureNote& n : NOTES)
            test::write_file(fx.workspace() / n.rel, std::string("---\n") + n.front + "\n---\n" + n.body);
        fx.write_settings([&](Config& c) {
            c.theme = shot.theme;
            c.pane = shot.pane;
            // Left unset for the grid shot, where the check on current_note below expects no open
            // note.
            if (shot.open_note) c.last_open = shot.open_note;
        });
        test::AppShotOptions options;
        // readme_test.cpp holds the README's pictures under 400 * 1024 bytes, and a larger window
        // tends to make larger files.
        options.window.width = 1200.0f;
        options.window.height = 760.0f;
        options.frames = 12;
        options.prepare = [&](App& app) {
            app.expanded_folders = {"Projects", "Travel"};
            app.pane = shot.pane;
        };
        auto taken = test::capture_app(options);
        ASSERT_TRUE(taken) << taken.error();
        // A blank or nearly plain picture fails here. This check and the next are EXPECTs, so the
        // picture is still written and can be looked at after a failure.
        EXPECT_GT(test::distinct_colours(taken->image, 64), 20u);
        // Proves that last_open took effect: a note is open exactly when the shot names one.
        EXPECT_EQ(taken->app->current_note.has_value(), shot.open_note != nullptr);
        auto written = test::write_review_png(std::string("readme-") + shot.name, taken->image);
        ASSERT_TRUE(written) << written.error();
        // An empty variable counts as unset; otherwise the path below would be relative to the
        // working directory.
        if (docs && *docs) {
            auto copied = test::write_png((std::filesystem::path(docs) / (std::string(shot.name) + ".png")).string(),
                                          taken->image);
            ASSERT_TRUE(copied) << copied.error();
        }
    }
}

}  // namespace
}  // namespace bw
