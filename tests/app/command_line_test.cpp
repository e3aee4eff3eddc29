// The argument table, the exact texts and the icon commands.
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "config/config.h"
#include "i18n/languages.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

// A refused command line fails the test but still yields an empty CommandLine, so the table goes
// on to its remaining rows.
CommandLine parse(std::vector<std::string_view> args) {
    auto r = parse_command_line(args);
    EXPECT_TRUE(r.has_value());
    return r.value_or(CommandLine{});
}

// The display language is one global value that the text functions read, so a test holds this
// scope for as long as it compares texts.
struct LanguageScope {
    explicit LanguageScope(std::uint8_t row) { UI_LANGUAGE.store(row); }
    // Puts back English, not the row that was set before, so an inner scope would leave an outer
    // one in English.
    ~LanguageScope() { UI_LANGUAGE.store(ENGLISH_ROW); }
};

TEST(ParseCommandLine, ArgumentTable) {
    // A relative -w is resolved against the current folder, so the expected path has to be built
    // at run time.
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        CommandLine want;
    };
    // The wanted value reads: search words, file and workspace, then the unknown options, then the
    // one-shot command. An option that takes a value swallows the next argument even if it looks
    // like an option, so "-s -w" searches for "-w". A one-shot command ends the parsing: "--later"
    // after "--help" is not listed as unknown, while "--bogus" before it is. Without its value, -s
    // gives empty words and -w clears an earlier workspace.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"last file wins", {"a.md", "b.md"}, {{"", "b.md", std::nullopt}, {}, std::nullopt}},
        {"an empty argument is a file", {"a.md", ""}, {{"", "", std::nullopt}, {}, std::nullopt}},
        {"-s takes the next argument whatever it is", {"-s", "-w"}, {{"-w", std::nullopt, std::nullopt}, {}, std::nullopt}},
        {"lone -s gives an empty query", {"--search"}, {{"", std::nullopt, std::nullopt}, {}, std::nullopt}},
        {"-w is made absolute", {"-w", "notes"}, {{"", std::nullopt, cwd + "/notes"}, {}, std::nullopt}},
        {"a later lone -w drops the override", {"-w", "/x", "-w"}, {}},
        {"unknown options, attached values, - and --",
         {"--bogus", "--search=x", "-", "--", "-x"},
         {{}, {"--bogus", "--search=x", "-", "--", "-x"}, std::nullopt}},
        {"unknown before a one-shot stands",
         {"--bogus", "--help", "--later"},
         {{}, {"--bogus"}, OneShotCommand{OneShotKind::Help, {}}}},
        {"first one-shot wins", {"-V", "--help"}, {{}, {}, OneShotCommand{OneShotKind::Version, {}}}},
        {"--export-icon takes two arguments whatever they are",
         {"--export-icon", "a.png", "--fonts", "--help"},
         {{}, {}, OneShotCommand{OneShotKind::ExportIcon, {"a.png", "--fonts"}}}},
        {"--export-icons takes one", {"--export-icons", "out", "x"}, {{}, {}, OneShotCommand{OneShotKind::ExportIcons, {"out"}}}},
        {"--export-icon alone", {"--export-icon"}, {{}, {}, OneShotCommand{OneShotKind::ExportIcon, {}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.args), c.want) << c.name;
}

TEST(ParseCommandLine, InvalidUtf8IsRefusedUntilAOneShotCommand) {
    // The byte 0xFF occurs nowhere in valid UTF-8. The string is a named variable because the
    // argument list holds only views into it.
    const std::string bad = "\xff.md";
    auto r = parse_command_line(std::vector<std::string_view>{"a.md", bad});
    ASSERT_FALSE(r.has_value());
    // The error is the refused argument itself, byte for byte, not a message about it.
    EXPECT_EQ(r.error(), bad);
    // Parsing stops at -V, so the bad argument behind it is never examined.
    EXPECT_TRUE(parse_command_line(std::vector<std::string_view>{"-V", bad}).has_value());
}

TEST(HelpText, ExactEnglishBytes) {
    LanguageScope en(ENGLISH_ROW);
    // The whole text is compared, so a change to any line, its spacing or the settings path must
    // be made here too.
    const std::string want =
        "BrindleWick 1.0.0 — a local-first Markdown note editor\n"
        "\n"
        "Usage:\n"
        "    brindlewick                       Start the app\n"
        "    brindlewick <file.md>             Start with this Markdown file open\n"
        "    brindlewick -s, --search <words>  Start with search results shown\n"
        "    brindlewick -w, --workspace <dir> Open this workspace; it is kept for later starts\n"
        "    brindlewick --fonts               List the fonts that will be used\n"
        "    brindlewick --export-icon <png> [size]\n"
        "                                       Write the app logo as a PNG (default 512px)\n"
        "    brindlewick --export-icons <dir>  Write all packaging icons (PNG / ICO / ICNS / BMP)\n"
        "    brindlewick -h, --help            Show this help\n"
        "    brindlewick -V, --version         Show the version\n"
        "\n"
        "Data:\n"
        "    Notes     .md files in your workspace folder (default: ~/Documents/work)\n"
        "    Settings  /cfg/brindlewick/config.json\n"
        "\n"
        "Environment:\n"
        "    ANTHROPIC_API_KEY     Claude API key (can also be set in Settings)\n"
        "    OPENAI_API_KEY        OpenAI API key (can also be set in Settings)\n"
        "    BRINDLE_WICK_LANG     Force the display language (a code such as ja, en, zh-Hans, ar, hi — 57 "
        "languages). Normally follows the OS\n"
        "\n";
    EXPECT_EQ(help_text("/cfg/brindlewick/config.json"), want);
    // The columns: descriptions at 39 (40 for the continuation line).
    EXPECT_EQ(want.find("Start the app") - want.find("    brindlewick    "), 38u);
}

TEST(HelpText, ExactJapaneseBytes) {
    LanguageScope ja(JAPANESE_ROW);
    // The padding counts a Japanese character as two columns: "<語>" takes 4 and 5 spaces follow,
    // making the same 9 as "<words>" with its 2 spaces.
    const std::string want =
        "BrindleWick 1.0.0 — ローカル Markdown ノートエディタ\n"
        "\n"
        "使い方:\n"
        "    brindlewick                       GUI を起動する\n"
        "    brindlewick <file.md>             指定した Markdown を開いた状態で起動する\n"
        "    brindlewick -s, --search <語>     検索結果を表示した状態で起動する\n"
        "    brindlewick -w, --workspace <dir> このワークスペースを開く（次回以降の起動でも開く）\n"
        "    brindlewick --fonts               選ばれるフォントを一覧する\n"
        "    brindlewick --export-icon <png> [size]\n"
        "                                       アプリロゴを PNG に書き出す（既定 512px）\n"
        "    brindlewick --export-icons <dir>  配布用アイコン一式（PNG / ICO / ICNS / BMP）を書き出す\n"
        "    brindlewick -h, --help            このヘルプを表示する\n"
        "    brindlewick -V, --version         バージョンを表示する\n"
        "\n"
        "データの場所:\n"
        "    ノート    ワークスペースフォルダ内の .md ファイル（既定: ~/ドキュメント/work）\n"
        "    設定      /c/config.json\n"
        "\n"
        "環境変数:\n"
        "    ANTHROPIC_API_KEY     Claude API のキー（設定画面からも入力できます）\n"
        "    OPENAI_API_KEY        OpenAI API のキー（設定画面からも入力できます）\n"
        "    BRINDLE_WICK_LANG     表示言語を強制する（ja / en / zh-Hans / ar / hi など 57 言語のコード）。"
        "通常は OS の言語に従います\n"
        "\n";
    // A different path from the English test shows that the settings line comes from the argument.
    EXPECT_EQ(help_text("/c/config.json"), want);
    EXPECT_EQ(version_text(), "BrindleWick 1.0.0\n");
    // This message follows the display language as well, so it must be asked for while the
    // Japanese scope is alive.
    EXPECT_EQ(unknown_option_message("--x"), "brindlewick: 不明なオプション --x（--help を参照）\n");
}

TEST(IconSize, ParsingAndClamps) {
    struct Case {
        std::optional<std::string_view> text;
        std::uint32_t want;
    };
    // Text that is not wholly a number, with at most a leading plus, gives the default 512; a
    // number is clamped to 16 through 4096. The two long rows sit either side of the 64-bit limit:
    // 18446744073709551615 still fits and is clamped to 4096, while 99999999999999999999 overflows
    // and counts as no number, giving 512.
    for (const Case& c : {Case{std::nullopt, 512}, Case{"+64", 64}, Case{"-64", 512}, Case{"64px", 512},
                          Case{" 64", 512}, Case{"", 512}, Case{"+", 512}, Case{"99999999999999999999", 512},
                          Case{"18446744073709551615", 4096}, Case{"8", 16}, Case{"100000", 4096}, Case{"0064", 64}})
        EXPECT_EQ(parse_icon_size(c.text), c.want) << c.text.value_or("(none)");
}

TEST(ExportIconCommand, WritesIntoNewFoldersAndReportsTheClampedSize) {
    test::TempDir dir("bw-icon");
    // Neither "out" nor "sub" is created here, so the command has to make both folders.
    const std::string path = (dir.path() / "out" / "sub" / "logo.png").string();
    CommandOutput out = export_icon_command(path, "8");
    EXPECT_EQ(out.status, 0);
    // The message must name the size written, 16, and not the 8 that was asked for.
    EXPECT_EQ(out.out, "Wrote a 16×16 logo to " + path + "\n");
    EXPECT_EQ(out.err, "");
    const std::string png = test::read_file(path);
    // Stops the test before a short file is indexed below. A PNG has 8 signature bytes, then the
    // first chunk's length and type at 4 bytes each, so the big-endian width fills bytes 16 to 19.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(static_cast<unsigned char>(png[19]), 16);  // IHDR width, low byte
}

TEST(ExportIconCommands, FailuresGoToStandardErrorWithStatusOne) {
    test::TempDir dir("bw-icon");
    // A plain file where a folder is needed makes both commands fail whatever the user's
    // permissions, even for root.
    test::write_file(dir / "file", "x");
    CommandOutput one = export_icon_command((dir.path() / "file" / "logo.png").string(), std::nullopt);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.out, "");
    // Only the start and the final newline are compared, since the cause in between can differ
    // between systems.
    EXPECT_TRUE(one.err.starts_with("brindlewick: couldn't write the logo: ")) << one.err;
    EXPECT_TRUE(one.err.ends_with("\n"));

    // Here the file itself is given as the output folder.
    CommandOutput set = export_icons_command((dir.path() / "file").string());
    EXPECT_EQ(set.status, 1);
    EXPECT_TRUE(set.err.starts_with("brindlewick: ")) << set.err;
    // The icon set's error has its own wording, without the "couldn't" that opens the single
    // logo's message.
    EXPECT_FALSE(set.err.starts_with("brindlewick: couldn't"));
}

}  // namespace
}  // namespace bw
