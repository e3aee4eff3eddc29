// View, appearance and settings actions. The expensive GUI work (installing
// a theme, rebuilding the font atlas) is only requested here, through
// reapply_theme and rebuild_fonts, and done once before the next frame.
#include "app/dispatch_groups.h"
#include "app/note_lifecycle.h"
#include "config/config.h"
#include "i18n/languages.h"
#include "i18n/ui_language.h"
#include "shape/display_text.h"
#include "theme/palette.h"
#include "theme/theme_text.h"

namespace bw::dispatch {

namespace {

// A settings file that can't be written stops nothing: the value stays in
// memory and goes out with the next successful write.
void store_settings(App& app) { (void)save_config(app.config); }

}  // namespace

void apply(App& app, act::SetPane& a) {
    app.pane = a.pane;
    app.note_view_shown = true;
    app.config.pane = a.pane;
    store_settings(app);
}

void apply(App& app, act::ShowNoteView& a) {
    if (!a.shown && !save_before_leaving(app)) return;  // don't hide text that isn't saved
    app.note_view_shown = a.shown;
}

void apply(App& app, act::SetTheme& a) {
    const Theme previous = app.config.theme;
    app.config.theme = a.theme;
    app.palette = theme_palette(a.theme);
    app.reapply_theme = true;
    if (app.config.font_pairing == FontPairing::Auto && recommended_pairing(previous) != recommended_pairing(a.theme))
        app.rebuild_fonts = true;
    store_settings(app);
    set_status(app, tr_fmt("テーマ: {theme}", "Theme: {theme}", {{"theme", std::string(theme_name(a.theme))}}));
}

void apply(App& app, act::SetFontPairing& a) {
    app.config.font_pairing = a.pairing;
    app.rebuild_fonts = true;
    store_settings(app);
}

void apply(App& app, act::SetLanguage& a) {
    app.config.language = a.choice;
    store_settings(app);
    // Switches the interface language now (the message below is already in
    // it); the fonts it plans are built before the next frame.
    auto [setup, notice] = apply_language(app.seams, app.config);
    app.font_setup = std::move(setup);
    app.reapply_theme = true;
    if (notice) {
        set_status(app, std::move(*notice));
        return;
    }
    const std::uint8_t row = a.choice.mode == LanguageMode::Fixed ? a.choice.row : detect_ui_language();
    set_status(app, tr_fmt("表示言語: {lang}", "Language: {lang}", {{"lang", std::string(language_native_name(row))}}));
}

void apply(App& app, act::OpenSettings&) { app.dialog = dlg::Settings{}; }

void apply(App& app, act::SetProvider& a) {
    app.config.provider = a.provider;
    store_settings(app);
}

}  // namespace bw::dispatch
