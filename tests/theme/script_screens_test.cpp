// The test screen: every script group drawn in every theme in a real window
// (Xvfb), written as PNG files into the test output folder for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "app/runner.h"
#include "font_fixture.h"
#include "fonts/install/font_bank.h"
#include "fonts/install/font_install.h"
#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "support/program_screenshot.h"
#include "support/screenshot.h"
#include "theme/apply_theme.h"
#include "theme/theme_text.h"

namespace bw {
namespace {

// The file field names both the written picture and the generated test case, so it has to be
// unique per row. The script field picks the fonts to install, while language only sets the
// interface language.
struct ScriptGroup {
    const char* file;
    const char* language;  // interface language while drawing
    Script script;
    const char* sample;
};
// Each language code here must have a row in the languages table, because the test dereferences
// the lookup without checking it.
const ScriptGroup GROUPS[] = {
    {"latin", "en", Script::Latin, "The quick brown fox — ¿Qué tal? Ça va. Zażółć gęślą jaźń."},
    {"japanese", "ja", Script::Japanese, "吾輩は猫である。名前はまだ無い。カタカナ、ひらがな、漢字。"},
    {"chinese-simplified", "zh-Hans", Script::HanSimplified, "简体中文：这是一条笔记，汉语拼音。"},
    {"chinese-traditional", "zh-Hant", Script::HanTraditional, "繁體中文：這是一條筆記，漢語。"},
    {"korean", "ko", Script::Hangul, "한국어 메모: 다람쥐 헌 쳇바퀴에 타고파."},
    {"arabic", "ar", Script::Arabic, "حفظ الملاحظة في المجلد ١٢٣ (مرحبا)"},
    {"hebrew", "he", Script::Hebrew, "שמירת הפתק בתיקייה 123 (שלום)"},
    {"devanagari", "hi", Script::Devanagari, "क्षत्रिय द्वारा स्थापित हिन्दी कार्य"},
    {"bengali", "bn", Script::Bengali, "বাংলা ভাষায় ক্ষমা ও স্মৃতি"},
    {"tamil", "ta", Script::Tamil, "தமிழ் மொழியில் குறிப்பு க்ஷ"},
    {"telugu", "te", Script::Telugu, "తెలుగు భాషలో గమనిక క్ష్మ"},
    {"thai", "th", Script::Thai, "ภาษาไทย น้ำใจ กี่ปี ผู้ใหญ่"},
    {"myanmar", "my", Script::Myanmar, "မြန်မာဘာသာ မှတ်စု"},
    {"ethiopic", "am", Script::Ethiopic, "ሰላም ዓለም፤ ማስታወሻ"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the group's file name in
// messages instead of the struct's raw bytes.
void PrintTo(const ScriptGroup& group, std::ostream* os) { *os << group.file; }

// The draw loop and the band height both use a literal 6 for the length of this array, so a theme
// added here needs those two changed as well.
constexpr Theme THEMES[] = {Theme::KeepLight, Theme::KeepDark, Theme::Paper,
                            Theme::Nord,      Theme::Solarized, Theme::Terminal};

ImU32 u32(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

class ScriptScreens : public ::testing::TestWithParam<ScriptGroup> {};

TEST_P(ScriptScreens, EveryThemeShowsTheScript) {
    const ScriptGroup& group = GetParam();
    // The interface language is global state shared with other tests in the process, so the old
    // row is kept here and put back as soon as the capture returns.
    const std::uint8_t saved = UI_LANGUAGE.load();
    UI_LANGUAGE.store(*language_row_by_code(group.language));
    // The display form the screens get; made once the fonts are installed
    // (they bring the shaping faces).
    std::string shaped;
    const float body = 16.0f;

    test::ScreenshotOptions options;
    options.window.width = 900;
    options.window.height = 720;
    options.frames = 3;
    int rebuilds = 0;
    // The order matters: the fonts bring the shaping faces, so the sample can only be turned into
    // its display form after install_fonts, and only then are the final characters known that the
    // bank is asked for.
    const auto setup = [&] {
        apply_theme(ImGui::GetCurrentContext(), Theme::KeepLight, body, content_scale());
        install_fonts(ImGui::GetCurrentContext(), FontPairing::Gothic, group.script, test::test_fonts());
        // Through the display lookup, as every interface text: the interface
        // language decides the base direction.
        shaped = tr_fmt("{sample}", "{sample}", {{"sample", group.sample}});
        // Asking for the glyphs before the first frame is what lets the rebuild count stay at one
        // at the end of the test.
        font_bank(ImGui::GetCurrentContext()).want_text(FontFamily::Proportional, shaped);
    };
    bool pixels_kept = false;
    const auto draw = [&] {
        // Once on the GPU, the atlas's pixels (an 8-bit and an RGBA copy of
        // the whole texture) are dropped.
        const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        // The flag is sticky: a single frame that still finds either pixel copy in memory leaves
        // it true for the check after the capture.
        pixels_kept |= atlas->TexPixelsAlpha8 != nullptr || atlas->TexPixelsRGBA32 != nullptr;
        FontBank& bank = font_bank(ImGui::GetCurrentContext());
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        // The window is cut into six equal strips, one per theme. With a display height of 720 a
        // strip is 120 high and the last one starts at 600.
        const float band = display.y / 6.0f;
        for (int i = 0; i < 6; ++i) {
            const Theme theme = THEMES[i];
            const Palette palette = theme_palette(theme);
            // The theme is applied before the pushes below. A pop restores the value saved at its
            // push, so a theme applied in between would be partly overwritten when the band ends.
            apply_theme(ImGui::GetCurrentContext(), theme, body, content_scale());
            ImGui::SetNextWindowPos(ImVec2(0, band * i));
            ImGui::SetNextWindowSize(ImVec2(display.x, band));
            ImGui::PushStyleColor(ImGuiCol_WindowBg, u32(palette.background));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 6));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 3));
            // ImGui takes a window's identity from the part starting at ###, so the index gives
            // each band a window of its own, with no visible title.
            const std::string id = "###band" + std::to_string(i);
            ImGui::Begin(id.c_str(), nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            {
                // The heading font holds only until the closing brace. The glyphs are therefore
                // requested twice, here for the heading font and after the scope for the body
                // font, since GetFont returns whichever is current.
                FontScope heading(TextStyle::Heading);
                const std::string_view name = theme_name(theme);
                bank.want_text(ImGui::GetFont(), shaped);
                ImGui::TextUnformatted(name.data(), name.data() + name.size());
                ImGui::SameLine();
                ImGui::TextUnformatted(shaped.c_str());
            }
            bank.want_text(ImGui::GetFont(), shaped);
            const ImVec2 card_min = ImGui::GetCursorScreenPos();
            // The card is added to the draw list before its text, so the text lands on top. Its
            // width leaves out the 12 points of window padding on both sides: on a 900 wide
            // display it runs from 12 to 888.
            ImGui::GetWindowDrawList()->AddRectFilled(
                card_min, ImVec2(card_min.x + display.x - 24, card_min.y + ImGui::GetTextLineHeight() + 4),
                u32(note_color32(NoteColor::Sage, palette)), 6.0f);
            ImGui::SetCursorScreenPos(ImVec2(card_min.x + 6, card_min.y + 2));
            ImGui::TextUnformatted(shaped.c_str());
            // Positions are counted from card_min, not from where the text left the cursor. The
            // card is one line plus 4 high, so an offset of one line plus 8 leaves a gap of 4
            // below it.
            ImGui::SetCursorScreenPos(ImVec2(card_min.x, card_min.y + ImGui::GetTextLineHeight() + 8));
            // The part from ### on fixes the button's ID whatever the translated label is. The
            // symbols put glyphs from outside the script's own sample into the same picture.
            const std::string label = std::string(tr("保存", "Save")) + " 🔍 ⚙ ✔###save";
            ImGui::Button(label.c_str());
            ImGui::SameLine();
            ImGui::PushStyleColor(ImGuiCol_Text, u32(palette.muted));
            ImGui::TextUnformatted(shaped.c_str());
            ImGui::PopStyleColor();
            ImGui::End();
            // These pops must match the three style variables and the one window colour pushed
            // before Begin; the text colour has already been popped.
            ImGui::PopStyleVar(3);
            ImGui::PopStyleColor();
        }
    };
    auto image = test::capture_with_program_fonts(options, setup, draw, &rebuilds);
    // This comes before the first ASSERT, which returns from the test on failure and would
    // otherwise leave the language changed for later tests.
    UI_LANGUAGE.store(saved);
    ASSERT_TRUE(image) << image.error();
    auto written = test::write_review_png(std::string("theme-") + group.file, *image);
    ASSERT_TRUE(written) << written.error();
    // Flat backgrounds and cards alone would give only a few colours, so this catches a picture in
    // which nothing much was drawn.
    EXPECT_GT(test::distinct_colours(*image, 64), 20u);
    EXPECT_FALSE(pixels_kept) << "the atlas kept its pixels in memory after the upload";
    if (needs_shaping(group.sample)) {
        // Shaped: drawn as the private-use glyphs of the script's font.
        const std::u32string chars = text::to_u32(shaped);
        ShapeFacesReader reader;
        auto shaped_glyph = [&](char32_t c) {
            return std::any_of(reader.faces().begin(), reader.faces().end(), [&](const ShapeFace& f) { return f.owns(c); });
        };
        EXPECT_TRUE(std::any_of(chars.begin(), chars.end(), shaped_glyph)) << shaped;
        // The range runs from the Hebrew block up to just before Hangul Jamo and takes in Arabic,
        // the Indic scripts, Thai and Myanmar. Even the Arabic digits of the sample (U+0661 to
        // U+0663) must have been replaced, while spaces and ASCII digits lie below it and may
        // stay.
        EXPECT_FALSE(std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 0x590 && c < 0x1100; }))
            << "left unshaped: " << shaped;
    }
    // The glyphs were all there from the first frame: no rebuild after the
    // initial one.
    EXPECT_EQ(rebuilds, 1);
}

// GoogleTest allows no hyphens in test names, and files such as "chinese-simplified" have them, so
// the name goes through test_name first.
INSTANTIATE_TEST_SUITE_P(Groups, ScriptScreens, ::testing::ValuesIn(GROUPS),
                         [](const auto& info) { return test::test_name(info.param.file); });

}  // namespace
}  // namespace bw
