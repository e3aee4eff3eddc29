#pragma once
// An App over a temporary workspace, with its settings in a temporary
// XDG_CONFIG_HOME, a clock the test moves by hand, and the notes' wall clock
// standing at one moment, so two saves stamp the same time however long the
// test took between them.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/note_lifecycle.h"
#include "config/config.h"
#include "fonts/install/apply_ui_language.h"
#include "i18n/languages.h"
#include "support/fixed_wall_clock.h"
#include "support/temp_dir.h"

namespace bw::test {

class AppFixture {
public:
    AppFixture() : dir_("bw-app") {
        if (const char* x = std::getenv("XDG_CONFIG_HOME")) old_xdg_ = x;
        if (const char* l = std::getenv("BRINDLE_WICK_LANG")) old_lang_ = l;
        setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        setenv("BRINDLE_WICK_LANG", "en", 1);
        std::filesystem::create_directories(workspace());
        UI_LANGUAGE.store(ENGLISH_ROW);
    }
    ~AppFixture() {
        if (old_xdg_) setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (old_lang_) setenv("BRINDLE_WICK_LANG", old_lang_->c_str(), 1);
        else unsetenv("BRINDLE_WICK_LANG");
        UI_LANGUAGE.store(ENGLISH_ROW);
    }

    std::filesystem::path workspace() const { return dir_.path() / "ws"; }
    std::filesystem::path path(const std::string& rel) const { return dir_.path() / rel; }
    std::filesystem::path settings_file() const { return dir_.path() / "config" / "brindlewick" / "config.json"; }

    // Writes a settings file naming the workspace, with changes made by `edit`.
    template <class F>
    void write_settings(F edit) {
        Config c = default_config();
        c.workspace = workspace();
        edit(c);
        ASSERT_TRUE(save_config(c).has_value());
    }
    void write_settings() {
        write_settings([](Config&) {});
    }

    // Three notes: a.md "Alpha", b.md "Beta" and sub/c.md "Gamma".
    void write_sample_notes() const;

    // The wall clock of the stamps and trash names, standing until set().
    FixedWallClock& wall_clock() { return wall_clock_; }

    // A clock standing still until advance() moves it.
    Instant now() const { return now_; }
    void advance(std::chrono::milliseconds d) { now_ += d; }

    AppSeams seams(bool fonts_cover_every_script = true) {
        AppSeams s;
        s.clock = [this] { return now_; };
        if (fonts_cover_every_script) {
            s.apply_language = [](const Config& config) {
                return apply_ui_language(
                    config,
                    [](FontPairing, Script) {
                        FontSetup setup;
                        for (const Language& l : LANGUAGES) setup.covered_scripts.push_back(l.script);
                        return setup;
                    },
                    read_process_env);
            };
        }
        return s;
    }

    std::unique_ptr<App> make(const StartupArgs& args = {}, bool fonts_cover_every_script = true) {
        return make_app(args, seams(fonts_cover_every_script));
    }

private:
    TempDir dir_;
    FixedWallClock wall_clock_;
    std::optional<std::string> old_xdg_, old_lang_;
    Instant now_ = Instant(std::chrono::hours(1000));
};

// A note file with a title in its front matter.
inline void write_note_file(const std::filesystem::path& path, const std::string& title, const std::string& body) {
    write_file(path, "---\ntitle: " + title + "\n---\n" + body);
}

inline void AppFixture::write_sample_notes() const {
    write_note_file(workspace() / "a.md", "Alpha", "alpha body\n");
    write_note_file(workspace() / "b.md", "Beta", "beta body\n");
    write_note_file(workspace() / "sub" / "c.md", "Gamma", "gamma body\n");
}

// The open note's text replaced as the editor would: dirty, edited now.
inline void edit_open_note(App& app, const std::string& text) {
    app.editor_text = text;
    app.dirty = true;
    app.last_edit = app.now();
}

// Opens the listed note at `path` as a click on its card does; false when no
// listed note has that path or it does not open.
inline bool open_listed_note(App& app, const std::filesystem::path& path, std::optional<Pane> pane = std::nullopt) {
    auto i = find_note_index(app, path);
    return i && open_note(app, app.notes[*i], pane);
}

// The folder replaced by a plain file: every write into it fails (ENOTDIR),
// also as root.
inline void break_folder(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    write_file(folder, "not a folder");
}

}  // namespace bw::test
