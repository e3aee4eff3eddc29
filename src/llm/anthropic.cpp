/*
 * Sends one streaming request to the Messages endpoint and turns the reply's server-sent events
 * into AiEvents. The callback given to stream_sse forwards text and thinking as they arrive, but
 * only records the token counts and the stop reason. The ending is chosen after stream_sse
 * returns: usage goes out first, then the closing event, unless an error was already reported. All
 * progress of a run lives in locals captured by the callback, so it is gone when the call returns.
 */
#include "llm/anthropic.h"

#include "llm/http_stream.h"
#include "llm/worker/ai_job.h"
#include "shape/display_text.h"

namespace bw {

using json = nlohmann::json;

// The first two tests look at the start of the id, the third anywhere in it: "claude-sonnet-4-5"
// matches by its version, a "claude-haiku" id whatever its version. An id matching none, even an
// empty one, is treated as newer.
bool is_older_anthropic_model(std::string_view model) {
    return model.starts_with("claude-haiku") || model.starts_with("claude-3") ||
           model.find("-4-5") != std::string_view::npos;
}

std::string anthropic_request_body(const AiRequest& r) {
    json body = {
        {"max_tokens", r.max_tokens},
        {"messages", json::array({{{"content", r.user_prompt}, {"role", "user"}}})},
        {"model", r.model},
        {"stream", true},
        {"system", json::array({{{"cache_control", {{"type", "ephemeral"}}},
                                 {"text", r.system_prompt},
                                 {"type", "text"}}})},
    };
    // Older models get neither member. For the others show_thinking changes only what is shown:
    // adaptive thinking is requested either way.
    if (!is_older_anthropic_model(r.model)) {
        body["output_config"] = {{"effort", r.effort}};
        body["thinking"] = {{"display", r.show_thinking ? "summarized" : "omitted"}, {"type", "adaptive"}};
    }
    return compact_json(body);
}

void stream_anthropic(const AiRequest& request, EventSink& sink, const CancelFlag& cancel, const HttpSettings& http) {
    HttpPost post;
    post.url = http.anthropic_base + "/v1/messages";
    post.headers = {"content-type: application/json", "x-api-key: " + request.api_key,
                    "anthropic-version: 2023-06-01", "accept: text/event-stream"};
    post.body = anthropic_request_body(request);

    uint32_t input_tokens = 0, output_tokens = 0;
    std::string stop_reason;
    // The first two flags describe the content block now open; the last two record why the
    // callback stopped the stream.
    bool in_text = false, in_thinking = false, failed = false, stopped = false;

    // Returning false stops the reading, true asks for the next event. Event types not named here
    // are passed over.
    auto on_event = [&](const json& ev) {
        const std::string* type = string_at(ev, {"type"});
        if (!type) return true;
        if (*type == "message_start") {
            if (auto n = token_value(member_at(ev, {"message", "usage", "input_tokens"}))) input_tokens = *n;
        } else if (*type == "message_delta") {
            if (const std::string* reason = string_at(ev, {"delta", "stop_reason"})) stop_reason = *reason;
            // Assigned, not added, because the service reports a running total: counts of 10 and
            // then 25 mean 25 tokens, not 35.
            if (auto n = token_value(member_at(ev, {"usage", "output_tokens"}))) output_tokens = *n;
        } else if (*type == "content_block_start") {
            const std::string* block = string_at(ev, {"content_block", "type"});
            in_thinking = block && *block == "thinking";
            in_text = block && *block == "text";
        } else if (*type == "content_block_delta") {
            const std::string* delta = string_at(ev, {"delta", "type"});
            if (!delta) return true;
            // A delta is forwarded only inside an open block of its own kind, so pieces of other
            // blocks do not reach the answer.
            if (*delta == "thinking_delta" && in_thinking) {
                if (const std::string* t = string_at(ev, {"delta", "thinking"}))
                    send_ai_event(sink, AiEvent::thinking_delta(*t));
            } else if (*delta == "text_delta" && in_text) {
                if (const std::string* t = string_at(ev, {"delta", "text"})) send_ai_event(sink, AiEvent::text_delta(*t));
            }
        } else if (*type == "content_block_stop") {
            in_text = in_thinking = false;
        } else if (*type == "message_stop") {
            stopped = true;
            return false;
        } else if (*type == "error") {
            const std::string* m = string_at(ev, {"error", "message"});
            std::string_view msg = m ? std::string_view(*m) : tr("不明なエラー", "Unknown error");
            send_ai_event(sink, AiEvent::error(api_error_text(msg)));
            failed = true;
            return false;
        }
        return true;
    };

    SseEnd end = stream_sse(post, http, cancel, sink, on_event);
    // An error event has already gone out in these cases, so neither usage nor a second ending may
    // follow.
    if (end == SseEnd::Reported || failed) return;
    if (!stopped) {
        // The body ended without message_stop: only part of the answer came.
        send_ai_event(sink, AiEvent::usage(input_tokens, output_tokens));
        end_unfinished(sink, closed_early_text());
        return;
    }

    send_ai_event(sink, AiEvent::usage(input_tokens, output_tokens));
    // A refusal arrives as a normally completed stream, so it has to be told apart here by its
    // stop reason; otherwise it would end as Done.
    if (stop_reason == "refusal") {
        send_ai_event(sink, AiEvent::error(std::string(tr(
            "モデルがこのリクエストへの応答を見送りました（stop_reason: refusal）。文面を変えて試すか、別のモデルを選んでください。",
            "The model declined to answer (stop_reason: refusal). Rephrase the request or choose another model."))));
        return;
    }
    if (stop_reason == "max_tokens") {
        // The answer was cut at the output limit: kept, but not finished.
        end_unfinished(sink, token_limit_text(stop_reason));
        return;
    }
    send_ai_event(sink, AiEvent::done(stop_reason));
}

}  // namespace bw
