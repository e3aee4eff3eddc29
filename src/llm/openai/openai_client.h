#pragma once
// The OpenAI Responses client (or any gateway that speaks it): one POST to
// "{base_url without trailing /}/responses" with a streamed reply of
// server-sent events, turned into AiEvents.
//
//   bw::stream_openai(request, sink, cancel);            // on the worker thread
//
// Shares the transport, the line reading, the cancel test and the error texts
// with the Anthropic client (llm/http_stream.h).
#include <string>

#include "llm/ai_types.h"
#include "llm/http_settings.h"

namespace bw {

// The address posted to: base_url with every trailing "/" removed, then
// "/responses".
std::string openai_responses_url(std::string_view base_url);

// The compact request body with members in sorted order.
std::string openai_request_body(const AiRequest& request);

void stream_openai(const AiRequest& request, EventSink& sink, const CancelFlag& cancel, const HttpSettings& http = {});

}  // namespace bw
