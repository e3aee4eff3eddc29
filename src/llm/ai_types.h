#pragma once
// Plain data of one assistant run: the request the worker owns, the events it
// reports, and the App's assistant slot that the frame fills from them.
//
//   auto [tx, rx] = bw::make_channel<bw::AiEvent>();
//   bw::EventSink sink{std::move(tx), [] { /* ask the GUI for a frame */ }};
//   send_ai_event(sink, bw::AiEvent::text_delta("Hello"));
//   state.events = std::move(rx);   // the frame drains it into `result`
//
// Nothing here runs a request; the worker, the clients and the panel build on
// these records.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/config.h"
#include "platform/channel.h"

namespace bw {

struct AiRequest {
    std::string system_prompt;
    std::string user_prompt;
    std::string model;      // trimmed; may be empty for the command-line tools
    std::string api_key;    // empty for the command-line tools
    std::string base_url;   // OpenAI-compatible base address; empty otherwise
    std::string cli_path;   // located "claude" / "codex"; empty for the HTTP providers
    std::string effort;     // "low" … "max", as stored
    uint32_t max_tokens = 0;
    bool show_thinking = false;
    Provider provider = Provider::AnthropicApi;
};

// One report of a run. `text` carries the payload of every kind but Usage.
struct AiEvent {
    // Incomplete ends a run whose answer stopped before the provider's final
    // event: what arrived stays, `text` says why it is unfinished.
    enum class Kind : uint8_t { TextDelta, Text, ThinkingDelta, Usage, Done, Error, Incomplete };
    Kind kind = Kind::TextDelta;
    std::string text;  // delta, whole text, stop reason, error message or why it ended early
    uint32_t input_tokens = 0;
    uint32_t output_tokens = 0;

    static AiEvent text_delta(std::string t) { return {Kind::TextDelta, std::move(t)}; }
    static AiEvent whole_text(std::string t) { return {Kind::Text, std::move(t)}; }
    static AiEvent thinking_delta(std::string t) { return {Kind::ThinkingDelta, std::move(t)}; }
    static AiEvent usage(uint32_t in, uint32_t out) { return {Kind::Usage, {}, in, out}; }
    static AiEvent done(std::string stop_reason) { return {Kind::Done, std::move(stop_reason)}; }
    static AiEvent error(std::string message) { return {Kind::Error, std::move(message)}; }
    static AiEvent incomplete(std::string why) { return {Kind::Incomplete, std::move(why)}; }

    bool operator==(const AiEvent&) const = default;
};

// A run's cancel flag: raised (never lowered) by the GUI thread, read by the
// worker between lines and by the command-line watchdog.
using CancelFlag = std::atomic<bool>;

// Where a run reports: its channel, and a way to ask the GUI for a frame
// (callable from any thread; may be empty in tests).
struct EventSink {
    Sender<AiEvent> tx;
    std::function<void()> repaint;
    // Filled by send_ai_event: the answer's size so far, and whether a piece
    // was refused for passing MAX_ANSWER_BYTES (the back end then stops).
    std::size_t text_bytes = 0;
    std::size_t thinking_bytes = 0;
    bool over_cap = false;
};

// The most an answer (its text plus its thinking) may hold, and the longest
// line of a stream or of a tool's output. A long real answer is a few hundred
// KiB; a tool may put the whole answer, JSON-escaped, on one line.
inline constexpr std::size_t MAX_ANSWER_BYTES = 2u << 20;
inline constexpr std::size_t MAX_LINE_BYTES = 8u << 20;

// Incomplete: the answer stopped before its end; the text kept is partial.
enum class AssistantStatus : uint8_t { Idle, Running, Done, Failed, Incomplete };

// How a result is applied to the note it was made from.
enum class ApplyMode : uint8_t { ReplaceNote, Append, NewNote };

struct TokenUsage {
    uint32_t input_tokens = 0;
    uint32_t output_tokens = 0;
    bool operator==(const TokenUsage&) const = default;
};

// The App's `assistant` slot; changed only on the GUI thread.
struct AssistantState {
    std::optional<Receiver<AiEvent>> events;            // while a run is live
    std::shared_ptr<std::atomic<bool>> cancel;          // present together with `events`
    AssistantStatus status = AssistantStatus::Idle;
    std::string action_id = "organize";                 // last run's id; the panel's selection
    ApplyMode apply_mode = ApplyMode::ReplaceNote;
    std::string job_title;
    std::string question;
    std::string result;
    std::string thinking;
    std::string stop_reason;                            // of the last finished run
    std::string ended_early;                            // why an Incomplete run stopped
    std::optional<std::string> error;
    std::optional<ApplyMode> confirm_apply;             // asked: apply this unfinished answer?
    TokenUsage usage;
    std::optional<std::chrono::steady_clock::time_point> started;
    float elapsed = 0.0f;                               // seconds
};

}  // namespace bw
