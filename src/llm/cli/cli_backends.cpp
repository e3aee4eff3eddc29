/*
 * Runs an assistant request through the Claude Code or Codex command-line tool and translates the
 * tool's JSON lines into AiEvents. Each run function creates a run directory, builds the command,
 * and hands run_cli the prompt together with the parser for that tool. The parser keeps its place
 * in a CliParserState made fresh for the run and marks it finished once it has sent a closing
 * event. After run_cli returns, the directory is removed and finish_tool_run adds the ending if
 * the parser gave none.
 */
#include "llm/cli/cli_backends.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <nlohmann/json.hpp>

#include "i18n/unicode.h"
#include "llm/http_stream.h"
#include "llm/worker/ai_job.h"
#include "platform/file_io.h"
#include "shape/display_text.h"

namespace bw {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The stream-json format with partial messages yields the stream_event lines from which
// parse_claude_code_line takes its deltas. The system prompt is passed as a file path, so
// run_claude_code must have written system.md into the same run_dir before the tool starts.
std::vector<std::string> claude_code_args(const AiRequest& r, const fs::path& run_dir) {
    std::vector<std::string> args = {"-p", "--output-format", "stream-json", "--verbose", "--include-partial-messages",
                                     "--tools", "", "--strict-mcp-config", "--no-session-persistence",
                                     "--system-prompt-file", (run_dir / "system.md").native()};
    // An empty model or effort leaves the flag out altogether, so the tool falls back on its own
    // setting.
    if (!r.model.empty()) args.insert(args.end(), {"--model", r.model});
    if (!r.effort.empty()) args.insert(args.end(), {"--effort", r.effort});
    return args;
}

std::vector<std::string> codex_args(const AiRequest& r, const fs::path& run_dir) {
    std::vector<std::string> args = {"exec",  "--json", "--ephemeral", "--skip-git-repo-check", "--sandbox", "read-only",
                                     "--color", "never", "-C",         run_dir.native()};
    if (!r.model.empty()) args.insert(args.end(), {"-m", r.model});
    // The lone dash makes Codex read its prompt from standard input; the text itself comes from
    // codex_input.
    args.push_back("-");
    return args;
}

// System and user prompt travel in one text here, as codex_args names no separate system prompt.
// With "S" and "U" the part after the fixed opening is "S", a "---" line between blank lines, then
// "U", with no line feed at the end.
std::string codex_input(const AiRequest& r) {
    std::string out =
        "You are being used as a text-only Markdown editor inside a note-taking app.\n"
        "Do NOT run shell commands and do NOT read, create or modify any files.\n"
        "Reply with the final Markdown only.\n\n# Instructions\n\n";
    out += text::trim(r.system_prompt);
    out += "\n\n---\n\n";
    out += text::trim(r.user_prompt);
    return out;
}

// Joins the text blocks with nothing between them and skips the other kinds: text "A", a tool call
// and text "B" give "AB". Content that is not an array gives an empty string.
std::string claude_message_text(const json& content) {
    std::string out;
    if (!content.is_array()) return out;
    for (const auto& block : content) {
        const std::string* type = string_at(block, {"type"});
        const std::string* text = string_at(block, {"text"});
        if (type && *type == "text" && text) out += *text;
    }
    return out;
}

namespace {

// For closing events only. Once finished is set, both parsers ignore every later line, so anything
// else to report, such as usage, has to be sent before this call.
void finish_with(CliParserState& state, EventSink& sink, AiEvent e) {
    send_ai_event(sink, std::move(e));
    state.finished = true;
}

// Both tools put their counts under the same member names, so the two parsers share this.
AiEvent usage_at(const json& j) {
    return AiEvent::usage(token_count(j, {"usage", "input_tokens"}), token_count(j, {"usage", "output_tokens"}));
}

}  // namespace

void parse_claude_code_line(CliParserState& state, EventSink& sink, std::string_view line) {
    if (state.finished) return;
    // The last argument turns exceptions off: a line that is not JSON comes back as a discarded
    // value and is skipped, so stray output does not end the run.
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return;
    // A non-null parent id marks output of a nested agent, which is not part of the main answer. A
    // missing or null id lets the line through.
    if (auto it = j.find("parent_tool_use_id"); it != j.end() && !it->is_null()) return;
    const std::string* type = string_at(j, {"type"});
    if (!type) return;
    if (*type == "stream_event") {
        const std::string* kind = string_at(j, {"event", "type"});
        if (!kind) return;
        if (*kind == "content_block_start") {
            const std::string* block = string_at(j, {"event", "content_block", "type"});
            // The block kind is kept in the state because the deltas come on later lines, each in
            // a separate call of this function.
            state.in_text = block && *block == "text";
            state.in_thinking = block && *block == "thinking";
        } else if (*kind == "content_block_stop") {
            state.in_text = state.in_thinking = false;
        } else if (*kind == "content_block_delta") {
            const std::string* delta = string_at(j, {"event", "delta", "type"});
            if (!delta) return;
            if (*delta == "thinking_delta" && state.in_thinking) {
                if (const std::string* t = string_at(j, {"event", "delta", "thinking"}))
                    send_ai_event(sink, AiEvent::thinking_delta(*t));
            } else if (*delta == "text_delta" && state.in_text) {
                // Remembers that the answer came in pieces. After the deltas "Hel" and "lo", the
                // assistant and result lines repeat "Hello" as a whole, and this flag keeps them
                // from reporting it again.
                state.streamed_text = true;
                if (const std::string* t = string_at(j, {"event", "delta", "text"}))
                    send_ai_event(sink, AiEvent::text_delta(*t));
            }
        }
    } else if (*type == "assistant") {
        if (state.streamed_text) return;
        const json* content = member_at(j, {"message", "content"});
        if (!content || !content->is_array()) return;
        std::string text = claude_message_text(*content);
        if (!text.empty()) send_ai_event(sink, AiEvent::whole_text(std::move(text)));
    } else if (*type == "result") {
        const json* is_error = member_at(j, {"is_error"});
        const std::string* result = string_at(j, {"result"});
        // The type is checked first because get<bool> throws on a value that is not a boolean.
        if (is_error && is_error->is_boolean() && is_error->get<bool>()) {
            finish_with(state, sink,
                        AiEvent::error("Claude Code: " + (result && !result->empty() ? *result : "Claude Code error")));
            return;
        }
        // When no delta came, the answer is taken from the result line itself, which also serves a
        // run that gave no assistant text.
        if (!state.streamed_text && result && !result->empty()) send_ai_event(sink, AiEvent::whole_text(*result));
        send_ai_event(sink, usage_at(j));
        const std::string* stop = string_at(j, {"stop_reason"});
        // A result line without a stop reason still counts as a normal end of the turn.
        finish_with(state, sink, AiEvent::done(stop ? *stop : "end_turn"));
    }
}

void parse_codex_line(CliParserState& state, EventSink& sink, std::string_view line) {
    if (state.finished) return;
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return;
    const std::string* type = string_at(j, {"type"});
    if (!type) return;
    if (*type == "item.started" || *type == "item.updated" || *type == "item.completed") {
        const std::string* item_type = string_at(j, {"item", "type"});
        const std::string* text = string_at(j, {"item", "text"});
        // Other items, such as reasoning or commands, are left out. The text goes out as whole
        // text, not as a delta, because the started, updated and completed lines of one message
        // can each carry it from the beginning.
        if (item_type && *item_type == "agent_message" && text && !text->empty()) {
            send_ai_event(sink, AiEvent::whole_text(*text));
            state.got_text = true;
        }
    } else if (*type == "turn.completed") {
        send_ai_event(sink, usage_at(j));
        finish_with(state, sink, AiEvent::done("completed"));
    } else if (*type == "turn.failed") {
        const std::string* m = string_at(j, {"error", "message"});
        finish_with(state, sink, AiEvent::error("Codex: " + (m ? *m : std::string("turn failed"))));
    } else if (*type == "error") {
        const std::string* m = string_at(j, {"message"});
        // The message may stand at the top level or inside an error object; with neither, the
        // report reads "Codex: error".
        if (!m) m = string_at(j, {"error", "message"});
        finish_with(state, sink, AiEvent::error("Codex: " + (m ? *m : std::string("error"))));
    }
}

namespace {

// The message followed by what the tool last printed on its standard error,
// which often says why it stopped (a sign-in hint, a rate limit).
std::string with_stderr_tail(std::string message, std::string_view stderr_tail) {
    // A tail of nothing but white space leaves the message as it was, without trailing blank
    // lines.
    std::string_view tail = text::trim(stderr_tail);
    if (!tail.empty()) {
        message += "\n\n";
        message += tail;
    }
    return message;
}

// Worded as a possibility, since it is used whenever a tool ends with neither answer text nor a
// closing line. The standard error is added whatever the exit status was.
std::string sign_in_failure(std::string_view name, const std::string& stderr_tail) {
    return with_stderr_tail(std::string(name) + ": " +
                                std::string(tr("ログインが切れている可能性があります。ターミナルで CLI を起動してログインし直してください。",
                                               "You may need to sign in again. Run the CLI in a terminal and log in.")),
                            stderr_tail);
}

// The run's last event when the parser sent none: the start failure or
// cancel; Incomplete when reading stopped at a cap or the tool ended without
// its final result line after some answer text (with its standard error when
// it exited with a failure); else the sign-in hint with its standard error.
void finish_tool_run(EventSink& sink, const std::expected<CliOutcome, std::string>& outcome,
                     const CliParserState& state, std::string_view tool) {
    if (!outcome)
        send_ai_event(sink, AiEvent::error(outcome.error()));
    else if (!outcome->stopped_early.empty())
        end_unfinished(sink, outcome->stopped_early);
    else if (state.finished)
        return;
    else if (sink.text_bytes > 0)
        send_ai_event(sink, AiEvent::incomplete(with_stderr_tail(tool_ended_early_text(tool),
                                                                 outcome->success ? "" : outcome->stderr_tail)));
    else
        send_ai_event(sink, AiEvent::error(sign_in_failure(tool, outcome->stderr_tail)));
}

// A tool may sign in with its own vendor's key from the environment, as it
// would when started from a shell; no other child gets the keys.
void pass_own_key(SpawnOptions& cmd, const char* name, const SystemView& sys) {
    // With no environment list to extend or no way to look a variable up, the key is simply not
    // passed.
    if (!cmd.env || !sys.env) return;
    if (std::optional<std::string> key = sys.env(name)) cmd.env->push_back(std::string(name) + "=" + *key);
}

void remove_run_dir(const fs::path& dir) {
    // The error_code overload keeps a failed clean-up from throwing, so the run can still report
    // its own ending.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

std::expected<void, std::string> write_system_prompt(const fs::path& file, std::string_view prompt) {
    // O_EXCL makes the call fail if the file already exists instead of writing into it, mode 0600
    // keeps the prompt readable by its owner only, and O_CLOEXEC keeps the descriptor out of the
    // started tool.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(os_error(errno));
    UniqueFd owned(fd);
    if (auto w = write_all(fd, prompt); !w) return std::unexpected(os_error(w.error()));
    return {};
}

}  // namespace

void run_claude_code(const AiRequest& request, EventSink& sink, const CancelFlag& cancel, const SystemView& sys,
                     const CliTimings& timings) {
    auto dir = create_run_dir(sys);
    if (!dir) {
        send_ai_event(sink, AiEvent::error(dir.error()));
        return;
    }
    // This has to succeed before the tool is started, since its arguments point at the file. On
    // failure the directory just made is removed here, as the normal clean-up further down is not
    // reached.
    if (auto written = write_system_prompt(*dir / "system.md", request.system_prompt); !written) {
        send_ai_event(sink, AiEvent::error(written.error()));
        remove_run_dir(*dir);
        return;
    }
    SpawnOptions cmd = cli_command(request.cli_path, *dir, sys);
    pass_own_key(cmd, "ANTHROPIC_API_KEY", sys);
    // Appended to the argv that cli_command prepared, so whatever it put there stays in front of
    // these arguments.
    for (auto& a : claude_code_args(request, *dir)) cmd.argv.push_back(std::move(a));
    CliParserState state;
    auto outcome = run_cli(std::move(cmd), request.user_prompt, cancel, state, sink, parse_claude_code_line, timings);
    // Must wait until run_cli has returned, because the tool's arguments refer to system.md in
    // this directory.
    remove_run_dir(*dir);
    finish_tool_run(sink, outcome, state, "Claude Code");
}

void run_codex(const AiRequest& request, EventSink& sink, const CancelFlag& cancel, const SystemView& sys,
               const CliTimings& timings) {
    // The directory is needed even though no prompt file is written: codex_args names it as the
    // working directory.
    auto dir = create_run_dir(sys);
    if (!dir) {
        send_ai_event(sink, AiEvent::error(dir.error()));
        return;
    }
    SpawnOptions cmd = cli_command(request.cli_path, *dir, sys);
    pass_own_key(cmd, "OPENAI_API_KEY", sys);
    for (auto& a : codex_args(request, *dir)) cmd.argv.push_back(std::move(a));
    CliParserState state;
    auto outcome = run_cli(std::move(cmd), codex_input(request), cancel, state, sink, parse_codex_line, timings);
    remove_run_dir(*dir);
    // Codex exits with 0 also when it never answered or stopped half way:
    // only turn.completed makes a finished answer.
    finish_tool_run(sink, outcome, state, "Codex");
}

}  // namespace bw
