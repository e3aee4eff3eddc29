#pragma once
// The settings record, its stored enumerations and the settings file.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// Enumerations are numbered from 0 in declaration order; other modules index
// tables by these numbers (for instance the theme palettes).
enum class Theme : uint8_t { KeepLight, KeepDark, Paper, Nord, Solarized, Terminal };
enum class FontPairing : uint8_t { Auto, Gothic, Mincho, Mono, LatinFirst };
enum class Pane : uint8_t { Edit, Preview, Split };
enum class Provider : uint8_t { AnthropicApi, ClaudeSubscription, OpenAiApi, ChatGptSubscription };
enum class Paper : uint8_t { A4, A3, B5, Letter, Legal };
enum class TextSize : uint8_t { Small, Medium, Large };
enum class ExportFormat : uint8_t { Html, Pdf };

inline constexpr std::size_t THEME_COUNT = 6;
inline constexpr std::size_t FONT_PAIRING_COUNT = 5;
inline constexpr std::size_t PANE_COUNT = 3;
inline constexpr std::size_t PROVIDER_COUNT = 4;
inline constexpr std::size_t PAPER_COUNT = 5;
inline constexpr std::size_t TEXT_SIZE_COUNT = 3;
inline constexpr std::size_t EXPORT_FORMAT_COUNT = 2;

// Stored names, indexed by the enumeration's number. Compared and written
// exactly, case included.
inline constexpr std::array<std::string_view, THEME_COUNT> THEME_NAMES = {
    "keep-light", "keep-dark", "paper", "nord", "solarized", "terminal"};
inline constexpr std::array<std::string_view, FONT_PAIRING_COUNT> FONT_PAIRING_NAMES = {
    "auto", "gothic", "mincho", "mono", "latin-first"};
inline constexpr std::array<std::string_view, PANE_COUNT> PANE_NAMES = {"edit", "preview", "split"};
inline constexpr std::array<std::string_view, PROVIDER_COUNT> PROVIDER_NAMES = {
    "anthropic-api", "claude-subscription", "open-ai-api", "chat-gpt-subscription"};
inline constexpr std::array<std::string_view, PAPER_COUNT> PAPER_NAMES = {"A4", "A3", "B5", "Letter", "Legal"};
inline constexpr std::array<std::string_view, TEXT_SIZE_COUNT> TEXT_SIZE_NAMES = {"Small", "Medium", "Large"};
inline constexpr std::array<std::string_view, EXPORT_FORMAT_COUNT> EXPORT_FORMAT_NAMES = {"Html", "Pdf"};

std::string_view stored_name(Theme v);
std::string_view stored_name(FontPairing v);
std::string_view stored_name(Pane v);
std::string_view stored_name(Provider v);
std::string_view stored_name(Paper v);
std::string_view stored_name(TextSize v);
std::string_view stored_name(ExportFormat v);

// Stored name or alias → value ("light" and "dark" are theme aliases);
// nullopt for any other text.
std::optional<Theme> theme_from_name(std::string_view name);
std::optional<FontPairing> font_pairing_from_name(std::string_view name);
std::optional<Pane> pane_from_name(std::string_view name);
std::optional<Provider> provider_from_name(std::string_view name);
std::optional<Paper> paper_from_name(std::string_view name);
std::optional<TextSize> text_size_from_name(std::string_view name);
std::optional<ExportFormat> export_format_from_name(std::string_view name);

// The interface language: follow the system, or a fixed row (< LANGUAGE_COUNT)
// of the language table.
enum class LanguageMode : uint8_t { System, Fixed };
struct LanguageChoice {
    LanguageMode mode = LanguageMode::System;
    uint8_t row = 0;  // meaningful only when mode is Fixed
    static constexpr LanguageChoice system() { return {}; }
    static constexpr LanguageChoice fixed(uint8_t r) { return {LanguageMode::Fixed, r}; }
    bool is_system() const { return mode == LanguageMode::System; }
    friend bool operator==(const LanguageChoice& a, const LanguageChoice& b) {
        return a.mode == b.mode && (a.mode == LanguageMode::System || a.row == b.row);
    }
};

// "auto" for System, else the row's code with A–Z lower-cased ("zh-hans").
std::string language_choice_stored(LanguageChoice choice);
// Reading a stored language text; never fails (unknown codes mean System).
LanguageChoice language_choice_from_stored(std::string_view text);

inline constexpr std::array<std::string_view, 5> EFFORT_LEVELS = {"low", "medium", "high", "xhigh", "max"};
inline constexpr std::array<std::string_view, 8> MAJOR_LANGUAGES = {"en", "zh-Hans", "es", "fr", "de", "ja", "pt", "ru"};
inline constexpr std::string_view DEFAULT_MODEL = "claude-opus-5";
inline constexpr std::string_view DEFAULT_OPENAI_MODEL = "gpt-6-astra";
inline constexpr std::string_view DEFAULT_OPENAI_BASE_URL = "https://api.openai.com/v1";
inline constexpr std::string_view DEFAULT_EFFORT = "medium";

struct PrintOptions {
    Paper paper = Paper::A4;
    bool landscape = false;
    TextSize text_size = TextSize::Medium;
    bool header = true;  // title and print date above the text
    bool operator==(const PrintOptions&) const = default;
};

// The settings record; fields in key order (the order of the settings file).
struct Config {
    std::filesystem::path workspace;
    LanguageChoice language;
    std::vector<std::string> pinned_languages{MAJOR_LANGUAGES.begin(), MAJOR_LANGUAGES.end()};
    bool show_pinned_languages = true;
    Theme theme = Theme::KeepLight;
    FontPairing font_pairing = FontPairing::Auto;
    float font_size = 14.0f;
    float editor_font_size = 15.0f;
    float sidebar_width = 260.0f;
    float split_ratio = 0.5f;
    std::optional<std::string> last_open;  // workspace-relative "/" path
    Pane pane = Pane::Split;
    std::vector<std::string> ignore_dirs;
    Provider provider = Provider::AnthropicApi;
    std::string api_key;
    std::string model{DEFAULT_MODEL};
    std::string openai_api_key;
    std::string openai_model{DEFAULT_OPENAI_MODEL};
    std::string openai_base_url{DEFAULT_OPENAI_BASE_URL};
    std::string claude_cli;
    std::string claude_cli_model;
    std::string codex_cli;
    std::string codex_model;
    uint32_t max_tokens = 32768;
    std::string effort{DEFAULT_EFFORT};
    bool show_thinking = false;
    bool llm_panel_open = false;
    PrintOptions print;
    ExportFormat export_format = ExportFormat::Html;
    std::optional<std::filesystem::path> export_dir;
    bool operator==(const Config&) const = default;
};

inline constexpr std::size_t CONFIG_KEY_COUNT = 30;
// The 30 keys in file order.
extern const std::array<std::string_view, CONFIG_KEY_COUNT> CONFIG_KEYS;

// The default record; `workspace` is default_workspace_dir(). Creates nothing.
Config default_config();

// Reads a settings document (object or array form, strict types); nullopt
// on any fault. Only whitespace may surround the value. No normalisation.
std::optional<Config> parse_config(std::string_view json_text);
// Brings a record into range after loading (blank models, effort, clamps,
// empty workspace → default, workspace made absolute without resolving links).
void normalize_config(Config& config);
// The settings file's bytes: the fixed 30-key layout, two-space indent, no
// final line break. Fails only when a path is not valid UTF-8.
std::expected<std::string, std::string> serialize_config(const Config& config);

// The settings folder base: $XDG_CONFIG_HOME (set, non-empty, absolute), else
// home/.config, else "." (no home folder).
std::filesystem::path config_base_dir();
// base/brindlewick/config.json; moves an older base/brindle-wick folder to
// base/brindlewick when only the older one exists. Never fails.
std::filesystem::path config_file_path();
// The settings, normalised; the default record when the file is missing or
// has any fault. Never fails, never writes.
Config load_config();
// What loading found wrong with the settings file, so start-up can say so.
enum class SettingsFault : uint8_t {
    None,        // loaded, missing or empty
    Unreadable,  // there but not readable (permission, a folder, too large)
    Damaged,     // read but not a settings document
};
struct SettingsLoad {
    Config config;  // normalised; the default record on any fault
    SettingsFault fault = SettingsFault::None;
    std::string error;  // the system's error text of an Unreadable file
    std::filesystem::path path;
};
// load_config with the reason it fell back to the defaults.
SettingsLoad load_config_checked();
// Writes the whole record. A present settings file that does not load is
// first copied to "config.json.bad" (owner-only) so a typo never destroys it;
// one that is there but cannot be read is never replaced (the error is
// returned). A symbolic link keeps pointing at its file, which gets the
// settings.
std::expected<void, std::string> save_config(const Config& config);
// Replaces `target` with `bytes` through target + ".tmp" created exclusively
// with mode 0600, fsync of the file, rename, fsync of the folder.
std::expected<void, std::string> atomic_write_private(const std::filesystem::path& target, std::string_view bytes);
// First existing of home/ドキュメント/work, home/Documents/work, home/BrindleWick,
// else home/Documents/work ("." stands for a missing home). Creates nothing.
std::filesystem::path default_workspace_dir();
// A path made absolute against the working directory, links not resolved;
// a leading "~" or "~/" stands for the home folder; an empty path stays empty.
std::filesystem::path absolute_workspace(const std::filesystem::path& path);

}  // namespace bw
