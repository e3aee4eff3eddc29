#pragma once
// Finding and starting the system's programs, and handing addresses and
// files to the desktop. Programs are looked up in a fixed list of system
// folders, never through PATH, so a program dropped into a user folder on
// PATH is never run in place of the system's own. Every child starts from an
// argument vector (never a shell) and is reaped, also when nobody waits.
//
//   if (auto lpstat = bw::find_program("lpstat")) …*lpstat…
//   if (auto r = bw::open_url("http://127.0.0.1:4711/print/…"); !r) show(r.error());   // "xdg-open not found"
//   bw::reveal_path("/home/me/Downloads/Note.pdf");     // file manager, else the folder
//
// Tests pass their own folder list (a temp folder with fake programs).
#include <chrono>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace bw {

using ProgramFolders = std::vector<std::filesystem::path>;

// "/usr/bin", "/bin", "/usr/sbin", "/sbin", "/usr/local/bin",
// "/opt/homebrew/bin", "/run/current-system/sw/bin".
const ProgramFolders& system_program_folders();

// A regular file (links followed) with any execute bit.
bool is_executable_file(const std::filesystem::path& path);

// The first folder's regular file of that name (links followed) with any
// execute bit.
std::optional<std::filesystem::path> find_program(std::string_view name,
                                                  const ProgramFolders& folders = system_program_folders());

// How long an opener is watched for a failure exit before it counts as
// started (desktop openers hand over and exit within a fraction of this).
inline constexpr std::chrono::milliseconds OPENER_SETTLE{1500};

// Finds and starts the program with null standard streams and watches it
// for `settle`: an exit with a failure status in that time is an error; a
// program still running then is reaped by a background thread.
// Errors: "{name} not found", "{name}: {e}", "{name}: exit status: 4".
std::expected<void, std::string> spawn_program(std::string_view name, const std::vector<std::string>& args,
                                               const ProgramFolders& folders = system_program_folders(),
                                               std::chrono::milliseconds settle = OPENER_SETTLE);

// Reaps `pid` on a background thread ("bw-reaper") once it ends.
void reap_in_background(pid_t pid);

// Opens an http or https address with the desktop's opener (xdg-open).
// Anything else, or an address with white space or a control character:
// "unsupported URL".
std::expected<void, std::string> open_url(std::string_view url,
                                          const ProgramFolders& folders = system_program_folders());

// Opens a file or folder with the desktop's opener. The caller vouches for
// the path (it is passed as one argument and may not start with "-").
std::expected<void, std::string> open_path(const std::filesystem::path& path,
                                           const ProgramFolders& folders = system_program_folders());

// Shows a file selected in the file manager (org.freedesktop.FileManager1
// ShowItems over gdbus); when no file manager answers, opens its folder.
std::expected<void, std::string> reveal_path(const std::filesystem::path& path,
                                             const ProgramFolders& folders = system_program_folders());

// "file://" and the absolute path with every byte outside the unreserved set
// and "/" percent-encoded.
std::string file_uri(const std::filesystem::path& path);

// "exit status: 1", "signal: 9 (SIGKILL)".
std::string exit_status_text(const ExitStatus& status);

// Our environment with the named variables set (replaced or added), as
// "NAME=value" entries for SpawnOptions::env.
std::vector<std::string> environment_with(std::initializer_list<std::pair<std::string_view, std::string_view>> vars);

// What a child wrote and how it ended, read while it runs so that a chatty
// child never blocks on a full pipe.
struct CapturedRun {
    std::string out;          // at most `limit` bytes; the rest is read and dropped
    std::string err;
    ExitStatus status;
    bool timed_out = false;   // killed (with its group) at the time limit
};

// Runs the program with null standard input, standard output and error
// captured, in its own process group. With a time limit the group is killed
// with SIGKILL when it is reached. The error is the start failure's text.
std::expected<CapturedRun, std::string> run_captured(SpawnOptions options, std::size_t limit,
                                                     std::optional<std::chrono::milliseconds> time_limit);

}  // namespace bw
