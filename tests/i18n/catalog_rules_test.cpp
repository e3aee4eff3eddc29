/*
 * Exercises the catalog rules from two sides: the first test runs them over the shipped
 * translations, the other two over small catalogs built in memory. The in-memory path starts from
 * a snippet of source text that the scanner turns into a key set, against which maps of English
 * text to translation are written. Those maps are serialized to JSON, read back as a catalog under
 * some language code and checked. The good maps must come through without a complaint, which gives
 * the bad cases their footing, since nearly all of them are a good map with one value changed or a
 * good map read under another code. Key sets stay in local variables because a catalog only points
 * at them.
 */
#include "catalog_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "text_pair_scanner.h"

using namespace bw::test;

namespace {

// Every catalog file the build compiles in, checked against the texts of the
// code by every rule; each complaint names the language, the key and the fault.
TEST(CatalogRules, EveryCatalogInDataKeepsEveryRule) {
    // Held in a named local for the whole test: each catalog read below keeps a pointer to this
    // set, so a temporary would leave it dangling.
    const auto code_keys = scan_english_keys(std::filesystem::path(BW_SOURCE_DIR) / "src");
    // Stops the test here, because with no keys the entries of each catalog would be reported as
    // unknown and bury the real cause.
    ASSERT_FALSE(code_keys.empty()) << "no text pairs found in the sources";
    const auto folder = std::filesystem::path(BW_SOURCE_DIR) / "data" / "i18n";
    // Checked before the loop because the directory_iterator constructor throws on a missing
    // folder; the assertion fails with the path instead.
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        // The comparison is exact, so ".JSON" or a backup such as "fr.json.bak" is passed over.
        if (file.path().extension() != ".json") continue;
        // The file name supplies the language code: "zh-Hans.json" is read as "zh-Hans", so
        // renaming a file changes which language's rules apply to it.
        auto catalog = read_catalog(file.path().stem().string(), read_file(file.path()), code_keys);
        // ADD_FAILURE does not end the test, so one run lists the complaints of all catalogs
        // rather than stopping at the first.
        for (const auto& complaint : check_catalog(catalog)) ADD_FAILURE() << describe(complaint);
    }
}

// ---- fixtures ---------------------------------------------------------

std::set<std::string> fixture_keys() {
    std::set<std::string> keys;
    // The raw string needs its own delimiter, since texts such as "Bold  (Ctrl+B)" contain the
    // parenthesis and quote that would end a plain one. Being raw, it also holds \n as a backslash
    // and an n, as a source file does; the scanner has to decode them, because the maps below
    // spell the same keys with real line feeds. A text added here needs an entry in each language
    // map too, or the good fixtures fail with a missing key.
    for (auto& pair : scan_text_pairs(R"cpp(
            tr("保存", "Save");
            tr_fmt("{count} 件", "Loaded {count} notes", {{"count", n}});
            lookup_translation(row, "## 目次\n\n", "## Contents\n\n");
            lookup_translation(row, "目次", "Contents");
            lookup_translation(row, "| 項目 | 内容 |\n| --- | --- |\n|  |  |\n", "| Item | Details |\n| --- | --- |\n|  |  |\n");
            lookup_translation(row, "<!-- 見出しがまだありません -->\n", "<!-- No headings yet -->\n");
            tr("📋 コピー", "📋 Copy");
            tr("太字  (Ctrl+B)", "Bold  (Ctrl+B)");
            tr("閉じる (Esc)", "Close (Esc)");
            lookup_translation(row, "BrindleWick の使い方", "Getting started with BrindleWick");
            tr("キーなし", "No Claude API key. Enter one in ⚙ Settings or set ANTHROPIC_API_KEY.");
            tr("ノルド", "Nord");
            tr("ゴミ箱 (.trash) に移動しました", "Moved to trash (.trash)");
        )cpp"))
        keys.insert(pair.en);
    return keys;
}

using Values = std::map<std::string, std::string>;

// Base of most bad cases, also under codes other than "fr". The "de" case relies on the "è" of
// "Paramètres" in the API key text, so rewording that value can break a case about another
// language. "Contents" and the "## Contents" heading must share the word "Sommaire", as one of the
// Markup cases shows.
const Values FRENCH = {
    {"Save", "Enregistrer"},
    {"Loaded {count} notes", "{count} notes chargées"},
    {"## Contents\n\n", "## Sommaire\n\n"},
    {"Contents", "Sommaire"},
    {"| Item | Details |\n| --- | --- |\n|  |  |\n", "| Élément | Détails |\n| --- | --- |\n|  |  |\n"},
    {"<!-- No headings yet -->\n", "<!-- Pas encore de titres -->\n"},
    {"📋 Copy", "📋 Copier"},
    {"Bold  (Ctrl+B)", "Gras  (Ctrl+B)"},
    {"Close (Esc)", "Fermer (Esc)"},
    {"Getting started with BrindleWick", "Bien démarrer avec BrindleWick"},
    {"No Claude API key. Enter one in ⚙ Settings or set ANTHROPIC_API_KEY.",
     "Aucune clé d’API Claude. Saisissez-en une dans ⚙ Paramètres ou définissez ANTHROPIC_API_KEY."},
    {"Nord", "Nord"},
    {"Moved to trash (.trash)", "Déplacée dans la corbeille (.trash)"},
};

// Also read as Ukrainian and as Serbian further down. The first needs all values here to be free
// of "іїєґ", the second needs the "Э" of "Элемент" in the table header. "Nord" stays in Latin
// letters and must still pass.
const Values RUSSIAN = {
    {"Save", "Сохранить"},
    {"Loaded {count} notes", "Загружено заметок: {count}"},
    {"## Contents\n\n", "## Содержание\n\n"},
    {"Contents", "Содержание"},
    {"| Item | Details |\n| --- | --- |\n|  |  |\n", "| Элемент | Описание |\n| --- | --- |\n|  |  |\n"},
    {"<!-- No headings yet -->\n", "<!-- Заголовков пока нет -->\n"},
    {"📋 Copy", "📋 Копировать"},
    {"Bold  (Ctrl+B)", "Полужирный  (Ctrl+B)"},
    {"Close (Esc)", "Закрыть (Esc)"},
    {"Getting started with BrindleWick", "Начало работы с BrindleWick"},
    {"No Claude API key. Enter one in ⚙ Settings or set ANTHROPIC_API_KEY.",
     "Нет API-ключа Claude. Введите его в ⚙ Параметрах или задайте ANTHROPIC_API_KEY."},
    {"Nord", "Nord"},
    {"Moved to trash (.trash)", "Перемещено в корзину (.trash)"},
};

// Read as "zh-Hant" as well, where "已加载 {count} 条笔记" must be refused for its Simplified
// characters; keep such characters in that value when rewording it.
const Values SIMPLIFIED_CHINESE = {
    {"Save", "保存"},
    {"Loaded {count} notes", "已加载 {count} 条笔记"},
    {"## Contents\n\n", "## 目录\n\n"},
    {"Contents", "目录"},
    {"| Item | Details |\n| --- | --- |\n|  |  |\n", "| 项目 | 详情 |\n| --- | --- |\n|  |  |\n"},
    {"<!-- No headings yet -->\n", "<!-- 尚无标题 -->\n"},
    {"📋 Copy", "📋 复制"},
    {"Bold  (Ctrl+B)", "粗体  (Ctrl+B)"},
    {"Close (Esc)", "关闭 (Esc)"},
    {"Getting started with BrindleWick", "BrindleWick 入门"},
    {"No Claude API key. Enter one in ⚙ Settings or set ANTHROPIC_API_KEY.",
     "没有 Claude API 密钥。请在 ⚙ 设置中输入，或设置 ANTHROPIC_API_KEY。"},
    {"Nord", "Nord"},
    {"Moved to trash (.trash)", "已移到回收站 (.trash)"},
};

// A left-to-right mark holds ".trash" together inside the Hebrew sentence.
const Values HEBREW = {
    {"Save", "שמירה"},
    {"Loaded {count} notes", "נטענו {count} פתקים"},
    {"## Contents\n\n", "## תוכן העניינים\n\n"},
    {"Contents", "תוכן העניינים"},
    {"| Item | Details |\n| --- | --- |\n|  |  |\n", "| פריט | פרטים |\n| --- | --- |\n|  |  |\n"},
    {"<!-- No headings yet -->\n", "<!-- אין עדיין כותרות -->\n"},
    {"📋 Copy", "📋 העתקה"},
    {"Bold  (Ctrl+B)", "מודגש  (Ctrl+B)"},
    {"Close (Esc)", "סגירה (Esc)"},
    {"Getting started with BrindleWick", "תחילת העבודה עם BrindleWick"},
    {"No Claude API key. Enter one in ⚙ Settings or set ANTHROPIC_API_KEY.",
     "אין מפתח API של Claude. יש להזין מפתח ב־⚙ הגדרות או להגדיר את ANTHROPIC_API_KEY."},
    {"Nord", "Nord"},
    {"Moved to trash (.trash)", "הועבר לאשפה (\u200E.trash)"},
};

// Names written against the words around them, as languages that attach
// endings to a name (or write without spaces) do.
const Values RUSSIAN_NAMES_GLUED = [] {
    // Copying is sound during static initialization because RUSSIAN is defined earlier in the same
    // source file and is therefore already built.
    Values v = RUSSIAN;
    v["Getting started with BrindleWick"] = "BrindleWickа начало";
    // The kept name has to be recognized without a word boundary after it: "Nordом" passes, while
    // "Сохранитьfile" in the bad cases is still refused for its Latin part.
    v["Nord"] = "Nordом";
    return v;
}();

std::string to_json(const Values& values) {
    // Starting from an explicit object makes an empty map come out as {} instead of null. The
    // ordered type keeps the order of insertion, which here is the map's sorted key order.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    // Without an indent the text is compact and its opening brace is at index 0, which the
    // repeated-key case relies on when it splices in an entry at index 1.
    return doc.dump();
}

// Takes the map by value, so the shared fixture stays unchanged for later cases. A key that is
// absent gets added, not refused: "Saved" uses this to make an unknown key, but a mistyped key
// elsewhere would draw a Keys complaint in place of the intended one.
Values with(Values values, const std::string& key, const std::string& value) {
    values[key] = value;
    return values;
}

TEST(CatalogRules, GoodFixturesKeepEveryRule) {
    const auto keys = fixture_keys();
    const std::pair<const char*, const Values*> good[] = {
        {"fr", &FRENCH}, {"ru", &RUSSIAN}, {"zh-Hans", &SIMPLIFIED_CHINESE}, {"ru", &RUSSIAN_NAMES_GLUED}, {"he", &HEBREW}};
    // The catalog is a temporary, which is fine because complaints own their strings and do not
    // refer back to it.
    for (const auto& [code, values] : good)
        for (const auto& complaint : check_catalog(read_catalog(code, to_json(*values), keys)))
            ADD_FAILURE() << describe(complaint);
}

// Each bad catalog must draw a complaint of its rule, naming the key (empty:
// the whole catalog) and saying what is wrong, and none from another rule.
TEST(CatalogRules, EachRuleRefusesItsBadFixture) {
    const auto keys = fixture_keys();
    // Must match the fixture key to the letter, as it serves both to replace the value and to name
    // the expected key. It carries a symbol and two kept names, so a case can drop one of the
    // three and keep the others, which holds the fault to a single rule.
    const std::string tip = "No Claude API key. Enter one in ⚙ Settings or set ANTHROPIC_API_KEY.";
    const std::string table = "| Item | Details |\n| --- | --- |\n|  |  |\n";
    // Values equal to their keys preserve placeholders, white space, symbols, markup and names, so
    // the language check is the one left to object. It does so for the catalog as a whole, hence
    // the empty key in that case.
    Values french_as_english;
    for (const auto& key : keys) french_as_english[key] = key;
    Values no_nord = FRENCH;
    no_nord.erase("Nord");
    using R = CatalogRule;
    // The key is where the complaint lands, which can differ from the entry that was changed:
    // altering "Contents" is reported under "## Contents\n\n". A repeated key cannot come from a
    // map, so that case edits the JSON text, giving {"Save": "Sauver", ...} with the original
    // "Save" still further on.
    struct Case {
        std::string code;
        std::string json;
        R rule;
        std::string key;
        // A fragment to be found within the message, not the full wording. Cutting "##
        // Sommaire\n\n" to one line feed, for instance, must yield "1 line feeds instead of 2".
        std::string says;
    } cases[] = {
        {"fr", to_json(no_nord), R::Keys, "Nord", "missing"},
        {"fr", to_json(with(FRENCH, "Saved", "Enregistré")), R::Keys, "Saved", "not a text of the code"},
        {"fr", to_json(FRENCH).insert(1, R"("Save": "Sauver", )"), R::Keys, "Save", "more than once"},
        {"fr", R"({"Save": 1})", R::Keys, "", "not a JSON object of strings"},
        {"xx", to_json(FRENCH), R::Keys, "", "no language of the table"},
        {"fr", to_json(with(FRENCH, "Save", "")), R::NoEmpty, "Save", "empty value"},
        {"fr", to_json(with(FRENCH, "Loaded {count} notes", "{n} notes chargées")), R::Placeholders,
         "Loaded {count} notes", "placeholders {n} instead of {count}"},
        {"fr", to_json(with(FRENCH, "Loaded {count} notes", "{count} {{notes}}")), R::Placeholders,
         "Loaded {count} notes", "literal"},
        {"fr", to_json(with(FRENCH, "Save", " Enregistrer")), R::WhiteSpace, "Save", "leading white space"},
        {"fr", to_json(with(FRENCH, "## Contents\n\n", "## Sommaire\n")), R::WhiteSpace, "## Contents\n\n",
         "1 line feeds instead of 2"},
        {"fr", to_json(with(FRENCH, "Save", "Enregis\ntrer")), R::WhiteSpace, "Save", "line feeds"},
        {"fr", to_json(with(FRENCH, "Bold  (Ctrl+B)", "Gras (Ctrl+B)")), R::Symbols, "Bold  (Ctrl+B)",
         "shortcut \"  (Ctrl+B)\""},
        {"fr", to_json(with(FRENCH, "Bold  (Ctrl+B)", "Gras  (Strg+B)")), R::Symbols, "Bold  (Ctrl+B)", "verbatim"},
        {"fr", to_json(with(FRENCH, "Close (Esc)", "Fermer (Échap)")), R::Symbols, "Close (Esc)", "(Esc)"},
        {"fr", to_json(with(FRENCH, "📋 Copy", "Copier 📋")), R::Symbols, "📋 Copy", "start with \"📋 \""},
        {"fr", to_json(with(FRENCH, tip, "Aucune clé d’API Claude. Voir Paramètres ou ANTHROPIC_API_KEY.")),
         R::Symbols, tip, "lost: \"⚙\""},
        {"fr", to_json(with(FRENCH, "## Contents\n\n", "# Sommaire\n\n")), R::Markup, "## Contents\n\n", "heading ##"},
        {"fr", to_json(with(FRENCH, "Save", "## Enregistrer")), R::Markup, "Save", "instead of [plain text]"},
        {"fr", to_json(with(FRENCH, "Contents", "Table des matières")), R::Markup, "## Contents\n\n",
         "differs from the \"Contents\" text \"Table des matières\""},
        {"fr", to_json(with(FRENCH, table, "| Élément | Détails |\n| --- |\n|  |  |\n")), R::Markup, table, "--- |"},
        {"fr", to_json(with(FRENCH, table, "| Élément : détails |\n| --- | --- |\n|  |  |\n")), R::Markup, table,
         "table row of 2 pipes"},
        {"fr", to_json(with(FRENCH, "<!-- No headings yet -->\n", "<!- Pas encore de titres -->\n")), R::Markup,
         "<!-- No headings yet -->\n", "<!--"},
        {"fr", to_json(with(FRENCH, "Getting started with BrindleWick", "Bien démarrer")), R::KeptNames,
         "Getting started with BrindleWick", "lost \"BrindleWick\" (start-up opens the note"},
        {"fr", to_json(with(FRENCH, tip, "Aucune clé d’API Claude. Saisissez-en une dans ⚙ Paramètres.")), R::KeptNames,
         tip, "lost \"ANTHROPIC_API_KEY\""},
        {"fr", to_json(with(FRENCH, tip, "Aucune clé d’API. Saisissez-en une dans ⚙ Paramètres ou ANTHROPIC_API_KEY.")),
         R::KeptNames, tip, "lost \"Claude\""},
        {"ru", to_json(with(RUSSIAN, "Save", "Save")), R::OwnScript, "Save", "Latin words \"Save\" left untranslated"},
        {"ru", to_json(with(RUSSIAN, "Save", "Сохранить file")), R::OwnScript, "Save", "Latin words \"file\" that are"},
        {"ru", to_json(with(RUSSIAN, "Nord", "Норд ξ")), R::OwnScript, "Nord", "letters \"ξ\""},
        {"ru", to_json(with(RUSSIAN, "Save", "Сохранитьfile")), R::OwnScript, "Save", "Latin words \"file\" that are"},
        {"zh-Hans", to_json(with(SIMPLIFIED_CHINESE, "Save", "保存する")), R::OwnScript, "Save", "letters \"する\""},
        {"zh-Hans", to_json(with(SIMPLIFIED_CHINESE, "Save", "儲存設定")), R::OwnScript, "Save",
         "\"儲設\" belong to Traditional Chinese"},
        {"zh-Hant", to_json(SIMPLIFIED_CHINESE), R::OwnScript, "Loaded {count} notes", "belong to Simplified Chinese"},
        {"fr", to_json(french_as_english), R::OwnScript, "", "no value uses a letter or word of the language"},
        {"de", to_json(with(FRENCH, "Save", "Speichern")), R::OwnScript, tip, "letters \"è\" are not written in Latin de"},
        {"de", to_json(with(FRENCH, "Save", "Сохранить")), R::OwnScript, "Save", "letters \"Сохранить\""},
        {"ro", to_json(with(FRENCH, "Save", "Salvează ştergerea")), R::OwnScript, "Save", "comma below"},
        {"uz", to_json(with(FRENCH, "Save", "O'chirish")), R::OwnScript, "Save", "turned comma"},
        {"uk", to_json(RUSSIAN), R::OwnScript, "", "no value uses any of \"іїєґ\""},
        {"sr", to_json(with(RUSSIAN, "Save", "Сачувај")), R::OwnScript, "| Item | Details |\n| --- | --- |\n|  |  |\n",
         "letters \"Э\""},
        {"he", to_json(with(HEBREW, "Moved to trash (.trash)", "הועבר לאשפה (.trash)")), R::Direction,
         "Moved to trash (.trash)", "\".trash\" is shown out of order"},
        {"he", to_json(with(HEBREW, "Moved to trash (.trash)", "הועבר לאשפה (\u200F.trash\u200F)")), R::Direction,
         "Moved to trash (.trash)", "direction control U+200F"},
        {"fr", to_json(with(FRENCH, "Save", "\u2067Enregistrer\u2069")), R::Direction, "Save",
         "direction control U+2067"},
    };
    for (const auto& c : cases) {
        auto complaints = check_catalog(read_catalog(c.code, c.json, keys));
        bool found = false;
        for (const auto& complaint : complaints) {
            // Applied to each complaint, so a fault that also trips a second rule fails the case.
            // The description is added because an enum class value prints as little more than a
            // number.
            EXPECT_EQ(complaint.rule, c.rule) << "unexpected: " << describe(complaint);
            // One match among several complaints is enough, since a French map read as another
            // language can be refused at more than one entry. Code, key and fragment must all
            // agree in the same complaint.
            found = found || (complaint.rule == c.rule && complaint.key == c.key &&
                              complaint.what.find(c.says) != std::string::npos && complaint.code == c.code);
        }
        // Also catches a catalog that drew no complaints, for which the loop above checks nothing.
        // Being an EXPECT, it lets the remaining cases run.
        EXPECT_TRUE(found) << c.code << " \"" << c.key << "\": expected a complaint saying \"" << c.says << "\"";
    }
}

}  // namespace
