#include "app/early_start.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/getting_started.h"
#include "fonts/discovery.h"
#include "fonts/install/apply_ui_language.h"
#include "fonts/install/font_bank.h"
#include "fonts/install/font_install.h"
#include "i18n/languages.h"
#include "i18n/ui_language.h"
#include "logo/logo.h"

namespace bw {

namespace {

// On a thread of its own; where no thread can be made, at the first get().
template <typename Fn>
auto run_async(Fn fn) {
    try {
        return std::async(std::launch::async, fn);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, fn);
    }
}

// The start of a note's file, for its characters; nothing when unreadable
// or not a regular file (the window waits for this thread: a FIFO would
// hold the open until some writer came, and a pipe's text is not the
// program's to take).
std::string note_start(const std::filesystem::path& path) {
    constexpr std::size_t MOST = 4 * 1024 * 1024;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), MOST));
        std::size_t filled = 0;
        while (filled < text.size()) {
            const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            filled += static_cast<std::size_t>(n);
        }
        text.resize(filled);
    }
    ::close(fd);
    return text;
}

EarlySettings plan_for(SettingsLoad loaded, const std::optional<std::filesystem::path>& start_note,
                       const ScannedTitles& scanned_titles) {
    EarlySettings early;
    early.loaded = std::move(loaded);
    std::optional<InstalledFonts> installed;
    // apply_ui_language installs a second time (for Latin) when the
    // language's script has no font: the last plan is the one that counts.
    const FontInstaller plan = [&](FontPairing pairing, Script script) {
        if (!installed) installed = scan_font_dirs();
        auto [defs, setup] = plan_fonts(*installed, pairing, script);
        early.defs = std::move(defs);
        early.defs_script = script;
        return setup;
    };
    early.applied = apply_ui_language(early.loaded.config, plan, read_process_env);
    early.ui_row = UI_LANGUAGE.load();
    // The first atlas, built while the window opens: with the sizes of the
    // main screen, the characters of the note an empty workspace starts with
    // and those of the notes' titles. The window waits for it, so it is made
    // only where those are known: a workspace still being read (a large one)
    // has titles in characters it might lack, and it would be built for
    // nothing while the window waited; the bank then builds as it would have.
    std::optional<std::vector<std::string>> titles;
    if (scanned_titles) titles = scanned_titles();
    if (!early.defs.font_data.empty() && (!scanned_titles || titles)) {
        const Config& config = early.loaded.config;
        early.fonts_built = FontBank::build_ahead(early.defs, early.defs_script, config.font_size, [&](FontBank& bank) {
            expect_start_sizes(bank, config);
            // The note's title comes from its text or its file's name.
            const std::string note = start_note ? note_start(*start_note) : std::string();
            const std::string name = start_note ? start_note->stem().string() : std::string();
            for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace}) {
                for (std::string_view text : {getting_started_title(), getting_started_body(),
                                              std::string_view(note), std::string_view(name)})
                    bank.want_ahead(family, text);
            }
            // As the window asks for them once it has the notes.
            if (titles)
                for (const std::string& title : *titles) bank.want_text(FontFamily::Proportional, title);
        });
    }
    return early;
}

// What the font plan depends on besides the environment.
bool same_font_choice(const Config& a, const Config& b) {
    return a.language == b.language && a.font_pairing == b.font_pairing && a.theme == b.theme;
}

}  // namespace

std::shared_ptr<EarlyStart> EarlyStart::begin(SettingsLoad settings, std::initializer_list<std::uint32_t> logo_sizes) {
    return begin(std::move(settings), logo_sizes, std::nullopt, {});
}

std::shared_ptr<EarlyStart> EarlyStart::begin(SettingsLoad settings, std::initializer_list<std::uint32_t> logo_sizes,
                                              std::optional<std::filesystem::path> start_note,
                                              ScannedTitles scanned_titles) {
    std::shared_ptr<EarlyStart> early(new EarlyStart);
    early->settings_future_ = run_async([settings = std::move(settings), start_note = std::move(start_note),
                                         scanned_titles = std::move(scanned_titles)]() mutable {
        return plan_for(std::move(settings), start_note, scanned_titles);
    });
    // A thread for each size: the texture's is wanted well before the icon's.
    for (std::uint32_t size : logo_sizes)
        early->logos_.emplace_back(size, run_async([size] { return render_logo(size); }));
    return early;
}

EarlyStart::~EarlyStart() {
    if (settings_future_.valid()) settings_future_.wait();
    for (auto& [size, pixels] : logos_)
        if (pixels.valid()) pixels.wait();
}

void EarlyStart::wait_settings() {
    if (!settings_ && settings_future_.valid()) settings_ = settings_future_.get();
}

SettingsLoad EarlyStart::take_settings() {
    wait_settings();
    if (settings_taken_ || !settings_) return load_config_checked();
    settings_taken_ = true;
    return settings_->loaded;
}

std::optional<std::pair<FontSetup, std::optional<std::string>>> EarlyStart::take_fonts(ImGuiContext* ctx,
                                                                                          const Config& config) {
    wait_settings();
    if (fonts_taken_ || !settings_ || !same_font_choice(config, settings_->loaded.config)) return std::nullopt;
    fonts_taken_ = true;
    UI_LANGUAGE.store(settings_->ui_row);  // as applying the language now would
    FontBank& bank = font_bank(ctx);
    bank.set_definitions(std::move(settings_->defs), settings_->defs_script);
    bank.offer_built_ahead(std::move(settings_->fonts_built));
    return std::move(settings_->applied);
}

std::vector<std::uint8_t> EarlyStart::logo(std::uint32_t size) {
    for (auto& [drawn, pixels] : logos_)
        if (drawn == size && pixels.valid()) return pixels.get();  // taken once: no copy kept
    return render_logo(size);
}

// The sizes the main screen asks for besides the text styles' (the top bar's
// and side bar's labels and round buttons, the note header's title and
// path, the toolbar; the viewer's text and code, the editor's text), told to
// the font bank before its first build: that build then has them, and the
// first frame is drawn at them instead of scaled and
// followed by a second build of the whole atlas. The start-up test that
// counts the builds keeps this list in step with the screens; a size missed
// here costs only that second build. Headings are left out: which levels a
// note has is not known, and a size guessed wrong would take a tier from one
// the screens draw.
void expect_start_sizes(FontBank& bank, const Config& config) {
    const float k = config.font_size;
    bank.expect_sizes(FontFamily::Proportional, {11.0f, 12.0f, 12.5f, 13.0f, 13.5f, 15.0f, 16.0f, 17.0f, 17.5f, 21.0f,
                                                 std::max(8.0f, k - 3.0f), k + 3.0f});
    // The note view asks for the sizes of all its layouts whichever is shown.
    bank.expect_sizes(FontFamily::Proportional, {k + 0.5f, k - 0.5f});
    bank.expect_sizes(FontFamily::Monospace, {config.editor_font_size});
}

AppSeams with_early_start(AppSeams base, ImGuiContext* ctx, std::shared_ptr<EarlyStart> early) {
    base.load_settings = [early] { return early->take_settings(); };
    base.apply_language = [early, ctx, install = std::move(base.apply_language)](const Config& config) {
        if (auto planned = early->take_fonts(ctx, config)) return std::move(*planned);
        return install ? install(config) : apply_ui_language(ctx, config);
    };
    base.logo_pixels = [early](std::uint32_t size) { return early->logo(size); };
    return base;
}

}  // namespace bw
