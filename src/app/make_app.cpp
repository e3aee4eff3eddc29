/*
 * Builds the App at start-up and settles the open note at exit. make_app loads the settings,
 * installs fonts and theme while another thread reads the workspace, takes that scan, then queues
 * the first note to open and gathers warnings into one status message. A scan may also be started
 * before make_app; finish_scan accepts it only for the same folder and ignore list, and otherwise
 * the calling thread reads the notes. app_exit_hook saves the note, or tries to keep its unsaved
 * text elsewhere, before the settings are written.
 */
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "app/getting_started.h"
#include "app/note_lifecycle.h"
#include "app/panel_layout.h"
#include "app/started_scan.h"
#include "app/unsaved_copy.h"
#include "fonts/install/apply_ui_language.h"
#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "logo/logo.h"
#include "platform/file_io.h"
#include "platform/threads.h"
#include "shape/display_text.h"
#include "storage/note_file.h"

namespace bw {

namespace {

// A file named on the command line wins over the remembered note. Nothing is opened here: the
// action waits in app.actions until the queue is run. OpenNote carries an index into app.notes, so
// the scan must have been taken before this.
void queue_start_note(App& app, const StartupArgs& args) {
    if (args.start_file) {
        std::error_code ec;
        // canonical() fails for a path that doesn't exist; the path is then queued as it was
        // given.
        std::filesystem::path canonical = std::filesystem::canonical(*args.start_file, ec);
        app.actions.push_back(
            act::OpenPath{ec ? std::filesystem::path(*args.start_file) : canonical, OpenMode::Editor, true});
        return;
    }
    if (!app.config.last_open) return;
    for (std::size_t i = 0; i < app.notes.size(); ++i) {
        if (app.notes[i].rel_path == *app.config.last_open) {
            app.actions.push_back(act::OpenNote{i});
            return;
        }
    }
    // A file from outside the workspace is remembered by its absolute path.
    const std::filesystem::path outside(*app.config.last_open);
    // With ec, a path that can't be examined gives false instead of throwing, and no note is
    // queued.
    std::error_code ec;
    if (outside.is_absolute() && std::filesystem::is_regular_file(outside, ec))
        app.actions.push_back(act::OpenPath{outside, OpenMode::Editor});
}

// Called only when the scan found no notes, so no OpenNote index queued earlier can be upset by
// the reload.
void write_getting_started(App& app) {
    std::error_code ec;
    (void)std::filesystem::status(app.scanned_workspace, ec);
    if (ec) return;  // a workspace that doesn't exist gets no note
    if (!create_note_file(app.scanned_workspace, getting_started_title(), getting_started_body())) return;
    // The new file has no index in app.notes until the workspace is read again, and OpenNote needs
    // one.
    reload_workspace(app);
    for (std::size_t i = 0; i < app.notes.size(); ++i) {
        if (app.notes[i].title.find("BrindleWick") != std::string::npos) {
            app.actions.push_back(act::OpenNote{i});
            return;
        }
    }
}

// What start-up says about a settings file it could not use: the user's
// settings must never vanish without a word.
std::optional<std::string> settings_notice(const SettingsLoad& loaded) {
    const std::string path = loaded.path.string();
    switch (loaded.fault) {
        case SettingsFault::None:
            return std::nullopt;
        case SettingsFault::Unreadable:
            return tr_fmt("設定ファイル {path} を読み込めませんでした: {e}。既定の設定で起動しました。ファイルはそのまま残します。",
                          "Couldn't read the settings file {path}: {e}. Started with the default settings; the file is left as it is.",
                          {{"path", path}, {"e", loaded.error}});
        // Only names the copy, by adding to the full file name: settings.x becomes settings.x.bad.
        case SettingsFault::Damaged:
            return tr_fmt("設定ファイル {path} を使えませんでした。既定の設定で起動しました。内容は {copy} に残します。",
                          "The settings file {path} could not be used. Started with the default settings; its text is kept in {copy}.",
                          {{"path", path}, {"copy", path + ".bad"}});
    }
    // Each listed fault returns above; this covers a value outside the enumerators.
    return std::nullopt;
}

// A workspace that exists but is no folder (or a -w folder that doesn't
// exist) would show an empty list with no reason given.
std::optional<std::string> workspace_notice(const std::filesystem::path& workspace, bool named_on_command_line) {
    // stat follows symbolic links, so a link to a folder counts as a folder. A missing folder
    // gives a notice when it came from -w and none when it came from the settings.
    struct stat st {};
    int err = 0;
    if (::stat(workspace.c_str(), &st) != 0) {
        if (errno == ENOENT && !named_on_command_line) return std::nullopt;  // created when first needed
        // Kept at once, since later calls may overwrite errno.
        err = errno;
    } else if (!S_ISDIR(st.st_mode)) {
        err = ENOTDIR;
    }
    if (err == 0) return std::nullopt;
    return tr_fmt("ワークスペース {path} を開けませんでした: {e}", "Couldn't open the workspace {path}: {e}",
                  {{"path", workspace.string()}, {"e", os_error(err)}});
}

}  // namespace

// Without the seam, apply_ui_language still runs, but with an install step that gives an empty
// FontSetup.
std::pair<FontSetup, std::optional<std::string>> apply_language(const AppSeams& seams, const Config& config) {
    if (seams.apply_language) return seams.apply_language(config);
    return apply_ui_language(config, [](FontPairing, Script) { return FontSetup{}; }, read_process_env);
}

std::optional<StartedScan> start_scan_of(std::filesystem::path root, std::vector<std::string> ignore_dirs) {
    StartedScan started{std::move(root), std::move(ignore_dirs), std::make_shared<std::optional<WorkspaceScan>>(), {}};
    try {
        // The thread has its own copies of the root and ignore list and shares ownership of result
        // and done, so the StartedScan can be moved or returned while it runs.
        started.thread =
            std::jthread([result = started.result, done = started.done, root = started.root, ignore = started.ignore_dirs] {
                name_this_thread("bw-scan");
                *result = scan_workspace(root, ignore);
                // Set after the result is written, with release order: a reader that sees true
                // through an acquire load also sees the whole scan.
                done->store(true, std::memory_order_release);
            });
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread to be had: make_app reads the notes itself
    }
    return started;
}

// make_app chooses the workspace by the same rule. If the two differed, finish_scan would refuse
// the early scan and the notes would be read twice.
std::filesystem::path start_workspace(const StartupArgs& args, const Config& settings) {
    return args.workspace_override ? std::filesystem::path(*args.workspace_override) : settings.workspace;
}

std::optional<StartedScan> start_workspace_scan(const StartupArgs& args, const Config& settings) {
    return start_scan_of(start_workspace(args, settings), settings.ignore_dirs);
}

// Waits for the thread even when its scan turns out not to fit, then gives the scan or nothing.
// Call it once per scan: the result is moved out.
std::optional<WorkspaceScan> finish_scan(StartedScan& started, const std::filesystem::path& root,
                                         const std::vector<std::string>& ignore_dirs) {
    // The join is what makes reading *result from this thread free of a race; it must come before
    // the checks below.
    if (started.thread.joinable()) started.thread.join();
    if (started.root != root || started.ignore_dirs != ignore_dirs || !*started.result) return std::nullopt;
    return std::move(**started.result);
}

std::unique_ptr<App> make_app(const StartupArgs& args, const AppSeams& seams) {
    return make_app(args, seams, std::nullopt);
}

// The order matters: settings before the scan and fonts, the scan before the search and the start
// note, and the notices last.
std::unique_ptr<App> make_app(const StartupArgs& args, const AppSeams& seams, std::optional<StartedScan> started) {
    auto app = std::make_unique<App>(seams.clock);
    app->seams = seams;
    SettingsLoad loaded = seams.load_settings ? seams.load_settings() : load_config_checked();
    app->config = std::move(loaded.config);
    if (args.workspace_override) app->config.workspace = *args.workspace_override;
    std::vector<std::string> notices;
    if (auto n = settings_notice(loaded)) notices.push_back(std::move(*n));
    if (auto n = workspace_notice(app->config.workspace, args.workspace_override.has_value()))
        notices.push_back(std::move(*n));

    // The notes are read while the fonts are installed (if not already since
    // before the window opened): neither needs the other, and with a large
    // workspace each is a good part of the start.
    app->scanned_workspace = app->config.workspace;
    // A scan handed in is kept here even if it was made for another folder; finish_scan decides
    // that later. If no thread can be started, started stays empty.
    if (!started) started = start_scan_of(app->scanned_workspace, app->config.ignore_dirs);
    auto [font_setup, font_warning] = apply_language(seams, app->config);
    app->font_setup = std::move(font_setup);
    if (seams.apply_theme) seams.apply_theme(app->config.theme, app->config.font_size);
    if (seams.make_texture) {
        // The seam may hand over pixels drawn ahead; without it the logo is drawn here, on the
        // calling thread.
        const auto logo = seams.logo_pixels ? seams.logo_pixels(LOGO_TEXTURE_SIZE) : render_logo(LOGO_TEXTURE_SIZE);
        app->logo_texture = seams.make_texture(logo, LOGO_TEXTURE_SIZE);
    }

    std::optional<WorkspaceScan> scanned;
    if (started) scanned = finish_scan(*started, app->scanned_workspace, app->config.ignore_dirs);
    // The workspace is read here only when no usable scan came back.
    take_scan(*app, scanned ? std::move(*scanned) : scan_workspace(app->scanned_workspace, app->config.ignore_dirs));

    app->palette = theme_palette(app->config.theme);
    app->pane = app->config.pane;
    // The saved width is clamped, as a dragged one is, so the settings can't give a panel a width
    // that dragging would not allow.
    app->sidebar_panel_width = clamp_sidebar_width(app->config.sidebar_width);
    // Counts the scan just taken as the first check, so the next comes no sooner than
    // CHANGE_CHECK_INTERVAL from now.
    app->last_change_check = app->now();
    app->query = args.query;
    // Needs the notes from take_scan above.
    if (!app->query.empty()) rerun_search(*app);

    // Runs before the getting-started note is written, so last_open is looked up among the notes
    // that were already there.
    queue_start_note(*app, args);
    if (app->notes.empty()) write_getting_started(*app);
    if (font_warning) notices.push_back(std::move(*font_warning));
    // One toast at start: whatever else has been shown by now (the start
    // note's outcome) comes after these.
    if (!notices.empty()) {
        std::string text;
        for (const auto& n : notices) text += (text.empty() ? "" : "\n") + n;
        // The App holds a single status message, so an earlier one is joined on instead of lost:
        // notices A and B with status S become A, B, S on three lines.
        if (app->status) text += "\n" + app->status->text;
        set_status(*app, std::move(text));
    }
    return app;
}

// Returns a message only when the open note could not be saved; it is also returned when the
// unsaved text was kept in a copy, so that the user learns where.
std::optional<std::string> app_exit_hook(App& app) {
    save_open_note(app);
    std::optional<std::string> report;
    // A note still dirty after save_open_note counts as not saved.
    if (app.current_note && app.dirty) {
        const std::string note = app.current_note->path.string();
        // On success kept holds the path of the copy, on failure the error text; the two messages
        // use one each.
        if (auto kept = keep_unsaved_copy(app)) {
            report = fill_placeholders(
                lookup_translation(ui_language_row(),
                                   "brindlewick: {note} を保存できなかったため、未保存の内容を {copy} に残しました\n",
                                   "brindlewick: couldn't save {note}; its unsaved text was kept in {copy}\n"),
                {{"note", note}, {"copy", kept->string()}});
        } else {
            report = fill_placeholders(
                lookup_translation(ui_language_row(),
                                   "brindlewick: {note} を保存できず、未保存の内容も残せませんでした: {e}\n",
                                   "brindlewick: couldn't save {note} nor keep its unsaved text: {e}\n"),
                {{"note", note}, {"e", kept.error()}});
        }
    }
    (void)save_config(app.config);
    return report;
}

}  // namespace bw
