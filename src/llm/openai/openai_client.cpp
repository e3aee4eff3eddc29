/*
 * Runs one request against the OpenAI Responses API and translates its streamed reply into
 * AiEvents on the sink. stream_openai builds the address, headers and body, then hands stream_sse
 * a handler that gets each parsed event. Text and thinking deltas are passed on as they come and
 * keep the stream open. The completed, incomplete, failed and error events send the run's last
 * event and return false, which stops the reading. Only a body that ends without one of these is
 * closed after stream_sse returns, so the run gets a single last event.
 */
#include "llm/openai/openai_client.h"

#include "llm/http_stream.h"
#include "llm/worker/ai_job.h"
#include "shape/display_text.h"

namespace bw {

using json = nlohmann::json;

std::string openai_responses_url(std::string_view base_url) {
    while (base_url.ends_with('/')) base_url.remove_suffix(1);
    return std::string(base_url) + "/responses";
}

std::string openai_request_body(const AiRequest& r) {
    json reasoning = {{"effort", r.effort}};
    if (r.show_thinking) reasoning["summary"] = "auto";
    // Each element is a pair starting with a string, which is what makes nlohmann build an object
    // here instead of an array.
    json body = {
        {"input", r.user_prompt},
        {"instructions", r.system_prompt},
        {"max_output_tokens", r.max_tokens},
        {"model", r.model},
        {"reasoning", reasoning},
        {"store", false},
        {"stream", true},
    };
    return compact_json(body);
}

namespace {

// token_count yields 0 for a missing count, so an event without usage reports 0 and 0 instead of
// failing.
AiEvent usage_of(const json& ev) {
    return AiEvent::usage(token_count(ev, {"response", "usage", "input_tokens"}),
                          token_count(ev, {"response", "usage", "output_tokens"}));
}

}  // namespace

void stream_openai(const AiRequest& request, EventSink& sink, const CancelFlag& cancel, const HttpSettings& http) {
    HttpPost post;
    post.url = openai_responses_url(request.base_url);
    post.headers = {"content-type: application/json", "authorization: Bearer " + request.api_key,
                    "accept: text/event-stream"};
    post.body = openai_request_body(request);

    // Sends the run's last event; returning false ends the stream.
    auto finish = [&](AiEvent e) {
        send_ai_event(sink, std::move(e));
        return false;
    };

    auto on_event = [&](const json& ev) {
        // An event without a string type, or with a type not named below, returns true and is
        // skipped, so unfamiliar events don't end the run.
        const std::string* type = string_at(ev, {"type"});
        if (!type) return true;
        if (*type == "response.output_text.delta") {
            if (const std::string* d = string_at(ev, {"delta"}); d && !d->empty()) {
                send_ai_event(sink, AiEvent::text_delta(*d));
            }
        } else if (*type == "response.reasoning_summary_text.delta") {
            if (const std::string* d = string_at(ev, {"delta"})) send_ai_event(sink, AiEvent::thinking_delta(*d));
        } else if (*type == "response.completed") {
            // Usage has to go out before done, because done is the run's last event.
            send_ai_event(sink, usage_of(ev));
            return finish(AiEvent::done("completed"));
        } else if (*type == "response.incomplete") {
            send_ai_event(sink, usage_of(ev));
            const std::string* r = string_at(ev, {"response", "incomplete_details", "reason"});
            const std::string reason = r ? *r : "incomplete";
            // Text cut off by the provider is kept and shown as unfinished,
            // never as a finished answer; with no text it is an error.
            end_unfinished(sink, reason == "max_output_tokens" ? token_limit_text(reason) : reason,
                           tr_fmt("応答が途中で終わりました（{reason}）", "The response ended early ({reason})",
                                  {{"reason", reason}}));
            return false;
        } else if (*type == "response.failed") {
            const std::string* m = string_at(ev, {"response", "error", "message"});
            // The message is looked for inside the response first, then at the top level; with
            // neither, the event's type stands in for it.
            if (!m) m = string_at(ev, {"error", "message"});
            return finish(AiEvent::error(api_error_text(m ? *m : "response.failed")));
        } else if (*type == "error") {
            const std::string* m = string_at(ev, {"message"});
            if (!m) m = string_at(ev, {"error", "message"});
            return finish(AiEvent::error(api_error_text(m ? *m : "error")));
        }
        return true;
    };

    // Every finish stops the stream, so a body that ended by itself never
    // sent response.completed: what arrived is only part of the answer.
    if (stream_sse(post, http, cancel, sink, on_event) == SseEnd::BodyEnded) end_unfinished(sink, closed_early_text());
}

}  // namespace bw
