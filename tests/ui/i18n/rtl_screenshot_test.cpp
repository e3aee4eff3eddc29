// Wrapped right-to-left and Myanmar text in a real window (Xvfb) with the
// program's own fonts, written as build/test-output/rtl-*.png to check by
// eye: the delete dialog in Hebrew and Arabic, an Arabic note in the viewer
// with bullets, tasks, numbers and a quote, and Myanmar dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/note_lifecycle.h"
#include "language_screens_fixture.h"
#include "support/app_screenshot.h"
#include "support/screenshot.h"

namespace bw::test {
namespace {

// Puts the app in a chosen language and state, saves the picture as a PNG and checks only that it
// was taken, shows that language and is not nearly flat; the layout itself is left to the eye.
// Each test goes through capture, which fills a fresh workspace, stores the language in the
// settings and then gives capture_app a callback that opens the dialog or note. A test with its
// own note passes a second callback, which writes plan.md before the app is captured; capture_note
// bundles both.
constexpr const char* ARABIC_NOTE =
    "---\ntitle: خطة الأسبوع\n---\n"
    "# خطة الأسبوع\n\n"
    "هذه ملاحظة قصيرة عن أعمال الأسبوع القادم، مكتوبة من اليمين إلى اليسار.\n\n"
    "- شراء الخبز والحليب\n"
    "  - من السوق القريب\n"
    "- زيارة المكتبة\n\n"
    "- [x] إرسال التقرير\n"
    "- [ ] ترتيب الملفات\n\n"
    "1. الاجتماع الأول\n"
    "2. مراجعة الخطة\n\n"
    "> الصبر مفتاح الفرج، والعمل القليل الدائم خير من الكثير المنقطع.\n\n"
    "- an English item stays at the left\n";

// A failed ASSERT here returns from this function only, so a test that captures several pictures
// still goes on to the next one.
void capture(const std::string& name, const char* code, const std::function<void(App&, const AppFixture&)>& prepare,
             const std::function<void(AppFixture&)>& workspace = {}) {
    AppFixture fx;
    write_language_workspace(fx);
    // Runs after the common notes are written, so it can add to them or replace them; the default
    // empty function tests false and is skipped.
    if (workspace) workspace(fx);
    const auto row = language_row_by_code(code);
    ASSERT_TRUE(row.has_value()) << code;
    fx.write_settings([&](Config& c) { c.language = LanguageChoice::fixed(*row); });
    AppShotOptions options;
    options.frames = 12;
    // Holds fx by reference, which works because capture_app runs while fx is still in scope.
    options.prepare = [&](App& app) { prepare(app, fx); };
    auto taken = capture_app(options);
    ASSERT_TRUE(taken) << taken.error();
    // The row was only written to the settings, so this shows that the app took it up from there.
    EXPECT_EQ(ui_language_row(), *row);
    auto written = write_review_png(name, taken->image);
    ASSERT_TRUE(written) << written.error();
    // An image of one flat colour has a single distinct colour and fails.
    EXPECT_GT(distinct_colours(taken->image, 64), 20u);
}

void open_delete(App& app, const AppFixture& fx) {
    // Path and title repeat the inbox.md that write_language_workspace creates, so both must
    // change together.
    app.dialog = dlg::Delete{fx.workspace() / "inbox.md", "Quick ideas"};
}

TEST(RtlScreenshots, DeleteDialogInHebrewAndArabic) {
    capture("rtl-delete-he", "he", open_delete);
    capture("rtl-delete-ar", "ar", open_delete);
}

TEST(RtlScreenshots, ArabicNoteInTheViewer) {
    capture(
        "rtl-note-viewer-ar", "ar",
        [](App& app, const AppFixture& fx) {
            const auto i = find_note_index(app, fx.workspace() / "plan.md");
            // Stops *i from being read when empty, but leaves only this lambda; control goes back
            // to capture_app.
            ASSERT_TRUE(i.has_value());
            ASSERT_TRUE(open_note(app, app.notes[*i], std::nullopt));
            // Set after open_note, so this pane has the last word.
            app.pane = Pane::Preview;
        },
        [](AppFixture& fx) { write_file(fx.workspace() / "plan.md", ARABIC_NOTE); });
}

TEST(RtlScreenshots, MyanmarDeleteAndPrintDialogs) {
    capture("rtl-myanmar-delete", "my", open_delete);
    capture("rtl-myanmar-print", "my", [](App& app, const AppFixture&) {
        // front() needs a non-empty list; the common workspace supplies five notes.
        ASSERT_TRUE(open_note(app, app.notes.front(), std::nullopt));
        app.dialog = dlg::Print{};
    });
}

// One direction problem per paragraph: Latin words inside Arabic and Hebrew, a decimal point
// beside a full stop, a percent sign, a hyphenated date, and Hebrew closing a wrapped English
// line.
constexpr const char* BIDI_NOTE =
    "---\ntitle: قراءة\ntags: [שלום, مرحبا, work]\n---\n"
    "قرأت كتاب Harry Potter.\n\n"
    "ورقم 3.14.\n\n"
    "נסה את Harry Potter.\n\n"
    "نسبة 50%\n\n"
    "التاريخ 2026-05-01 اليوم.\n\n"
    "An English paragraph that goes on long enough to wrap on a card, ending in these words: שלום עולם.\n";

// Spaces are few, so most line breaks have to be found inside unbroken runs of letters.
constexpr const char* THAI_NOTE =
    "---\ntitle: ภาษาไทย\n---\n"
    "คำดังนั้นหาตำแหน่งใหม่ให้กับข้อความนี้ ภาษาไทยเขียนติดกันโดยไม่เว้นวรรคระหว่างคำ "
    "และตัดบรรทัดได้เฉพาะระหว่างคำเท่านั้น ใบไม้ร่วงหล่นในฤดูใบไม้ร่วงทุกปี\n";

constexpr const char* MYANMAR_NOTE =
    "---\ntitle: မြန်မာစာ\n---\n"
    "မြန်မာစာသည်ရေးထားသောစာဖြစ်ပြီး စကားလုံးများကြားတွင်နေရာလွတ်မထားပါ။ "
    "ဤစာကြောင်းသည်ရှည်လျားသောကြောင့်မျဉ်းကြောင်းများစွာဖြင့်ပြသရမည်ဖြစ်သည်။ "
    "စာလုံးတစ်လုံးကိုနှစ်ပိုင်းမခွဲရပါ။\n";

// A note of `text` as plan.md, opened in `pane` (or the grid of cards when
// none).
void capture_note(const std::string& name, const char* code, const char* text, std::optional<Pane> pane) {
    capture(
        name, code,
        [pane](App& app, const AppFixture& fx) {
            // Without a pane no note is opened, and plan.md appears as a card among the others.
            if (!pane) return;
            const auto i = find_note_index(app, fx.workspace() / "plan.md");
            ASSERT_TRUE(i.has_value());
            ASSERT_TRUE(open_note(app, app.notes[*i], std::nullopt));
            app.pane = *pane;
        },
        [text](AppFixture& fx) { write_file(fx.workspace() / "plan.md", text); });
}

// Mixed directions, Thai and Myanmar laid out by the Unicode algorithms:
// bidi-*.png, thai-*.png, myanmar-*.png.
TEST(UnicodeTextScreenshots, MixedDirectionsThaiAndMyanmar) {
    // The same text under a left-to-right and a right-to-left interface, so the two pictures can
    // be compared.
    capture_note("bidi-viewer-en", "en", BIDI_NOTE, Pane::Preview);
    capture_note("bidi-viewer-ar", "ar", BIDI_NOTE, Pane::Preview);
    capture_note("bidi-cards-en", "en", BIDI_NOTE, std::nullopt);
    capture_note("thai-viewer", "en", THAI_NOTE, Pane::Split);
    capture_note("thai-cards", "th", THAI_NOTE, std::nullopt);
    capture_note("myanmar-viewer", "en", MYANMAR_NOTE, Pane::Split);
    capture_note("myanmar-cards", "my", MYANMAR_NOTE, std::nullopt);
}

}  // namespace
}  // namespace bw::test
