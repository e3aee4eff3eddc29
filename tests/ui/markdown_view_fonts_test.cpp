// The viewer after a font rebuild in a long note: the old heights stay as
// estimates, so the frame after the rebuild measures the view and a bounded
// number of other blocks, not the whole note; the rest follow frame by
// frame, the block at the top of the view stays where it is, and the layout
// ends exactly as a fresh measure with the new fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../theme/font_fixture.h"
#include "fonts/install/font_bank.h"
#include "fonts/install/font_install.h"
#include "fonts/script_fonts.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "markdown/block_parser.h"
#include "support/ui_harness.h"
#include "theme/apply_theme.h"
#include "theme/palette.h"
#include "ui/markdown/markdown_render.h"

namespace bw {
namespace {

TEST(MarkdownViewFontRebuild, MeasuresTheViewAtOnceAndTheRestBitByBitWithTheTopBlockKeptInPlace) {
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "Paragraph " + std::to_string(i) + " has enough words in it to wrap onto a second line here.\n\n";
        if (i % 7 == 0) text += "- item " + std::to_string(i) + "\n- another item\n\n";
    }
    const std::vector<Block> doc = parse_markdown(text);
    const Palette palette = theme_palette(Theme::KeepLight);
    const MarkdownCallbacks callbacks;
    enum class Where { Top, Middle, End };
    for (Where where : {Where::Top, Where::Middle, Where::End}) {
        SCOPED_TRACE(static_cast<int>(where));
        test::HarnessOptions o;
        o.own_atlas = true;
        test::UiHarness ui(o);
        apply_theme(ui.context(), Theme::KeepLight, 15.0f);
        FontBank& bank = font_bank(ui.context());
        bank.set_rebuild_interval(0.0);
        install_fonts(ui.context(), FontPairing::Gothic, Script::Japanese, test::test_fonts());
        double now = 0;
        ui.set_before_frame([&] { bank.update(now += 1.0); });
        float scroll_to = -1;
        auto view = [&](MarkdownViewCache& cache) {
            return [&] {
                ImGui::SetNextWindowPos({0, 0});
                ImGui::SetNextWindowSize({520, 600});
                ImGui::Begin("viewer", nullptr, ImGuiWindowFlags_NoDecoration);
                if (scroll_to >= 0) ImGui::SetScrollY(scroll_to);
                scroll_to = -1;
                render_markdown_view(cache, 1, doc, palette, callbacks, 15.5f, 14.5f);
                ImGui::End();
            };
        };
        auto scroll_y = [] { return ImGui::FindWindowByName("viewer")->Scroll.y; };
        const std::size_t most_frames = doc.size() / MAX_ESTIMATES_MEASURED_PER_FRAME + 2;
        auto settle = [&](MarkdownViewCache& cache) {
            for (std::size_t f = 0; f < most_frames && cache.estimated > 0; ++f) ui.frame();
            ui.frame();
        };
        MarkdownViewCache cache;
        ui.frame(view(cache));
        ui.frames(2);
        settle(cache);  // the first fonts may be baked again for glyphs the note asked for
        ASSERT_EQ(cache.estimated, 0u);
        const float total = cache.tops.back();
        scroll_to = where == Where::Top ? 0.0f : where == Where::Middle ? total / 2 : total;
        ui.frames(3);
        // The block at the top of the view and how far above the view's top it starts.
        const float scroll = scroll_y();
        const std::size_t anchor =
            static_cast<std::size_t>(std::upper_bound(cache.tops.begin(), cache.tops.end(), scroll) -
                                     cache.tops.begin()) - 1;
        const float offset = cache.tops[anchor] - scroll;

        const int rebuilds = bank.rebuild_count();
        install_fonts(ui.context(), FontPairing::Mono, Script::Japanese, test::test_fonts());
        int frames = 0;
        while (cache.font_rebuilds == rebuilds && frames < 10) {
            ui.frame();
            ++frames;
        }
        ASSERT_NE(cache.font_rebuilds, rebuilds) << "the fonts were not rebuilt";
        // The frame that saw the new fonts: the view, and at most the
        // bounded number of others.
        EXPECT_LT(cache.drawn, 60u);
        EXPECT_LE(cache.measured_estimates, MAX_ESTIMATES_MEASURED_PER_FRAME);
        EXPECT_GT(cache.estimated, doc.size() / 2);
        // Frame by frame the estimates are measured, and the top block stays put.
        for (std::size_t f = 0; f < most_frames && cache.estimated > 0; ++f) {
            ui.frame();
            EXPECT_LT(cache.drawn, 60u);
            EXPECT_LE(cache.measured_estimates, MAX_ESTIMATES_MEASURED_PER_FRAME);
            if (where != Where::End) EXPECT_NEAR(cache.tops[anchor] - scroll_y(), offset, 0.5f) << "frame " << f;
        }
        ASSERT_EQ(cache.estimated, 0u) << "the estimates never all got measured";
        ui.frame();
        if (where == Where::End) {
            // The view's end stays at the note's end.
            const ImGuiWindow* w = ImGui::FindWindowByName("viewer");
            EXPECT_NEAR(scroll_y(), w->ScrollMax.y, 0.5f);
        } else {
            EXPECT_NEAR(cache.tops[anchor] - scroll_y(), offset, 0.5f);
        }

        MarkdownViewCache fresh;
        ui.frame(view(fresh));
        ui.frames(2);
        settle(fresh);
        ASSERT_NE(fresh.tops.back(), total) << "the monospace fonts should change the heights";
        ASSERT_EQ(cache.heights.size(), fresh.heights.size());
        for (std::size_t i = 0; i < fresh.heights.size(); ++i) ASSERT_FLOAT_EQ(cache.heights[i], fresh.heights[i]) << i;
        destroy_font_bank(ui.context());
    }
}

}  // namespace
}  // namespace bw
