// The program's start in its real window: what is made on other threads
// while the window opens (the settings, the fonts, the logo) and what moved
// after the first frame (the icon) still reaches the window, and the first
// frame already draws the note shown at start, whole.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_window.h"
#include "app/early_start.h"
#include "app/runner.h"
#include "app_fixture.h"
#include "config/config.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "logo/logo.h"
#include "theme/apply_theme.h"
#include "support/env_var.h"
#include "support/missing_glyphs.h"
#include "support/screenshot.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef BW_HAVE_X11
#include <GLFW/glfw3.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// From glfw3native.h, which would also need the XRandR headers.
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);
#undef None  // Xlib's, against SettingsFault::None
#endif

namespace bw {
namespace {

constexpr std::uint32_t ICON_SIZE = 256;

struct FirstFrame {
    bool drawn = false;
    std::optional<std::filesystem::path> note;
    bool editor_drawn = false;
    int missing = -1;
    int rebuilds = -1;
    std::optional<std::string> toast;  // the status the first frame shows
    RgbaImage image;  // the first frame as drawn
};

// Runs the window until it first has nothing to do; `at_idle` looks at it
// then (GUI thread, the context current).
FirstFrame run_until_idle(const StartupArgs& args, const std::function<void(App&)>& at_idle = {}) {
    FirstFrame first;
    static ImFontGlyph marker;
    marker = test::missing_glyph_marker();
    AppWindowHooks hooks;
    hooks.before_each_frame = [](App&) { test::point_fallbacks_at(ImGui::GetIO().Fonts, marker); };
    hooks.after_first_frame = [&](App& app) {
        first.drawn = true;
        if (app.current_note) first.note = app.current_note->path;
        for (const ImGuiWindow* w : GImGui->Windows)
            if (w->Active && std::string_view(w->Name).find("bw-editor-pane") != std::string_view::npos)
                first.editor_drawn = true;
        first.missing = test::count_missing_glyphs(ImGui::GetDrawData());
        first.rebuilds = font_bank(ImGui::GetCurrentContext()).rebuild_count();
        if (app.status) first.toast = app.status->text;
        first.image = read_back_buffer();
    };
    // Asked from another thread: only that wakes a window going to sleep.
    std::jthread closer;
    hooks.on_idle = [&](App& app) {
        if (closer.joinable()) return;
        if (at_idle) at_idle(app);
        closer = std::jthread([] { request_close(); });
    };
    auto ran = run_app_window(args, hooks);
    EXPECT_TRUE(ran.has_value()) << (ran ? "" : ran.error());
    return first;
}

// The note the program shows at start is open and drawn in the very first
// frame, every character with its glyph: its text is baked with the first
// atlas rather than a frame (and a rebuild) later.
TEST(StartUp, TheFirstFrameDrawsTheStartNoteWhole) {
    struct Case {
        const char* name;
        bool named_on_command_line;  // else the getting-started note of an empty workspace
        const char* screenshot;
    };
    for (const Case c : {Case{"getting-started note", false, "start-first-frame-getting-started"},
                         Case{"note named on the command line", true, "start-first-frame-named-note"}}) {
        SCOPED_TRACE(c.name);
        test::AppFixture f;
        f.write_settings();
        StartupArgs args;
        args.workspace_override = f.workspace().string();
        std::filesystem::path want;
        if (c.named_on_command_line) {
            want = f.workspace() / "trip.md";
            test::write_note_file(want, "Trip – Ελλάδα", "Überfahrt nach Ηράκλειο, ½ Tag → «Knossós»\n");
            args.start_file = want.string();
        }
        const FirstFrame first = run_until_idle(args);
        ASSERT_TRUE(first.drawn);
        ASSERT_TRUE(first.note.has_value()) << "no note open in the first frame";
        if (c.named_on_command_line)
            EXPECT_EQ(std::filesystem::canonical(*first.note), std::filesystem::canonical(want));
        else
            EXPECT_NE(first.note->filename().string().find("BrindleWick"), std::string::npos) << *first.note;
        EXPECT_TRUE(first.editor_drawn) << "the first frame drew no editor";
        EXPECT_EQ(first.missing, 0) << "characters drawn without a glyph in the first frame";
        EXPECT_EQ(first.rebuilds, 1) << "the atlas was built more than once before the first frame";
        auto written = test::write_review_png(c.screenshot, first.image);
        EXPECT_TRUE(written) << written.error();
    }
}

// The font atlas is built once for a start that nothing disturbs: the first
// build already has the sizes the first screens ask for, so the first frame
// draws its text at them (not scaled) and no second build of the whole
// atlas follows it before the window goes idle. That build is made while
// the window opens, and taken unless the start note wants characters it
// lacks.
TEST(StartUp, TheFirstBuildHasTheSizesTheFirstScreensAskFor) {
    struct Case {
        const char* name;
        float font_size;
        float editor_font_size;
        Pane pane;
        bool long_note;  // else the getting-started note of an empty workspace
        const char* title = "Week";
        const char* other_title = nullptr;  // another note in the workspace
        // The atlas built while the window opened is the one drawn with;
        // else the first frame is drawn as soon as the text styles are
        // built, and its sizes are baked after it.
        bool built_ahead = true;
        // Whether the workspace's titles were read by the time the fonts
        // were planned (then the atlas built ahead has them) is the threads'
        // race: either way the start is one of the two above.
        bool either = false;
    };
    const Case cases[] = {
        {"getting-started note, default sizes", 14.0f, 15.0f, Pane::Split, false},
        {"long note with headings and code, larger text", 16.0f, 13.0f, Pane::Split, true},
        {"long note, smaller text, editor alone", 12.0f, 17.0f, Pane::Edit, true},
        {"long note, viewer alone", 14.0f, 15.0f, Pane::Preview, true},
        {"start note in characters no interface text has", 14.0f, 15.0f, Pane::Split, true, "ᚠᚢᚦ Ꮳ"},
        {"another note in characters no interface text has", 14.0f, 15.0f, Pane::Split, true, "Week", "ᚠᚢᚦ Ꮳ",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::AppFixture f;
        f.write_settings([&](Config& config) {
            config.font_size = c.font_size;
            config.editor_font_size = c.editor_font_size;
            config.pane = c.pane;
        });
        StartupArgs args;
        args.workspace_override = f.workspace().string();
        if (c.long_note) {
            std::string text = "Notes of a long week.\n\n";
            for (int day = 1; day <= 40; ++day)
                text += "## Day " + std::to_string(day) + "\n\nWalked *far*, wrote `code` and a [link](x.md).\n\n"
                        "### Detail\n\n- one\n- two\n\n```\nlet x = 1;\n```\n\n";
            test::write_note_file(f.workspace() / "week.md", c.title, text);
            if (c.other_title) test::write_note_file(f.workspace() / "other.md", c.other_title, "other\n");
            args.start_file = (f.workspace() / "week.md").string();
        }
        std::vector<float> sans_first, mono_first, sans_idle, mono_idle;
        int rebuilds_at_idle = -1;
        int built_ahead_taken = -1;
        auto tiers = [](std::vector<float>& sans, std::vector<float>& mono) {
            const FontBank& bank = font_bank(ImGui::GetCurrentContext());
            sans = bank.tier_sizes(FontFamily::Proportional);
            mono = bank.tier_sizes(FontFamily::Monospace);
        };
        AppWindowHooks hooks;
        bool first = true;
        hooks.after_each_frame = [&](App&) {
            if (first) tiers(sans_first, mono_first);
            first = false;
        };
        std::jthread closer;
        hooks.on_idle = [&](App&) {
            if (closer.joinable()) return;
            tiers(sans_idle, mono_idle);
            rebuilds_at_idle = font_bank(ImGui::GetCurrentContext()).rebuild_count();
            built_ahead_taken = font_bank(ImGui::GetCurrentContext()).built_ahead_taken();
            closer = std::jthread([] { request_close(); });
        };
        auto ran = run_app_window(args, hooks);
        ASSERT_TRUE(ran.has_value()) << ran.error();
        const bool built_ahead = c.either ? built_ahead_taken == 1 : c.built_ahead;
        EXPECT_EQ(built_ahead_taken, built_ahead ? 1 : 0);
        if (!built_ahead) {
            EXPECT_EQ(rebuilds_at_idle, 2);
            EXPECT_EQ(sans_first.size(), 3u) << "more than the text styles' sizes before the first frame";
            EXPECT_EQ(sans_idle.size(), 8u);
            continue;
        }
        EXPECT_EQ(rebuilds_at_idle, 1) << "the atlas was built again after the first frame";
        EXPECT_EQ(sans_first, sans_idle);
        EXPECT_EQ(mono_first, mono_idle);
        // Beyond the text styles: the editor's text is baked at its own size.
        if (c.pane != Pane::Preview)
            EXPECT_NE(std::find(mono_first.begin(), mono_first.end(), c.editor_font_size), mono_first.end());
    }
}

// The start toast's notices (settings that could not be used, a workspace
// that is no folder) are still on screen when the file named on the command
// line cannot be opened: that failure comes after them, not in their place.
TEST(StartUp, TheStartNoticesStayWhenTheStartFileCannotBeOpened) {
    struct Case {
        const char* name;
        std::function<void(test::AppFixture&, StartupArgs&)> setup;
        const char* notice;  // empty: none
    };
    const Case cases[] = {
        {"damaged settings",
         [](test::AppFixture& f, StartupArgs&) { test::write_file(f.settings_file(), "{\"theme\": \"nord\""); },
         "could not be used. Started with the default settings"},
        {"workspace option names nothing",
         [](test::AppFixture& f, StartupArgs& args) { args.workspace_override = f.path("nowhere").string(); },
         "Couldn't open the workspace "},
        {"nothing else to say", [](test::AppFixture&, StartupArgs&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::AppFixture f;
        test::EnvVar home{"HOME", f.path("home").string()};
        f.write_settings();
        StartupArgs args;
        args.workspace_override = f.workspace().string();
        const std::string missing = f.path("no-such-note.md").string();
        args.start_file = missing;
        c.setup(f, args);
        const std::optional<std::string> toast = run_until_idle(args).toast;
        if (!toast) {
            ADD_FAILURE() << "nothing said in the first frame";
            continue;
        }
        const std::string failure = "Couldn't open " + missing + ": ";
        if (*c.notice) {
            const auto notice_at = toast->find(c.notice);
            const auto failure_at = toast->find("\n" + failure);
            EXPECT_NE(notice_at, std::string::npos) << "the notice was lost: " << *toast;
            EXPECT_NE(failure_at, std::string::npos) << *toast;
            if (notice_at != std::string::npos && failure_at != std::string::npos) {
                EXPECT_LT(notice_at, failure_at) << *toast;
            }
        } else {
            EXPECT_TRUE(toast->starts_with(failure)) << *toast;
            EXPECT_EQ(toast->find('\n'), std::string::npos) << *toast;
        }
    }
}

// The texture's pixels, read back from the GPU.
std::vector<std::uint8_t> texture_pixels(GuiTexture texture, std::uint32_t size) {
    std::vector<std::uint8_t> pixels(std::size_t(size) * size * 4);
    glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<std::uintptr_t>(texture)));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

#ifdef BW_HAVE_X11
// The window's _NET_WM_ICON as RGBA rows: width, height, then one ARGB
// value per pixel.
std::optional<std::pair<int, std::vector<std::uint8_t>>> window_icon() {
    Display* display = glfwGetX11Display();
    const Window window = glfwGetX11Window(glfwGetCurrentContext());
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, icon, 0, 1L << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || !data)
        return std::nullopt;
    // Format 32 comes as longs, whatever their width.
    const long* values = reinterpret_cast<const long*>(data);
    std::optional<std::pair<int, std::vector<std::uint8_t>>> result;
    if (format == 32 && count >= 2 && values[0] == values[1] && count == 2 + std::size_t(values[0] * values[1])) {
        std::vector<std::uint8_t> rgba;
        for (unsigned long i = 2; i < count; ++i) {
            const auto argb = static_cast<std::uint32_t>(values[i]);
            rgba.insert(rgba.end(), {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb),
                                     std::uint8_t(argb >> 24)});
        }
        result.emplace(int(values[0]), std::move(rgba));
    }
    XFree(data);
    return result;
}
#endif

// The logo drawn ahead on another thread is the same logo: the texture the
// top bar and the about dialog draw, and the window's icon, given after the
// first frame.
TEST(StartUp, TheLogoTextureAndTheWindowIconAreTheLogo) {
    test::AppFixture f;
    test::write_note_file(f.workspace() / "a.md", "Alpha", "alpha\n");
    f.write_settings();
    StartupArgs args;
    args.workspace_override = f.workspace().string();
    std::vector<std::uint8_t> texture;
    std::optional<std::pair<int, std::vector<std::uint8_t>>> icon;
    run_until_idle(args, [&](App& app) {
        ASSERT_NE(app.logo_texture, nullptr);
        texture = texture_pixels(app.logo_texture, LOGO_TEXTURE_SIZE);
#ifdef BW_HAVE_X11
        icon = window_icon();
#endif
    });
    EXPECT_TRUE(texture == render_logo(LOGO_TEXTURE_SIZE)) << "the logo texture differs from the logo";
#ifdef BW_HAVE_X11
    ASSERT_TRUE(icon.has_value()) << "the window has no icon";
    EXPECT_EQ(icon->first, int(ICON_SIZE));
    EXPECT_TRUE(icon->second == render_logo(ICON_SIZE)) << "the window icon differs from the logo";
#endif
}

// What the early work hands to make_app is what make_app would have loaded
// and planned itself, and a font plan for other settings is not used.
TEST(StartUp, TheEarlyWorkGivesWhatLoadingNowWould) {
    test::AppFixture f;
    f.write_settings([](Config& c) {
        c.font_size = 17.0f;
        c.theme = Theme::KeepDark;
    });
    auto early = EarlyStart::begin(load_config_checked(), {16, 40});
    const SettingsLoad loaded = early->take_settings();
    EXPECT_EQ(loaded.fault, SettingsFault::None);
    EXPECT_EQ(loaded.config.font_size, 17.0f);
    EXPECT_EQ(loaded.config.theme, Theme::KeepDark);
    EXPECT_EQ(loaded.config.workspace, f.workspace());
    EXPECT_TRUE(early->logo(16) == render_logo(16));
    EXPECT_TRUE(early->logo(40) == render_logo(40));
    EXPECT_TRUE(early->logo(40) == render_logo(40)) << "asked again, drawn again";
    EXPECT_TRUE(early->logo(24) == render_logo(24)) << "a size not drawn ahead";

    ImGuiContext* ctx = ImGui::CreateContext();
    Config other = loaded.config;
    other.theme = Theme::KeepLight;
    EXPECT_FALSE(early->take_fonts(ctx, other).has_value()) << "a plan for another theme was used";
    EXPECT_TRUE(early->take_fonts(ctx, loaded.config).has_value());
    EXPECT_FALSE(early->take_fonts(ctx, loaded.config).has_value()) << "the plan was used twice";
    destroy_font_bank(ctx);
    ImGui::DestroyContext(ctx);
}

// The window waits for the atlas built ahead before it draws, so it is built
// only with the characters the first frame will ask for known: the
// workspace's titles among them. While they are still being read (a large
// workspace) none is built, and the window does not wait for an atlas it
// would throw away.
TEST(StartUp, TheAtlasIsBuiltAheadOnlyWhenTheWorkspacesTitlesAreKnown) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> titles;  // nothing: still being read
        bool built_ahead;
        std::u32string drawn = U"";  // characters of the titles the first build must have
    };
    const Case cases[] = {
        {"titles still being read", std::nullopt, false},
        {"an empty workspace", std::vector<std::string>{}, true},
        {"titles in the interface's characters", std::vector<std::string>{"Week", "Plans for May"}, true, U"WP"},
        {"titles in characters no interface text has", std::vector<std::string>{"週末の買い物", "ᚠᚢᚦ notes"}, true, U"週末買物"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::AppFixture f;
        int asked = 0;
        auto early = EarlyStart::begin(load_config_checked(), {}, std::nullopt, [&asked, titles = c.titles] {
            ++asked;
            return titles;
        });
        const SettingsLoad loaded = early->take_settings();  // before any context, as the window waits
        EXPECT_EQ(asked, 1);
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGuiContext* ctx = ImGui::CreateContext();
        ImGui::SetCurrentContext(ctx);
        ASSERT_TRUE(early->take_fonts(ctx, loaded.config).has_value());
        FontBank& bank = font_bank(ctx);
        EXPECT_EQ(bank.built_ahead_offered(), c.built_ahead);
        // What the window does before its first frame, the notes read.
        apply_theme(ctx, loaded.config.theme, loaded.config.font_size);
        if (bank.built_ahead_offered()) expect_start_sizes(bank, loaded.config);
        for (const std::string& title : c.titles.value_or(std::vector<std::string>{}))
            bank.want_text(FontFamily::Proportional, title);
        EXPECT_TRUE(bank.update(0.0));
        EXPECT_EQ(bank.built_ahead_taken(), c.built_ahead ? 1 : 0) << "an atlas built ahead was thrown away";
        const ImFont* body = bank.text_style(TextStyle::Body).font;
        ASSERT_NE(body, nullptr);
        for (char32_t ch : c.drawn)
            EXPECT_NE(body->FindGlyphNoFallback(static_cast<ImWchar>(ch)), nullptr) << "U+" << std::hex << unsigned(ch);
        destroy_font_bank(ctx);
        ImGui::DestroyContext(ctx);
        ImGui::SetCurrentContext(previous);
    }
}

// The note named at start is read ahead only when it is a regular file: the
// window waits for that work, and a FIFO nobody writes to would hold it
// forever (the note itself is then refused as no regular file).
TEST(StartUp, TheEarlyWorkDoesNotWaitOnAStartFileThatIsNoRegularFile) {
    test::AppFixture f;
    const std::filesystem::path fifo = f.workspace() / "pipe.md";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto early = EarlyStart::begin(load_config_checked(), {}, fifo, {});
    auto settings = std::async(std::launch::async, [&] { return early->take_settings(); });
    const bool done = settings.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!done) {
        // Let a blocked reader through, so the test ends.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_TRUE(done) << "the early work waited for a writer to the start file's FIFO";
    EXPECT_EQ(settings.get().fault, SettingsFault::None);
}

// A damaged settings file is reported from the early work as make_app
// reported it: the start toast tells where its text is kept.
TEST(StartUp, ADamagedSettingsFileIsReportedByTheEarlyWork) {
    test::AppFixture f;
    std::filesystem::create_directories(f.settings_file().parent_path());
    { std::ofstream(f.settings_file()) << "{ not json"; }
    auto early = EarlyStart::begin(load_config_checked(), {});
    const SettingsLoad loaded = early->take_settings();
    EXPECT_EQ(loaded.fault, SettingsFault::Damaged);
    EXPECT_EQ(loaded.path, f.settings_file());
}

}  // namespace
}  // namespace bw
