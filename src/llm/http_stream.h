#pragma once
// What the two HTTPS clients share: one POST with a streamed reply of
// server-sent events, read line by line with the cancel test, and the texts
// for a reply that never came or came with an error status.
//
//   HttpPost post{url, {"content-type: application/json", …}, body};
//   SseEnd end = stream_sse(post, settings, cancel, sink, [&](const nlohmann::json& ev) {
//       return handle(ev);   // false: the back end has finished the run
//   });
//   if (end == SseEnd::BodyEnded) end_unfinished(sink, closed_early_text(), …);   // no final event came
//
// A fresh client per run; no proxy (not even from the environment), no
// redirects, no "Expect: 100-continue", no signals, TLS 1.2 or newer against
// the system's CA store.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "llm/ai_types.h"
#include "llm/http_settings.h"

namespace bw {

struct HttpPost {
    std::string url;
    std::vector<std::string> headers;  // "name: value", sent in this order
    std::string body;
};

enum class SseEnd : uint8_t {
    Reported,   // the run's last event went out already (no reply, error status,
                // cancel, a cut stream, a line or answer past its cap)
    Stopped,    // the event handler ended the run itself
    BodyEnded,  // the body ended cleanly without the handler stopping: the
                // provider's final event never came
};

// Called with each JSON object of a "data:" line; returns false to stop.
using SseHandler = std::function<bool(const nlohmann::json& event)>;

// Sends the request and reads the event stream. Per line: the cancel test
// (raised: Error "Cancelled"), then "data:" lines only, trimmed, not empty
// and not "[DONE]", parsed as JSON (lines that don't parse are skipped).
// A body cut by a read failure or the read time-out, a line longer than
// MAX_LINE_BYTES or an answer past MAX_ANSWER_BYTES ends the run through
// end_unfinished, never as a finished answer.
SseEnd stream_sse(const HttpPost& post, const HttpSettings& settings, const CancelFlag& cancel, EventSink& sink,
                  const SseHandler& on_event);

// "HTTP {status}: {friendly}\n\n{detail}" (or without the friendly text for
// statuses that have none); detail is the JSON error message of the body, or
// its first 400 characters.
std::string http_error_message(uint16_t status, std::string_view body);

// The localised "Connection failed: {e}…", "Cancelled" and "API error: {msg}"
// texts.
std::string connection_failed_text(std::string_view error);
std::string cancelled_text();
std::string api_error_text(std::string_view message);

// Why an answer ended before its final event, as the result line shows it.
std::string closed_early_text();
std::string connection_broke_text(std::string_view error);
std::string answer_too_long_text();
std::string line_too_long_text();
// The provider stopped the answer at the output limit (its stop reason named).
std::string token_limit_text(std::string_view reason);
std::string tool_ended_early_text(std::string_view tool);

// The last event of a run that stopped before its final event: Incomplete
// with `why` when some answer text arrived, else an Error
// (`error_if_empty`, or "No readable answer arrived ({reason})").
void end_unfinished(EventSink& sink, const std::string& why, std::optional<std::string> error_if_empty = {});

// A token count: a non-negative integer truncated to 32 bits; none for a
// missing member or any other kind (floats included).
std::optional<uint32_t> token_value(const nlohmann::json* member);
// The same at a member path, 0 when it is not such a count.
uint32_t token_count(const nlohmann::json& j, std::initializer_list<std::string_view> path);
// The string at a member path, or null when missing or not a string.
const std::string* string_at(const nlohmann::json& j, std::initializer_list<std::string_view> path);
// The member at a path, or null.
const nlohmann::json* member_at(const nlohmann::json& j, std::initializer_list<std::string_view> path);

// A request body: compact, members in sorted order, invalid UTF-8 replaced.
std::string compact_json(const nlohmann::json& j);

}  // namespace bw
