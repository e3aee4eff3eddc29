#pragma once
// The App: the one record holding the whole state of the running program.
// The window runner owns it; it is touched only on the GUI thread, by the
// frame update, the dispatcher, the drawing code and the exit hook.
//
//   bw::StartupArgs args;  args.query = "tag:work";
//   std::unique_ptr<bw::App> app = bw::make_app(args, bw::gui_app_seams(ctx));
//   bw::set_status_str(*app, tr("保存しました", "✔ Saved"));
//   …frames…
//   bw::app_exit_hook(*app);   // writes a dirty note, then the settings
//
// Tests build an App without a window: make_app(args, AppSeams{}) skips the
// fonts, the theme and the logo texture, and AppSeams::clock lets them move
// time by hand. The settings file is the one config_file_path() names, so a
// test points XDG_CONFIG_HOME (or HOME) at a temporary folder.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/action.h"
#include "app/dialog.h"
#include "app/editor_text.h"
#include "app/panel_layout.h"
#include "config/config.h"
#include "fonts/font_setup.h"
#include "llm/ai_types.h"
#include "llm/worker/ai_job.h"
#include "platform/channel.h"
#include "platform/programs.h"
#include "print/export/export_paths.h"
#include "print/print_types.h"
#include "search/search.h"
#include "storage/note.h"
#include "storage/scan.h"
#include "theme/palette.h"

namespace bw {

struct NoteViewState;  // the note view's own widget state (ui/note_view)
struct TopBarState;    // the top bar's (ui/top_bar)

// Every monotonic time of the App (last edit, status, change check) comes
// from App::now(), i.e. from this one clock.
using AppClock = std::chrono::steady_clock;
using Instant = AppClock::time_point;
using NowFn = std::function<Instant()>;

// A toast lives this long after it was set.
inline constexpr std::chrono::milliseconds STATUS_DURATION{3000};
// A dirty note is saved once this much time has passed since the last edit.
inline constexpr std::chrono::milliseconds AUTOSAVE_DELAY{1200};
// Outside changes of the workspace are looked for at most this often.
inline constexpr std::chrono::seconds CHANGE_CHECK_INTERVAL{4};
// After a failed save of the open note the autosave waits this long before
// trying again, twice as long after each further failure, at most
// SAVE_RETRY_LONGEST: a folder that stays read-only must not cost a write
// attempt every frame.
inline constexpr std::chrono::milliseconds SAVE_RETRY_FIRST{1000};
inline constexpr std::chrono::milliseconds SAVE_RETRY_LONGEST{30000};

inline constexpr std::string_view VERSION = "1.0.0";

// What the command line asked for; consumed by make_app.
struct StartupArgs {
    std::string query;                              // -s/--search; empty when none
    std::optional<std::string> start_file;          // the Markdown file named last
    std::optional<std::string> workspace_override;  // -w/--workspace, made absolute by main
    bool operator==(const StartupArgs&) const = default;
};

// The one transient message of the window.
struct StatusMessage {
    std::string text;  // as shown, in the interface language
    Instant set_at;
    // It says the open note could not be saved: a later save that succeeds
    // takes it away, so "Save failed" never shows beside "Saved".
    bool save_failure = false;
    // A frame has drawn it; until then it needs one at once.
    bool drawn = false;
};

// The autosave's wait after the open note's save failed.
struct SaveRetry {
    Instant at;                  // the next attempt, unless the note is edited first
    AppClock::duration delay{};  // the wait that led to `at`
    Instant edit;                // last_edit when it failed: a newer edit tries at once
};

// A GPU texture as the GUI draws it (ImTextureID); null when none was made.
using GuiTexture = void*;

// The logo's texture, drawn at most 56 points wide (the about dialog).
inline constexpr std::uint32_t LOGO_TEXTURE_SIZE = 128;

// The GUI work of building the App. Empty members are skipped, which is what
// headless tests do; gui_app_seams(ctx) fills them for the real window.
struct AppSeams {
    NowFn clock;  // empty: AppClock::now
    // Makes the settings' interface language current and installs its fonts;
    // returns what was found and the no-font warning. Empty: the language is
    // chosen the same way, with no font installed (scripts other than Latin,
    // Cyrillic and Greek then fall back to English).
    std::function<std::pair<FontSetup, std::optional<std::string>>(const Config&)> apply_language;
    std::function<void(Theme theme, float font_size)> apply_theme;
    // The settings file, loaded. Empty: load_config_checked.
    std::function<SettingsLoad()> load_settings;
    // The logo's pixels at a size. Empty: render_logo.
    std::function<std::vector<std::uint8_t>(std::uint32_t size)> logo_pixels;
    // Uploads a square RGBA image (straight alpha, rows top-down).
    std::function<GuiTexture(const std::vector<std::uint8_t>& rgba, std::uint32_t size)> make_texture;
    // Puts a text on the system clipboard. Empty: nothing (no window).
    std::function<void(std::string_view text)> set_clipboard;
    // Asks the window for a frame after `delay`. Empty: nothing (no window).
    std::function<void(AppClock::duration delay)> request_repaint_after;
    // How an assistant run is carried out. Empty: the real "bw-llm" worker.
    AiJobHooks ai_job;
    // Asks the window for a frame as soon as it can; called from background
    // jobs when their reply is ready, so it must be safe from any thread.
    // Empty: nothing (no window).
    std::function<void()> request_repaint;
    // Where the desktop's programs (opener, printer tools, save panels) are
    // looked for. None: the system's folders; tests put fake programs here.
    std::optional<ProgramFolders> program_folders;
    // The browsers that may print PDFs. None: the usual install places.
    std::optional<std::vector<PdfBrowser>> pdf_browsers;
};

// What the open note's file looked like on disk when we last read or wrote
// it; a different stamp before a save means another program changed it.
struct DiskStamp {
    std::int64_t mtime_ns = 0;
    std::uint64_t size = 0;
    bool operator==(const DiskStamp&) const = default;
};

struct App {
    // A blank App: default settings, no notes, nothing open, every job idle,
    // a new printer-settings channel. make_app fills it from the settings and
    // the workspace.
    explicit App(NowFn clock = {});
    // Stops a running assistant job: its worker must not go on streaming (or
    // keep a command-line program running) for an App that is gone.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Instant now() const { return clock ? clock() : AppClock::now(); }

    // The frame: before_frame runs before the GUI's NewFrame (font and theme
    // rebuilds need the atlas unlocked); update draws the frame and runs the
    // action queue. Both only with a current GUI context.
    void before_frame();
    void update();

    NowFn clock;
    AppSeams seams;  // the GUI work make_app was given, kept for the actions

    // Settings and workspace.
    Config config;
    // The folder the notes were scanned from. config.workspace is what the
    // settings window's field holds, possibly half typed; everything that
    // touches notes on disk (scans, the change check, new notes, Move, the
    // trash) uses this one, and Reload or the next start takes the typed
    // folder (adopt_configured_workspace).
    std::filesystem::path scanned_workspace;
    FolderNode tree;
    std::vector<Note> notes;  // note order
    std::uint64_t unreadable = 0;
    bool truncated = false;
    // Raised whenever `notes` changes (scan, save, colour or pin on disk), so
    // the screens keep what they derive from the list until it changes.
    std::uint64_t notes_revision = 0;
    WorkspaceSignature signature;
    Instant last_change_check;

    // Search.
    std::string query;
    std::vector<SearchTerm> terms;
    std::vector<std::string> highlight_terms;
    std::vector<SearchHit> results;
    std::uint64_t results_revision = 0;  // raised whenever `results` is recomputed

    std::vector<Action> actions;  // drained at the end of each frame

    FontSetup font_setup;

    // Sidebar.
    std::optional<std::string> selected_folder;  // none: all notes
    std::set<std::string> expanded_folders;

    // The open note. editor_text, last_edit and dirty mean something only
    // while current_note is set, and are replaced with it.
    std::optional<Note> current_note;
    EditorText editor_text;  // follows the editor widget while the user types
    Instant last_edit;
    bool dirty = false;
    // Set while the open note's last save failed; none after a success or
    // when another note opens.
    std::optional<SaveRetry> save_retry;
    // The window was told to close: its last frames only hand queued keys to
    // the editor, so what shows the text (the viewer) does no work for them.
    bool closing = false;
    // Raised whenever editor_text is replaced from outside the editor widget
    // (a note opened, a command applied), so the widget reloads its copy.
    std::uint64_t editor_generation = 0;
    // Raised by every opening of a note, so the editor starts a fresh undo
    // history even for a new note under a name a closed one had.
    std::uint64_t note_openings = 0;
    std::pair<std::size_t, std::size_t> selection{0, 0};  // characters
    std::optional<std::pair<std::size_t, std::size_t>> pending_selection;
    bool focus_editor = false;                 // the editor takes the keyboard next frame
    // The ImGui id of a field that cancels its typing on Esc, set by the
    // field each frame it has the keyboard: Esc is then the field's alone.
    std::uint32_t escape_cancels_field = 0;
    std::string editor_id = "###bw-note-editor";  // the editor's fixed widget id
    std::optional<std::filesystem::path> last_opened_path;  // kept after the note closes
    // A note opened while a query is typed (from a hit, the sidebar) is shown
    // over the search results, which come back with the back arrow, a new
    // query or the search box's focus. The query stays as typed.
    bool note_over_results = false;
    // The open note's file as we last read or wrote it (none: not known).
    std::optional<DiskStamp> open_note_disk;
    // What the note view's widgets keep between frames (the editor's own
    // text and undo, the viewer's parse); made by the note view when drawn.
    std::shared_ptr<NoteViewState> note_view;
    // What the top bar keeps between frames (the search text last drawn).
    std::shared_ptr<TopBarState> top_bar;

    std::optional<StatusMessage> status;
    Dialog dialog;
    // The note a Rename or Move dialog was opened for. Those dialogs act on
    // the open note, and the window doesn't block the rest of the program, so
    // they close when another note is opened rather than act on it.
    std::optional<std::filesystem::path> dialog_note;
    std::string language_search;  // the settings window's language filter; never saved
    bool note_view_shown = false;
    bool focus_search = false;
    // A click changed the screen under the pointer: the rest of its click
    // sequence (the second click of a double-click, a drag) must not act on
    // what is there now.
    struct ClickGuard {
        double armed_at = 0.0;  // ImGui time of the frame that changed the screen
        bool button_held = false;  // the button was still down then
        std::optional<Action> on_double_click;  // what finishing the double-click means
    };
    std::optional<ClickGuard> click_guard;
    Pane pane = Pane::Split;
    // Widths of the side panels as dragged (points); the sidebar's starts
    // from the settings, the assistant panel's at its default.
    float sidebar_panel_width = 260.0f;
    float assistant_panel_width = ASSISTANT_DEFAULT_WIDTH;

    // Appearance. The palette follows config.theme: set at start and by
    // SetTheme, the one place the theme changes, so no frame recomputes it.
    Palette palette;
    bool reapply_theme = false;
    bool rebuild_fonts = false;
    GuiTexture logo_texture = nullptr;  // LOGO_TEXTURE_SIZE pixels square

    // Background jobs.
    PrinterListState printers;
    Sender<std::string> printer_action_tx;  // cloned into each printer-settings job
    Receiver<std::string> printer_action_rx;
    // Openers are watched for a failing exit on their own thread, so a slow
    // one never holds the window; the failure's status text comes back here.
    std::pair<Sender<std::string>, Receiver<std::string>> opener_reports = make_channel<std::string>();
    AssistantState assistant;
    ExportDialogState export_dialog;

private:
    App(NowFn clock, std::pair<Sender<std::string>, Receiver<std::string>> printer_channel);
};

// Builds the App in start-up order: settings (with the -w override), the
// interface language and fonts, the theme, the logo texture, the workspace
// scan, the start-up search, the start note, and the getting-started note in
// an empty workspace. Never fails.
std::unique_ptr<App> make_app(const StartupArgs& args, const AppSeams& seams);

// The seams' apply_language, or without one the same choice of language with
// no font installed.
std::pair<FontSetup, std::optional<std::string>> apply_language(const AppSeams& seams, const Config& config);

// The exit hook: writes the open note when dirty, then the settings. Nothing
// can be shown in the window any more, so when the note can't be written its
// unsaved text is kept in a copy (keep_unsaved_copy) and the result is a line
// for standard error saying where; none when all went well. A settings write
// failure is dropped.
std::optional<std::string> app_exit_hook(App& app);

// The toast: replaces the status with `text`, set now.
void set_status(App& app, std::string text);
void set_status_str(App& app, std::string_view text);

}  // namespace bw
