// Every dialog and the settings window, opened for the first time in the
// real window in languages of other scripts, draws every character its
// fonts have from its first frame on: a frame never shows the fallback mark
// for a glyph that is merely not baked yet (the user guide and the licence
// in Japanese showed it for half a second). Read from the texts that reach
// the frame's draw lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app_window.h"
#include "app/runner.h"
#include "app_fixture.h"
#include "bw_item_hooks.h"
#include "fonts/icons/icon_codes.h"
#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace bw {
namespace {

// A text given to a draw list in the frame being drawn.
struct Painted {
    const ImDrawList* list;
    const ImFont* font;
    std::string text;
};
std::vector<Painted>* g_painted = nullptr;

void record_painted(ImDrawList* list, const ImFont* font, float, const ImVec2&, ImU32 col, const char* begin,
                    const char* end, float, const ImVec4*) {
    if (!g_painted || !begin || (col & IM_COL32_A_MASK) == 0) return;
    if (!end) end = begin + std::char_traits<char>::length(begin);
    g_painted->push_back({list, font ? font : list->_Data->Font, std::string(begin, end)});
}

// The characters of this frame's painted texts that their font drew as the
// fallback, in the draw lists the frame shows (a window ImGui keeps hidden
// for its first frame while it measures itself is not seen).
std::set<char32_t> drawn_without_glyph(const std::vector<Painted>& painted) {
    std::set<const ImDrawList*> shown;
    if (const ImDrawData* data = ImGui::GetDrawData())
        for (const ImDrawList* list : data->CmdLists) shown.insert(list);
    std::set<char32_t> out;
    for (const Painted& p : painted) {
        if (!shown.contains(p.list) || !p.font) continue;
        for (std::size_t pos = 0; pos < p.text.size();) {
            const char32_t c = text::decode_next(p.text, pos);
            if (c < 0x20 || c == 0x7F) continue;
            const char32_t code = icon_display_code(c);
            if (code > IM_UNICODE_CODEPOINT_MAX) continue;
            if (!const_cast<ImFont*>(p.font)->FindGlyphNoFallback(static_cast<ImWchar>(code))) out.insert(c);
        }
    }
    return out;
}

std::string code_points(const std::set<char32_t>& chars) {
    std::string out;
    for (const char32_t c : chars) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned>(c));
        out += buf;
        text::append_utf8(out, c);
        out += "  ";
    }
    return out;
}

struct Opened {
    std::string name;
    std::set<char32_t> first;    // drawn without a glyph in some frame before the window settled
    std::set<char32_t> settled;  // still so in the last frame: no font has them
    int frames = 0;
};

// Opens each of `dialogs` in turn, each once the window has settled on the
// one before, and reads every frame until the window is idle again.
std::vector<Opened> open_each(const std::string& code, const std::vector<std::pair<std::string, Dialog>>& dialogs) {
    test::AppFixture fx;
    const std::optional<std::uint8_t> row = language_row_by_code(code);
    EXPECT_TRUE(row.has_value()) << code;
    if (!row) return {};
    setenv("BRINDLE_WICK_LANG", code.c_str(), 1);
    test::write_note_file(fx.workspace() / "note.md", "ノート", "本文 text\n");
    fx.write_settings([&](Config& c) {
        c.language = LanguageChoice::fixed(*row);
        c.last_open = "note.md";
    });

    std::vector<Painted> painted;
    g_painted = &painted;
    BwItemHooks& hooks_table = bw_item_hooks();
    const auto old_painted = hooks_table.text_painted;
    hooks_table.text_painted = record_painted;

    std::vector<Opened> opened;
    std::size_t next = 0;
    std::jthread waker;
    AppWindowHooks hooks;
    hooks.before_each_frame = [&](App&) { painted.clear(); };
    hooks.after_each_frame = [&](App&) {
        if (opened.empty()) return;
        Opened& now = opened.back();
        now.settled = drawn_without_glyph(painted);
        now.first.insert(now.settled.begin(), now.settled.end());
        ++now.frames;
    };
    hooks.on_idle = [&](App& app) {
        if (waker.joinable()) waker.join();
        if (next >= dialogs.size()) {
            waker = std::jthread([] { request_close(); });
            return;
        }
        app.dialog = dialogs[next].second;
        opened.push_back(Opened{dialogs[next].first});
        ++next;
        // Only a call from another thread wakes a window going to sleep.
        waker = std::jthread([] { request_repaint(); });
    };
    StartupArgs args;
    args.workspace_override = fx.workspace().string();
    const auto ran = run_app_window(args, hooks);
    if (waker.joinable()) waker.join();
    hooks_table.text_painted = old_painted;
    g_painted = nullptr;
    EXPECT_TRUE(ran.has_value()) << (ran ? "" : ran.error());
    EXPECT_EQ(opened.size(), dialogs.size()) << "the window closed before every dialog was opened";
    return opened;
}

TEST(DialogFirstFrames, NoFrameShowsTheFallbackForAGlyphTheFontsHave) {
    const std::vector<std::pair<std::string, Dialog>> dialogs = {
        {"about, licence", dlg::About{0}},
        {"help", dlg::Help{}},
        {"about, notices", dlg::About{1}},
        {"settings", dlg::Settings{}},
        {"rename", dlg::Rename{"ノート"}},
        {"new folder", dlg::NewFolder{}},
        {"delete", dlg::Delete{{}, "ノート"}},
        {"move", dlg::Move{}},
        {"print", dlg::Print{}},
        {"export", dlg::Export{}},
    };
    for (const char* code : {"ja", "zh-Hans", "ko", "ar", "hi", "th", "my"}) {
        SCOPED_TRACE(code);
        for (const Opened& o : open_each(code, dialogs)) {
            std::set<char32_t> filled_in;
            for (const char32_t c : o.first)
                if (!o.settled.contains(c)) filled_in.insert(c);
            EXPECT_TRUE(filled_in.empty()) << o.name << ": drawn as the fallback before the fonts had them baked: "
                                           << code_points(filled_in);
            EXPECT_GE(o.frames, 1) << o.name << " was never drawn";
        }
    }
}

}  // namespace
}  // namespace bw
