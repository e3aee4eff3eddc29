/*
 * Computes the texts and sizes that the settings form shows, without drawing anything. The
 * functions are independent of one another and keep no state; their results depend on the
 * arguments, the interface language behind tr and, for the folder check, the disk.
 */
#include "ui/settings/form_values.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "fonts/install/font_install.h"
#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "shape/display_text.h"

namespace bw {

std::string language_heading() {
    const std::string_view word = tr("言語", "Language");
    if (word == "Language") return "Language";
    return std::string(word) + " / Language";
}

// Example: a window of 800 with 130 reserved gives 610 by both formulas; with 200 reserved the
// second gives 540 and wins. Below a reserve of 130 the first one is the limit.
float settings_scroll_height(float window_height, float reserved) {
    // The window sits 20 points above the centre: 60 keeps it 10 clear of the top.
    const float h = std::min(window_height - 190.0f, window_height - 60.0f - reserved);
    // Must come before the max, which would return the NaN itself, as comparisons with NaN are
    // false.
    if (std::isnan(h)) return 240.0f;
    return std::max(h, 240.0f);
}

std::vector<std::string> split_trimmed(std::string_view text, char separator) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    // Running up to and including the size lets a trailing separator yield one last empty piece,
    // which is dropped. "a, ,b" cut at commas gives "a" and "b".
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find(separator, pos), text.size());
        const std::string_view piece = text::trim(text.substr(pos, end - pos));
        if (!piece.empty()) out.emplace_back(piece);
        pos = end + 1;
    }
    return out;
}

std::string join_excluded_folders(const std::vector<std::string>& dirs) {
    std::string out;
    for (const std::string& d : dirs) {
        if (!out.empty()) out += ", ";
        out += d;
    }
    return out;
}

std::string path_field_text(const std::filesystem::path& path) { return text::decode_utf8_lossy(path.string()); }

bool is_existing_folder(const std::filesystem::path& path) {
    std::error_code ec;
    // The error code overload makes a missing or unreadable path come out as false instead of
    // throwing.
    return std::filesystem::is_directory(path, ec);
}

FontReport font_report(const FontSetup& setup) {
    FontReport r;
    // Japanese coverage alone decides this; without it the report carries the warning and no
    // lines.
    r.cjk_found = std::ranges::find(setup.covered_scripts, Script::Japanese) != setup.covered_scripts.end();
    if (!r.cjk_found) {
        r.warning = std::string(tr("⚠ 漢字・かなのフォントが見つかりません（OS に Noto Sans CJK 等を入れてください）",
                                   "⚠ No CJK font found (install Noto Sans CJK or similar)"));
        return r;
    }
    auto line = [](std::string_view label, const std::string& value) { return std::string(label) + ": " + value; };
    std::string others;
    // Builds "script label" pairs joined by commas; with no fallback fonts the last line ends
    // after its colon.
    for (const auto& [script, label] : script_font_labels(setup.fallback_fonts)) {
        if (!others.empty()) others += ", ";
        others += std::string(script_name(script)) + " " + label;
    }
    r.lines = {
        line("UI", ui_font_label(setup)),
        line(tr("等幅", "Monospace"), font_file_label(setup.mono_font)),
        line(tr("漢字・かな・ハングルの補い", "CJK fallback"), font_file_label(setup.cjk_font)),
        line(tr("その他の文字", "Other scripts"), others),
    };
    return r;
}

}  // namespace bw
