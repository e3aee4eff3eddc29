// README.md read through the program's own Markdown parser and held against
// the program: the shortcut table against the shortcut patterns, the
// command-line block against --help, and every picture it shows against the
// files under docs/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_fixture.h"
#include "app/command_line.h"
#include "app/shortcuts.h"
#include "i18n/languages.h"
#include "markdown/block_parser.h"
#include "markdown/inline_lexer.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

std::string readme_text() { return test::read_file(std::filesystem::path(BW_SOURCE_DIR) / "README.md"); }

// The blocks under the level-2 heading `title`, up to the next level-2 heading.
std::vector<Block> section(const std::string& title) {
    std::vector<Block> found;
    bool inside = false;
    for (const Block& block : parse_markdown(readme_text())) {
        if (block.kind == BlockKind::Heading && block.level <= 2) {
            inside = block.level == 2 && spans_plain_text(block.spans) == title;
            continue;
        }
        if (inside) found.push_back(block);
    }
    return found;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// ---- Keyboard shortcuts ----

// How the README names a key.
const std::map<Key, std::string> KEY_NAMES = {
    {Key::S, "S"},      {Key::N, "N"},      {Key::R, "R"},     {Key::F, "F"},
    {Key::Comma, ","},  {Key::F1, "F1"},    {Key::P, "P"},     {Key::E, "E"},
    {Key::B, "B"},      {Key::I, "I"},      {Key::K, "K"},     {Key::L, "L"},
    {Key::GraveAccent, "`"}, {Key::Num1, "1"}, {Key::Num2, "2"}, {Key::Num3, "3"},
    {Key::Escape, "Esc"},
};

std::string combo_name(Key key, Modifiers m) {
    std::string name;
    if (m.ctrl) name += "Ctrl+";
    if (m.shift) name += "Shift+";
    if (m.alt) name += "Alt+";
    return name + KEY_NAMES.at(key);
}

// What one press does in the common state: a note open in split view, the
// note view shown, no search, no dialog.
struct Outcome {
    std::vector<Action> actions;
    Dialog dialog;
    bool operator==(const Outcome&) const = default;
};

// Each effect a shortcut can have, with a word its README description must
// hold, so a row cannot describe another key's action.
struct Described {
    Outcome outcome;
    const char* word;
};

std::vector<Described> descriptions(const std::filesystem::path& workspace) {
    const auto fmt = [](EditorCommand c, std::uint8_t level = 0) {
        return Outcome{{act::FormatText{c, level}}, dlg::None{}};
    };
    const auto does = [](Action a) { return Outcome{{std::move(a)}, dlg::None{}}; };
    return {
        {does(act::NewNote{workspace}), "new note"},
        {does(act::Save{}), "save"},
        {does(act::OpenExport{}), "pdf"},
        {does(act::Reload{}), "reload"},
        {does(act::FocusSearch{}), "search"},
        {does(act::OpenSettings{}), "settings"},
        {does(act::SetPane{Pane::Preview}), "viewer"},
        {does(act::SetPane{Pane::Split}), "split"},
        {does(act::SetPane{Pane::Edit}), "editor"},
        {does(act::ShowNoteView{false}), "list"},
        {{{}, dlg::Help{}}, "help"},
        {{{}, dlg::Print{}}, "print"},
        {fmt(EditorCommand::Bold), "bold"},
        {fmt(EditorCommand::Italic), "italic"},
        {fmt(EditorCommand::Link), "link"},
        {fmt(EditorCommand::BulletList), "bullet"},
        {fmt(EditorCommand::TaskList), "checklist"},
        {fmt(EditorCommand::InlineCode), "code"},
        {fmt(EditorCommand::Heading, 1), "heading 1"},
        {fmt(EditorCommand::Heading, 2), "heading 2"},
        {fmt(EditorCommand::Heading, 3), "heading 3"},
    };
}

struct Shortcut {
    std::string combo;
    Outcome outcome;
};

// Every key with every modifier set the patterns tell apart. A set with an
// extra modifier counts only where it does something else than the set
// without it (Ctrl+Alt+S saves as Ctrl+S does: one row, Ctrl+S).
std::vector<Shortcut> program_shortcuts(App& app) {
    const auto press = [&](Key key, Modifiers mods) -> std::optional<Outcome> {
        app.actions.clear();
        app.dialog = dlg::None{};
        app.pane = Pane::Split;
        app.query.clear();
        app.note_view_shown = true;
        const KeyPress p{key, mods};
        if (!handle_shortcuts(app, std::span(&p, 1)).at(0)) return std::nullopt;
        return Outcome{app.actions, app.dialog};
    };
    struct ModifierSet {
        Modifiers mods;
        std::optional<Modifiers> base;  // the set it adds one modifier to
    };
    const Modifiers none{}, ctrl{.ctrl = true};
    const ModifierSet sets[] = {
        {none, std::nullopt},
        {ctrl, none},
        {{.shift = true}, none},
        {{.alt = true}, none},
        {{.ctrl = true, .shift = true}, ctrl},
        {{.ctrl = true, .alt = true}, ctrl},
    };
    std::vector<Shortcut> found;
    for (const auto& [key, name] : KEY_NAMES) {
        for (const ModifierSet& set : sets) {
            std::optional<Outcome> outcome = press(key, set.mods);
            if (!outcome) continue;
            if (set.base && press(key, *set.base) == outcome) continue;
            found.push_back({combo_name(key, set.mods), *outcome});
        }
    }
    return found;
}

TEST(Readme, ShortcutTableListsExactlyTheProgramsShortcuts) {
    test::AppFixture fx;
    test::write_note_file(fx.workspace() / "a.md", "Alpha", "alpha\n");
    fx.write_settings();
    auto app = fx.make();
    app->current_note = app->notes.at(0);

    const std::vector<Shortcut> program = program_shortcuts(*app);
    const std::vector<Described> described = descriptions(fx.workspace());

    std::vector<Block> blocks = section("Keyboard shortcuts");
    auto table = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.kind == BlockKind::Table; });
    ASSERT_NE(table, blocks.end()) << "no table under \"Keyboard shortcuts\"";
    std::map<std::string, std::string> readme;  // combination → description
    for (const std::vector<Cell>& row : table->rows) {
        ASSERT_EQ(row.size(), 2u);
        const std::string combo = spans_plain_text(row[0]);
        EXPECT_TRUE(readme.emplace(combo, spans_plain_text(row[1])).second) << "listed twice: " << combo;
    }

    std::set<std::string> program_combos;
    for (const Shortcut& s : program) {
        program_combos.insert(s.combo);
        auto row = readme.find(s.combo);
        if (row == readme.end()) {
            ADD_FAILURE() << "the README does not list " << s.combo;
            continue;
        }
        auto d = std::find_if(described.begin(), described.end(),
                              [&](const Described& x) { return x.outcome == s.outcome; });
        if (d == described.end()) {
            ADD_FAILURE() << s.combo << " does something this test has no description word for";
            continue;
        }
        EXPECT_NE(lower(row->second).find(d->word), std::string::npos)
            << s.combo << ": \"" << row->second << "\" should say \"" << d->word << "\"";
    }
    for (const auto& [combo, what] : readme)
        EXPECT_TRUE(program_combos.contains(combo)) << "the README lists " << combo << " (" << what
                                                    << "), which the program does not take";
}

// ---- Command line ----

TEST(Readme, CommandLineBlockIsWhatHelpPrints) {
    test::AppFixture fx;  // English
    // --help as it reads for a user whose settings are in the usual place,
    // whole: from its first line with the version.
    std::string help = help_text("~/.config/brindlewick/config.json");
    while (help.ends_with('\n')) help.pop_back();

    std::vector<Block> blocks = section("Command line");
    auto code = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.kind == BlockKind::CodeBlock; });
    ASSERT_NE(code, blocks.end()) << "no code block under \"Command line\"";
    std::string shown = code->text;
    while (shown.ends_with('\n')) shown.pop_back();
    EXPECT_EQ(shown, help);
}

// ---- Pictures ----

TEST(Readme, ShowsSmallPngPicturesThatExistUnderDocs) {
    const std::string text = readme_text();
    const std::regex image(R"(!\[[^\]]*\]\(([^)\s]+)\))");
    std::vector<std::string> paths;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), image); it != std::sregex_iterator(); ++it)
        paths.push_back((*it)[1].str());
    EXPECT_GE(paths.size(), 2u) << "the main window and a right-to-left note";
    for (const std::string& rel : paths) {
        SCOPED_TRACE(rel);
        EXPECT_TRUE(rel.starts_with("docs/") && rel.ends_with(".png"));
        const std::filesystem::path file = std::filesystem::path(BW_SOURCE_DIR) / rel;
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_LT(std::filesystem::file_size(file), 400u * 1024u) << "keep the pictures small";
        EXPECT_TRUE(test::read_file(file).starts_with("\x89PNG\r\n\x1a\n"));
    }
}

}  // namespace
}  // namespace bw
