// The built-in help documents, read through the same parser the Help window
// uses: the eight sections in order with their exact titles, the complete
// shortcut table, and no web address a reader could not check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/block_parser.h"
#include "markdown/inline_lexer.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

// Reads the help and about texts from the source tree under BW_SOURCE_DIR and checks their
// structure and wording. Help text goes through parse_markdown, sections_of cuts the blocks at the
// headings, and tables_of picks the tables out of a section. help_languages() supplies each file
// with its expected titles and keys, so several tests are one loop over it. The platform and
// address checks also search the raw text, which finds words the parsed blocks would not show as
// links.
std::string read_source_file(const std::string& relative) {
    return test::read_file(std::filesystem::path(BW_SOURCE_DIR) / relative);
}

// What one help file has to contain. The shortcut table is expected in the second entry of
// `sections`, so moving that title means changing the index in the shortcut test too.
struct HelpLanguage {
    const char* file;
    std::vector<std::string> sections;
    // First-column texts of the shortcut table, in order. A key is matched
    // as the cell's beginning so a cell may add a short explanation.
    std::vector<std::string> keys;
};

// Order counts: row i of the help's table is held against entry i, and the table must have exactly
// these 18 rows.
const std::vector<std::string> ENGLISH_KEYS = {
    "Ctrl+N", "Ctrl+S", "Ctrl+F", "Ctrl+P", "Ctrl+E", "Ctrl+Shift+P", "Ctrl+Alt+P",
    "Ctrl+Shift+S", "Ctrl+B / Ctrl+I", "Ctrl+K", "Ctrl+L / Ctrl+Shift+L", "Ctrl+1 to Ctrl+3",
    "Ctrl+`", "Tab / Shift+Tab", "Enter", "Ctrl+R", "Ctrl+,", "Esc",
};

std::vector<std::string> japanese_keys() {
    std::vector<std::string> keys = ENGLISH_KEYS;
    // Entry 11 is the one with an English word in it, `Ctrl+1 to Ctrl+3`. A key inserted before it
    // shifts the index, and this line would then overwrite a different key.
    keys[11] = "Ctrl+1 〜 Ctrl+3";
    return keys;
}

const std::vector<HelpLanguage>& help_languages() {
    // Built on the first call, which comes from a test body, when ENGLISH_KEYS is already
    // constructed. English has to stay first and Japanese second, because
    // BothLanguagesHaveTheSameTables picks them by index.
    static const std::vector<HelpLanguage> languages = {
        {"data/help/help-en.md",
         {"How notes are stored", "Shortcuts", "Printing and printers", "Save as HTML / PDF",
          "Appearance and language", "Search syntax", "AI", "Privacy, security and updates"},
         ENGLISH_KEYS},
        {"data/help/help-ja.md",
         {"保存のしくみ", "ショートカット", "印刷とプリンタ", "HTML / PDF で保存", "見た目と言語",
          "検索の書き方", "AI 連携", "プライバシー・セキュリティ・更新"},
         japanese_keys()},
    };
    return languages;
}

// The blocks after each level-2 heading, up to the next one.
struct Section {
    std::string title;
    std::vector<Block> blocks;
};

// Copies the blocks, so the result stays valid when the parsed vector is a temporary, as it is in
// the callers. Blocks before the first heading belong to no section and are dropped. Only
// top-level blocks are looked at, so a heading nested in another block opens no section.
std::vector<Section> sections_of(const std::vector<Block>& blocks) {
    std::vector<Section> sections;
    for (const Block& block : blocks) {
        // Level 1 opens a section too, so that the check below can report it by its title. A
        // heading of level 3 or deeper takes the other branch and becomes content of the current
        // section.
        if (block.kind == BlockKind::Heading && block.level <= 2) {
            sections.push_back({spans_plain_text(block.spans), {}});
            EXPECT_EQ(block.level, 2) << "the help has no level-1 heading: " << sections.back().title;
        } else if (!sections.empty()) {
            sections.back().blocks.push_back(block);
        }
    }
    return sections;
}

// The pointers lead into `section`, which has to outlive them and stay unchanged. Tables nested
// inside other blocks are not found.
std::vector<const Block*> tables_of(const Section& section) {
    std::vector<const Block*> tables;
    for (const Block& block : section.blocks)
        if (block.kind == BlockKind::Table) tables.push_back(&block);
    return tables;
}

TEST(HelpDocument, EightSectionsInOrderWithTheirTitles) {
    for (const HelpLanguage& language : help_languages()) {
        SCOPED_TRACE(language.file);
        const std::string text = read_source_file(language.file);
        ASSERT_FALSE(text.empty());
        std::vector<std::string> titles;
        for (const Section& section : sections_of(parse_markdown(text))) {
            titles.push_back(section.title);
            EXPECT_FALSE(section.blocks.empty()) << "empty section " << section.title;
        }
        // Comparing whole lists catches a missing, an additional and a misplaced section alike.
        EXPECT_EQ(titles, language.sections);
    }
}

TEST(HelpDocument, ShortcutTableHasEveryKeyInOrderAndTheMacLine) {
    for (const HelpLanguage& language : help_languages()) {
        SCOPED_TRACE(language.file);
        const std::vector<Section> sections = sections_of(parse_markdown(read_source_file(language.file)));
        // Stops on a wrong count, since the next line indexes the second section.
        ASSERT_EQ(sections.size(), 8u);
        const Section& shortcuts = sections[1];
        const std::vector<const Block*> tables = tables_of(shortcuts);
        ASSERT_EQ(tables.size(), 1u);
        const Block& table = *tables[0];
        EXPECT_EQ(table.header.size(), 2u);
        // The sizes must agree before the loop uses one index for both the rows and the expected
        // keys.
        ASSERT_EQ(table.rows.size(), language.keys.size());
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const std::vector<Cell>& row = table.rows[i];
            ASSERT_EQ(row.size(), 2u) << "row " << i;
            const std::string key = spans_plain_text(row[0]);
            EXPECT_TRUE(key.starts_with(language.keys[i])) << "row " << i << ": " << key;
            EXPECT_FALSE(spans_plain_text(row[1]).empty()) << "row " << i << " has no action";
        }

        // Right after the table: the line naming this platform's modifier keys.
        const Block* after = nullptr;
        // Ends one short because it looks at the block behind the table. If the table is the
        // section's last block, `after` stays null and the check below reports it.
        for (std::size_t i = 0; i + 1 < shortcuts.blocks.size(); ++i)
            if (shortcuts.blocks[i].kind == BlockKind::Table) after = &shortcuts.blocks[i + 1];
        ASSERT_NE(after, nullptr);
        ASSERT_EQ(after->kind, BlockKind::Paragraph);
        std::string line;
        // The lines are joined without a space, which is enough for finding three key names one at
        // a time.
        for (const auto& spans : after->lines) line += spans_plain_text(spans);
        for (std::string_view key : {"Ctrl", "Alt", "Shift"}) EXPECT_NE(line.find(key), std::string::npos) << line;
    }
}

// The program runs on Linux: the help speaks of its keys and tools only.
TEST(HelpDocument, SpeaksOfNoOtherPlatform) {
    // Searches the raw text with case respected: `Windows` counts even as an ordinary word that
    // begins a sentence, while `window` does not.
    for (const auto& language : help_languages()) {
        const std::string text = read_source_file(language.file);
        for (std::string_view other : {"⌘", "⌥", "macOS", "Windows"})
            EXPECT_EQ(text.find(other), std::string::npos) << language.file << " mentions " << other;
    }
}

TEST(HelpDocument, BothLanguagesHaveTheSameTables) {
    const std::vector<Section> english = sections_of(parse_markdown(read_source_file(help_languages()[0].file)));
    const std::vector<Section> japanese = sections_of(parse_markdown(read_source_file(help_languages()[1].file)));
    // Sections and tables are paired by position, so the counts are settled before anything is
    // indexed. A row added to one language alone then fails on the row count.
    ASSERT_EQ(english.size(), japanese.size());
    for (std::size_t s = 0; s < english.size(); ++s) {
        const auto en = tables_of(english[s]);
        const auto ja = tables_of(japanese[s]);
        ASSERT_EQ(en.size(), ja.size()) << english[s].title;
        for (std::size_t t = 0; t < en.size(); ++t) {
            EXPECT_EQ(en[t]->rows.size(), ja[t]->rows.size()) << english[s].title;
            EXPECT_EQ(en[t]->header.size(), ja[t]->header.size()) << english[s].title;
        }
    }
}

// The only address the help may name is the local CUPS page, which the
// Printers window opens itself; any other would be an address nobody has
// checked.
bool allowed_address(std::string_view address) { return address == "http://localhost:631/admin"; }

// Goes down into the children, so a link within emphasis or an image within a link is found as
// well; the outer target is listed before the inner one.
void collect_link_targets(const std::vector<Span>& spans, std::vector<std::string>& out) {
    for (const Span& span : spans) {
        if (span.kind == SpanKind::Link || span.kind == SpanKind::Image) out.push_back(span.url);
        collect_link_targets(span.children, out);
    }
}

// Passes the inline text of a block's fields to the overload above and nested blocks to itself. A
// link in a field not visited here would go unnoticed, so a new field of Block that holds spans
// needs its own line.
void collect_link_targets(const std::vector<Block>& blocks, std::vector<std::string>& out) {
    for (const Block& block : blocks) {
        collect_link_targets(block.spans, out);
        for (const auto& line : block.lines) collect_link_targets(line, out);
        for (const ListItem& item : block.items) collect_link_targets(item.spans, out);
        for (const Cell& cell : block.header) collect_link_targets(cell, out);
        for (const auto& row : block.rows)
            for (const Cell& cell : row) collect_link_targets(cell, out);
        collect_link_targets(block.blocks, out);
    }
}

TEST(HelpDocument, NamesNoUncheckedWebAddress) {
    for (const HelpLanguage& language : help_languages()) {
        SCOPED_TRACE(language.file);
        const std::string text = read_source_file(language.file);

        // Raw text, so addresses inside code spans and code blocks count too.
        for (std::string_view marker : {"http://", "https://", "www."}) {
            for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
                // The address runs up to a space, a backtick, a line break or a closing bracket.
                // Other punctuation counts as part of it, so the allowed address with a full stop
                // directly behind it does not match and fails.
                std::size_t end = at;
                while (end < text.size() && text[end] != ' ' && text[end] != '`' && text[end] != '\n' &&
                       text[end] != ')')
                    ++end;
                const std::string_view address = std::string_view(text).substr(at, end - at);
                EXPECT_TRUE(allowed_address(address)) << address;
            }
        }

        std::vector<std::string> targets;
        // The parsed targets include what the marker search cannot see, such as a relative path or
        // a link within the page. Each has to equal the one allowed address, so those fail too.
        collect_link_targets(parse_markdown(text), targets);
        for (const std::string& target : targets) EXPECT_TRUE(allowed_address(target)) << target;
    }
}

// The tab's name is looked for together with its quotation marks, straight ones in English and
// corner brackets in Japanese, so the bare words elsewhere do not satisfy the check. A font
// likewise counts as listed only behind a dash, as in `- Hack`.
TEST(AboutDocuments, LicenceInBothLanguagesAndNotices) {
    const std::string english = read_source_file("data/about/license-en.txt");
    const std::string japanese = read_source_file("data/about/license-ja.txt");
    const std::string notices = read_source_file("data/about/notices.md");
    EXPECT_TRUE(english.starts_with("BrindleWick End-User License Agreement"));
    EXPECT_TRUE(japanese.starts_with("BrindleWick 使用許諾契約"));
    // Both point the reader to the tab that holds the notices.
    EXPECT_NE(english.find("\"Third-party\""), std::string::npos);
    EXPECT_NE(japanese.find("「第三者ライセンス」"), std::string::npos);
    // The fonts built into the program are listed with their licences.
    for (std::string_view font : {"DejaVu Sans", "Symbola", "Hack"})
        EXPECT_NE(notices.find(std::string("- ") + std::string(font)), std::string::npos) << font;
}

}  // namespace
}  // namespace bw
