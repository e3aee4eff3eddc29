/*
 * Holds constant tables of font names for Latin text, for Chinese, Japanese and Korean, and for
 * nine further scripts. The lists per region and script are private to this file and differ in
 * length; callers reach them through the exported arrays, which hold them as spans or as script
 * rows. A span does not own its rows, but the lists are static, so it stays valid while the
 * program runs. script_fallback is the one lookup, and nothing here changes at run time.
 */
#include "fonts/candidates.h"

namespace bw {
namespace {

// The first strings in these tables are written in lower case without spaces or hyphens, also
// where they hold Japanese characters, as in "ヒラギノ角ゴシックw3". Several of them may share one second
// string: the first two rows both carry "Noto Sans CJK JP".
constexpr FontCandidate CJK_SANS_JP[] = {
    {"notosanscjkregular", "Noto Sans CJK JP"}, {"notosanscjkjpregular", "Noto Sans CJK JP"},
    {"notosansjpregular", ""}, {"notosansjp", ""}, {"ipaexg", ""}, {"ipagp", ""},
    {"fontsjapanesegothic", ""}, {"vlpgothicregular", ""}, {"takaopgothic", ""},
    {"yugothr", "Yu Gothic"}, {"yugothm", "Yu Gothic Medium"}, {"meiryo", "Meiryo"},
    {"msgothic", "MS Gothic"}, {"ヒラギノ角ゴシックw3", "Hiragino Sans"}, {"hiraginosans", "Hiragino Sans"},
    {"ヒラギノ角ゴpronw3", "Hiragino Kaku Gothic ProN"}, {"droidsansfallbackfull", ""},
};
// "notosanscjkregular" opens all four regional sans lists, so only the second string tells the
// regions apart, here "Noto Sans CJK SC".
constexpr FontCandidate CJK_SANS_SC[] = {
    {"notosanscjkregular", "Noto Sans CJK SC"}, {"notosanscjkscregular", "Noto Sans CJK SC"},
    {"notosansscregular", ""}, {"notosanssc", ""}, {"wqymicrohei", "WenQuanYi Micro Hei"},
    {"wqyzenhei", "WenQuanYi Zen Hei"}, {"msyh", "Microsoft YaHei"}, {"simhei", ""},
    {"pingfang", "PingFang SC"}, {"hiraginosansgb", "Hiragino Sans GB"}, {"stheiti", "Heiti SC"},
};
// "pingfang" and "stheiti" stand in the SC list too, but with "PingFang TC" and "Heiti TC" here.
// Copying a row between the two lists without changing its second string would name the wrong
// region.
constexpr FontCandidate CJK_SANS_TC[] = {
    {"notosanscjkregular", "Noto Sans CJK TC"}, {"notosanscjktcregular", "Noto Sans CJK TC"},
    {"notosanstcregular", ""}, {"notosanstc", ""}, {"wqymicrohei", "WenQuanYi Micro Hei"},
    {"msjh", "Microsoft JhengHei"}, {"mingliu", "PMingLiU"}, {"pingfang", "PingFang TC"},
    {"stheiti", "Heiti TC"},
};
constexpr FontCandidate CJK_SANS_KR[] = {
    {"notosanscjkregular", "Noto Sans CJK KR"}, {"notosanscjkkrregular", "Noto Sans CJK KR"},
    {"notosanskrregular", ""}, {"notosanskr", ""}, {"nanumgothic", ""}, {"undotum", ""}, {"malgun", ""},
    {"applesdgothicneo", "Apple SD Gothic Neo"},
};
// The serif lists follow the same pattern as the sans ones, with "notoserifcjkregular" shared by
// the four regions.
constexpr FontCandidate CJK_SERIF_JP[] = {
    {"notoserifcjkregular", "Noto Serif CJK JP"}, {"notoserifcjkjpregular", "Noto Serif CJK JP"},
    {"notoserifjpregular", ""}, {"notoserifjp", ""}, {"ipaexm", ""}, {"ipamp", ""},
    {"fontsjapanesemincho", ""}, {"yumin", "Yu Mincho"}, {"msmincho", "MS Mincho"},
    {"ヒラギノ明朝pronw3", "Hiragino Mincho ProN"}, {"hiraginomincho", "Hiragino Mincho ProN"},
};
constexpr FontCandidate CJK_SERIF_SC[] = {
    {"notoserifcjkregular", "Noto Serif CJK SC"}, {"notoserifcjkscregular", "Noto Serif CJK SC"},
    {"notoserifsc", ""}, {"simsun", "SimSun"}, {"songti", "Songti SC"},
};
// "mingliu" appears with the same second string in the TC sans list, so a change to that row
// concerns both.
constexpr FontCandidate CJK_SERIF_TC[] = {
    {"notoserifcjkregular", "Noto Serif CJK TC"}, {"notoserifcjktcregular", "Noto Serif CJK TC"},
    {"notoseriftc", ""}, {"mingliu", "PMingLiU"}, {"songti", "Songti TC"},
};
constexpr FontCandidate CJK_SERIF_KR[] = {
    {"notoserifcjkregular", "Noto Serif CJK KR"}, {"notoserifcjkkrregular", "Noto Serif CJK KR"},
    {"notoserifkr", ""}, {"nanummyeongjo", ""}, {"batang", "Batang"}, {"applemyungjo", "AppleMyungjo"},
};
// The first row uses the same first string as the sans lists, "notosanscjkregular"; only "Mono" in
// the second string sets it apart.
constexpr FontCandidate CJK_MONO_JP[] = {
    {"notosanscjkregular", "Noto Sans Mono CJK JP"}, {"notosansmonocjkjpregular", "Noto Sans Mono CJK JP"},
    {"notosansmonocjkjp", ""}, {"ipag", ""}, {"msgothic", "MS Gothic"}, {"osaka", "Osaka-Mono"},
};
// "wqymicrohei" is paired with "WenQuanYi Micro Hei Mono" here and with the name without "Mono" in
// the sans lists.
constexpr FontCandidate CJK_MONO_SC[] = {
    {"notosanscjkregular", "Noto Sans Mono CJK SC"}, {"notosansmonocjkscregular", "Noto Sans Mono CJK SC"},
    {"wqymicrohei", "WenQuanYi Micro Hei Mono"},
};
constexpr FontCandidate CJK_MONO_TC[] = {
    {"notosanscjkregular", "Noto Sans Mono CJK TC"}, {"notosansmonocjktcregular", "Noto Sans Mono CJK TC"},
    {"wqymicrohei", "WenQuanYi Micro Hei Mono"},
};
constexpr FontCandidate CJK_MONO_KR[] = {
    {"notosanscjkregular", "Noto Sans Mono CJK KR"}, {"notosansmonocjkkrregular", "Noto Sans Mono CJK KR"},
    {"d2coding", ""}, {"nanumgothiccoding", ""},
};

// Names of fonts that cover several scripts recur between lists: "segoeui" and "dejavusans" are
// also in the Hebrew and Latin sans lists, and "tahoma" in the Thai one.
constexpr FontCandidate ARABIC[] = {
    {"notosansarabicregular", ""}, {"notosansarabicuiregular", ""}, {"notonaskharabicregular", ""},
    {"notosansarabic", ""}, {"notonaskharabic", ""}, {"segoeui", ""}, {"tahoma", ""},
    {"geezapro", "Geeza Pro"}, {"sfarabic", ""}, {"dejavusans", ""},
};
constexpr FontCandidate HEBREW[] = {
    {"notosanshebrewregular", ""}, {"notosanshebrew", ""}, {"notoserifhebrewregular", ""}, {"segoeui", ""},
    {"arial", ""}, {"arialhb", "Arial Hebrew"}, {"sfhebrew", ""}, {"dejavusans", ""},
};
// "nirmala" with "Nirmala UI" is repeated in the Bengali, Tamil and Telugu lists, so a correction
// has to be made in four places.
constexpr FontCandidate DEVANAGARI[] = {
    {"notosansdevanagariregular", ""}, {"notosansdevanagariuiregular", ""}, {"notosansdevanagari", ""},
    {"lohitdevanagari", ""}, {"nirmala", "Nirmala UI"}, {"mangal", ""},
    {"kohinoor", "Kohinoor Devanagari"}, {"devanagarisangammn", "Devanagari Sangam MN"},
    {"itfdevanagari", "ITF Devanagari"},
};
constexpr FontCandidate BENGALI[] = {
    {"notosansbengaliregular", ""}, {"notosansbengaliuiregular", ""}, {"notosansbengali", ""},
    {"lohitbengali", ""}, {"nirmala", "Nirmala UI"}, {"vrinda", ""}, {"kohinoorbangla", "Kohinoor Bangla"},
    {"banglasangammn", "Bangla Sangam MN"},
};
constexpr FontCandidate TAMIL[] = {
    {"notosanstamilregular", ""}, {"notosanstamiluiregular", ""}, {"notosanstamil", ""}, {"lohittamil", ""},
    {"nirmala", "Nirmala UI"}, {"latha", ""}, {"tamilsangammn", "Tamil Sangam MN"},
};
constexpr FontCandidate TELUGU[] = {
    {"notosansteluguregular", ""}, {"notosansteluguuiregular", ""}, {"notosanstelugu", ""},
    {"lohittelugu", ""}, {"nirmala", "Nirmala UI"}, {"gautami", ""}, {"kohinoortelugu", "Kohinoor Telugu"},
    {"telugusangammn", "Telugu Sangam MN"},
};
constexpr FontCandidate THAI[] = {
    {"notosansthairegular", ""}, {"notosansthaiuiregular", ""}, {"notosansthai", ""}, {"leelawui", ""},
    {"leelawad", ""}, {"tahoma", ""}, {"thonburi", "Thonburi"}, {"garuda", ""}, {"loma", ""},
};
constexpr FontCandidate MYANMAR[] = {
    {"notosansmyanmarregular", ""}, {"notosansmyanmaruiregular", ""}, {"notosansmyanmar", ""},
    {"padauk", ""}, {"mmrtext", ""}, {"myanmarsangammn", "Myanmar Sangam MN"}, {"myanmarmn", "Myanmar MN"},
};
constexpr FontCandidate ETHIOPIC[] = {
    {"notosansethiopicregular", ""}, {"notosansethiopic", ""}, {"abyssinicasil", ""}, {"ebrima", ""},
    {"kefa", "Kefa"},
};

}  // namespace

// The row count is part of the type. One row too many does not compile, but a count raised without
// a new row adds an empty candidate at the end. The inner braces are needed because each row is a
// braced list itself.
const std::array<FontCandidate, 7> LATIN_SANS_FONTS = {{
    {"interregular", ""}, {"ubuntur", ""}, {"notosansregular", ""}, {"dejavusans", ""},
    {"liberationsansregular", ""}, {"segoeui", ""}, {"helveticaneue", ""},
}};
const std::array<FontCandidate, 5> LATIN_SERIF_FONTS = {{
    {"notoserifregular", ""}, {"dejavuserif", ""}, {"liberationserifregular", ""}, {"georgia", ""},
    {"timesnewroman", ""},
}};
const std::array<FontCandidate, 10> LATIN_MONO_FONTS = {{
    {"jetbrainsmonoregular", ""}, {"firacoderegular", ""}, {"sourcecodeproregular", ""}, {"cascadiacode", ""},
    {"hackregular", ""}, {"dejavusansmono", ""}, {"liberationmonoregular", ""}, {"ubuntumonor", ""},
    {"consola", ""}, {"menlo", ""},
}};

// The order JP, SC, TC, KR is the same in the serif and mono arrays, so one region index fits all
// three; reordering one alone would mix up regions. Each span carries its own length, here 17, 11,
// 9 and 8 rows.
const std::array<std::span<const FontCandidate>, 4> CJK_SANS_FONTS = {CJK_SANS_JP, CJK_SANS_SC, CJK_SANS_TC,
                                                                       CJK_SANS_KR};
const std::array<std::span<const FontCandidate>, 4> CJK_SERIF_FONTS = {CJK_SERIF_JP, CJK_SERIF_SC, CJK_SERIF_TC,
                                                                        CJK_SERIF_KR};
// The lengths here are 6, 3, 3 and 4, so a row index from a sans list does not carry over.
const std::array<std::span<const FontCandidate>, 4> CJK_MONO_FONTS = {CJK_MONO_JP, CJK_MONO_SC, CJK_MONO_TC,
                                                                       CJK_MONO_KR};

// The number in each row lies in the Unicode block of the script beside it: 0x05D0, for example,
// falls in Hebrew, 0x0590 to 0x05FF. A new row has to keep the script, the number and the list
// matched. Each script occurs once, so the order of rows does not affect the lookup.
const std::array<ScriptFallback, 9> SCRIPT_FALLBACK_FONTS = {{
    {Script::Arabic, 0x0639, ARABIC},
    {Script::Hebrew, 0x05D0, HEBREW},
    {Script::Devanagari, 0x0915, DEVANAGARI},
    {Script::Bengali, 0x0995, BENGALI},
    {Script::Tamil, 0x0B95, TAMIL},
    {Script::Telugu, 0x0C15, TELUGU},
    {Script::Thai, 0x0E01, THAI},
    {Script::Myanmar, 0x1000, MYANMAR},
    {Script::Ethiopic, 0x1200, ETHIOPIC},
}};

// Walks the nine rows and returns a copy of the match. A script without a row gives no value, so
// callers must check before using the result.
std::optional<ScriptFallback> script_fallback(Script script) {
    for (const auto& entry : SCRIPT_FALLBACK_FONTS) {
        if (entry.script == script) return entry;
    }
    return std::nullopt;
}

// Written in the same lower-case form as the first strings above. Some entries contain others, as
// "semibold" and "demibold" contain "bold", and plain "light" and "regular" are not among them.
const std::array<std::string_view, 14> STYLE_WORDS = {
    "italic", "oblique", "bold", "black", "heavy", "thin", "extralight", "ultralight", "demilight",
    "semibold", "demibold", "condensed", "narrow", "mono",
};

}  // namespace bw
