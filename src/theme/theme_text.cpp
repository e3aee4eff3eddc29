/*
 * Supplies the Japanese and English names and descriptions of themes and font pairings. Each
 * public function turns its enum value into a row index, and pick hands that row's two strings to
 * tr, whose answer is returned unchanged.
 */
#include "theme/theme_text.h"

#include <array>

#include "i18n/lookup.h"
#include "shape/display_text.h"

namespace bw {
namespace {

// Rows follow the order of Theme, and the descriptions below must match it. Extra rows fail to
// compile, but swapped ones go unnoticed and label the wrong theme.
constexpr std::array<TextPair, THEME_COUNT> THEME_NAMES_TEXT = {
    TextPair{"Keep ライト", "Keep Light"}, TextPair{"Keep ダーク", "Keep Dark"}, TextPair{"ペーパー", "Paper"},
    TextPair{"ノルド", "Nord"},            TextPair{"ソラライズド", "Solarized"}, TextPair{"ターミナル", "Terminal"},
};

constexpr std::array<TextPair, THEME_COUNT> THEME_DESCRIPTIONS = {
    TextPair{"白地にパステルのカード。既定の明るいテーマ", "Pastel cards on white. The default light theme"},
    TextPair{"同じ配色の暗い版。夜間や暗い部屋で", "The same palette, dark. For night or dim rooms"},
    TextPair{"生成り色の紙のような背景。明朝体で長文を読む", "Warm paper-like background, serif type for long reads"},
    TextPair{"寒色の低コントラスト。長時間でも目が疲れにくい", "Cool, low-contrast colors that are easy on the eyes"},
    TextPair{"定番の Solarized Light。英数字は欧文フォントで組む", "Classic Solarized Light, set in a Latin font"},
    TextPair{"黒地・高コントラスト。UI まで等幅にして端末風に", "High contrast on black, monospace UI like a terminal"},
};

// Rows follow the order of FontPairing, with the automatic choice first, so that row also stands
// in for values out of range.
constexpr std::array<TextPair, FONT_PAIRING_COUNT> PAIRING_NAMES = {
    TextPair{"テーマにおまかせ", "Match theme"}, TextPair{"ゴシック", "Sans"}, TextPair{"明朝", "Serif"},
    TextPair{"等幅", "Monospace"},               TextPair{"欧文優先", "Latin first"},
};

constexpr std::array<TextPair, FONT_PAIRING_COUNT> PAIRING_DESCRIPTIONS = {
    TextPair{"選んだテーマに合う組み合わせを自動で使います", "Use the pairing that suits the selected theme"},
    TextPair{"画面上でいちばん読みやすい標準的な組み合わせ", "The most readable on-screen pairing"},
    TextPair{"本文も UI も明朝体。長文を落ち着いて読みたいとき",
             "Serif for both text and UI — for calm long-form reading"},
    TextPair{"UI まで等幅。日本語と英数字の幅が 2:1 で揃い、表がずれない",
             "Monospace everywhere — Japanese and Latin align 2:1 so tables line up"},
    TextPair{"英数字は欧文フォント、日本語だけ補う。字面が締まる",
             "Latin text in a Latin font, Japanese filled in — a crisper look"},
};

// N is deduced from the table passed in, so the bounds check follows each table's own length and
// one template serves both theme and pairing tables.
template <std::size_t N>
std::string_view pick(const std::array<TextPair, N>& table, std::size_t i) {
    // An index past the end reads row 0 instead of memory beyond the table, as theme_index does
    // for palettes: an unknown theme shows the first theme's name and colours alike.
    const TextPair& p = table[i < N ? i : 0];
    return tr(p.ja, p.en);
}

}  // namespace

std::string_view theme_name(Theme theme) { return pick(THEME_NAMES_TEXT, static_cast<std::size_t>(theme)); }
std::string_view theme_description(Theme theme) { return pick(THEME_DESCRIPTIONS, static_cast<std::size_t>(theme)); }
std::string_view font_pairing_name(FontPairing pairing) {
    return pick(PAIRING_NAMES, static_cast<std::size_t>(pairing));
}
std::string_view font_pairing_description(FontPairing pairing) {
    return pick(PAIRING_DESCRIPTIONS, static_cast<std::size_t>(pairing));
}

}  // namespace bw
