/*
 * Holds the language table, the current interface language and the lookups over them, and prepares
 * text for language search. A language is passed around as its row number, and the chosen row is a
 * process-wide atomic read through ui_language_row. An unknown code gives an empty result, while
 * an invalid row given to language_native_name ends the program. fold_for_search lowers each
 * character first and then looks it up in the fold tables, so that accents, case and apostrophes
 * do not matter in a comparison.
 */
#include "i18n/languages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "i18n/unicode.h"

namespace bw {

// Ordered by English name; row numbers are how the program refers to a
// language, so rows are never reordered.
const std::array<Language, LANGUAGE_COUNT> LANGUAGES = {{
    {"af", "Afrikaans", "Afrikaans", "アフリカーンス語", Script::Latin},
    {"am", "አማርኛ", "Amharic", "アムハラ語", Script::Ethiopic},
    {"ar", "العربية", "Arabic", "アラビア語", Script::Arabic},
    {"az", "Azərbaycan dili", "Azerbaijani", "アゼルバイジャン語", Script::Latin},
    {"eu", "Euskara", "Basque", "バスク語", Script::Latin},
    {"bn", "বাংলা", "Bengali", "ベンガル語", Script::Bengali},
    {"bg", "Български", "Bulgarian", "ブルガリア語", Script::Cyrillic},
    {"my", "မြန်မာ", "Burmese", "ビルマ語", Script::Myanmar},
    {"ca", "Català", "Catalan", "カタルーニャ語", Script::Latin},
    {"zh-Hans", "简体中文", "Chinese (Simplified)", "中国語（簡体字）", Script::HanSimplified},
    {"zh-Hant", "繁體中文", "Chinese (Traditional)", "中国語（繁体字）", Script::HanTraditional},
    {"hr", "Hrvatski", "Croatian", "クロアチア語", Script::Latin},
    {"cs", "Čeština", "Czech", "チェコ語", Script::Latin},
    {"da", "Dansk", "Danish", "デンマーク語", Script::Latin},
    {"nl", "Nederlands", "Dutch", "オランダ語", Script::Latin},
    {"en", "English", "English", "英語", Script::Latin},
    {"et", "Eesti", "Estonian", "エストニア語", Script::Latin},
    {"fil", "Filipino", "Filipino (Tagalog)", "フィリピノ語（タガログ語）", Script::Latin},
    {"fi", "Suomi", "Finnish", "フィンランド語", Script::Latin},
    {"fr", "Français", "French", "フランス語", Script::Latin},
    {"gl", "Galego", "Galician", "ガリシア語", Script::Latin},
    {"de", "Deutsch", "German", "ドイツ語", Script::Latin},
    {"el", "Ελληνικά", "Greek", "ギリシャ語", Script::Greek},
    {"he", "עברית", "Hebrew", "ヘブライ語", Script::Hebrew},
    {"hi", "हिन्दी", "Hindi", "ヒンディー語", Script::Devanagari},
    {"hu", "Magyar", "Hungarian", "ハンガリー語", Script::Latin},
    {"is", "Íslenska", "Icelandic", "アイスランド語", Script::Latin},
    {"id", "Bahasa Indonesia", "Indonesian", "インドネシア語", Script::Latin},
    {"it", "Italiano", "Italian", "イタリア語", Script::Latin},
    {"ja", "日本語", "Japanese", "日本語", Script::Japanese},
    {"kk", "Қазақ тілі", "Kazakh", "カザフ語", Script::Cyrillic},
    {"ko", "한국어", "Korean", "韓国語", Script::Hangul},
    {"lv", "Latviešu", "Latvian", "ラトビア語", Script::Latin},
    {"lt", "Lietuvių", "Lithuanian", "リトアニア語", Script::Latin},
    {"ms", "Bahasa Melayu", "Malay", "マレー語", Script::Latin},
    {"mr", "मराठी", "Marathi", "マラーティー語", Script::Devanagari},
    {"nb", "Norsk bokmål", "Norwegian (Bokmål)", "ノルウェー語（ブークモール）", Script::Latin},
    {"nn", "Norsk nynorsk", "Norwegian (Nynorsk)", "ノルウェー語（ニーノシュク）", Script::Latin},
    {"fa", "فارسی", "Persian", "ペルシャ語", Script::Arabic},
    {"pl", "Polski", "Polish", "ポーランド語", Script::Latin},
    {"pt", "Português", "Portuguese", "ポルトガル語", Script::Latin},
    {"ro", "Română", "Romanian", "ルーマニア語", Script::Latin},
    {"ru", "Русский", "Russian", "ロシア語", Script::Cyrillic},
    {"sr", "Српски", "Serbian", "セルビア語", Script::Cyrillic},
    {"sk", "Slovenčina", "Slovak", "スロバキア語", Script::Latin},
    {"sl", "Slovenščina", "Slovenian", "スロベニア語", Script::Latin},
    {"es", "Español", "Spanish", "スペイン語", Script::Latin},
    {"sw", "Kiswahili", "Swahili", "スワヒリ語", Script::Latin},
    {"sv", "Svenska", "Swedish", "スウェーデン語", Script::Latin},
    {"ta", "தமிழ்", "Tamil", "タミル語", Script::Tamil},
    {"te", "తెలుగు", "Telugu", "テルグ語", Script::Telugu},
    {"th", "ไทย", "Thai", "タイ語", Script::Thai},
    {"tr", "Türkçe", "Turkish", "トルコ語", Script::Latin},
    {"uk", "Українська", "Ukrainian", "ウクライナ語", Script::Cyrillic},
    {"ur", "اردو", "Urdu", "ウルドゥー語", Script::Arabic},
    {"uz", "Oʻzbekcha", "Uzbek", "ウズベク語", Script::Latin},
    {"vi", "Tiếng Việt", "Vietnamese", "ベトナム語", Script::Latin},
}};

std::atomic<std::uint8_t> UI_LANGUAGE{ENGLISH_ROW};

std::uint8_t ui_language_row() {
    // Relaxed order is enough because the row is a single number that announces no other data.
    std::uint8_t row = UI_LANGUAGE.load(std::memory_order_relaxed);
    // An out-of-range value reads as English here, so the result can always index LANGUAGES.
    return row < LANGUAGE_COUNT ? row : ENGLISH_ROW;
}

// Does not return: callers index a table right after their check and rely on the process having
// stopped.
void broken_invariant(const char* what) {
    std::fprintf(stderr, "brindlewick: internal error: %s\n", what);
    std::abort();
}

// Case counts: "zh-Hans" gives row 9, while "zh-hans" gives nothing.
std::optional<std::uint8_t> language_row_by_code(std::string_view code) {
    for (std::size_t i = 0; i < LANGUAGES.size(); ++i)
        if (LANGUAGES[i].code == code) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

std::optional<std::uint8_t> language_row_by_code_ignoring_case(std::string_view code) {
    // Folds only A to Z, independent of the locale.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < LANGUAGES.size(); ++i) {
        std::string_view candidate = LANGUAGES[i].code;
        // The sizes are compared first because std::equal reads as many characters from code as
        // the candidate has, and would run past the end of a shorter one.
        if (candidate.size() == code.size() &&
            std::equal(candidate.begin(), candidate.end(), code.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
}

std::string_view language_native_name(std::uint8_t row) {
    if (row >= LANGUAGE_COUNT) broken_invariant("language row out of range");
    return LANGUAGES[row].native;
}

std::string_view script_name(Script script) {
    // The enum value is the index, so the names must stand in the order of Script. A value past
    // the end gives an empty name.
    static constexpr std::array<std::string_view, SCRIPT_COUNT> names = {
        "Latin", "Cyrillic", "Greek",    "Arabic",   "Hebrew",        "Devanagari",     "Bengali", "Tamil",
        "Telugu", "Thai",    "Myanmar",  "Ethiopic", "Japanese",      "HanSimplified",  "HanTraditional", "Hangul"};
    auto index = static_cast<std::size_t>(script);
    return index < names.size() ? names[index] : std::string_view{};
}

bool is_rtl_script(Script script) { return script == Script::Arabic || script == Script::Hebrew; }

// Depends on the order of Script: values 0 to 2 are Latin, Cyrillic and Greek, as in the name
// table above. A script placed among them would change the answer.
bool script_needs_font(Script script) { return static_cast<std::uint8_t>(script) > 2; }

namespace {

struct Fold {
    char32_t from;
    char to;  // 0: dropped
};

// Accented Latin letters fold to one base letter each ("ß" → "s", "æ" → "a");
// apostrophes are dropped so "Oʻzbekcha" matches "ozbekcha".
constexpr std::u32string_view FOLD_SOURCES[] = {
    U"àáâãäåæāăąạảấầẩẫậắằẳẵặ", U"çćĉċč", U"ðďđ", U"èéêëēėęěəẹẻẽếềểễệ", U"ğģ", U"ìíîïīįıỉị", U"ķ", U"ļľł",
    U"ñńņň", U"òóôõöøōőơọỏốồổỗộớờởỡợ", U"ř", U"ßśşšș", U"þţťț", U"ùúûüūůűųưụủứừửữự", U"ýÿỳỵỷỹ", U"źżž",
};
// Entry i is the letter for every character in FOLD_SOURCES[i], so a new group needs its letter at
// the same position here.
constexpr char FOLD_TARGETS[] = {'a', 'c', 'd', 'e', 'g', 'i', 'k', 'l', 'n', 'o', 'r', 's', 't', 'u', 'y', 'z'};
// The ASCII apostrophe, the turned comma used in Uzbek, and the right single quotation mark.
constexpr char32_t DROPPED[] = {U'\u0027', U'\u02BB', U'\u2019'};

// Has three outcomes: a letter to write in place of c, nothing with dropped set when c is to be
// left out, and nothing with dropped clear when c is to be kept. The caller must look at dropped
// before treating an empty result as a character to keep.
std::optional<char> fold_char(char32_t c, bool& dropped) {
    dropped = std::find(std::begin(DROPPED), std::end(DROPPED), c) != std::end(DROPPED);
    // The fold groups hold no character below U+00C0, so ASCII letters skip the search.
    if (dropped || c < 0xC0) return std::nullopt;
    for (std::size_t i = 0; i < std::size(FOLD_SOURCES); ++i)
        if (FOLD_SOURCES[i].find(c) != std::u32string_view::npos) return FOLD_TARGETS[i];
    return std::nullopt;
}

}  // namespace

// "Čeština" becomes "cestina". Both the search text and the names must go through this function to
// be comparable.
std::string fold_for_search(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text::to_u32(text)) {
        // Lowering comes first because the fold groups list only lower-case letters. It can give
        // more than one character, and each is folded separately.
        for (char32_t lowered : text::lower_char(c)) {
            bool dropped = false;
            if (auto base = fold_char(lowered, dropped)) {
                out.push_back(*base);
            } else if (!dropped) {
                // Letters outside the fold groups, such as Cyrillic or Japanese ones, stay in the
                // result in their lowered form, so native names in those scripts can be searched
                // too.
                text::append_utf8(out, lowered);
            }
        }
    }
    return out;
}

}  // namespace bw
