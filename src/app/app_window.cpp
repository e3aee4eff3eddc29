#include "app/app_window.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/dispatch.h"
#include "app/early_start.h"
#include "app/note_over_results.h"
#include "app/runner.h"
#include "app/started_scan.h"
#include "fonts/install/apply_ui_language.h"
#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "theme/apply_theme.h"
#include "ui/dialogs/show_dialogs.h"

namespace bw {

namespace {

constexpr std::uint32_t WINDOW_ICON_SIZE = 256;

GuiTexture upload_texture(const std::vector<std::uint8_t>& rgba, std::uint32_t size) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(size), GLsizei(size), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return reinterpret_cast<GuiTexture>(static_cast<std::uintptr_t>(id));
}

// Texts known before they are drawn, asked for as they change so the first
// frame that shows them is drawn whole rather than with boxes until the next
// rebuild: a note just opened (title and text), the workspace's titles after
// a scan, the search results' snippets.
struct WantedTexts {
    std::optional<std::filesystem::path> note;
    std::size_t dialog = 0;  // the kind of dialog open (Dialog's index)
    std::optional<std::uint64_t> notes_revision;
    std::optional<std::uint64_t> results_revision;
};

void want_known_texts(const App& app, FontBank& bank, WantedTexts& last) {
    std::optional<std::filesystem::path> note;
    if (app.current_note) note = app.current_note->path;
    if (note != last.note && app.current_note) {
        for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace}) {
            bank.want_ahead(family, app.current_note->title);
            bank.want_ahead(family, app.editor_text);
        }
    }
    last.note = note;
    // A dialog's documents (the guide, the licence) are baked before its
    // first frame: drawn a frame before their glyphs, they would show the
    // fallback mark until the next rebuild.
    if (app.dialog.index() != last.dialog) {
        for (const std::string_view text : dialog_documents(app.dialog))
            for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace}) bank.want_ahead(family, text);
        last.dialog = app.dialog.index();
    }
    if (last.notes_revision != app.notes_revision) {
        for (const Note& n : app.notes) bank.want_text(FontFamily::Proportional, n.title);
        last.notes_revision = app.notes_revision;
    }
    if (last.results_revision != app.results_revision) {
        for (const SearchHit& hit : app.results) bank.want_text(FontFamily::Proportional, hit.snippet);
        last.results_revision = app.results_revision;
    }
}

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

AppSeams gui_app_seams(ImGuiContext* ctx) {
    AppSeams seams;
    seams.apply_language = [ctx](const Config& config) { return apply_ui_language(ctx, config); };
    seams.apply_theme = [ctx](Theme theme, float font_size) { apply_theme(ctx, theme, font_size, content_scale()); };
    seams.make_texture = upload_texture;
    seams.set_clipboard = [](std::string_view text) { ImGui::SetClipboardText(std::string(text).c_str()); };
    seams.request_repaint_after = [](AppClock::duration delay) { request_repaint_after(delay); };
    seams.request_repaint = [] { request_repaint(); };  // wakes the loop from a worker thread
    return seams;
}

std::expected<void, std::string> run_app_window(StartupArgs args, AppWindowHooks hooks) {
    // Opening the window is mostly the display driver loading; the fonts,
    // the logo and the workspace's notes are made meanwhile, from settings
    // read once, here.
    SettingsLoad settings = load_config_checked();
    std::optional<StartedScan> started = start_workspace_scan(args, settings.config);
    std::optional<std::filesystem::path> start_note;
    if (args.start_file)
        start_note = *args.start_file;
    else if (settings.config.last_open)
        start_note = start_workspace(args, settings.config) / *settings.config.last_open;
    ScannedTitles scanned_titles;
    if (started) {
        scanned_titles = [result = started->result, done = started->done]() -> std::optional<std::vector<std::string>> {
            if (!done->load(std::memory_order_acquire) || !*result) return std::nullopt;
            std::vector<std::string> titles;
            for (const Note& note : (*result)->notes) titles.push_back(note.title);
            return titles;
        };
    }
    std::shared_ptr<EarlyStart> early = EarlyStart::begin(std::move(settings), {LOGO_TEXTURE_SIZE, WINDOW_ICON_SIZE},
                                                          std::move(start_note), std::move(scanned_titles));

    std::unique_ptr<App> app;
    WantedTexts wanted;
    float applied_scale = 0.0f;
    bool first_frame_reported = false;
    bool icon_given = false;

    RunnerCallbacks cb;
    // The fonts' atlas is built on the early thread while the window opens;
    // it must be done before ImGui has a context (see FontBank::build_ahead).
    cb.before_context = [&] { early->wait_fonts(); };
    cb.before_frame = [&] {
        ImGuiContext* ctx = ImGui::GetCurrentContext();
        if (!app) {
            app = make_app(args, with_early_start(gui_app_seams(ctx), ctx, early), std::move(started));
            applied_scale = content_scale();
            // The note shown at start is opened before the first frame, so
            // that frame draws it, and the fonts are baked once for it and
            // the screens rather than again a frame later. What opening it
            // says (a file that can't be read) follows the start toast's
            // notices rather than replacing them before they were ever shown.
            const std::optional<StatusMessage> notices = app->status;
            run_action_queue(*app);
            if (notices && app->status && app->status->text != notices->text)
                set_status(*app, notices->text + "\n" + app->status->text);
            // Only an atlas built ahead has them at no cost to the first
            // frame; else the first build is kept to the text styles.
            if (font_bank(ctx).built_ahead_offered()) expect_start_sizes(font_bank(ctx), app->config);
        }
        if (hooks.frame_began) hooks.frame_began(*app);
        // The icon is not needed for the first frame: it is given right after.
        if (first_frame_reported && !icon_given) {
            set_window_icon(RgbaImage{int(WINDOW_ICON_SIZE), int(WINDOW_ICON_SIZE), early->logo(WINDOW_ICON_SIZE)});
            icon_given = true;
        }
        app->before_frame();
        FontBank& bank = font_bank(ctx);
        const float scale = content_scale();
        bank.set_content_scale(scale);
        if (scale != applied_scale) {  // moved to a screen of another density
            apply_theme(ctx, app->config.theme, app->config.font_size, scale);
            applied_scale = scale;
        }
        want_known_texts(*app, bank, wanted);
        if (bank.update(seconds_now())) font_atlas_changed();
        if (hooks.before_each_frame) hooks.before_each_frame(*app);
    };
    // Characters a frame found missing are baked for a frame of their own,
    // so a screen settles without waiting for input. Characters no font has
    // are remembered by the bank and want nothing more, so this ends.
    cb.pending = [&]() -> std::optional<std::chrono::steady_clock::duration> {
        // A font or theme change made by an action is applied before the
        // next frame, which must come without waiting for input.
        if (app && (app->rebuild_fonts || app->reapply_theme)) return std::chrono::steady_clock::duration::zero();
        auto due = font_bank(ImGui::GetCurrentContext()).rebuild_due_in(seconds_now());
        if (!due) return std::nullopt;
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(*due));
    };
    // Keys typed right after a shortcut that moves the keyboard (the search
    // field, a new note's editor) wait until the move is done.
    cb.hold_input = [&] {
        if (!app) return false;
        // The editor's requests are served only where the editor is drawn.
        const bool editor_drawn = note_text_on_screen(*app) && app->pane != Pane::Preview && !dialog_open(app->dialog);
        return app->focus_search || (editor_drawn && (app->focus_editor || app->pending_selection.has_value()));
    };
    cb.on_idle = [&] {
        if (app && hooks.on_idle) hooks.on_idle(*app);
    };
    cb.frame = [&] { app->update(); };
    cb.after_render = [&] {
        if (!first_frame_reported && hooks.after_first_frame) hooks.after_first_frame(*app);
        first_frame_reported = true;
        if (hooks.after_each_frame) hooks.after_each_frame(*app);
    };
    cb.on_closing = [&] {
        if (app) app->closing = true;
    };
    cb.on_exit = [&] {
        if (app) {
            if (auto report = app_exit_hook(*app)) std::fputs(report->c_str(), stderr);
        }
        destroy_font_bank(ImGui::GetCurrentContext());
    };
    return run_window(WindowOptions{}, std::move(cb));
}

}  // namespace bw
