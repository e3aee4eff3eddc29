#pragma once
// The command line: the argument table, the one-shot commands (help,
// version, font report, icon export) and their exact texts. Nothing here
// touches the window; main() prints what these return.
//
//   std::vector<std::string_view> argv_tail = {"-s", "tag:work", "notes.md"};
//   auto parsed = bw::parse_command_line(argv_tail);   // error: an argument isn't UTF-8
//   for (auto& u : parsed->unknown) std::fputs(bw::unknown_option_message(u).c_str(), stderr);
//   if (parsed->command) { CommandOutput o = bw::run_one_shot(*parsed->command); … }
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace bw {

enum class OneShotKind : std::uint8_t { Help, Version, Fonts, ExportIcon, ExportIcons };

struct OneShotCommand {
    OneShotKind kind = OneShotKind::Help;
    std::vector<std::string> values;  // the arguments it took (up to two for ExportIcon)
    bool operator==(const OneShotCommand&) const = default;
};

struct CommandLine {
    StartupArgs args;
    std::vector<std::string> unknown;       // options reported as unknown, in order
    std::optional<OneShotCommand> command;  // the first one-shot command met
    bool operator==(const CommandLine&) const = default;
};

// Reads the arguments after the program name. Parsing stops at the first
// one-shot command. The error is the first argument that is not valid UTF-8
// (arguments after a one-shot command are never looked at).
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> arguments);

// What a one-shot command prints and its exit status.
struct CommandOutput {
    std::string out;
    std::string err;
    int status = 0;
};

// Texts in the current interface language (Japanese or English).
std::string help_text(std::string_view config_path);
std::string version_text();  // the same in every language
std::string unknown_option_message(std::string_view option);
std::string invalid_argument_message();

// An icon size text: optional "+", decimal digits only, fitting 64 bits;
// anything else is 512. Clamped to 16..4096.
std::uint32_t parse_icon_size(std::optional<std::string_view> text);

CommandOutput export_icon_command(std::string_view path, std::optional<std::string_view> size_text);
CommandOutput export_icons_command(std::string_view folder);

// Runs any one-shot command; --fonts reports over the system's font folders.
CommandOutput run_one_shot(const OneShotCommand& command);

// The exit status used when an argument is not valid UTF-8.
inline constexpr int INVALID_ARGUMENT_STATUS = 2;

}  // namespace bw
