#pragma once
// Running an AI command-line program for one assistant run: a private run
// folder, the command with its environment, and run_cli, which starts the
// child in its own process group, feeds its standard input, hands each line
// of its standard output to a parser, keeps the tail of its standard error,
// waits for it, and kills the whole group when the run is cancelled.
//
//   auto dir = bw::create_run_dir();                      // ~/.cache/brindlewick/ai/run-…
//   bw::SpawnOptions cmd = bw::cli_command(request.cli_path, *dir);
//   cmd.argv.insert(cmd.argv.end(), {"exec", "--json", …});
//   CliParserState state;
//   auto outcome = bw::run_cli(std::move(cmd), input, cancel, state, sink, parse_codex_line);
//   std::filesystem::remove_all(*dir, ec);
//
// The three helper threads (feeder, watchdog, standard-error reader) never
// outlive run_cli, and no signal ever goes to a child after it was reaped.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "llm/ai_types.h"
#include "llm/provider.h"
#include "platform/process.h"

namespace bw {

// What run_cli returns when the child started and was not cancelled.
struct CliOutcome {
    bool success = false;     // reaped, exited normally with status 0
    std::string stderr_tail;  // standard error as a terminal shows it, last 2000 characters from a line's start, bad UTF-8 replaced
    std::string stopped_early;  // why reading stopped (a line or the answer past its cap); the child was killed
};

// Flags a back end shares with its line parser during one run.
struct CliParserState {
    bool finished = false;       // a Done or Error went out; later lines are ignored
    bool got_text = false;       // Codex: a Text went out
    bool in_text = false;        // Claude Code: streaming a text block
    bool in_thinking = false;    // Claude Code: streaming a thinking block
    bool streamed_text = false;  // Claude Code: a text delta arrived
};

// Called with every non-blank line of standard output, in order.
using CliLineParser = std::function<void(CliParserState&, EventSink&, std::string_view line)>;

// The base of the run folders: $XDG_CACHE_HOME/brindlewick/ai (when set and
// absolute), else home/.cache/brindlewick/ai; none without a usable home.
std::optional<std::filesystem::path> run_dir_base(const SystemView& sys);

// A new, empty, owner-only run folder "run-" + 24 hex characters in the base
// (after removing "run-…" entries older than 24 hours there), or
// "brindlewick-ai-run-…" in the temporary folder when there is no base.
std::expected<std::filesystem::path, std::string> create_run_dir(const SystemView& sys = SystemView::current());

// The command for `program` run in `run_dir`: standard streams piped, own
// process group, our environment with NO_COLOR=1 and PATH = the program's
// folder followed by cli_search_dirs (unchanged when a folder holds ":").
SpawnOptions cli_command(const std::filesystem::path& program, const std::filesystem::path& run_dir,
                         const SystemView& sys = SystemView::current());

// Timings of run_cli, and a test seam called right after the child was
// reaped (before the watchdog hears of it).
struct CliTimings {
    std::chrono::milliseconds watchdog_period{100};
    std::chrono::milliseconds wait_poll{30};
    std::function<void()> after_reap;
};

// Runs the command to its end. The error is the start-failure text or
// "Cancelled".
std::expected<CliOutcome, std::string> run_cli(SpawnOptions command, std::string input, const CancelFlag& cancel,
                                               CliParserState& state, EventSink& sink, const CliLineParser& parser,
                                               const CliTimings& timings = {});

}  // namespace bw
