#pragma once
// The two subscription providers: Claude Code ("claude", streaming JSON
// mode) and the Codex CLI ("codex", non-interactive JSON mode), each run as a
// text-only editor in a fresh run folder, with a line parser that turns their
// JSON lines into AiEvents.
//
//   bw::run_claude_code(request, sink, cancel);   // on the worker thread
//   bw::run_codex(request, sink, cancel);
//
// Both end the run with exactly one Done or Error and remove the run folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "llm/ai_types.h"
#include "llm/cli/cli_runner.h"
#include "llm/provider.h"

namespace bw {

// Arguments after the program's path.
std::vector<std::string> claude_code_args(const AiRequest& request, const std::filesystem::path& run_dir);
std::vector<std::string> codex_args(const AiRequest& request, const std::filesystem::path& run_dir);

// What the Codex CLI reads on standard input: the fixed text-only preamble,
// then both prompts trimmed.
std::string codex_input(const AiRequest& request);

void parse_claude_code_line(CliParserState& state, EventSink& sink, std::string_view line);
void parse_codex_line(CliParserState& state, EventSink& sink, std::string_view line);

// The texts of the text blocks of a Claude Code message's "content" array,
// joined without separator.
std::string claude_message_text(const nlohmann::json& content);

void run_claude_code(const AiRequest& request, EventSink& sink, const CancelFlag& cancel,
                     const SystemView& sys = SystemView::current(), const CliTimings& timings = {});
void run_codex(const AiRequest& request, EventSink& sink, const CancelFlag& cancel,
               const SystemView& sys = SystemView::current(), const CliTimings& timings = {});

}  // namespace bw
