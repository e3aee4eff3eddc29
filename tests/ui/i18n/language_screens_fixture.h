#pragma once
// What the translated-interface tests draw: the languages to switch to (one
// per script, among those with a catalog) and a small workspace with notes
// in several scripts, so the grid, the sidebar and the note view all have
// something to show.
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "i18n/catalog.h"
#include "i18n/languages.h"

namespace bw::test {

// The first language of each script that the program can show translated:
// Japanese (the pair's own language) and every row with a catalog. New
// catalogs join without touching the tests; a new script adds a case.
inline std::vector<std::uint8_t> one_language_per_script() {
    std::vector<std::uint8_t> rows;
    bool seen[SCRIPT_COUNT] = {};
    for (std::uint8_t row = 0; row < LANGUAGE_COUNT; ++row) {
        const bool translated = row == JAPANESE_ROW || !catalog_text(row).empty();
        const auto script = static_cast<std::size_t>(LANGUAGES[row].script);
        if (!translated || seen[script]) continue;
        seen[script] = true;
        rows.push_back(row);
    }
    return rows;
}

inline std::string test_name_of(std::uint8_t row) {
    std::string name(LANGUAGES[row].code);
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// Notes in folders, pinned and coloured, titled in several scripts; the
// first is the one opened in the note view.
inline const char* const OPENED_NOTE = "Projects/weekly.md";
inline void write_language_workspace(const AppFixture& fx) {
    write_file(fx.workspace() / OPENED_NOTE,
               "---\ntitle: Weekly review 週次レビュー\ncolor: peach\npinned: true\ntags: [work, 仕事]\n---\n"
               "# Weekly review\n\n- [x] last week\n- [ ] plan the next one\n\n> Start small.\n");
    write_file(fx.workspace() / "Projects/roadmap.md",
               "---\ntitle: Product roadmap\ncolor: mint\ntags: [planning]\n---\n## Q3\n1. Search\n2. Sync\n");
    write_file(fx.workspace() / "Recipes/curry.md",
               "---\ntitle: カレーのレシピ\ncolor: sand\ntags: [料理]\n---\n玉ねぎをよく炒める。\n");
    write_file(fx.workspace() / "Travel/berlin.md",
               "---\ntitle: Reise nach Köln und Zürich\ncolor: blossom\n---\nStraße, Grüße.\n");
    write_file(fx.workspace() / "inbox.md", "---\ntitle: Quick ideas\ntags: [ideas]\n---\n- tidy the garage\n");
}

}  // namespace bw::test
