/*
 * Turns the program's arguments into start-up settings or a single one-shot command, and runs such
 * a command into text and an exit status handed back as a value. Parsing goes left to right,
 * gathering options, unknown words and the start file in one CommandLine, and ends early at a
 * one-shot command or an unreadable argument. Running dispatches on the command's kind; the two
 * exports also write files and turn a failed write into a message with status 1. Messages choose
 * their language when they are built, so the interface language has to be set before they are
 * asked for.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "config/config.h"
#include "fonts/install/font_install.h"
#include "i18n/languages.h"
#include "i18n/lookup.h"
#include "i18n/unicode.h"
#include "logo/file_write.h"
#include "logo/icon_set.h"
#include "logo/logo.h"
#include "logo/png.h"

namespace bw {

namespace {

// Looked up on each call, so texts follow a language change; every interface language other than
// Japanese gets the English text.
bool japanese() { return ui_language_row() == JAPANESE_ROW; }

// The names in braces must match the keys help_text passes, here and in the Japanese text.
constexpr std::string_view HELP_EN =
    "BrindleWick {version} — a local-first Markdown note editor\n"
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
    "    Settings  {config}\n"
    "\n"
    "Environment:\n"
    "    ANTHROPIC_API_KEY     Claude API key (can also be set in Settings)\n"
    "    OPENAI_API_KEY        OpenAI API key (can also be set in Settings)\n"
    "    BRINDLE_WICK_LANG     Force the display language (a code such as ja, en, zh-Hans, ar, hi — 57 languages). "
    "Normally follows the OS\n";

constexpr std::string_view HELP_JA =
    "BrindleWick {version} — ローカル Markdown ノートエディタ\n"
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
    "    設定      {config}\n"
    "\n"
    "環境変数:\n"
    "    ANTHROPIC_API_KEY     Claude API のキー（設定画面からも入力できます）\n"
    "    OPENAI_API_KEY        OpenAI API のキー（設定画面からも入力できます）\n"
    "    BRINDLE_WICK_LANG     表示言語を強制する（ja / en / zh-Hans / ar / hi など 57 言語のコード）。"
    "通常は OS の言語に従います\n";

// Matches whole arguments only: "--fonts=x" is no one-shot command and ends up among the unknown
// options.
std::optional<OneShotKind> one_shot_kind(std::string_view arg) {
    if (arg == "-h" || arg == "--help") return OneShotKind::Help;
    if (arg == "-V" || arg == "--version") return OneShotKind::Version;
    if (arg == "--fonts") return OneShotKind::Fonts;
    if (arg == "--export-icon") return OneShotKind::ExportIcon;
    if (arg == "--export-icons") return OneShotKind::ExportIcons;
    return std::nullopt;
}

// An upper bound, not a requirement: parsing takes fewer when the arguments run out, and
// run_one_shot fills in defaults.
std::size_t values_taken(OneShotKind kind) {
    switch (kind) {
        case OneShotKind::ExportIcon: return 2;
        case OneShotKind::ExportIcons: return 1;
        default: return 0;
    }
}

// Adds the final newline itself, so callers pass the message without one.
CommandOutput failure(std::string message) { return {"", std::move(message) + "\n", 1}; }

std::string logo_export_error(const std::string& e) {
    return japanese() ? "brindlewick: ロゴを書き出せませんでした: " + e : "brindlewick: couldn't write the logo: " + e;
}

}  // namespace

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (!text::is_valid_utf8(arg)) return std::unexpected(std::string(arg));
        if (auto kind = one_shot_kind(arg)) {
            OneShotCommand command{*kind, {}};
            // Following arguments are taken whatever they look like: "--export-icon --help" writes
            // a file named --help, and "--export-icon a.png 64 b.md" takes a.png and 64 and leaves
            // b.md unread.
            for (std::size_t k = 0; k < values_taken(*kind) && i + 1 + k < arguments.size(); ++k) {
                if (!text::is_valid_utf8(arguments[i + 1 + k])) return std::unexpected(std::string(arguments[i + 1 + k]));
                command.values.emplace_back(arguments[i + 1 + k]);
            }
            line.command = std::move(command);
            // Settings read before the command stay in the line, but a workspace given there is
            // still as typed, because this return skips the step below that makes it absolute.
            return line;
        }
        const bool takes_value = arg == "-s" || arg == "--search" || arg == "-w" || arg == "--workspace";
        if (takes_value) {
            std::optional<std::string> value;
            if (i + 1 < arguments.size()) {
                if (!text::is_valid_utf8(arguments[i + 1])) return std::unexpected(std::string(arguments[i + 1]));
                // Advancing i here keeps the value from being read again as an option or a file.
                // The value may itself start with a dash: "-s -w" searches for "-w".
                value = std::string(arguments[++i]);
            }
            // As the last argument, -s sets an empty query, while -w leaves no override and clears
            // one given earlier.
            if (arg == "-s" || arg == "--search") line.args.query = value.value_or("");
            else line.args.workspace_override = std::move(value);
        } else if (arg.starts_with("-")) {
            // Parsing goes on after an unknown option. A lone "-" lands here too, and a file whose
            // name starts with a dash has to be given as ./-name.md.
            line.unknown.emplace_back(arg);
        } else {
            // The last file wins: "a.md b.md" starts with b.md.
            line.args.start_file = std::string(arg);
        }
    }
    // Stored in the settings at exit: a relative folder would later be
    // resolved against some other working directory.
    if (line.args.workspace_override)
        line.args.workspace_override = absolute_workspace(*line.args.workspace_override).string();
    return line;
}

std::string help_text(std::string_view config_path) {
    // Both texts already end in a newline, so the one added leaves a blank line after the help.
    return fill_placeholders(japanese() ? HELP_JA : HELP_EN,
                             {{"version", std::string(VERSION)}, {"config", std::string(config_path)}}) +
           "\n";
}

std::string version_text() { return "BrindleWick " + std::string(VERSION) + "\n"; }

std::string unknown_option_message(std::string_view option) {
    const std::string o(option);
    return japanese() ? "brindlewick: 不明なオプション " + o + "（--help を参照）\n"
                      : "brindlewick: unknown option " + o + " (see --help)\n";
}

std::string invalid_argument_message() {
    return japanese() ? "brindlewick: UTF-8 として読めない引数があります\n"
                      : "brindlewick: an argument is not valid UTF-8 text\n";
}

std::uint32_t parse_icon_size(std::optional<std::string_view> text) {
    constexpr std::uint64_t DEFAULT_SIZE = 512, MIN_SIZE = 16, MAX_SIZE = 4096;
    std::uint64_t size = DEFAULT_SIZE;
    if (text) {
        std::string_view digits = *text;
        // from_chars accepts no plus sign, so one is removed first; "++64" still fails the digit
        // check and gives 512.
        if (digits.starts_with("+")) digits.remove_prefix(1);
        std::uint64_t value = 0;
        const bool all_digits =
            !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (all_digits) {
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // A number too big for 64 bits is an error to from_chars and leaves the default: 99999
            // is clamped to 4096, but 18446744073709551616 gives 512.
            if (ec == std::errc() && end == digits.data() + digits.size()) size = value;
        }
    }
    return static_cast<std::uint32_t>(std::clamp(size, MIN_SIZE, MAX_SIZE));
}

CommandOutput export_icon_command(std::string_view path_text, std::optional<std::string_view> size_text) {
    // An unreadable size is no failure; the message at the end names the size really used, such as
    // 16 for a request of 8.
    const std::uint32_t size = parse_icon_size(size_text);
    const std::vector<std::uint8_t> png = encode_png(render_logo(size), size, size);
    const std::filesystem::path path{std::string(path_text)};
    // A bare name such as icon.png has no parent, hence no folder to create. Folders that already
    // exist are not an error.
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return failure(logo_export_error(ec.message()));
    }
    if (auto written = write_file_bytes(path, png); !written) return failure(logo_export_error(written.error()));
    const std::string s = std::to_string(size), p(path_text);
    return {japanese() ? p + " に " + s + "×" + s + " のロゴを書き出しました\n"
                       : "Wrote a " + s + "×" + s + " logo to " + p + "\n",
            "", 0};
}

CommandOutput export_icons_command(std::string_view folder) {
    auto written = write_icon_set(std::filesystem::path(std::string(folder)));
    // The writer's error text goes out as given, without the translated wording the single export
    // puts around it.
    if (!written) return failure("brindlewick: " + written.error());
    CommandOutput out;
    for (const auto& path : *written) out.out += path.string() + "\n";
    return out;
}

CommandOutput run_one_shot(const OneShotCommand& command) {
    // Gives nothing for a value that was not supplied. The views point into command.values, so
    // they hold only while the command lives.
    auto value = [&](std::size_t i) -> std::optional<std::string_view> {
        if (i < command.values.size()) return command.values[i];
        return std::nullopt;
    };
    switch (command.kind) {
        case OneShotKind::Help: return {help_text(config_file_path().string()), "", 0};
        case OneShotKind::Version: return {version_text(), "", 0};
        case OneShotKind::Fonts: return {fonts_report_text(LANGUAGES[ui_language_row()].script), "", 0};
        // With no values this writes icon.png at 512 pixels, relative to the working directory.
        case OneShotKind::ExportIcon: return export_icon_command(value(0).value_or("icon.png"), value(1));
        case OneShotKind::ExportIcons: return export_icons_command(value(0).value_or("icons"));
    }
    // Reached only by a kind outside the enumeration; the result is empty text with status 0.
    return {};
}

}  // namespace bw
