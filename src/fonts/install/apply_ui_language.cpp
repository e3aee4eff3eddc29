/*
 * Installs fonts for the wanted language first and judges by what they cover, since only the
 * returned FontSetup tells whether its script can be shown. The language is made current after
 * that check, or English is, with a second install.
 */
#include "fonts/install/apply_ui_language.h"

#include "fonts/install/font_install.h"
#include "shape/display_text.h"
#include "theme/palette.h"

namespace bw {

std::pair<FontSetup, std::optional<std::string>> apply_ui_language(const Config& config, const FontInstaller& install,
                                                                   const EnvReader& env) {
    const std::uint8_t row =
        config.language.mode == LanguageMode::Fixed ? config.language.row : detect_ui_language(env);
    // The row may come straight from the settings and indexes LANGUAGES below.
    if (row >= LANGUAGE_COUNT) broken_invariant("interface language row out of range");
    const FontPairing pairing = effective_pairing(config.font_pairing, config.theme);
    FontSetup setup = install(pairing, LANGUAGES[row].script);
    if (ui_language_displayable(row, setup.covered_scripts)) {
        UI_LANGUAGE.store(row);
        return {std::move(setup), std::nullopt};
    }
    // Set before the second install and the notice, so both run with English current. `row` still
    // holds the wanted language, which the notice names.
    UI_LANGUAGE.store(ENGLISH_ROW);
    FontSetup latin = install(pairing, Script::Latin);
    std::string notice = tr_fmt(
        "{lang} の文字を表示できるフォントが見つからないため、英語で表示しています。フォント（例: Noto Sans "
        "{script}）を入れて再起動してください。",
        "No font for {lang} was found, so the interface is shown in English. Install one (e.g. Noto Sans {script}) "
        "and restart.",
        {{"lang", std::string(LANGUAGES[row].english)}, {"script", std::string(script_font_hint(LANGUAGES[row].script))}});
    return {std::move(latin), std::move(notice)};
}

std::pair<FontSetup, std::optional<std::string>> apply_ui_language(ImGuiContext* ctx, const Config& config) {
    return apply_ui_language(
        config, [ctx](FontPairing pairing, Script script) { return install_fonts(ctx, pairing, script); },
        read_process_env);
}

// Follows the language in effect, so after a fallback from Arabic it is false.
bool ui_is_right_to_left() { return is_rtl_script(LANGUAGES[ui_language_row()].script); }

}  // namespace bw
