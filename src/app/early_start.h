#pragma once
// Start-up work that needs no window, begun on other threads before the
// window is opened, so that it runs while the display driver is loaded (the
// slowest part of opening a window): the fonts planned for the interface
// language of the settings given and their first atlas, and the logo's
// pixels for the texture and the icon.
//
//   SettingsLoad settings = load_config_checked();  // read once, for the scan too
//   auto early = bw::EarlyStart::begin(std::move(settings), {LOGO_TEXTURE_SIZE, 256}, start_note);  // before the window
//   ... open the window, make the GUI context ...
//   auto app = make_app(args, bw::with_early_start(gui_app_seams(ctx), ctx, early));
//   std::vector<std::uint8_t> icon = early->logo(256);  // waits while it is drawn
//
// Each result is the same as the work done at the moment it is used: a
// font plan made for other settings than make_app's is not used.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "config/config.h"
#include "fonts/font_setup.h"
#include "fonts/install/font_bank.h"
#include "fonts/install/font_definitions.h"

struct ImGuiContext;

namespace bw {

// The titles of the notes of a workspace read before the window opened, once
// they are read (any thread).
using ScannedTitles = std::function<std::optional<std::vector<std::string>>()>;

// The settings as loaded, and the fonts apply_ui_language would install for
// them: the definitions of its last install, for the font bank, and the
// atlas its first build would make, built ahead.
struct EarlySettings {
    SettingsLoad loaded;
    FontDefinitions defs;
    Script defs_script = Script::Latin;
    std::unique_ptr<FontBank> fonts_built;
    std::pair<FontSetup, std::optional<std::string>> applied;
    std::uint8_t ui_row = 0;  // the interface language it made current
};

class EarlyStart {
public:
    // Starts the work for `settings` as loaded; `logo_sizes` are the logo
    // sizes drawn ahead.
    static std::shared_ptr<EarlyStart> begin(SettingsLoad settings, std::initializer_list<std::uint32_t> logo_sizes);
    // As above; `start_note` is the note the window will likely open at
    // start (named on the command line, or the one open last), whose
    // characters the fonts' first atlas is built with. `scanned_titles`,
    // when given, is asked once for the titles of the workspace's notes:
    // nothing while they are still being read, and then no atlas is built
    // ahead (it would lack their characters).
    static std::shared_ptr<EarlyStart> begin(SettingsLoad settings, std::initializer_list<std::uint32_t> logo_sizes,
                                             std::optional<std::filesystem::path> start_note,
                                             ScannedTitles scanned_titles);

    // The settings given to begin(), once. Later calls load them again.
    SettingsLoad take_settings();
    // The planned fonts installed into the context's bank, when `config`
    // asks for the same language, pairing and theme as the settings they
    // were planned for; nothing otherwise (or after the first call).
    std::optional<std::pair<FontSetup, std::optional<std::string>>> take_fonts(ImGuiContext* ctx, const Config& config);
    // The logo's pixels at `size`: drawn ahead when it was one of the sizes
    // asked for, else now.
    std::vector<std::uint8_t> logo(std::uint32_t size);
    // Waits until the settings and fonts are planned and their atlas built:
    // before the GUI context is made (ImGui's allocator counts into the
    // current context, from any thread).
    void wait_fonts() { wait_settings(); }

    // Waits for the threads (they only read files and compute).
    ~EarlyStart();

private:
    EarlyStart() = default;
    void wait_settings();

    std::future<EarlySettings> settings_future_;
    std::optional<EarlySettings> settings_;
    bool settings_taken_ = false;
    bool fonts_taken_ = false;
    std::vector<std::pair<std::uint32_t, std::future<std::vector<std::uint8_t>>>> logos_;
};

// Tells the font bank the sizes the main screen asks for besides the text
// styles', before its first build.
void expect_start_sizes(FontBank& bank, const Config& config);

// `base` with the settings, the first font install and the logo texture's
// pixels taken from `early`; the seams keep it alive. GUI thread only.
AppSeams with_early_start(AppSeams base, ImGuiContext* ctx, std::shared_ptr<EarlyStart> early);

}  // namespace bw
